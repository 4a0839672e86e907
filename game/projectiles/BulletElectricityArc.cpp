// The electric arcs: launch, the phases of their life, the band test while they burn, the sound's
// fade and the skin on drawing peers.
#include "game/projectiles/BulletElectricityArc.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/stream/Packet.h"
#include "engine/core/system/ErrorManager.h"
#include "engine/media/audio/Sound.h"
#include "engine/media/images/Quad.h"
#include "engine/net/NetRole.h"
#include "game/effects/ElectricityArcSkin.h"
#include "game/level/CollisionCircle.h"
#include "game/projectiles/EnemyShot.h"
#include "game/shell/ResourceLookup.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace arccalls
{

// Runs a standing beam through a life measured by progress, which climbs from 0 to 1 at the launch
// rate. A launch travels as a call object to local_launch, which places the arc and starts its
// sound; netPostReplicate builds the skin from the values the concrete class set in its
// constructor. Each tick turns progress into a strength, which gates the server's hit test and
// scales the drawn height on clients. The sweeping variant updates its angle first and then runs
// the same tick.
class RPCBulletElectricityArcLaunch : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCBulletElectricityArcLaunch(ZeqBase* arc = nullptr, ZeqBase* launcher = nullptr, float px = 0.0f, float py = 0.0f,
                                  float a = 0.0f, double r = 0.0, double f = 0.0)
        : RPC(true, true, false, arc), emitter(launcher), x(px), y(py), angle(a), rate(static_cast<float>(r)),
          fade(static_cast<float>(f))
    {
    }
    void serialize(Packet& packet) override
    {
        serializeTarget<BulletElectricityArc>(packet);
        packet.doPointer(emitter);
        packet.doFloat16(x);
        packet.doFloat16(y);
        packet.doFloat16(angle);
        packet.doFloat16(rate);
        packet.doFloat16(fade);
    }
    void execute() override
    {
        static_cast<BulletElectricityArc*>(target)->local_launch(emitter, V3(x, y, 0.0f), angle, rate, fade);
    }
    ZeqBase* emitter;
    float x;
    float y;
    float angle;
    // Kept as a float in the call, although launch takes a double and local_launch widens it
    // again.
    float rate;
    float fade;
};

// Carries a start and a target angle in place of one. Its execute() ends in local_launchSweeping,
// which runs the plain local_launch itself, so a sweeping arc needs no second call.
class RPCBulletElectricityArcSweepingLaunch : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCBulletElectricityArcSweepingLaunch(ZeqBase* arc = nullptr, ZeqBase* launcher = nullptr, float px = 0.0f,
                                          float py = 0.0f, float a0 = 0.0f, float a1 = 0.0f, double r = 0.0,
                                          double f = 0.0)
        : RPC(true, true, false, arc), emitter(launcher), x(px), y(py), startAngle(a0), targetAngle(a1),
          rate(static_cast<float>(r)), fade(static_cast<float>(f))
    {
    }
    void serialize(Packet& packet) override
    {
        serializeTarget<BulletElectricityArcSweeping>(packet);
        packet.doPointer(emitter);
        packet.doFloat16(x);
        packet.doFloat16(y);
        packet.doFloat16(startAngle);
        packet.doFloat16(targetAngle);
        packet.doFloat16(rate);
        packet.doFloat16(fade);
    }
    void execute() override
    {
        static_cast<BulletElectricityArcSweeping*>(target)->local_launchSweeping(emitter, V3(x, y, 0.0f), startAngle,
                                                                                 targetAngle, rate, fade);
    }
    ZeqBase* emitter;
    float x;
    float y;
    float startAngle;
    float targetAngle;
    float rate;
    float fade;
};

} // namespace arccalls

using namespace arccalls;

ZEQ_REGISTER_CLASS(BulletElectricityArc, Bullet);
ZEQ_REGISTER_CLASS(BulletElectricityArcSweeping, BulletElectricityArc);
ZEQ_REGISTER_CLASS(BulletElectricityArc1, BulletElectricityArc);
ZEQ_REGISTER_CLASS(BulletElectricityArc5, BulletElectricityArc);
ZEQ_REGISTER_CLASS(BulletElectricityArcSweeping1, BulletElectricityArcSweeping);
ZEQ_REGISTER_CLASS(RPCBulletElectricityArcLaunch, RPC);
ZEQ_REGISTER_CLASS(RPCBulletElectricityArcSweepingLaunch, RPC);

namespace
{

constexpr float TWO_PI = 2.0f * std::numbers::pi_v<float>;

} // namespace

