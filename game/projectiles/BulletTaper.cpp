// The taper beams: launch, the opening law, the cone test while open, and the strip's scrolling
// and reshaping on drawing peers.
#include "game/projectiles/BulletTaper.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/stream/Packet.h"
#include "engine/core/system/ErrorManager.h"
#include "engine/core/system/ZeqServices.h"
#include "engine/media/audio/Sound.h"
#include "engine/media/effects/StripQuad.h"
#include "engine/media/graphics/ZeqGraphics.h"
#include "engine/media/images/Quad.h"
#include "game/effects/TaperStripSkin.h"
#include "game/level/CollisionCircle.h"
#include "game/level/GameControllerView.h"
#include "game/projectiles/BeamLife.h"
#include "game/session/GameController.h"
#include "game/shell/ResourceLookup.h"

#include <cmath>

namespace tapercalls
{

// Runs a beam that opens and closes in place. The launch call puts it at its point with a
// reference object, a greatest aperture, a rate and a fade; each tick then advances progress and
// derives the current aperture from it. That one aperture feeds both the server's cone test and
// the shape of the drawn strip. The strip is built in netPostReplicate from the picture the
// subclass constructor chose, and the server ends the beam when progress reaches 1 or the
// reference object is gone.
class RPCBulletTaperLaunch : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCBulletTaperLaunch(ZeqBase* beam = nullptr, ZeqBase* ref = nullptr, float px = 0.0f, float py = 0.0f,
                         float a = 0.0f, float ap = 0.0f, double r = 0.0, double f = 0.0)
        : RPC(true, true, false, beam), reference(ref), x(px), y(py), angle(a), aperture(ap),
          rate(static_cast<float>(r)), fade(static_cast<float>(f))
    {
    }
    // The same calls write and read the packet, so their order is the wire format. No height is
    // sent; execute passes 0 for it.
    void serialize(Packet& packet) override
    {
        serializeTarget<BulletTaper>(packet);
        packet.doPointer(reference);
        packet.doFloat16(x);
        packet.doFloat16(y);
        packet.doFloat16(angle);
        packet.doFloat16(aperture);
        packet.doFloat16(rate);
        packet.doFloat16(fade);
    }
    void execute() override
    {
        static_cast<BulletTaper*>(target)->local_launch(reference, V3(x, y, 0.0f), angle, aperture, rate, fade);
    }
    ZeqBase* reference;
    float x;
    float y;
    float angle;
    float aperture;
    float rate;
    float fade;
};

} // namespace tapercalls

using namespace tapercalls;

ZEQ_REGISTER_CLASS(BulletTaper, Bullet);
ZEQ_REGISTER_CLASS(BulletTaperBlue, BulletTaper);
ZEQ_REGISTER_CLASS(BulletTaperGold, BulletTaper);
ZEQ_REGISTER_CLASS(BulletTaperPink, BulletTaper);
ZEQ_REGISTER_CLASS(BulletTaperElectro, BulletTaper);
ZEQ_REGISTER_CLASS(BulletTaperRings, BulletTaper);
ZEQ_REGISTER_CLASS(RPCBulletTaperLaunch, RPC);

namespace
{

// The diagonal of the visible area: the screen's diagonal in pixels times the camera's zoom.
float visibleDiagonal()
{
    // These sizes stand in when there are no graphics to ask.
    int32_t w = 800;
    int32_t h = 480;
    if (zeq && zeq->pZeqGraphics) {
        // Rounds down to an even number, so 801 becomes 800.
        w = zeq->pZeqGraphics->virtualScreenWidth() / 2 * 2;
        h = zeq->pZeqGraphics->virtualScreenHeight() / 2 * 2;
    }
    auto* gc = dynamic_cast<GameController*>(GameControllerView::current());
    const float z = gc ? gc->zoom : 1.0f;
    // At 800 by 480 and zoom 1 the diagonal is about 933. A beam of that length starting inside
    // the view reaches its edge at any angle.
    const float wz = static_cast<float>(w) * z;
    const float hz = static_cast<float>(h) * z;
    return std::sqrt(hz * hz + wz * wz);
}

} // namespace

