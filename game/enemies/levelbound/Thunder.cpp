// The thunder: its calls, the warning and the strike.
#include "game/enemies/levelbound/Thunder.h"

#include "engine/core/object/ObjectRefNode.h"
#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/stream/Packet.h"
#include "engine/core/stream/RPC.h"
#include "engine/core/system/ErrorManager.h"
#include "engine/media/effects/FlareFlash.h"
#include "engine/net/NetRole.h"
#include "game/effects/HazardBeams.h"
#include "game/enemies/EnemyCalls.h"
#include "game/enemies/creatures/CreatureKit.h"
#include "game/level/CollisionCircle.h"
#include "game/level/model/EditorObject.h"
#include "game/projectiles/Bullet.h"
#include "game/session/GameController.h"
#include "game/shell/ResourceLookup.h"

#include <cmath>

namespace thundercalls
{

// Carries just the UID; the curve isn't part of this call and must already be in the target's path
// when execute runs.
class RPCThunderConstruct : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCThunderConstruct(ZeqBase* t = nullptr, int32_t id = 0) : RPC(true, true, false, t), uid(id) {}
    void serialize(Packet& packet) override
    {
        serializeTarget<Thunder>(packet);
        packet.doVarInt(uid);
    }
    void execute() override { static_cast<Thunder*>(target)->local_construct(uid); }
    int32_t uid;
};

KZ5_DECLARE_OVERRIDE_CALL(RPCThunderOnStateChange, RPCGameObjectOnStateChange, Thunder);

} // namespace thundercalls

using namespace thundercalls;

ZEQ_REGISTER_CLASS(Thunder, Enemy);
ZEQ_REGISTER_CLASS(RPCThunderConstruct, RPC);
ZEQ_REGISTER_CLASS(RPCThunderOnStateChange, RPC);

namespace
{

constexpr UColor FLARE_COLOUR = 0xff00ffffu;
constexpr float FLARE_SIZE = 8.0f;
constexpr double FLARE_RATE = 0.75;

} // namespace

Thunder::Thunder()
{
    bCountsInStatistics = false;
}

void Thunder::construct(int32_t uid)
{
    RPCThunderConstruct(this, uid).call();
}

// Only the state change has a call of its own here; the rest go to the enemy's.
ClassRecord* Thunder::callClass(EnemyCall call) const
{
    if (call == EnemyCall::STATE_CHANGE) return RPCThunderOnStateChange::staticClass();
    return Enemy::callClass(call);
}

// Reads the path but doesn't fill it, so the curve must have been copied in beforehand. A refused
// thunder enters no state, and the server marks it dead at once.
void Thunder::local_construct(int32_t uid)
{
    Enemy::local_construct();
    placementUid = uid;
    EditorObject* object = levelbound::findPlacement<ThunderPlacement>(levelbound::PlacementList::MISC, uid);
    placement.set(object);
    bRefused = object == nullptr;
    // A curve without segments cannot be drawn, one without an end cannot be sampled to it.
    if (object && (path.isEmpty() || !std::isfinite(path.totalLength) || path.totalLength > MAX_LENGTH)) {
        levelbound::logLevelError(u"thunder", uid,
                                  path.isEmpty() ? UString(u"it has no curve")
                                                 : formatString(u"its curve's length %g is beyond %g",
                                                                double(path.totalLength), double(MAX_LENGTH)));
        bRefused = true;
    }
    if (bRefused) {
        if (ServerScope scope; scope.runs()) bDead = true;
        return;
    }
    // The strike comes 1.1 s after this: 0.1 s until the warning, then 1 s set on entering it.
    netGotoState(STATE_WARNING, WARNING_DELAY);
}

