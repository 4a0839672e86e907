// The force fields: launch, growth and shrinking, the disc test and the ring mesh on drawing peers.
#include "game/projectiles/BulletForceField.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/stream/Packet.h"
#include "engine/core/system/ErrorManager.h"
#include "engine/media/audio/Sound.h"
#include "engine/media/images/Quad.h"
#include "game/effects/MeshSkin.h"
#include "game/level/CollisionCircle.h"
#include "game/projectiles/BeamLife.h"
#include "game/shell/ResourceLookup.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace forcefieldcalls
{

// Runs a timed damage field whose radius is worked out afresh from its progress on each peer
// instead of being sent. The launch call delivers the centre, full radius, rate and fade, and tick
// then adds to the progress and derives the radius. The server uses that radius to strike and
// decides when the field ends, while drawing peers use it to reshape the ring and fade the hum.
// The subclass constructors must choose the reference quad before netPostReplicate builds the mesh
// from it.
class RPCBulletForceFieldLaunch : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCBulletForceFieldLaunch(ZeqBase* field = nullptr, ZeqBase* ref = nullptr, float px = 0.0f, float py = 0.0f,
                              float r = 0.0f, double pr = 0.0, double f = 0.0)
        : RPC(true, true, false, field), reference(ref), x(px), y(py), radius(r), rate(static_cast<float>(pr)),
          fade(static_cast<float>(f))
    {
    }
    void serialize(Packet& packet) override
    {
        serializeTarget<BulletForceField>(packet);
        packet.doPointer(reference);
        packet.doFloat16(x);
        packet.doFloat16(y);
        packet.doFloat16(radius);
        packet.doFloat16(rate);
        packet.doFloat16(fade);
    }
    void execute() override
    {
        static_cast<BulletForceField*>(target)->local_launch(reference, V3(x, y, 0.0f), radius, rate, fade);
    }
    ZeqBase* reference;
    float x;
    float y;
    float radius;
    float rate;
    float fade;
};

} // namespace forcefieldcalls

using namespace forcefieldcalls;

ZEQ_REGISTER_CLASS(BulletForceField, Bullet);
ZEQ_REGISTER_CLASS(BulletForceFieldElectro, BulletForceField);
ZEQ_REGISTER_CLASS(BulletForceFieldGold, BulletForceField);
ZEQ_REGISTER_CLASS(RPCBulletForceFieldLaunch, RPC);

namespace
{

constexpr float TWO_PI = 2.0f * std::numbers::pi_v<float>;

} // namespace

BulletForceField::BulletForceField()
{
    // The field outlives its hits and can strike again on later ticks, until its time or its
    // reference object ends it.
    bRemoveOnHit = false;
}

void BulletForceField::useContent(const UString& soundName, const UString& quadName)
{
    // A missing or wrongly typed resource gives null. Without the sound the field is silent, but
    // without the quad netPostReplicate stops with a fatal error.
    sound = dynamic_cast<Sound*>(findOptionalResource(soundName));
    classprop_pRefQuad = dynamic_cast<Quad*>(findOptionalSkin(quadName));
}

void BulletForceField::launch(ZeqBase* reference, const V3& at, float radius, double launchRate, double launchFade)
{
    RPCBulletForceFieldLaunch(this, reference, at.x, at.y, radius, launchRate, launchFade).call();
}

void BulletForceField::local_launch(ZeqBase* reference, const V3& at, float radius, double launchRate,
                                    double launchFade)
{
    setPlayerOwner(nullptr);
    // The server checks this reference each tick and ends the field once it is no longer set.
    referenceObject.set(reference);
    position = at;
    updateXform();
    maxRadius = radius;
    rate = launchRate;
    fade = launchFade;
    // Fade is a share of the field's life and rate is the share of life passed per second, so
    // their quotient is in seconds: fade 0.2 at rate 0.5 gives 0.4. A rate of 0 would divide by
    // zero, so it gives 0 instead.
    if (ClientScope scope; scope.runs() && sound)
        loop.play(sound, position, 1.0f, rate > 0.0 ? fade / rate : 0.0, pitch);
}