BulletTaper::BulletTaper()
{
    // The beam can strike again on later ticks; its end is decided in tick.
    bRemoveOnHit = false;
}

void BulletTaper::useContent(const UString& soundName, const UString& quadName)
{
    // A missing resource or one of another type gives null. The beam then stays silent, whereas a
    // missing picture trips the assertion in netPostReplicate.
    sound = dynamic_cast<Sound*>(findOptionalResource(soundName));
    classprop_pRefQuad = dynamic_cast<Quad*>(findOptionalSkin(quadName));
}

void BulletTaper::launch(ZeqBase* reference, const V3& at, float angle, float aperture, double launchRate,
                         double launchFade)
{
    RPCBulletTaperLaunch(this, reference, at.x, at.y, angle, aperture, launchRate, launchFade).call();
}

void BulletTaper::local_launch(ZeqBase* reference, const V3& at, float angle, float aperture, double launchRate,
                               double launchFade)
{
    placeAt(nullptr, at, angle);
    // The server's tick ends the beam as soon as this reference is no longer set.
    referenceObject.set(reference);
    setScaleXY(beamScale);
    maxAperture = aperture;
    rate = launchRate;
    fade = launchFade;
    // Played after the placement because it uses the position. Dividing the fade, a share of
    // progress, by the rate turns it into seconds: 0.2 at rate 0.5 is 0.4. A rate of 0 skips the
    // division.
    if (ClientScope scope; scope.runs() && sound)
        loop.play(sound, position, 1.0f, rate > 0.0 ? fade / rate : 0.0, pitch);
}

void BulletTaper::netPostReplicate()
{
    Bullet::netPostReplicate();
    // Taken once here, so a later change of zoom does not alter this beam's length. The cone test
    // in tick is not given this length.
    beamLength = visibleDiagonal();
    ZEQ_ASSERT_TEXT(classprop_pRefQuad != nullptr, "classprop_pRefQuad!=NULL");
    const bool bFine = gameDetailLevel() != 0;
    Quad* strip = nullptr;
    // Tick recognises these two strip types by cast; a third kind would keep its first shape
    // unless tick learns it too.
    if (bTaperedGrid) {
        auto* taper = new TaperStripSkin(bFine ? 32 : 8, bFine ? 4 : 2);
        taper->setSourceSkin(classprop_pRefQuad);
        taper->bTextureSpaceUV = true;
        // The object's scale multiplies the strip again, so the length is divided by it first: 900
        // at scale 2 is laid out as 450. The widths of 8 last only until a drawing tick sets the
        // real ones.
        taper->setShape(beamLength / beamScale, 8.0f, 8.0f);
        strip = taper;
    } else {
        auto* plain = new StripQuad(bFine ? 16 : 8);
        plain->copySkin(classprop_pRefQuad);
        plain->bTextureSpaceUV = true;
        plain->layoutTapered(beamLength / beamScale, 8.0f, 8.0f);
        strip = plain;
    }
    strip->setOriginAnchor(4);
    // Only a strip this beam owns is released; a skin it merely points to is left alone. Running
    // this again therefore replaces the earlier strip.
    if (bOwnsSkin && pSkin) pSkin->netDelete();
    pSkin = strip;
    bOwnsSkin = true;
    updateXform();
}

// Reports through bOpen whether the beam may strike at the present progress.
float BulletTaper::aperture(bool* bOpen) const
{
    return beamlife::eased(maxAperture, progress, fade, bOpen);
}

// Gives sizes in the strip's own units, before the object's scale. With start width 32, beam
// length 900, scale 2 and an aperture whose sine is 0.5, the length is 450, the near width 16 and
// the far width (32 + 450) / 2 = 241.
void BulletTaper::stripShape(float apertureNow, float* stripLength, float* nearWidth, float* farWidth) const
{
    *stripLength = beamLength / beamScale;
    *nearWidth = startWidth / beamScale;
    *farWidth = (startWidth + beamLength * std::sin(apertureNow)) / beamScale;
}