BulletElectricityArc::BulletElectricityArc()
{
    // The arc must outlast its hits, because it goes on hurting until the burning phase is over.
    bRemoveOnHit = false;
}

void BulletElectricityArc::useContent(const UString& soundName, const UString& quadName)
{
    // A resource of another type also ends up null through the cast. A null sound only leaves the
    // arc silent, while a null quad trips the assertion in netPostReplicate.
    sound = dynamic_cast<Sound*>(findOptionalResource(soundName));
    classprop_pRefQuad = dynamic_cast<Quad*>(findOptionalSkin(quadName));
}

ElectricityArcSkin* BulletElectricityArc::arcSkin() const
{
    // Null while the skin is unset or of another type, so callers have to check the result.
    return dynamic_cast<ElectricityArcSkin*>(pSkin);
}

void BulletElectricityArc::launch(ZeqBase* launcher, const V3& at, float angle, double launchRate, double launchFade)
{
    RPCBulletElectricityArcLaunch(this, launcher, at.x, at.y, angle, launchRate, launchFade).call();
}

void BulletElectricityArc::local_launch(ZeqBase* launcher, const V3& at, float angle, double launchRate,
                                        double launchFade)
{
    placeAt(nullptr, at, angle);
    emitter.set(launcher);
    setScaleXY(arcScale);
    rate = launchRate;
    fade = launchFade;
    // Progress covers the fade share in fade / rate seconds, so the sound gets the same time as
    // the picture: a rate of 0.5 and a fade of 0.1 give 0.2 s. A rate of 0 passes 0 and avoids the
    // division.
    if (ClientScope scope; scope.runs() && sound)
        loop.play(sound, position, 1.0f, rate > 0.0 ? fade / rate : 0.0, soundPitch);
}

void BulletElectricityArc::netPostReplicate()
{
    Bullet::netPostReplicate();
    ZEQ_ASSERT_TEXT(classprop_pRefQuad != nullptr, "classprop_pRefQuad!=NULL");
    auto* skin = new ElectricityArcSkin(ARC_ROTATING, gameDetailLevel() != 0 ? 16 : 8);
    skin->setSourceSkin(classprop_pRefQuad);
    // The object's own scale stretches the skin again, so the length is divided by arcScale first:
    // 2400 at scale 3 becomes 800 here and is drawn 2400 long, matching the unscaled length in the
    // hit test.
    skin->setLength(length / arcScale, 256.0f / length, 0.0f);
    skin->taper = taper;
    skin->heightScale = width;
    skin->setOriginAnchor(4);
    // A previous skin is released before the pointer is overwritten, but only if the arc owns it;
    // a shared skin is left alone.
    if (bOwnsSkin && pSkin) pSkin->netDelete();
    pSkin = skin;
    bOwnsSkin = true;
    updateXform();
}

// With a fade of 0.25, progress 0.125 gives 0.5, 0.25 to 0.75 gives 1 and burns, and 0.875 gives
// -0.125 / -0.25 = 0.5 on the way down. A fade above 0.5 leaves no burning phase, since the rise
// then ends after the fall should have begun.
float BulletElectricityArc::intensity(float p, double f, bool* burning)
{
    const float fadeF = static_cast<float>(f);
    *burning = false;
    if (p < fadeF) return std::clamp(p / fadeF, 0.0f, 1.0f);
    if (p <= 1.0f - fadeF) {
        *burning = true;
        return 1.0f;
    }
    return std::clamp((p - 1.0f) / ((1.0f - fadeF) - 1.0f), 0.0f, 1.0f);
}

void BulletElectricityArc::tick(double time, double dt)
{
    // The value before the step is kept so that the client part can tell on which tick the
    // fade-out begins.
    const float p0 = progress;
    // The rate counts lives per second: at 0.5 the arc lasts two seconds.
    progress = static_cast<float>(progress + rate * dt);
    bool bBurning = false;
    const float strength = intensity(progress, fade, &bBurning);

    if (ServerScope scope; scope.runs()) {
        if (bBurning) {
            auto touches = [&](const CollisionCircle& c) {
                // The test takes half the band's width, so 256 is passed as 128. It depends on
                // hitWidth alone, not on the drawn width.
                return c.hitByRay(position, travelAngle, length, hitWidth * 0.5f, true, nullptr, nullptr);
            };
            if (CollisionCircle* circle = firstTouchedCircle(false, touches)) hitTarget(circle);
        }
        // An unset emitter ends the arc as well, so it must be launched with a live launcher
        // before its first server tick. The return skips the client part and the base tick.
        if (progress >= 1.0f || !emitter.isSet()) {
            bDead = true;
            return;
        }
    }
    if (ClientScope scope; scope.runs()) {
        const float fadeOut = 1.0f - static_cast<float>(fade);
        // True only on the tick that crosses the threshold: with a fade of 0.25, going from 0.74
        // to 0.76 stops the sound, and later ticks start beyond 0.75. The stop is given the time
        // the picture still needs to fade.
        if (p0 < fadeOut && fadeOut <= progress && loop.isPlaying()) loop.stop(rate > 0.0 ? fade / rate : 0.0);
        if (ElectricityArcSkin* skin = arcSkin()) {
            // Whole units are dropped before narrowing to float, so a large time does not cost the
            // scroll its precision.
            skin->uScroll = -static_cast<float>(std::fmod(scrollSpeed * time, 1.0));
            // Strength shows as height: a width of 2.5 at half strength is drawn at 1.25.
            skin->heightScale = width * strength;
            skin->tick(time, dt);
        }
    }
    GameObject::tick(time, dt);
}

