// The game's concrete global object.
#include "game/shell/MyGlobal.h"

#include "engine/core/system/Log.h"
#include "game/frontend/info/ContextFrameRateTest.h"
#include "game/frontend/info/ContextHelp.h"
#include "game/frontend/info/ContextHighScores.h"
#include "game/frontend/ingame/ContextChatEntry.h"
#include "game/frontend/ingame/ContextInterlude.h"
#include "game/frontend/ingame/ContextPauseMenu.h"
#include "game/frontend/startup/ContextBetaNotice.h"
#include "game/frontend/startup/ContextFileNotice.h"
#include "game/frontend/startup/ContextMainMenu.h"
#include "game/online/ContextNetManager.h"
#include "game/online/ContextNetworkWizard1.h"
#include "game/player/PlayerInfo.h"
#include "game/session/MyRootObject.h"
#include "game/session/autopilot/Autopilot.h"
#include "game/shell/ContextManager.h"

namespace
{
void openScreen(Context* screen)
{
    if (global && global->contextManager)
        global->contextManager->addChildContext(screen);
    else
        delete screen;
}
} // namespace

MyGlobal::MyGlobal()
{
    testSwitches = TestSwitches::fromEnvironment();
    // Escape or Pause in play opens the pause menu; the chat key of a network game, the chat strip.
    MyRootObject::pauseMenuFactory = [] { return new ContextPauseMenu(); };
    MyRootObject::chatEntryFactory = [](const UString& typedAhead) { return new ContextChatEntry(typedAhead); };
    MyRootObject::interludeFactory = &ContextInterlude::create;
    // The online layer's ways into the front end: the hall of fame after a game, the wizard's
    // speed test and the help screen.
    ContextNetManager::openHighScoreScreen = [] { openScreen(new ContextHighScores()); };
    ContextNetworkWizard1::openFrameRateTest = [] { openScreen(new ContextFrameRateTest()); };
    ContextNetworkWizard1::openHelp = [] { openScreen(new ContextHelp()); };
    if (testSwitches.autoplaying()) {
        ZEQ_LOG(u"Autoplay %d: the local ship flies by itself.", testSwitches.autoplay);
        PlayerInfo::keyFeed = Autopilot::newPilot();
    }
}

MyGlobal::~MyGlobal()
{
    if (testSwitches.autoplaying()) PlayerInfo::keyFeed = nullptr;
    MyRootObject::pauseMenuFactory = nullptr;
    MyRootObject::chatEntryFactory = nullptr;
    MyRootObject::interludeFactory = nullptr;
    ContextNetManager::openHighScoreScreen = nullptr;
    ContextNetworkWizard1::openFrameRateTest = nullptr;
    ContextNetworkWizard1::openHelp = nullptr;
}

void MyGlobal::createFirstScreens()
{
    contextManager->addChildContext(new MyMainMenu());
    if (testSwitches.startGame < 0) {
        contextManager->addChildContext(new ContextBetaNotice());
        // On top, so that a player whose files were not used learns it before anything else.
        ContextFileNotice::openPending();
    }
}
