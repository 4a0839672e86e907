// The intro.
#include "game/frontend/startup/ContextIntro.h"

#include "engine/core/system/ZeqServices.h"
#include "engine/language/LanguageStringId.h"
#include "engine/media/fonts/FontQuad.h"
#include "engine/media/fonts/TextLabel.h"
#include "engine/media/graphics/ZeqGraphics.h"
#include "game/frontend/gui/ContextMenu.h"
#include "game/frontend/gui/GameLogo.h"
#include "game/frontend/gui/TransitionRings.h"
#include "game/frontend/startup/ContextStoryScroller.h"
#include "game/shell/ContextManager.h"
#include "game/shell/Global.h"

namespace
{

// The "presents" line, in seconds and screen units.
constexpr double PRESENTS_LIFETIME = 3.0;
constexpr double PRESENTS_FADE = 0.5;
// The logo and the copyright line under it, at the bottom edge.
constexpr double LOGO_LIFETIME = 10.0;
constexpr double LOGO_FADE = 1.0;
constexpr UColor COPYRIGHT_COLOUR = 0xc0ffffffu;
constexpr float COPYRIGHT_ABOVE_BOTTOM = 10.0f;
constexpr double COPYRIGHT_LIFETIME = 4.0;
constexpr double COPYRIGHT_FADE_IN = 1.0;
constexpr double COPYRIGHT_FADE_OUT = 0.5;

// The story, line by line (0: an empty line).
constexpr int STORY_LINES[] = {0,           STR_INTRO21, 0,           STR_INTRO31, STR_INTRO32, STR_INTRO33,
                               STR_INTRO34, 0,           STR_INTRO41, STR_INTRO42, STR_INTRO43, STR_INTRO44,
                               STR_INTRO45, 0,           STR_INTRO51, STR_INTRO52, STR_INTRO53, STR_INTRO54,
                               STR_INTRO55, 0,           STR_INTRO61};

TransitionRings* rings()
{
    return global && global->contextManager ? global->contextManager->transitionRings : nullptr;
}

float screenHeight()
{
    return zeq && zeq->pZeqGraphics ? float(zeq->pZeqGraphics->screenHeight) : 480.0f;
}

TextLabel* fadingLabel(const V3& at, int textId, FontQuad* font, UColor colour, int flags, double lifetime,
                       double fadeIn, double fadeOut)
{
    auto* label = new TextLabel(at, menuText(textId), font, colour);
    label->flags = flags;
    label->bShadow = false;
    label->lifetime = lifetime;
    label->fadeInTime = fadeIn;
    label->fadeOutTime = fadeOut;
    return label;
}

} // namespace

ContextIntro::ContextIntro()
{
    bDeleteWhenDone = true;
    bCloseOnInput = true;
    bShowPointer = false;
    background = global ? global->background : nullptr;
}

void ContextIntro::onActivate(bool bFirstTime)
{
    if (TransitionRings* r = rings()) {
        r->coverage = 1.0f;
        r->targetCoverage = 1.0f;
    }
}

void ContextIntro::tickContents(double time, double dt)
{
    // An event fires in the first tick that reaches its time; one long tick fires all it passes.
    auto reaches = [&](double at) { return time >= at && time - dt < at; };
    FontQuad* medium = global ? global->fontMedium : nullptr;
    FontQuad* small = global ? global->fontSmall : nullptr;
    if (reaches(PRESENTS_AT))
        addChild(fadingLabel(V3(), STR_VMPRESENTS, medium, 0xffffffffu, 0x15, PRESENTS_LIFETIME, PRESENTS_FADE,
                             PRESENTS_FADE));
    if (reaches(LOGO_AT)) {
        auto* logo = new GameLogo();
        logo->lifetime = LOGO_LIFETIME;
        logo->fadeIn = LOGO_FADE;
        logo->fadeOut = LOGO_FADE;
        addChild(logo);
        const V3 bottom(0.0f, COPYRIGHT_ABOVE_BOTTOM - screenHeight() / 2.0f, 0.0f);
        addChild(fadingLabel(bottom, STR_COPYRIGHT, small, COPYRIGHT_COLOUR, 0x24, COPYRIGHT_LIFETIME,
                             COPYRIGHT_FADE_IN, COPYRIGHT_FADE_OUT));
    }
    if (reaches(STORY_AT)) {
        auto* story = new ContextStoryScroller();
        story->setTitle(menuText(STR_INTRO11));
        for (int textId : STORY_LINES)
            story->addLine(textId ? menuText(textId) : UString(), UString());
        addChild(story);
    }
    if (reaches(RINGS_CLOSE_AT))
        if (TransitionRings* r = rings()) r->targetCoverage = 1.0f;
    if (time > ENDS_AFTER) bDone = true;
    ZeqBase::tick(time, dt);
}