void BulletTaper::tick(double time, double dt)
{
    // Kept so that the sound's fade below can compare progress before and after this step.
    const float before = progress;
    // Progress runs from 0 to 1 at rate per unit of time, so a rate of 0.5 needs two units.
    progress = static_cast<float>(static_cast<double>(progress) + rate * dt);
    bool bOpen = false;
    const float a = aperture(&bOpen);

    if (ServerScope scope; scope.runs()) {
        if (bOpen) {
            auto touches = [&](const CollisionCircle& c) { return c.insideCone(position, travelAngle, a, true); };
            // At most one circle is struck per tick, even when several lie in the cone.
            if (CollisionCircle* circle = firstTouchedCircle(false, touches)) hitTarget(circle);
        }
        // Comes after the hit test, so the last tick can still strike if the beam is open. The
        // return skips the drawing and base steps for a beam that has just ended.
        if (progress >= 1.0f || !referenceObject.isSet()) {
            bDead = true;
            return;
        }
    }
    if (ClientScope scope; scope.runs()) {
        if (auto* strip = dynamic_cast<Quad*>(pSkin)) {
            // The wrap keeps the offset small however long the beam lasts: 250 plus a step of 16
            // becomes 10.
            strip->uvOffset.x = std::fmod(strip->uvOffset.x + scrollSpeed * static_cast<float>(dt), 256.0f);
            float length = 0.0f;
            float nearWidth = 0.0f;
            float farWidth = 0.0f;
            stripShape(a, &length, &nearWidth, &farWidth);
            if (auto* taper = dynamic_cast<TaperStripSkin*>(strip))
                taper->setShape(length, nearWidth, farWidth);
            else if (auto* plain = dynamic_cast<StripQuad*>(strip))
                plain->layoutTapered(length, nearWidth, farWidth);
        }
        beamlife::fadeOutOnClosing(loop, before, progress, rate, fade);
    }
    // Calls GameObject's tick directly, so Bullet's own tick is not run for beams.
    GameObject::tick(time, dt);
}

void BulletTaper::netSerializeState(Packet& packet)
{
    // The strip and the beam's length are not written here; netPostReplicate makes them on the
    // receiving peer.
    GameObject::netSerializeState(packet);
    packet.doFloat16(maxAperture);
    packet.doFloat16(progress);
    packet.doHalfDouble(rate);
    packet.doHalfDouble(fade);
}

BulletTaperBlue::BulletTaperBlue()
{
    useContent(u"beam2a", u"taperBeamBlue:0");
    startWidth = 16.0f;
    scrollSpeed = 1024.0f;
    pitch = 2.0f;
    // Selects the TaperStripSkin branch when the strip is built.
    bTaperedGrid = true;
}

BulletTaperGold::BulletTaperGold()
{
    useContent(u"beam1", u"taperBeamGold:0");
    startWidth = 16.0f;
    scrollSpeed = 1024.0f;
    bTaperedGrid = true;
}

BulletTaperPink::BulletTaperPink()
{
    useContent(u"beam2a", u"taperBeamPink:0");
    startWidth = 48.0f;
    scrollSpeed = 1024.0f;
    pitch = 2.0f;
    bTaperedGrid = true;
}

BulletTaperElectro::BulletTaperElectro()
{
    useContent(u"beam3", u"electroBeam1:2");
    startWidth = 32.0f;
    scrollSpeed = 1024.0f;
    pitch = 0.5f;
    // Doubles the object's scale. stripShape divides by it, so the start width of 32 is laid out
    // as 16 and drawn as 32.
    beamScale = 2.0f;
    bTaperedGrid = true;
}

BulletTaperRings::BulletTaperRings()
{
    useContent(u"beam3", u"taperBeamRings:0");
    // The beam starts from a point, so its far width comes from the aperture alone.
    startWidth = 0.0f;
    scrollSpeed = 192.0f;
    beamScale = 2.0f;
    bTaperedGrid = true;
}
