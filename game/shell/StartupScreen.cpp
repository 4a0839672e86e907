// The start-up screen.
#include "game/shell/StartupScreen.h"

#include "engine/core/files/FileManager.h"
#include "engine/core/files/ResourceManager.h"
#include "engine/core/system/ZeqServices.h"
#include "engine/language/Language.h"
#include "engine/media/graphics/ZeqGraphics.h"
#include "engine/media/images/Texture.h"
#include "game/shell/Global.h"
#include "game/shell/ProgressBar.h"
#include "game/shell/ResourceLookup.h"

StartupScreen::StartupScreen()
{
    bEscapeCloses = false;
    bDeleteWhenDone = true;
    bShowPointer = false;
    clearColour = 0xff000000u;
    if (Texture* set = findOptionalTexture(u"gui-game-progressBar")) {
        bar = new ProgressBar(set, 0, 1, false);
        addChild(bar);
    }
}

void StartupScreen::loadBranding()
{
    FileManager* files = zeq ? zeq->pFileManager : nullptr;
    if (!files || !global) return;
    // Splash images are the distributor's, beside the program, never in the archive.
    const bool bWasForced = files->bForceDisk;
    files->bForceDisk = true;
    // Only ten splash screens are ever shown, so no more are read.
    for (int n = 1; n <= 10; ++n) {
        const UString file = formatString(u"branding/splash%d.jpg", n);
        if (!files->fileExists(file)) break;
        auto* texture = Texture::createFromFile(file, Texture::FORCE_ALPHA);
        global->resourceHolder->addChild(texture);
        zeq->pResourceManager->addResource(texture, formatString(u"splashLogo%d", n));
    }
    files->bForceDisk = bWasForced;
}

int StartupScreen::performStep()
{
    if (step >= STEP_COUNT || !global) return step;
    ++step;
    if (step == 1) {
        // One language is compiled in; it is the one used.
        Language* language = zeq ? zeq->pLanguage : nullptr;
        if (language && language->currentLanguage < 0) language->setCurrentLanguage(0);
        // The fonts' glyph sheets lie in the archive of the language's code page.
        if (zeq && zeq->pFileManager) zeq->pFileManager->useWad(Global::getDataFilePath() + u".1252");
    } else if (step == 2) {
        loadBranding();
    } else if (step <= 2 + Global::FONT_COUNT) {
        global->createFont(step - 3);
    } else if (step == 3 + Global::FONT_COUNT) {
        // The window may not be full screen whatever the stored setting says.
        if (zeq && zeq->pZeqGraphics) global->configuration.bFullScreen = zeq->pZeqGraphics->bFullScreen;
        global->applyConfiguration(-1, -1);
    } else {
        global->initPostLoader();
        bDone = true;
    }
    if (bar) bar->setProgress(float(step) / float(STEP_COUNT));
    return step;
}

void StartupScreen::tickContents(double time, double dt)
{
    Context::tickContents(time, dt);
    performStep();
}
