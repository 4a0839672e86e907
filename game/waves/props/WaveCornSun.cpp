// The corn sun: a keep-one queue of three groups whose cobs start beyond the side edges, all
// heading left (those on the left bounce in at once); the state script and the two coronas.
#include "game/waves/props/WaveCornSun.h"

#include "engine/core/stream/Packet.h"
#include "engine/language/LanguageStringId.h"
#include "engine/media/images/Quad.h"
#include "engine/net/NetRole.h"
#include "game/effects/GlowSprite.h"
#include "game/enemies/NavEnemy.h"
#include "game/enemies/formations/EnemyQueues.h"
#include "game/enemies/toys/CornEnemy.h"
#include "game/session/GameController.h"
#include "game/shell/ResourceLookup.h"
#include "game/waves/WaveBuild.h"

#include <algorithm>
#include <numbers>

namespace
{

constexpr int32_t GROUP_SIZES[] = {3, 4, 5};
constexpr int32_t GROUPS_AT_ONCE = 1;
// The cobs start beyond the side edges (a fraction of the half visible width), at a random height
// within a quarter of the half visible height of the centre.
constexpr float START_SIDE = 1.2f;
constexpr float HEIGHT_SPAN = 0.5f;
constexpr float HEIGHT_LOW = 0.25f;
// Units per second, a random size, and the heat gained per second in the hot band.
constexpr float CORN_SPEED = 50.0f;
constexpr float SIZE_SPAN = 0.35f;
constexpr float SIZE_MIN = 0.65f;
constexpr float HEAT_RATE = 0.5f;
// The sun stands three half heights above the centre and takes a second to rise or set; its
// coronas are flattened, 8 by 4 by 1 at full size.
constexpr float SUN_HEIGHT = 3.0f;
constexpr double SUN_SECONDS = 1.0;
constexpr float CORONA_WIDTH = 8.0f;
constexpr float CORONA_HEIGHT = 4.0f;
struct Corona {
    const char16_t* frame;
    float spinRate;
    double phaseRate;
    uint32_t colour;
};
constexpr Corona CORONAS[2] = {{u"godcorona1:0", 0.0f, 1.0, 0xFFFF0000u}, {u"godcorona2:0", 0.1f, 1.0, 0xFFFF8000u}};

// A glowing disc on the frame, or the bare frame when it has no picture.
Renderable* makeCorona(const Corona& corona)
{
    auto* source = dynamic_cast<Quad*>(findOptionalSkin(corona.frame));
    if (source && source->texture) return new GlowSprite(corona.spinRate, corona.phaseRate, source);
    auto* plain = new Renderable;
    plain->setSkin(source);
    return plain;
}

} // namespace

KZ5_DECLARE_WAVE_CALL(RPCWaveCornSunCreateWave, &Wave::local_createFormation);
KZ5_DECLARE_WAVE_CALL(RPCWaveCornSunOnStateChange, &Wave::local_onStateChange);

ZEQ_REGISTER_CLASS_ID(WaveCornSun, Wave, 0xf28ed9db);
ZEQ_REGISTER_CLASS_ID(RPCWaveCornSunCreateWave, RPC, 0x5f7a9ea5);
ZEQ_REGISTER_CLASS_ID(RPCWaveCornSunOnStateChange, RPC, 0x3e795ac2);

WaveCornSun::WaveCornSun()
{
    nameTextId = STR_WAVECORNSUN1;
    extraTextId = STR_WAVECORNSUN2;
}

WaveCornSun::~WaveCornSun()
{
    for (ObjectRef* corona : {&corona1, &corona2})
        if (ZeqBase* c = corona->get()) c->bDead = true;
}

Renderable* WaveCornSun::getCorona(int32_t index) const
{
    return (index == 0 ? corona1 : corona2).as<Renderable>();
}

void WaveCornSun::tick(double time, double dt)
{
    ZeqBase::tick(time, dt);
    if (ServerScope scope; scope.runs()) {
        GameController* gc = controller();
        ZeqBase* enemies = gc ? gc->layer(GameController::ENEMY_LAYER) : nullptr;
        if (state == STATE_RISING && enemies && enemies->getFirstChild() == nullptr) netGotoState(STATE_SETTING, 0.0);
    }
    if (NetRole* role = THEROLE; role && role->isServer()) return;
    const float e = sunFactor();
    for (ObjectRef* corona : {&corona1, &corona2})
        if (auto* c = corona->as<Renderable>()) {
            c->postScale = V3(CORONA_WIDTH * e, CORONA_HEIGHT * e, e);
            c->updateXform();
        }
}

float WaveCornSun::sunFactor() const
{
    const float t = static_cast<float>(std::clamp(timeInState / SUN_SECONDS, 0.0, 1.0));
    if (state == STATE_RISING) return 1.0f - (1.0f - t) * (1.0f - t);
    if (state == STATE_SETTING) return 1.0f - t * t;
    return 0.0f;
}

void WaveCornSun::netSerializeState(Packet& packet)
{
    Wave::netSerializeState(packet);
    packet.doVarInt(state);
    packet.doVarInt(stateGoto);
    float inState = static_cast<float>(timeInState);
    packet.doFloat16(inState);
    if (packet.isReading()) timeInState = inState;
}

void WaveCornSun::netPostReplicate()
{
    Wave::netPostReplicate();
    if (NetRole* role = THEROLE; role && role->isServer()) return;
    // Published again (a peer catching up): the sun is already there.
    if (corona1.isSet() || corona2.isSet()) return;
    GameController* gc = controller();
    if (!gc || !gc->effectsLayer) return;
    const V3 at(0.0f, SUN_HEIGHT * gc->halfVisibleHeight(), 0.0f);
    ObjectRef* refs[2] = {&corona1, &corona2};
    for (int32_t i = 0; i < 2; ++i) {
        Renderable* corona = makeCorona(CORONAS[i]);
        corona->position = at;
        corona->color = CORONAS[i].colour;
        corona->postScale = V3(0.0f, 0.0f, 0.0f);
        corona->updateXform();
        gc->effectsLayer->addChild(corona);
        refs[i]->set(corona);
    }
}

bool WaveCornSun::isFinished()
{
    return state == STATE_DONE && Wave::isFinished();
}

void WaveCornSun::local_onStateChange()
{
    if (state == STATE_SETTING) netGotoState(STATE_DONE, SET_SECONDS);
}

void WaveCornSun::local_createWave()
{
    using namespace wavebuild;

    const float hw = halfVisibleWidth();
    const float hh = halfVisibleHeight();
    NetRandom& random = THEROLE->netRandom;

    // One group at a time: the next when the one before is gone.
    auto* groups = spawnWaveObject<EnemyQueueKeepN>([](EnemyQueueKeepN* q) { q->construct(GROUPS_AT_ONCE); });
    placeInLayer(groups, enemyLayer());

    for (int32_t n : GROUP_SIZES) {
        NavEnemy* leader = spawnGroupLeader();
        groups->add(leader);
        // Left and right by turns, all heading left.
        for (int32_t m = 0; m < n; ++m) {
            const float s = m % 2 == 0 ? -1.0f : 1.0f;
            const float y = hh * (random.getF(HEIGHT_SPAN) - HEIGHT_LOW);
            auto* corn = new CornEnemy;
            registerWaveObject(corn);
            const float size = random.getF(SIZE_SPAN) + SIZE_MIN;
            corn->construct(START_SIDE * hw * s, y, 0.0f, CORN_SPEED, s * std::numbers::pi_v<float>, size, HEAT_RATE);
            publish(corn);
            leader->addMember(corn);
        }
    }
    netGotoState(STATE_RISING, 0.0);
}
