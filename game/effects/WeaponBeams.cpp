// The player's beams and shot flashes.
#include "game/effects/WeaponBeams.h"

#include "engine/core/object/StateBase.h"
#include "engine/core/system/ZeqServices.h"
#include "engine/core/text/GameRandom.h"
#include "engine/media/graphics/ZeqGraphics.h"
#include "engine/media/images/Quad.h"
#include "engine/media/images/Texture.h"
#include "game/effects/ElectricityArcSkin.h"
#include "game/effects/MeshSkin.h"
#include "game/effects/PathStripSkin.h"
#include "game/projectiles/Bullet.h"
#include "game/shell/ResourceLookup.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{

// Lays out and animates continuous beams and short-lived shot flashes. The continuous beams get
// their geometry in setLength, while tick moves their texture and returns early when they are
// hidden. The laser and the tracer are laid out once in their constructors; their ticks shrink
// them or fade them by timeInState and set bDead at the end. The small helpers at the top supply
// random angles, the screen height, flares and a view of the Bezier curve that a strip can read.
constexpr float TWO_PI = 2.0f * std::numbers::pi_v<float>;

// The generator's number counts 65536ths of a full turn, so 16384 gives a quarter turn.
float randomAngle()
{
    return static_cast<float>(gameRandom.next()) / 65536.0f * TWO_PI;
}

float screenHeightPixels()
{
    // The fallback gives setLength a usable divisor when there is no graphics service.
    return zeq && zeq->pZeqGraphics ? static_cast<float>(zeq->pZeqGraphics->screenHeight) : 480.0f;
}

// The beam's curve as the strip reads it.
class BezierMeshPath : public MeshPath
{
public:
    // Holds a reference, not a copy, so the BezierPath has to outlive this object.
    explicit BezierMeshPath(const BezierPath& p) : path(p) {}
    V3 pointAt(float distance, float& heading) const override { return path.evaluate(distance, &heading, true, true); }
    float length() const override { return path.totalLength; }
    const BezierPath& path;
};

Renderable* newFlare(const char16_t* skin, const V3& at)
{
    // The skin comes from the resource lookup and bOwnsSkin is not set here, unlike for the beams
    // that make their own skin. The caller attaches the flare as a child.
    auto* flare = new Renderable;
    flare->pSkin = findOptionalSkin(skin);
    flare->position = at;
    flare->updateXform();
    return flare;
}

} // namespace

CrazyBeam::CrazyBeam()
{
    auto* skin = new PathStripSkin(gameDetailLevel() != 0 ? 32 : 16);
    if (auto* source = dynamic_cast<Quad*>(findOptionalSkin(u"crazyBeam:0"))) skin->setSourceSkin(source);
    skin->uByLength = true;
    skin->bulge = 0.5f;
    pSkin = skin;
    bOwnsSkin = true;
}

CrazyBeam::~CrazyBeam()
{
    // The path member is destroyed before the Renderable base that holds the strip, so the strip
    // must not keep pointing at a path.
    if (PathStripSkin* skin = strip()) skin->path = nullptr;
}

PathStripSkin* CrazyBeam::strip() const
{
    return dynamic_cast<PathStripSkin*>(pSkin);
}

void CrazyBeam::tick(double time, double dt)
{
    if (bHidden) return;
    for (InterpolatedValue* angle : {&bendAngle, &tipAngle}) {
        angle->tick(time, dt);
        // A new random target is chosen only once the last one is reached. The curve takes up the
        // changed angles at the next setLength.
        if (angle->progress >= 1.0f) angle->moveTo(randomAngle(), 0.0f);
    }
    if (ClientScope scope; scope.runs()) {
        // The texture runs by four times its length each second. At time 10.3 the product is 41.2
        // and the offset -0.2; taking the remainder in double keeps the fraction exact enough late
        // in a long session.
        if (PathStripSkin* skin = strip()) skin->uOffset = -static_cast<float>(std::fmod(4.0 * time, 1.0));
    }
    Renderable::tick(time, dt);
}

