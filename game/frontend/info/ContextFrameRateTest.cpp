// The speed test page.
#include "game/frontend/info/ContextFrameRateTest.h"

#include "engine/core/system/ZeqServices.h"
#include "engine/language/LanguageStringId.h"
#include "engine/media/effects/BurstEffects.h"
#include "engine/media/fonts/FontQuad.h"
#include "engine/media/fonts/TextLabel.h"
#include "game/frontend/gui/MenuItem.h"
#include "game/frontend/gui/MessageViewer.h"
#include "game/frontend/info/ContextNetConfig.h"
#include "game/shell/ContextManager.h"
#include "game/shell/Global.h"
#include "game/shell/ProgressBar.h"
#include "game/shell/ResourceLookup.h"

#include <cmath>

// Measures the frame rate for a few seconds and opens the network settings page only if the mean
// is high enough. The constructor builds the page with NEXT disabled and enters MEASURING; each
// tick in that state adds one sample to fpsSum and sampleCount. When the time is up, the tick
// shows the result, enables NEXT on a pass and moves to FINISHED, after which it only watches for
// the click.
ContextFrameRateTest::ContextFrameRateTest()
{
    bDeleteWhenDone = true;
    background = global ? global->background : nullptr;
    const float w = float(layoutHalfWidth);
    const float h = float(layoutHalfHeight);
    auto* title =
        new TextLabel(V3(0.0f, h, 0.0f), menuText(STR_FPSTESTTITLE), global ? global->fontLarge : nullptr, 0xFFFFFFFFu);
    title->flags |= TEXT_CENTER_Y;
    addChild(title);

    messages = new MessageViewer();
    // Centres a full block of lines on the screen: ten lines spaced by -20 would start at y = 100.
    messages->position = V3(0.0f, -0.5f * float(messages->maxLines) * messages->lineSpacing, 0.0f);
    addChild(messages);

    auto* cancel = new MenuBackButton(V3(80.0f - w, -h, 0.0f), menuText(STR_CANCEL), UString());
    cancel->setWidth(BUTTON_WIDTH);
    addItem(cancel);
    nextButton = new MenuButton(V3(w - 80.0f, -h, 0.0f), menuText(STR_NEXT), UString());
    nextButton->setWidth(BUTTON_WIDTH);
    nextButton->disabled = true;
    addItem(nextButton);

    progressBar = new ProgressBar(findOptionalTexture(u"percentageBar"), 0, 1, false);
    progressBar->setPosition(V3(0.0f, -float(int(screenHeight()) / 4), 0.0f));
    progressBar->setProgress(1.0f);
    addChild(progressBar);

    messages->addMessage(menuText(STR_FPSTESTINTRO1));
    messages->addMessage(menuText(STR_FPSTESTINTRO2));

    // Under everything else.
    addChildFront(new ExplosionBurstEffect(BURST_PIECES, V3(), BURST_MAX_SPEED, 0.0f, 2.0f * float(M_PI),
                                           BURST_MIN_SIZE, BURST_MAX_SIZE, 0xFFFFFFFFu, 1.0f / BURST_MAX_LIFETIME,
                                           1.0f / BURST_MIN_LIFETIME, BURST_MIN_SPEED));
    setStateNow(MEASURING);
}

void ContextFrameRateTest::tickContents(double time, double dt)
{
    ContextMenu::tickContents(time, dt);
    if (state == MEASURING) {
        // Without the engine object a zero is added and still counted, so the test ends in a fail
        // instead of stalling.
        fpsSum += float(zeq ? zeq->fps : 0.0);
        ++sampleCount;
        const float t = float(timeInState);
        // The share of time left: 1 at the start, 0.5 after 1.5 seconds, 0 after 3. The 3.0 here
        // repeats MEASURE_TIME, so the two must change together.
        progressBar->setProgress((t - 3.0f) / (0.0f - 3.0f));
        if (timeInState > MEASURE_TIME) {
            // Each frame weighs the same however long it lasted: rates of 60, 60 and 30 give a
            // mean of 50.
            const double average = sampleCount >= 1 ? double(fpsSum / float(sampleCount)) : 0.0;
            messages->addMessage(formatString(menuText(STR_FPSTESTRESULT).c_str(), average));
            // A mean of exactly 20 passes.
            if (average >= REQUIRED_FPS) {
                messages->addMessage(menuText(STR_SUCCESS));
                nextButton->disabled = false;
            } else {
                messages->addMessage(menuText(STR_FPSTESTFAIL1));
                messages->addMessage(formatString(menuText(STR_FPSTESTFAIL2).c_str(), REQUIRED_FPS));
                messages->addMessage(menuText(STR_FAILED));
            }
            // Leaving MEASURING makes the result block run once; otherwise its messages would be
            // added again on every tick.
            setStateNow(FINISHED);
            progressBar->bHidden = true;
        }
    }
    if (nextButton->clicked) {
        nextButton->clicked = false;
        // This page ends itself as it opens the next, so the two do not stay stacked.
        bDone = true;
        if (global && global->contextManager) global->contextManager->addChildContext(new ContextNetConfig());
    }
}
