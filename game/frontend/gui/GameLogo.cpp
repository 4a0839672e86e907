// The game logo.
#include "game/frontend/gui/GameLogo.h"

#include "engine/core/system/ZeqServices.h"
#include "engine/media/animation/Camera.h"
#include "engine/media/graphics/Context.h"
#include "game/shell/ResourceLookup.h"

#include <algorithm>
#include <cmath>

GameLogo::GameLogo()
{
    logoSprite.setSkin(findOptionalSkin(u"logo:0"));
    Skin* twirl = findOptionalSkin(u"logoTwirl:0");
    twirlShadow.setSkin(twirl);
    twirlShadow.color = 0xff000000u;
    twirlSprite.setSkin(twirl);
    // The disc sits 10 units above its black copy, which therefore shows beneath it as a shadow.
    twirlSprite.setPosition(V3(0.0f, 10.0f, 0.0f));
    updateXform();
}

void GameLogo::tick(double time, double dt)
{
    FadingSprite::tick(time, dt);
    // The members are drawn in place of this sprite, so they take over its faded alpha and keep
    // their own colour: at alpha 0x80 the shadow becomes 0x80000000.
    const uint32_t alpha = uint32_t(color) & 0xFF000000u;
    for (Renderable* member : {&logoSprite, &twirlShadow, &twirlSprite})
        member->color = (uint32_t(member->color) & 0x00FFFFFFu) | alpha;
    logoClock += dt;

    Context* context = zeq ? zeq->currentContext : nullptr;
    const V3 eye = context && context->camera ? context->camera->eye : V3(0.0f, 0.0f, -400.0f);
    // Subtracts the vertical viewing angle, so the discs keep their lean towards the eye at any
    // height. Level with the eye the tilt is 0.942 radians.
    const float tilt = 0.942477822f - std::atan2(position.y - eye.y, position.z - eye.z);
    for (Renderable* disc : {&twirlShadow, &twirlSprite}) {
        disc->rotation = V3(tilt, 0.0f, -0.25f * float(time));
        disc->updateXform();
    }
    const float h = float(delay + fadeIn);
    // Zero until the clock reaches `h`, then rising to 1 within one unit: with `h` at 2, a clock
    // of 2.5 gives 0.5 and a scale of 1.5.
    const float u = std::clamp((float(logoClock) - h) / ((h + 1.0f) - h), 0.0f, 1.0f);
    twirlShadow.setScaleXY(3.0f * u);
    twirlSprite.setScaleXY(3.0f * u);
}

void GameLogo::render()
{
    if (delay > 0.0) return;
    // Drawn back to front, the logo last.
    twirlShadow.render();
    twirlSprite.render();
    logoSprite.render();
}

void GameLogo::updateXform()
{
    Renderable::updateXform();
    logoSprite.setPostMatrix(xform);
    twirlShadow.setPostMatrix(xform);
    twirlSprite.setPostMatrix(xform);
}
