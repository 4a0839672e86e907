// The armed satellites' firing machine, its calls and the exhaustion rule.
#include "game/player/weapons/ArmedSatellite.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/stream/Packet.h"
#include "engine/core/stream/RPC.h"
#include "engine/media/images/Skin.h"
#include "engine/net/NetRole.h"
#include "game/level/GameControllerView.h"
#include "game/player/PlayerInfo.h"
#include "game/player/PlayerObject.h"

#include <algorithm>
#include <cmath>

namespace armedcalls
{

// Runs a docked satellite's firing on the server and spreads the results as calls. tick() turns
// the held input into wind-up, first shot and repeats, and calls the senders on each change; a
// sender wraps the satellite in an RPC whose execute() runs the matching local_ body. local_fire()
// advances shotCount, and the server retires the satellite once that count reaches ammo. The count
// thus drives both the lifetime and the ammunition display, and it also travels in the serialized
// state. Recoil is separate: kick() sets it, and tick() adds it to the position after the base
// class has ticked.
class RPCArmedSatelliteFire : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCArmedSatelliteFire(ZeqBase* s = nullptr, float px = 0.0f, float py = 0.0f, float a = 0.0f)
        : RPC(true, true, false, s), x(px), y(py), angle(a)
    {
    }
    void serialize(Packet& packet) override
    {
        // The target goes first, then x, y and angle; the order of these fields is the call's
        // format, so a change here changes what both ends must agree on.
        serializeTarget<ArmedSatellite>(packet);
        packet.doFloat16(x);
        packet.doFloat16(y);
        packet.doFloat16(angle);
    }
    // The height is not carried, so the body receives a point with z = 0 whatever the satellite's
    // own z is.
    void execute() override { static_cast<ArmedSatellite*>(target)->local_fire(V3(x, y, 0.0f), angle); }
    float x, y, angle;
};

// A call without arguments that runs one body of the satellite.
template <void (ArmedSatellite::*Body)()> class RPCArmedSatelliteSignal : public RPC
{
public:
    explicit RPCArmedSatelliteSignal(ZeqBase* s = nullptr) : RPC(true, true, false, s) {}
    void serialize(Packet& packet) override { serializeTarget<ArmedSatellite>(packet); }
    // Body points to a virtual method, so the call through it still reaches the override of the
    // satellite's actual kind.
    void execute() override { (static_cast<ArmedSatellite*>(target)->*Body)(); }
};

// Each signal needs a named class of its own, because registration works by class name; the
// inherited constructor lets a sender pass the satellite as target.
#define KZ5_SATELLITE_SIGNAL(Name, Body)                                                                               \
    class Name : public RPCArmedSatelliteSignal<&ArmedSatellite::Body>                                                 \
    {                                                                                                                  \
        ZEQ_DECLARE_CLASS();                                                                                           \
                                                                                                                       \
    public:                                                                                                            \
        using RPCArmedSatelliteSignal::RPCArmedSatelliteSignal;                                                        \
    };                                                                                                                 \
    ZEQ_REGISTER_CLASS(Name, RPC)

KZ5_SATELLITE_SIGNAL(RPCArmedSatelliteTriggerDown, local_triggerDown);
KZ5_SATELLITE_SIGNAL(RPCArmedSatelliteTriggerUp, local_triggerUp);
KZ5_SATELLITE_SIGNAL(RPCArmedSatelliteStartFiring, local_startFiring);
KZ5_SATELLITE_SIGNAL(RPCArmedSatelliteStopFiring, local_stopFiring);

// The kinds' own registrations of the calls they override; the base classes are what is sent.
#define KZ5_SATELLITE_FIRE_COPY(Name)                                                                                  \
    class Name : public RPCArmedSatelliteFire                                                                          \
    {                                                                                                                  \
        ZEQ_DECLARE_CLASS();                                                                                           \
    };                                                                                                                 \
    ZEQ_REGISTER_CLASS(Name, RPC)