void BulletForceField::netPostReplicate()
{
    Bullet::netPostReplicate();
    ZEQ_ASSERT_TEXT(classprop_pRefQuad != nullptr, "classprop_pRefQuad!=NULL");
    auto* mesh = new MeshSkin;
    mesh->init(gameDetailLevel() != 0 ? 64 : 32, 6);
    mesh->setSourceQuad(classprop_pRefQuad, false, false, false);
    // An owned skin must be released before the pointer is replaced, or it would be lost. A skin
    // owned elsewhere is left alone.
    if (bOwnsSkin && pSkin) pSkin->netDelete();
    pSkin = mesh;
    bOwnsSkin = true;
    updateXform();
}

float BulletForceField::currentRadius() const
{
    bool bOpen = false;
    // The helper also reports a phase flag, which is not needed here.
    return beamlife::eased(maxRadius, progress, fade, &bOpen);
}

float BulletForceField::ringWidth() const
{
    return classprop_pRefQuad ? ringWidthFactor * classprop_pRefQuad->height : 0.0f;
}

void BulletForceField::tick(double time, double dt)
{
    // Kept so that the sound code below can tell whether this tick crossed into the closing phase.
    const float before = progress;
    progress = static_cast<float>(static_cast<double>(progress) + rate * dt);
    const float radius = currentRadius();

    if (ServerScope scope; scope.runs()) {
        auto touches = [&](const CollisionCircle& c) {
            const float dx = position.x - c.position.x;
            const float dy = position.y - c.position.y;
            const float dz = position.z - c.position.z;
            const float reach = c.radius + radius;
            return dx * dx + dy * dy + dz * dz < reach * reach;
        };
        // Tested before the end check, so the field can still strike in its last tick. At most one
        // circle is struck per tick.
        if (CollisionCircle* circle = firstTouchedCircle(false, touches)) hitTarget(circle);
        if (progress >= 1.0f || !referenceObject.isSet()) {
            bDead = true;
            // Skips the drawing and the base tick for a field that has just ended. A client does
            // not end the field itself.
            return;
        }
    }
    if (ClientScope scope; scope.runs()) {
        if (auto* mesh = dynamic_cast<MeshSkin*>(pSkin); mesh && classprop_pRefQuad) {
            const float quadWidth = classprop_pRefQuad->width;
            const float w = ringWidth();
            // The wrap is done in double before narrowing, so the scroll stays smooth as time
            // grows. A spin of 2 wraps twice a second.
            const float offset = static_cast<float>(std::fmod(spin * time, 1.0));
            // Rounds the full circumference to a whole number of quad widths, so the texture meets
            // itself at the seam: radius 100 and width 64 give 628 / 64 = 9.8, hence 10 tiles or
            // 640. Using maxRadius keeps the count steady while the ring grows.
            const float tile = quadWidth > 0.0f ? std::floor(maxRadius * TWO_PI / quadWidth + 1.0f) * quadWidth : 0.0f;
            mesh->setTextureTiling(offset, 0.0f, tile, -1.0f, false);
            // The band is centred on the radius, and the clamp stops a small ring from turning
            // inside out: radius 5 and width 16 span 0 to 13.
            mesh->layoutRing(std::max(radius - w / 2.0f, 0.0f), radius + w / 2.0f);
            mesh->applyWave(static_cast<float>(4.0 * time), 10.0f, TWO_PI, TWO_PI, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f,
                            1.0f, 1.0f);
            // Comes after the layout and the wave, so that the buffer receives the finished shape.
            mesh->updateVertexBuffer();
        }
        beamlife::fadeOutOnClosing(loop, before, progress, rate, fade);
    }
    GameObject::tick(time, dt);
}

void BulletForceField::netSerializeState(Packet& packet)
{
    GameObject::netSerializeState(packet);
    packet.doFloat16(maxRadius);
    // Together with the radius, rate and fade this lets a receiving peer continue the field from
    // its current phase.
    packet.doFloat16(progress);
    packet.doHalfDouble(rate);
    packet.doHalfDouble(fade);
}

BulletForceFieldElectro::BulletForceFieldElectro()
{
    useContent(u"beam4", u"electroBeam1:2");
    spin = 2.0f;
}

BulletForceFieldGold::BulletForceFieldGold()
{
    useContent(u"beam4", u"taperBeamGold:0");
    pitch = 2.0f;
    spin = 2.0f;
    ringWidthFactor = 0.5f;
}
