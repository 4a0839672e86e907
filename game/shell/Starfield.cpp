// The scrolling starfield.
#include "game/shell/Starfield.h"

#include "engine/core/system/ZeqServices.h"
#include "engine/input/ZeqInput.h"
#include "engine/media/animation/Camera.h"
#include "engine/media/graphics/Context.h"
#include "engine/media/graphics/VertexBuffer.h"
#include "engine/media/graphics/ZeqGraphics.h"
#include "engine/media/images/Skin.h"
#include "game/shell/Global.h"
#include "game/shell/ResourceLookup.h"

#include <cmath>
#include <numbers>

// Fills the camera's view with copies of one star image and makes them drift. tick advances the
// animated speed and direction and adds them up into a scroll offset, which it wraps by the skin's
// size; render subtracts that offset from the origin of the tile grid. The starting direction of a
// quarter turn raises scrollY, so the stars move down once the owner gives a speed above 0.
// Without a skin the offset still grows, but no tiles are drawn.
Starfield::Starfield(bool bHyperspace) : bHyperspace(bHyperspace)
{
    speed.setValue(0.0f);
    direction.setValue(std::numbers::pi_v<float> / 2.0f);
    setMode(0);
}

void Starfield::setMode(int newMode)
{
    mode = newMode;
    Skin* skin = pSkin;
    if (bHyperspace)
        skin = findOptionalSkin(u"starfieldHyperspace:0");
    else if (mode == 0)
        skin = findOptionalSkin(u"starfield:0");
    // In an ordinary starfield a mode other than 0 leaves the skin as it was, and an unchanged
    // skin is not set again.
    if (skin != pSkin) setSkin(skin);
}

namespace
{
float wrapInto(float value, float size)
{
    // fmod by zero would give NaN and spoil the offset for good.
    if (size <= 0.0f) return value;
    // fmod keeps the sign of its first argument: -30 in a size of 100 stays -30, and the next line
    // makes it 70.
    float r = std::fmod(value, size);
    if (r < 0.0f) r += size;
    // A remainder a hair below zero rounds up to the tile size itself.
    return r < size ? r : 0.0f;
}
} // namespace

void Starfield::tick(double time, double dt)
{
    speed.tick(time, dt);
    direction.tick(time, dt);
    const float step = speed.value * float(dt);
    scrollX += std::cos(direction.value) * step;
    scrollY += std::sin(direction.value) * step;
    if (pSkin) {
        scrollX = wrapInto(scrollX, pSkin->width);
        scrollY = wrapInto(scrollY, pSkin->height);
    }
}

void Starfield::render()
{
    if (bHyperspace && global && global->configuration.detail == 0) return;
    // The top byte of the colour is its alpha; at 0 nothing would show.
    if ((color >> 24) == 0) return;
    Context* context = zeq ? zeq->currentContext : nullptr;
    if (!context || !context->camera) return;
    const float screenW = zeq->pZeqGraphics ? float(zeq->pZeqGraphics->screenWidth) : Context::SCREEN_WIDTH;
    const float screenH = zeq->pZeqGraphics ? float(zeq->pZeqGraphics->screenHeight) : screenW * 0.6f;
    const Context::View view{context->camera->eye, context->camera->target, context->camera->aspect};
    const V3 lowerLeft = Context::pointerInView(view, 0.0f, 0.0f, screenW);
    const V3 upperRight = Context::pointerInView(view, screenW, screenH, screenW);
    const float left = lowerLeft.x, right = upperRight.x, bottom = lowerLeft.y, top = upperRight.y;

    // Shift+F9 takes screenshots without the stars behind them.
    ZeqInput* input = zeq->pZeqInput;
    if (input && input->wasKeyPressed(DIK_F9) && input->isKeyDown(DIK_RSHIFT)) {
        drawFilledRect(FloatRect{left, top, right, bottom}, 0xff000000u);
        return;
    }
    if (!pSkin) return;
    const float w = pSkin->width * scale.x;
    const float h = pSkin->height * scale.y;
    // With a zero step the loops below would never end.
    if (w <= 0.0f || h <= 0.0f) return;
    // Tiles are drawn around their centres, so one more row and column on each side.
    const float x0 = std::floor(left / w) * w - scrollX - w;
    // With bottom -300, h 256 and scrollY 100, floor gives -2, so y0 is -512 - 100 - 256 = -868.
    const float y0 = std::floor(bottom / h) * h - scrollY - h;
    for (float y = y0; y < top + h; y += h) {
        for (float x = x0; x < right + w; x += w) {
            // Every tile reuses this object's own position, so whatever position it had before is
            // lost.
            setPosition(V3(x, y, 0.0f));
            Renderable::render();
        }
    }
}