// These copies inherit no constructor with arguments, so they start with a null target and zeros
// until serialize() fills them.
KZ5_SATELLITE_FIRE_COPY(RPCSatelliteMicrogunFire);
KZ5_SATELLITE_FIRE_COPY(RPCSatelliteFlamethrowerFire);
KZ5_SATELLITE_FIRE_COPY(RPCSatelliteFluGunFire);
KZ5_SATELLITE_FIRE_COPY(RPCSatelliteRocketFire);
KZ5_SATELLITE_SIGNAL(RPCSatelliteMicrogunTriggerDown, local_triggerDown);
KZ5_SATELLITE_SIGNAL(RPCSatelliteMicrogunTriggerUp, local_triggerUp);
KZ5_SATELLITE_SIGNAL(RPCSatelliteMicrogunStartFiring, local_startFiring);
KZ5_SATELLITE_SIGNAL(RPCSatelliteMicrogunStopFiring, local_stopFiring);
KZ5_SATELLITE_SIGNAL(RPCSatelliteFlamethrowerTriggerDown, local_triggerDown);
KZ5_SATELLITE_SIGNAL(RPCSatelliteFlamethrowerStartFiring, local_startFiring);
KZ5_SATELLITE_SIGNAL(RPCSatelliteFlamethrowerStopFiring, local_stopFiring);
KZ5_SATELLITE_SIGNAL(RPCSatelliteFluGunStartFiring, local_startFiring);
KZ5_SATELLITE_SIGNAL(RPCSatelliteFluGunStopFiring, local_stopFiring);

ZEQ_REGISTER_CLASS(RPCArmedSatelliteFire, RPC);

} // namespace armedcalls

using namespace armedcalls;

ZEQ_REGISTER_CLASS(ArmedSatellite, Satellite);

ArmedSatellite::ArmedSatellite()
{
    // Every dock of a player's ship takes an armed satellite.
    armedFlag = 1;
    // tick() shifts the satellite whenever the recoil is not 0, so it must rest at 0 until the
    // first kick().
    recoil.setValue(0.0f);
}

void ArmedSatellite::fire()
{
    // tick() calls this ahead of Satellite::tick(), so the muzzle data is the position and heading
    // as they stood before this tick's movement.
    RPCArmedSatelliteFire(this, position.x, position.y, rotation.z).call();
}

void ArmedSatellite::triggerDown()
{
    RPCArmedSatelliteTriggerDown(this).call();
}

void ArmedSatellite::triggerUp()
{
    RPCArmedSatelliteTriggerUp(this).call();
}

void ArmedSatellite::startFiring()
{
    RPCArmedSatelliteStartFiring(this).call();
}

void ArmedSatellite::stopFiring()
{
    RPCArmedSatelliteStopFiring(this).call();
}

void ArmedSatellite::local_fire(const V3&, float)
{
    // Counted before the ammunition test below, so the shot being fired is included. With ammo =
    // 3, shots 1 and 2 return early and shot 3 expires the satellite.
    ++shotCount;
    if (GameControllerView* gc = GameControllerView::current()) gc->waveStatistics.satelliteShotsFired.add(1);
    ServerScope scope;
    if (!scope.runs() || shotCount < ammo || bDead) return;
    expire();
    // Stops the firing machine in tick() and keeps a further fire call from expiring the satellite
    // twice.
    bDead = true;
}

void ArmedSatellite::kick(float offset, float rate)
{
    // The jump comes before the easing, so a kick during an earlier recoil starts again from
    // offset instead of adding to it.
    recoil.setValue(offset);
    recoil.moveTo(0.0f, rate);
}

bool ArmedSatellite::fireConditionHolds() const
{
    // An undocked satellite, a lost owner or a ship that is not active counts as a released
    // trigger, so tick() winds the machine down by its normal path.
    if (!dock.isSet()) return false;
    auto* player = getPlayerOwner();
    auto* ship = player ? dynamic_cast<PlayerObject*>(player->ship.get()) : nullptr;
    return ship && ship->state == PlayerObject::ACTIVE && player->bSatelliteFire;
}

