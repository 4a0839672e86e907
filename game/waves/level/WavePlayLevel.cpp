// The level planet's wave: its fire call, the triggers the rail passed and the circles in view.
#include "game/waves/level/WavePlayLevel.h"

#include "engine/core/object/StateBase.h"
#include "engine/core/stream/Packet.h"
#include "engine/core/system/Log.h"
#include "engine/media/animation/Camera.h"
#include "game/enemies/levelbound/EnemyTargetArea.h"
#include "game/level/model/EditorCollisionCircle.h"
#include "game/level/model/EditorLevel.h"
#include "game/level/model/EditorTriggerPoint.h"
#include "game/level/placements/EditorEnemy.h"
#include "game/session/GameController.h"

#include <limits>

namespace
{

// The controller's layer that holds the circles' twins.
constexpr int32_t TARGET_AREA_LAYER = 3;

} // namespace

namespace playlevelcalls
{

class RPCWavePlayLevelFireTrigger : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCWavePlayLevelFireTrigger(ZeqBase* wave = nullptr, int32_t id = 0) : RPC(true, true, false, wave), uid(id) {}
    void serialize(Packet& packet) override
    {
        serializeTarget<WavePlayLevel>(packet);
        packet.doVarInt(uid);
    }
    void execute() override { static_cast<WavePlayLevel*>(target)->local_fireTrigger(uid); }
    int32_t uid;
};

} // namespace playlevelcalls

using playlevelcalls::RPCWavePlayLevelFireTrigger;

KZ5_DECLARE_WAVE_CALL(RPCWavePlayLevelCreateWave, &Wave::local_createFormation);

ZEQ_REGISTER_CLASS_ID(WavePlayLevel, Wave, 0x8ab4f843);
ZEQ_REGISTER_CLASS_ID(RPCWavePlayLevelCreateWave, RPC, 0xa4b08f8d);
ZEQ_REGISTER_CLASS_ID(RPCWavePlayLevelFireTrigger, RPC, 0x1c80b8ca);

EditorLevel* WavePlayLevel::loadedLevel() const
{
    GameController* gc = controller();
    return gc ? dynamic_cast<EditorLevel*>(gc->currentLevel) : nullptr;
}

void WavePlayLevel::tick(double time, double dt)
{
    Wave::tick(time, dt);
    ServerScope scope;
    if (!scope.runs()) return;
    EditorLevel* level = loadedLevel();
    if (!level) return;
    fireTriggersPassed(*level);
    twinCirclesInView(*level);
}

void WavePlayLevel::fireTriggersPassed(EditorLevel& level)
{
    GameController* gc = controller();
    if (!level.triggerList) return;
    // A rail without nodes starts every wave at its beginning.
    const CameraRailNode* start = level.cameraRail.findWaveStartNode(gc->waveInPlanet);
    const float from = start ? start->distanceFromStart : 0.0f;
    const float travelled = gc->cameraRailDistanceTravelledTotal;
    // The list is sorted by activation length: every trigger the rail passed fires in this frame,
    // in that order. A fired trigger may not remove another, but the next is taken first anyway.
    ZeqBase* next = nullptr;
    for (ZeqBase* c = level.triggerList->getFirstChild(); c; c = next) {
        next = static_cast<ZeqBase*>(c->next);
        auto* trigger = dynamic_cast<EditorTriggerPoint*>(c);
        if (!trigger || trigger->bFired) continue;
        if (from <= trigger->railActivationLength && trigger->railActivationLength < travelled)
            fireTrigger(trigger->editorObjectUID);
    }
}

void WavePlayLevel::twinCirclesInView(EditorLevel& level)
{
    GameController* gc = controller();
    Camera* camera = level.levelCamera();
    if (!level.collisionList || !camera || gc->viewScale == 0.0f) return;
    const V3 c = camera->eye;
    const float w = -c.z / gc->viewScale;
    const float h = w * camera->aspect;
    for (ZeqBase* o = level.collisionList->getFirstChild(); o; o = static_cast<ZeqBase*>(o->next)) {
        auto* circle = dynamic_cast<EditorCollisionCircle*>(o);
        if (!circle || circle->targetArea.isSet()) continue;
        if (EnemyTargetArea::isWhollyOutside(circle->position.x, circle->position.y, circle->circleRadius, c.x - w,
                                             c.y + h, c.x + w, c.y - h))
            continue;
        EnemyTargetArea::spawnFor(circle, gc->layer(TARGET_AREA_LAYER));
    }
}

WavePlayLevel::WavePlayLevel()
{
    // The arenas' bosses (the jellyfish's 120,000 health, out of view much of its loop, and the
    // cave spitter's 160,000) can hold a weak ship past a formation's limit; docs/CAMPAIGN.md has
    // the current run's times and rates.
    autoplayFightTime = 1200.0;
}

bool WavePlayLevel::isBossFight() const
{
    GameController* gc = controller();
    EditorLevel* level = loadedLevel();
    if (!gc || !level || !level->triggerList) return false;
    // The section: from the wave's first rail node to the first node of a later wave (or the
    // rail's end).
    float from = -1.0f;
    float to = std::numeric_limits<float>::infinity();
    for (const CameraRailNode& node : level->cameraRail.nodes) {
        if (node.waveInPlanet == gc->waveInPlanet && from < 0.0f) from = node.distanceFromStart;
        if (node.waveInPlanet > gc->waveInPlanet) {
            to = node.distanceFromStart;
            break;
        }
    }
    if (from < 0.0f) return false;
    for (ZeqBase* c = level->triggerList->getFirstChild(); c; c = static_cast<ZeqBase*>(c->next)) {
        auto* trigger = dynamic_cast<EditorTriggerPoint*>(c);
        if (!trigger || trigger->railActivationLength < from || trigger->railActivationLength >= to) continue;
        for (int32_t i = 0; i < EditorTriggerPoint::SLOT_COUNT; ++i)
            if (auto* placement = dynamic_cast<EditorEnemy*>(trigger->slot(i)); placement && placement->placesBoss())
                return true;
    }
    return false;
}

void WavePlayLevel::fireTrigger(int32_t uid)
{
    RPCWavePlayLevelFireTrigger(this, uid).call();
}

void WavePlayLevel::local_fireTrigger(int32_t uid)
{
    EditorLevel* level = loadedLevel();
    if (!level) {
        ZEQ_LOG(u"Cannot find editor UID %d", uid);
        return;
    }
    // The server names its own triggers; a client whose level lacks one is told so by the look-up.
    EditorTriggerPoint* trigger = level->findTriggerPointByUID(uid);
    if (!trigger) return;
    trigger->fire();
    ZEQ_LOG(u"Trigger %d fired at rail %g", uid, static_cast<double>(trigger->railActivationLength));
}