// Returns a distance, so 0 is a valid hit at the curve's start and callers must test for >= 0.
// Samples are 36 apart, so on a straight stretch a point of the curve between two samples is at
// most 18 from one; a circle of radius 10 reaches 26 and can't slip between them.
float Thunder::firstSampleWithin(const V3& centre, float radius) const
{
    if (path.isEmpty()) return -1.0f;
    const float reach = radius + HIT_MARGIN;
    float d = 0.0f;
    // The end itself isn't sampled: a curve of 100 is tested at 0, 36 and 72. MAX_LENGTH is 36 *
    // 1024 = 36864, so the sample limit doesn't cut an accepted curve short.
    for (int32_t n = 0; n < MAX_SAMPLES && d < path.totalLength; ++n, d += SAMPLE_STEP) {
        const V3 p = path.evaluate(d, nullptr, true, true);
        const float dx = p.x - centre.x, dy = p.y - centre.y, dz = p.z - centre.z;
        if (std::sqrt(dx * dx + dy * dy + dz * dz) < reach) return d;
    }
    return -1.0f;
}

void Thunder::strike()
{
    NetRoleBase* role = NetRoleBase::current();
    ZEQ_ASSERT_TEXT(role && role->isServer(), "THEROLE->isServer()");
    GameControllerView* gc = GameControllerView::current();
    if (gc) {
        for (ZeqBase* entry = gc->playerCircles.getFirstChild(); entry; entry = static_cast<ZeqBase*>(entry->next)) {
            auto* node = dynamic_cast<ObjectRefNode*>(entry);
            auto* circle = node ? dynamic_cast<CollisionCircle*>(node->ref.get()) : nullptr;
            // Disabled circles, circles without an owner and those of an intangible owner are
            // passed over. The checks run in this order because the last one reads through owner.
            if (!circle || !circle->bEnabled || !circle->owner || circle->owner->bIntangible) continue;
            // The test is made once per circle, however many samples lie within reach, so a curve
            // looping through a circle still deals one hit to it.
            if (firstSampleWithin(circle->position, circle->radius) >= 0.0f)
                circle->damageOwner(this, 1, 0, circle->position);
        }
    }
    // Set even when nothing was hit or no controller exists, so the strike ends the thunder in
    // each case.
    bDead = true;
}

// Each peer runs this. The warning schedules the strike; damage belongs to the server, and beam,
// flare and sound to clients. A peer that is both does the damage first, and the effects after it
// still need the path, which setting bDead leaves intact.
void Thunder::local_onStateChange()
{
    if (bRefused || path.isEmpty()) return;
    switch (state) {
    case STATE_WARNING:
        if (ClientScope scope; scope.runs()) addLocalEffect(new WarningBeam(levelbound::CurveOnMesh(path)));
        netGotoState(STATE_STRIKE, STRIKE_DELAY);
        break;
    case STATE_STRIKE:
        if (ServerScope scope; scope.runs()) strike();
        if (ClientScope scope; scope.runs()) {
            addLocalEffect(new ElectroBeam(levelbound::CurveOnMesh(path)));
            auto* gc = dynamic_cast<GameController*>(GameControllerView::current());
            const float zoom = gc ? gc->zoom : 1.0f;
            const V3 end = path.evaluate(path.totalLength, nullptr, true, true);
            // The flare's size is multiplied by the controller's zoom, or by 1 without a
            // controller.
            addLocalEffect(
                new FlareFlash(findOptionalSkin(u"flareSmall:0"), end, FLARE_COLOUR, FLARE_SIZE * zoom, FLARE_RATE));
            playSoundWithVolume(creature::sound(u"thunder2"), 1.0f);
        }
        break;
    default:
        break;
    }
}

// The fields go out in the order written here, for reading and writing alike.
void Thunder::netSerializeState(Packet& packet)
{
    Enemy::netSerializeState(packet);
    packet.doVarInt(state);
    packet.doVarInt(stateGoto);
    float t = static_cast<float>(timeInState);
    packet.doFloat16(t);
    path.netSerializeState(packet);
    if (!packet.isReading() || packet.hasReadError()) return;
    timeInState = t;
    // The refusal isn't sent but worked out again from the received curve. The placement isn't
    // looked up here, as warning and strike need the path alone.
    bRefused = path.isEmpty() || !std::isfinite(path.totalLength) || path.totalLength > MAX_LENGTH;
}
