// The galaxy backdrop and its glints. Every number here comes from the program's local generator:
// the picture is the same on every peer only in kind, never in detail.
#include "game/frontend/story/GalaxyBackdrop.h"

#include "engine/core/files/ResourceManager.h"
#include "engine/core/system/ZeqServices.h"
#include "engine/core/text/GameRandom.h"
#include "engine/media/graphics/ZeqGraphics.h"
#include "engine/media/images/Skin.h"

#include <cmath>
#include <numbers>

namespace
{

Skin* optionalSkin(const UString& name)
{
    // A missing picture or resource manager gives null rather than an error.
    return zeq && zeq->pResourceManager ? zeq->pResourceManager->find<Skin>(false, name) : nullptr;
}

} // namespace

GlintSprite::GlintSprite(const V3& at)
{
    // The rate sets the lifetime: a draw of 0.5 gives 0.75, so phase reaches 1 after about 1.33
    // seconds.
    rate = 0.5f + 0.5f * gameRandom.getF();
    setSkin(optionalSkin(u"glint:0"));
    position = at;
    rotation = V3();
    const uint32_t v = gameRandom.next();
    // White, with a random alpha from 128 to 255.
    color = (static_cast<uint32_t>(128 + v % 128) << 24) | 0x00ffffffu;
    setScaleXY(0.0f);
}

void GlintSprite::tick(double time, double dt)
{
    phase += rate * static_cast<float>(dt);
    // Half a sine wave: the size grows from 0 to full at phase 0.5 and is back near 0 at phase 1,
    // so the glint has shrunk away when it is marked dead.
    setScaleXY(std::sin(std::numbers::pi_v<float> * phase));
    rotation.z = 5.0f * phase;
    if (phase >= 1.0f) bDead = true;
    Renderable::tick(time, dt);
}

GalaxyBackdrop::GalaxyBackdrop()
{
    picture = new Renderable;
    picture->setSkin(optionalSkin(u"galaxy:0"));
    addChild(picture);
}

void GalaxyBackdrop::tick(double time, double dt)
{
    ZeqBase::tick(time, dt);
    if (time <= nextGlintTime) return;
    // While the next time is still 0, the tick only schedules, so no glint appears at once.
    if (nextGlintTime != 0.0) {
        const float u1 = gameRandom.getF();
        const float u2 = gameRandom.getF();
        const bool bDevice = zeq && zeq->pZeqGraphics;
        const float w = static_cast<float>(bDevice ? zeq->pZeqGraphics->virtualScreenWidth() : 800);
        const float h = static_cast<float>(bDevice ? zeq->pZeqGraphics->virtualScreenHeight() : 480);
        // Positions reach three half-widths from the centre: on a width of 800, a u2 of 0.75 gives
        // x 600, beyond the edge at 400.
        addChild(new GlintSprite(V3((6.0f * u2 - 3.0f) * w / 2.0f, (6.0f * u1 - 3.0f) * h / 2.0f, 0.0f)));
    }
    const float u3 = gameRandom.getF();
    // Counted from the present time, so a long frame adds one glint, not a burst; a draw of 0.5
    // waits 0.3 seconds.
    nextGlintTime = time + 0.1 + 0.4 * static_cast<double>(u3);
}