void CrazyBeam::setLength(float length, float, bool)
{
    path.clear();
    const float c = std::clamp(length / screenHeightPixels(), 0.0f, 1.0f);
    // The curve handles shrink from half the length for a very short beam to an eighth for one as
    // long as the screen is high. At 240 on a 480 screen, c is 0.5 and r is 120 - 45 = 75, which
    // keeps long beams from bulging too far.
    const float r = length / 2.0f + (length / 8.0f - length / 2.0f) * c;
    const float a = bendAngle.value;
    // Maps the cosine's range of -1 to 1 onto -45 to 45 degrees: a tip angle of 0 gives 45, a
    // quarter turn gives 0 and a half turn gives -45.
    const float b = (std::cos(tipAngle.value) + 1.0f) / 2.0f * (std::numbers::pi_v<float> / 2.0f) -
                    std::numbers::pi_v<float> / 4.0f;
    path.addVertex(V3(0.0f, 0.0f, 0.0f), V3(r, 0.0f, 0.0f));
    path.addVertex(V3(length / 2.0f, 0.0f, 0.0f), V3(r * std::cos(a), r * std::sin(a), 0.0f));
    path.addVertex(V3(length, 0.0f, 0.0f), V3(r * std::cos(b), r * std::sin(b), 0.0f));
    if (PathStripSkin* skin = strip()) {
        // The curve lives on the stack, so the strip may point at it only during the layout and is
        // reset to null straight after.
        BezierMeshPath curve(path);
        skin->path = &curve;
        skin->layoutAlongPath(0.0f, path.totalLength, 0.0f, path.totalLength);
        skin->path = nullptr;
    }
}

ElectricityArcSkin* ArcBeam::arc() const
{
    return dynamic_cast<ElectricityArcSkin*>(pSkin);
}

float ArcBeam::heightScaleFor(float length)
{
    // A length of 256 gives 1, 512 gives 1.25, and shorter beams go below 1, down to 0.75 at
    // length 0.
    return (length / 256.0f - 1.0f) * 0.25f + 1.0f;
}

void ArcBeam::layOut(float length, float sag)
{
    if (ElectricityArcSkin* skin = arc()) {
        skin->heightScale = heightScaleFor(length);
        skin->setLength(length, 1.0f, sag);
        skin->setOriginAnchor(4);
    }
    updateXform();
}

namespace
{

ElectricityArcSkin* newArc(int32_t style, int32_t knots, const char16_t* source)
{
    auto* skin = new ElectricityArcSkin(style, knots);
    if (auto* quad = dynamic_cast<Quad*>(findOptionalSkin(source))) skin->setSourceSkin(quad);
    // Gives the arc a shape before the first measurement, at the length where heightScaleFor is 1.
    // The caller takes ownership of the skin by setting bOwnsSkin.
    skin->setLength(256.0f, 1.0f, 0.0f);
    skin->taper = 0.5f;
    return skin;
}

} // namespace

LightningBeam::LightningBeam()
{
    pSkin = newArc(0, 7, u"lightning:0");
    bOwnsSkin = true;
}

void LightningBeam::tick(double time, double dt)
{
    if (bHidden) return;
    if (ElectricityArcSkin* skin = arc()) {
        // A fresh random offset each tick makes the texture jump, where the plasma beam's scrolls
        // steadily.
        skin->uScroll = static_cast<float>(gameRandom.next()) / 65536.0f;
        skin->tick(time, dt);
    }
    Renderable::tick(time, dt);
}

void LightningBeam::setLength(float length, float bend, bool)
{
    layOut(length, bend);
}

PlasmaBeam::PlasmaBeam()
{
    smooth = findOptionalTexture(u"plasmaSmooth");
    noise = findOptionalTexture(u"plasmaNoise");
    pSkin = newArc(1, 16, u"plasmaSmooth:0");
    bOwnsSkin = true;
}

void PlasmaBeam::tick(double time, double dt)
{
    if (bHidden) return;
    if (ElectricityArcSkin* skin = arc()) {
        // Two texture lengths a second: at time 3.2 the product is 6.4 and the scroll -0.4.
        skin->uScroll = -static_cast<float>(std::fmod(2.0 * time, 1.0));
        skin->tick(time, dt);
    }
    Renderable::tick(time, dt);
}

void PlasmaBeam::setLength(float length, float, bool bHit)
{
    if (ElectricityArcSkin* skin = arc()) {
        // If the wanted texture was not found, the arc keeps the one it has. The bend is ignored
        // and the sag stays 0.
        Texture* wanted = bHit ? noise : smooth;
        if (wanted) skin->texture = wanted;
    }
    layOut(length, 0.0f);
}