void BulletElectricityArc::netSerializeState(Packet& packet)
{
    GameObject::netSerializeState(packet);
    // Progress goes along with rate and fade, so a receiving peer picks up the arc in its current
    // phase.
    packet.doFloat16(progress);
    packet.doHalfDouble(rate);
    packet.doHalfDouble(fade);
}

BulletElectricityArcSweeping::BulletElectricityArcSweeping()
{
    sweep.setValue(0.0f);
}

void BulletElectricityArcSweeping::launchSweeping(ZeqBase* launcher, const V3& at, float startAngle, float targetAngle,
                                                  double launchRate, double launchFade)
{
    RPCBulletElectricityArcSweepingLaunch(this, launcher, at.x, at.y, startAngle, targetAngle, launchRate, launchFade)
        .call();
}

void BulletElectricityArcSweeping::local_launchSweeping(ZeqBase* launcher, const V3& at, float startAngle,
                                                        float targetAngle, double launchRate, double launchFade)
{
    // The plain launch comes first to place the arc at its start angle and begin the sound; the
    // sweep is then set up from the same angle.
    local_launch(launcher, at, startAngle, launchRate, launchFade);
    // The sweep shares the rate that drives progress, which ties the turn to the arc's life.
    sweep.rate = static_cast<float>(launchRate);
    float from = std::fmod(startAngle, TWO_PI);
    // fmod keeps the sign of its input, so a start of -pi/2 becomes 3 pi/2 here. Only the start is
    // wrapped; the target is passed on as given.
    if (from < 0.0f) from += TWO_PI;
    sweep.setValue(from);
    sweep.moveTo(targetAngle, 0.0f);
}

void BulletElectricityArcSweeping::tick(double time, double dt)
{
    // The angle has to be advanced before the base tick, whose hit test reads travelAngle;
    // otherwise the band would lag the drawn beam by a tick.
    sweep.tick(time, dt);
    travelAngle = sweep.value;
    travelDirection = V3(std::cos(travelAngle), std::sin(travelAngle), 0.0f);
    rotation.z = travelAngle;
    updateXform();
    BulletElectricityArc::tick(time, dt);
}

void BulletElectricityArcSweeping::netSerializeState(Packet& packet)
{
    BulletElectricityArc::netSerializeState(packet);
    sweep.netSerializeState(packet);
}

// These values belong in the constructor because netPostReplicate builds the skin from length,
// width, taper and arcScale.
BulletElectricityArc1::BulletElectricityArc1()
{
    useContent(u"beam2b", u"electroBeam1:1");
    soundPitch = 1.0f;
    taper = 0.75f;
    scrollSpeed = 4.0f;
    length = 2400.0f;
    width = 1.0f;
    hitWidth = 0.0f;
    arcScale = 3.0f;
}

BulletElectricityArc5::BulletElectricityArc5()
{
    useContent(u"beam1", u"electroBeam5:0");
    soundPitch = 1.3f;
    taper = 0.25f;
    scrollSpeed = 4.0f;
    length = 1600.0f;
    width = 2.5f;
    // The one arc here with a band of its own; the other two pass a half width of 0.
    hitWidth = 256.0f;
    arcScale = 5.0f;
}

BulletElectricityArcSweeping1::BulletElectricityArcSweeping1()
{
    useContent(u"beam2b", u"electroBeam1:1");
    soundPitch = 1.0f;
    taper = 0.75f;
    scrollSpeed = 4.0f;
    length = 1600.0f;
    width = 3.0f;
    hitWidth = 0.0f;
    arcScale = 2.0f;
}
