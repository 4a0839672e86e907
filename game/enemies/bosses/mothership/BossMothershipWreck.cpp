// The space-ship boss's wreck: its calls, the small explosions, and the final blow-up.
#include "game/enemies/bosses/mothership/BossMothershipWreck.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/text/GameRandom.h"
#include "engine/net/NetRole.h"
#include "game/enemies/EnemyCalls.h"
#include "game/enemies/bosses/BossKit.h"
#include "game/enemies/creatures/CreatureKit.h"
#include "game/session/GameController.h"

#include <algorithm>
#include <cmath>

namespace mothershipwreckcalls
{

// Runs the burning wreck that follows a dead boss. construct sends a call whose body,
// local_construct, keeps the heading and the final flag and then enters the burning state. From
// there tick sets off small explosions on clients, spaced by explosionDelay. local_onStateChange
// drives the end: a final wreck books the blown-up state in advance, and that state plays the
// large blasts on clients and marks the object dead on the server. The flag has to be set before
// the first state is entered, because the state change reads it.
class RPCBossMothershipWreckConstruct : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCBossMothershipWreckConstruct(ZeqBase* w = nullptr, float h = 0.0f, bool f = false)
        : RPC(true, true, false, w), heading(h), bFinal(f)
    {
    }
    void serialize(Packet& packet) override
    {
        serializeTarget<BossMothershipWreck>(packet);
        packet.doFloat16(heading);
        packet.doBool(bFinal);
    }
    void execute() override { static_cast<BossMothershipWreck*>(target)->local_construct(heading, bFinal); }
    float heading;
    bool bFinal;
};

KZ5_DECLARE_OVERRIDE_CALL(RPCBossMothershipWreckOnStateChange, RPCGameObjectOnStateChange, BossMothershipWreck);

} // namespace mothershipwreckcalls

using namespace mothershipwreckcalls;

ZEQ_REGISTER_CLASS(BossMothershipWreck, BossMothership);
ZEQ_REGISTER_CLASS(RPCBossMothershipWreckConstruct, RPC);
ZEQ_REGISTER_CLASS(RPCBossMothershipWreckOnStateChange, RPC);

namespace
{

// The small explosions: a shake each; the final wreck's come faster over its first ten seconds.
constexpr float BLAST_SHAKE = 0.05f;
constexpr float BLAST_SHAKE_TIME = 0.5f;
// Shorter than BLOW_UP_DELAY (13 s), so a final wreck spends its last 3 s at the shortest delay.
constexpr double SPEED_UP_TIME = 10.0;
// The blow-up: five large blasts along the top of the view, and a long tremble.
constexpr int32_t FINAL_BLASTS = 5;
constexpr float FINAL_SIZE = 3.0f;
constexpr float FINAL_TIME = 0.25f;
constexpr float FINAL_SHAKE = 0.08f;
constexpr float FINAL_SHAKE_TIME = 4.0f;

} // namespace

BossMothershipWreck::BossMothershipWreck()
{
    bCountsInStatistics = false;
}

void BossMothershipWreck::construct(float heading, bool bFinal)
{
    RPCBossMothershipWreckConstruct(this, heading, bFinal).call();
}

ClassRecord* BossMothershipWreck::callClass(EnemyCall call) const
{
    if (call == EnemyCall::STATE_CHANGE) return RPCBossMothershipWreckOnStateChange::staticClass();
    return BossMothership::callClass(call);
}

void BossMothershipWreck::local_construct(float heading, bool bFinal)
{
    BossMothership::local_construct();
    bFinalWreck = bFinal;
    headingOffset = heading;
    netGotoState(STATE_BURNING, 0.0);
}

// Scales the random share u on top of a 0.1 s minimum. An ordinary wreck waits 0.1 to 0.5 s. For a
// final one the span shrinks linearly from 1.9 s to nothing: with u = 0.5 it waits 1.05 s at the
// start, 0.575 s after 5 s and exactly 0.1 s from 10 s on.
double BossMothershipWreck::explosionDelay(bool bFinal, double timeInState, float u)
{
    if (!bFinal) return 0.1 + 0.4 * static_cast<double>(u);
    const double t = std::clamp(timeInState / SPEED_UP_TIME, 0.0, 1.0);
    return 0.1 + (1.9 - 1.9 * t) * static_cast<double>(u);
}

void BossMothershipWreck::tick(double time, double dt)
{
    BossMothership::tick(time, dt);
    ClientScope scope;
    // nextExplosionTime starts at 0, so the first blast comes on the first client tick with a
    // positive time.
    if (!scope.runs() || time <= nextExplosionTime) return;
    const bool bRear = (gameRandom.next() & 1u) != 0;
    const float s = (sideX != 0 ? 0.2f : 0.35f) * HALF_PI;
    // Spreads f evenly around 270 degrees, by up to 18 degrees to either side when sideX is set
    // and 31.5 otherwise, which keeps the blasts on a short arc of the circle.
    const float f = 3.0f * HALF_PI - s + gameRandom.getF() * 2.0f * s;
    const float r = gameRandom.getF();
    blast(local2world(V3(CIRCLE_RADIUS * std::cos(f), CIRCLE_RADIUS * std::sin(f) + CIRCLE_Y, 0.0f)), r, 1.0f,
          headingOffset + f, bRear, false);
    // The r that sized the blast also shapes its sound: r = 0.8 passes -0.3 twice, r = 0.2 passes
    // 0.3.
    playPositionalSound(creature::sound(u"explosionBoss"), position, 0.5f - r, 0.5f - r);
    GameController* gc = gameController();
    if (gc) gc->local_shakeCamera(BLAST_SHAKE, BLAST_SHAKE_TIME);
    nextExplosionTime = time + explosionDelay(bFinalWreck, timeInState, gameRandom.getF());
}

void BossMothershipWreck::netSerializeState(Packet& packet)
{
    BossMothership::netSerializeState(packet);
    packet.doVarInt(state);
    packet.doVarInt(stateGoto);
    float t = static_cast<float>(timeInState);
    packet.doFloat16(t);
    packet.doBool(bFinalWreck);
    // Only a reader takes the value back, so the sender's double is not rounded to a float.
    if (packet.isReading()) timeInState = t;
}

void BossMothershipWreck::local_onStateChange()
{
    boss::logState(*this, state, age);
    if (state == STATE_BURNING) {
        // An ordinary wreck gets no further state here and goes on burning.
        if (bFinalWreck) netGotoState(STATE_BLOWN_UP, BLOW_UP_DELAY);
        return;
    }
    if (state != STATE_BLOWN_UP) return;
    if (ClientScope scope; scope.runs()) {
        const float hw = halfWidth(), hh = halfHeight();
        // The divisor 4 is FINAL_BLASTS - 1, which puts the blasts at -hw, -hw/2, 0, hw/2 and hw;
        // change the two together.
        for (int32_t i = 0; i < FINAL_BLASTS; ++i)
            blast(V3(-hw + 2.0f * hw * static_cast<float>(i) / 4.0f, hh, 0.0f), FINAL_SIZE, FINAL_TIME, 0.0f, false,
                  false);
        playPositionalSound(creature::sound(u"explosionBoss"), position, 0.0f, 0.0f);
        playPositionalSound(creature::sound(u"explosionMetalLarge"), position, 0.0f, 0.0f);
        if (GameController* gc = gameController()) gc->local_shakeCamera(FINAL_SHAKE, FINAL_SHAKE_TIME);
    }
    if (ServerScope scope; scope.runs()) bDead = true;
}