LaserBeam::LaserBeam(const V3& at, int32_t level, float length, float angle)
    : glowScale(static_cast<float>(level + 1) * 0.5f)
{
    position = at;
    auto* skin = new Quad;
    pSkin = skin;
    bOwnsSkin = true;
    Texture* sheet = findOptionalTexture(u"laser");
    const Quad* frame = nullptr;
    if (sheet && level >= 0 && static_cast<size_t>(level) < sheet->skins.size())
        frame = dynamic_cast<const Quad*>(sheet->skins[static_cast<size_t>(level)]);
    skin->texture = sheet;
    if (sheet) skin->fitSizeToTexture();
    skin->bTextureSpaceUV = true;
    // Without a matching frame the rectangle is empty and the strip gets no height, but the flares
    // are still made.
    const PixelRect rect = frame ? frame->sourceRect : PixelRect{};
    const float w = static_cast<float>(rect.width());
    // One draw: each flash starts at a different place along the repeating texture.
    skin->uvOffset.x = static_cast<float>(gameRandom.next()) / 65536.0f * w - w / 2.0f;
    // Moves the v origin to half the rectangle's middle: a top of 32 and a bottom of 64 give 48,
    // then -24.
    skin->uvOffset.y = static_cast<float>(-(((rect.top + rect.bottom) / 2) / 2));
    skin->setSize(length, static_cast<float>(rect.height()));
    skin->setOriginAnchor(4);
    rotation = V3(0.0f, 0.0f, angle);
    updateXform();
    flares[0] = newFlare(u"flareSmall:2", at);
    flares[1] = newFlare(u"flareSmall:2", V3(at.x + length * std::cos(angle), at.y + length * std::sin(angle), at.z));
    for (Renderable* flare : flares)
        addChild(flare);
}

Quad* LaserBeam::quad() const
{
    return dynamic_cast<Quad*>(pSkin);
}

void LaserBeam::tick(double time, double dt)
{
    const float e = static_cast<float>(std::clamp(timeInState / LIFETIME, 0.0, 1.0));
    if (Quad* skin = quad()) {
        const float crawl = static_cast<float>(dt * 0.5 * glowScale);
        // Shifts the u values in the buffer itself, so they add up from tick to tick and need a
        // new upload. At glowScale 1 and a dt of 0.02 the step is 0.01.
        for (int32_t i = 0; i < skin->vertexBuffer.numVertices; ++i)
            skin->vertexBuffer.vertices[i].u -= crawl;
        if (skin->vertexBuffer.numVertices > 0) skin->vertexBuffer.upload();
    }
    const float g = glowScale;
    // Each flare has its own random draw, so the two flicker independently while both shrink to
    // nothing with e.
    const float r1 = static_cast<float>(gameRandom.next()) / 65536.0f;
    flares[0]->setScaleXY((0.75f + 0.5f * r1) * (g + 0.8f) * (1.0f - e));
    const float r2 = static_cast<float>(gameRandom.next()) / 65536.0f;
    flares[1]->setScaleXY((0.75f + 0.5f * r2) * 2.0f * g * (1.0f - e));
    // Fades slowly at first: halfway through the life alpha is still 191. It reaches 0 when e is 1
    // at the latest, which ends the flash.
    const auto alpha = static_cast<uint32_t>(255.0f - 255.0f * e * e);
    color = (color & 0x00FFFFFFu) | (alpha << 24);
    if (alpha == 0) bDead = true;
    Renderable::tick(time, dt);
}

void LaserBeam::render()
{
    Renderable::render();
    ZeqBase::render();
}

UziTracer::UziTracer(const V3& start, const V3& end)
{
    pSkin = findOptionalSkin(u"bulletUzi:0");
    const float dx = start.x - end.x;
    const float dy = start.y - end.y;
    const float dz = start.z - end.z;
    const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
    // The streak's drawn length is the distance between its ends.
    const float width = pSkin ? pSkin->width : 0.0f;
    // A skin 60 wide over a distance of 300 is stretched 5 times. Without a usable width the
    // distance itself becomes the scale.
    startScaleX = width > 0.0f ? d / width : d;
    position = end;
    // The differences point from end to start, so the added half turn makes local +x point from
    // start to end. Since the position is the end, shrinking the x scale leaves that point in
    // place.
    rotation = V3(0.0f, 0.0f, std::atan2(dy, dx) + std::numbers::pi_v<float>);
    scale = V3(startScaleX, 1.0f, 1.0f);
    updateXform();
    flare = newFlare(u"flareSmall:0", end);
    addChild(flare);
}

void UziTracer::tick(double time, double dt)
{
    const float s = static_cast<float>(timeInState);
    const float a = std::clamp(s / static_cast<float>(LIFETIME), 0.0f, 1.0f);
    // The flare shrinks on a slower clock than the streak: when the streak is gone at 0.25 s, b is
    // 0.625 and the flare still has 0.375 of its size.
    const float b = std::clamp(s / 0.4f, 0.0f, 1.0f);
    const float r = static_cast<float>(gameRandom.next()) / 65536.0f;
    flare->setScaleXY((0.75f + 0.5f * r) * 0.5f * (1.0f - b));
    scale = V3(startScaleX * (1.0f - a), 1.0f, 1.0f);
    updateXform();
    if (a >= 1.0f) bDead = true;
    Renderable::tick(time, dt);
}

void UziTracer::render()
{
    Renderable::render();
    ZeqBase::render();
}