// Scales the used share of the ammunition to a frame index. With 8 frames and 20 rounds, 5 shots
// give 8 * 0.25 = frame 2; 20 shots give 8, which is capped to the last frame, 7. Without
// ammunition the last frame is chosen.
int32_t ArmedSatellite::ammoFrame(int32_t frames, int32_t shots, int32_t ammoCount)
{
    if (frames <= 0) return 0;
    const float u =
        ammoCount > 0 ? std::clamp(static_cast<float>(shots) / static_cast<float>(ammoCount), 0.0f, 1.0f) : 1.0f;
    return std::min(static_cast<int32_t>(static_cast<float>(frames) * u), frames - 1);
}

void ArmedSatellite::updateAmmoDisplay(Renderable& display, const std::vector<Skin*>& frames) const
{
    // ammoFrame() answers 0 for no frames, which would still index past the end of an empty
    // vector.
    if (frames.empty()) return;
    display.setSkin(frames[static_cast<size_t>(ammoFrame(static_cast<int32_t>(frames.size()), shotCount, ammo))]);
}

void ArmedSatellite::followSatellite(Renderable& display) const
{
    // tick() changes the position last, through the recoil, so a display has to be aligned after
    // ArmedSatellite::tick() to move with the kick.
    display.position = position;
    display.rotation = rotation;
    display.updateXform();
}

void ArmedSatellite::tick(double time, double dt)
{
    if (ServerScope scope; scope.runs() && !bDead) {
        // bFiring is cleared and earned again on each tick; comparing it with prev below yields
        // the start and stop edges.
        const bool prev = bFiring;
        bFiring = false;
        bool shoot = false;
        if (fireConditionHolds()) {
            // A holdTime of 0 marks the trigger as up, so this announces the press before the time
            // starts to run.
            if (holdTime == 0.0) triggerDown();
            holdTime += dt;
            if (holdTime >= spinUpTime) {
                if (prev) {
                    // Within a burst only repeatTimer counts. With an interval of 1.0 and ticks of
                    // 0.3, it reaches 1.2 on the fourth tick and fires; the reset to 0 below drops
                    // the extra 0.2.
                    repeatTimer += dt;
                    bFiring = true;
                    if (repeatTimer >= repeatInterval) shoot = true;
                } else if (time >= lastShotTime + minShotInterval) {
                    // The first shot leaves as soon as the wind-up is over, without waiting for
                    // repeatInterval. minShotInterval keeps quick releases and presses from
                    // beating the rate; while it blocks, bFiring stays false and the next tick
                    // tries again.
                    bFiring = true;
                    shoot = true;
                    repeatTimer = 0.0;
                }
            }
        } else {
            // Sent only if time was held, so an idle satellite does not repeat the release on each
            // tick.
            if (holdTime > 0.0) triggerUp();
            holdTime = 0.0;
        }
        if (prev && !bFiring) stopFiring();
        // Announced ahead of fire(), so the burst's start is issued before its first shot.
        if (!prev && bFiring) startFiring();
        if (shoot) {
            fire();
            lastShotTime = time;
            repeatTimer = 0.0;
        }
    }
    Satellite::tick(time, dt);
    recoil.tick(time, dt);
    // Applied after Satellite::tick() so that the shift acts on the position it leaves. A recoil
    // of -8 along direction (1, 0) moves the satellite 8 units back, and the transform must be
    // rebuilt afterwards.
    if (dock.isSet() && recoil.value != 0.0f) {
        position = V3(position.x + travelDirection.x * recoil.value, position.y + travelDirection.y * recoil.value,
                      position.z);
        updateXform();
    }
}

void ArmedSatellite::netSerializeState(Packet& packet)
{
    Satellite::netSerializeState(packet);
    // Follows the base state in a fixed order. A peer that takes over the count shows the right
    // ammunition frame and continues from the same shot.
    packet.doVarInt(shotCount);
}
