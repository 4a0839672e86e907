// The matchmaking screen and its states: the screen's log, countdown bar and buttons, what each
// state does when it is entered, when it times out and on each tick, the master server's match,
// and the roles' tick and draw inside the screen's own. The roles are set up and torn down in
// ContextNetManagerRoles.cpp; the master server's datagrams are in ContextNetManagerDatagrams.cpp.
#include "game/online/ContextNetManager.h"

#include "engine/media/fonts/TextMarkup.h"

#include "engine/core/files/ResourceManager.h"
#include "engine/core/system/ErrorManager.h"
#include "engine/core/system/Log.h"
#include "engine/core/system/TimeKeeper.h"
#include "engine/core/system/ZeqServices.h"
#include "engine/language/LanguageStringId.h"
#include "engine/media/audio/SoundStream.h"
#include "engine/media/audio/ZeqAudio.h"
#include "game/frontend/gui/MenuItem.h"
#include "game/frontend/gui/MessageViewer.h"
#include "game/session/GameHelpers.h"
#include "game/shell/ContextManager.h"
#include "game/shell/Global.h"
#include "game/shell/ProgressBar.h"
#include "game/shell/ResourceLookup.h"

std::function<void()> ContextNetManager::openHighScoreScreen;

double ContextNetManager::now()
{
    return zeq && zeq->pTimeKeeper ? zeq->pTimeKeeper->getTime() : 0.0;
}

ContextNetManager::ContextNetManager(int32_t type, bool friends, bool doNotMatch)
    : gameType(type), bFriendsGame(friends), bDoNotMatch(doNotMatch)
{
    ZEQ_LOG(u"Starting net manager for gametype %d, bFriendsGame=%d, bDoNotMatch=%d", gameType, bFriendsGame ? 1 : 0,
            bDoNotMatch ? 1 : 0);
    bDeleteWhenDone = true;
    bEscapeCloses = false;
    const float w = float(layoutHalfWidth);
    const float h = float(layoutHalfHeight);

    messageViewer = new MessageViewer;
    messageViewer->position = V3(0.0f, h, 0.0f);
    addChild(messageViewer);

    cancelButton = new MenuButton(V3(80.0f - w, -h, 0.0f), menuText(STR_CANCEL), UString());
    cancelButton->setWidth(160);
    addItem(cancelButton);
    tryAgainButton = new MenuButton(V3(0.0f, -h, 0.0f), menuText(STR_TRYAGAIN), UString());
    addItem(tryAgainButton);
    startAnywayButton = new MenuButton(V3(0.0f, -h, 0.0f), menuText(STR_STARTANYWAY), UString());
    addItem(startAnywayButton);
    showButton(tryAgainButton, false);
    showButton(startAnywayButton, false);
    // A habitual Return on the end of a game goes back to the menus instead of into another search.
    setSafeItem(cancelButton);

    countdownBar = new ProgressBar(findOptionalTexture(u"percentageBar"), 0, 1, false);
    countdownBar->position = V3(0.0f, -h, 0.0f);
    countdownBar->bHidden = true;
    addChild(countdownBar);

    if (global) global->newHighScoreIndex = -1;
    setupRole();
}

ContextNetManager::~ContextNetManager()
{
    reset();
}

void ContextNetManager::showButton(MenuButton* button, bool bShown)
{
    button->bHidden = !bShown;
    button->disabled = !bShown;
}

void ContextNetManager::addMessage(const UString& text)
{
    messageViewer->addMessage(text);
}

void ContextNetManager::gotoStateNow(int32_t newState)
{
    if (stateGoto == newState) return;
    state = newState;
    stateGoto = newState;
    timeInState = 0.0;
    stateLeft = 0.0;
    onStateChange();
}

void ContextNetManager::onStateChange()
{
    ZEQ_LOG(u"State=%d", state);
    countdown = 0.0;
    countdownTotal = 0.0;
    attempt = 0;
    showButton(tryAgainButton, false);
    showButton(startAnywayButton, false);
    auto limit = [this](double seconds) { countdown = countdownTotal = seconds; };
    switch (state) {
    case STATE_REGISTERING:
        addMessage(menuText(STR_NETMANAGERREGISTERING));
        sendHeartbeat(true, false);
        break;
    case STATE_WAITINGFORMATCH:
        addMessage(menuText(STR_NETMANAGERWAITINGFORMATCH));
        limit(10.0);
        break;
    case STATE_WAITINGFORREMOTE:
        if (gameType == NetRole::GAME_LAN) {
            showButton(tryAgainButton, true);
        } else {
            limit(5.0);
        }
        addMessage(menuText(STR_NETMANAGERWAITINGFORREMOTE));
        break;
    case STATE_REMOTEHOST:
        limit(3.0);
        break;
    case STATE_CREATELOCAL:
        addMessage(menuText(STR_NETMANAGERCREATELOCAL));
        createLocalClient();
        break;
    case STATE_WAITLOCALCONNECT:
        limit(5.0);
        addMessage(menuText(STR_NETMANAGERWAITLOCALCONNECT));
        break;
    case STATE_PLAYING:
        addMessage(menuText(STR_NETMANAGERPLAY));
        bGameShown = true;
        break;
    case STATE_STOPPED:
        stopSteps();
        break;
    default:
        break;
    }
    followFocusRule();
}

void ContextNetManager::followFocusRule() const
{
    if (zeq) zeq->bRunWithoutFocus = state != STATE_PLAYING;
}

void ContextNetManager::stopSteps()
{
    // The steps' stop ends a search that found no game. A game's end screen says what ended it and
    // what comes next: a bare "Stop." under that would read as an order.
    if (!bGameShown) addMessage(menuText(STR_STOP));
    showButton(tryAgainButton, true);
    // The wipe that closed over the game's end opens on the screen that follows: this one, where a
    // network game leaves its players, or the menus.
    openTransitionRings();
    const bool bNetworkGame = gameType == NetRole::GAME_LAN || gameType == NetRole::GAME_INTERNET;
    if (bGameShown && bNetworkGame) {
        if (finalOutcome.score >= 0)
            addMessage(
                formatString(menuText(finalOutcome.bWon ? STR_NETMANAGERWONSCORE : STR_NETMANAGERFINALSCORE).c_str(),
                             formatThousands(finalOutcome.score).c_str()));
        addMessage(menuText(STR_NETMANAGERAFTERGAME));
    }
    // Where the players stay, the end of a game is a screen of its own, whatever the keys did to the
    // pointer in the game's menus: it opens on its safe item.
    const bool bClosesAtEnd = gameType == NetRole::GAME_LOCAL || gameType == NetRole::GAME_LOCAL2;
    if (bGameShown && !bClosesAtEnd) placeOpeningSelection(true);
    bGameShown = false;
    const bool bGameOver = client && client->quitReason == NetRole::QUIT_GAME_OVER;
    // A solo game over always shows the table; a network game's where this machine's player made it.
    const bool bNewHighScore = global && global->newHighScoreIndex >= 0;
    if (bGameOver && openHighScoreScreen && (gameType == NetRole::GAME_LOCAL || (bNetworkGame && bNewHighScore)))
        openHighScoreScreen();
    // A run the start switches play by themselves has no player to leave the menus: when it loses
    // its game it closes instead of waiting there.
    if (client && client->quitReason == NetRole::QUIT_CONNECTION_LOST && global && global->contextManager &&
        global->testSwitches.autoplaying() && global->testSwitches.startGame >= 0) {
        ZEQ_LOG(u"Autoplay: %s Closing.", client->getQuitText().c_str());
        global->contextManager->bQuit = true;
    }
    if (bClosesAtEnd) bDone = true;
    reset();
}

void ContextNetManager::onStateTimeout()
{
    switch (state) {
    case STATE_REGISTERING:
        addMessage(formatString(menuText(STR_NETMANAGERATTEMPTNORESPONSE).c_str(), attempt + 1));
        ++attempt;
        if (attempt < 3) {
            sendHeartbeat(true, false);
        } else {
            addMessage(menuText(STR_NETMANAGERRUNWIZARD));
            gotoStateNow(STATE_STOPPED);
        }
        break;
    case STATE_WAITINGFORMATCH:
        addMessage(menuText(STR_NETMANAGERNOGAMES1));
        addMessage(menuText(STR_NETMANAGERNOGAMES2));
        addMessage(menuText(STR_NETMANAGERNOGAMES3));
        showButton(startAnywayButton, true);
        break;
    case STATE_WAITINGFORREMOTE:
        gotoStateNow(STATE_STOPPED);
        break;
    case STATE_REMOTEHOST:
        gotoStateNow(STATE_CREATELOCAL);
        break;
    case STATE_WAITLOCALCONNECT:
        if (gameType == NetRole::GAME_LAN && !bHostLocally) {
            if (!keepAskingFoundGame()) startLanFallbackHost();
        } else {
            gotoStateNow(STATE_STOPPED);
        }
        break;
    default:
        break;
    }
}

bool ContextNetManager::clientShowsGame() const
{
    return client && (client->gameType == NetRole::GAME_PLAYBACK || client->getNumNodes() > 0);
}

void ContextNetManager::tickContents(double t, double dt)
{
    if (server) server->tick(t, dt);
    NetRoleBase::setCurrent(nullptr);
    if (state != STATE_PLAYING) {
        bShowPointer = true;
        keyboardNavigation = true;
        preHook = global ? global->background : nullptr;
        ContextMenu::tickContents(t, dt);
    } else {
        bShowPointer = false;
        keyboardNavigation = false;
        preHook = nullptr;
    }
    if (client) client->tick(t, dt);
    if (secondClient) secondClient->tick(t, dt);
    NetRoleBase::setCurrent(nullptr);

    countdownBar->bHidden = !(countdown > 0.0);
    if (countdown > 0.0) {
        countdown -= dt;
        countdownBar->setProgress(countdownTotal > 0.0 ? float(countdown / countdownTotal) : 0.0f);
        if (countdown <= 0.0) onStateTimeout();
    }

    tickState();
    flushMasterLines();

    if (!clientShowsGame()) {
        auto take = [](MenuButton* button) {
            const bool bClicked = button->clicked;
            button->clicked = false;
            return bClicked;
        };
        if (take(cancelButton)) bDone = true;
        if (take(tryAgainButton)) setupRole();
        if (take(startAnywayButton)) startHosting();
    }
}

void ContextNetManager::tickState()
{
    switch (state) {
    case STATE_REGISTERING:
        if (Packet* datagram = takeMasterDatagram()) {
            const MasterReply reply = readMasterReply(*datagram);
            if (reply.type == MASTER_ERROR && reply.bValid) {
                addMessage(formatString(menuText(STR_NETMANAGERRECEIVEDERROR).c_str(), reply.errorText.c_str()));
                gotoStateNow(STATE_STOPPED);
            } else if (reply.type == MASTER_REGISTERED && reply.bValid) {
                addMessage(menuText(STR_NETMANAGERREGISTRATIONOK));
                heartbeatInterval = reply.heartbeatInterval;
                nextHeartbeatTime = now() + heartbeatInterval;
                if (bDoNotMatch) {
                    startHosting();
                } else {
                    gotoStateNow(STATE_WAITINGFORMATCH);
                }
            }
        }
        break;
    case STATE_WAITINGFORMATCH:
        if (Packet* datagram = takeMasterDatagram()) {
            const MasterReply reply = readMasterReply(*datagram);
            if (reply.type == MASTER_MATCH && reply.bValid && isPartnerEndpoint(NetAddress(reply.partner)))
                onMatch(reply);
        }
        if (state == STATE_WAITINGFORMATCH && now() > nextHeartbeatTime) sendHeartbeat(false, false);
        break;
    case STATE_WAITINGFORREMOTE:
        if (server && server->getNumNodes() > 0) gotoStateNow(STATE_CREATELOCAL);
        break;
    case STATE_WAITLOCALCONNECT: {
        ZEQ_ASSERT_TEXT(client != nullptr, "client!=NULL");
        if (client->getNumNodes() > 0) {
            gotoStateNow(STATE_PLAYING);
        } else if (bAskingFoundGame && client->refusalsTaken > 0) {
            // The game it kept asking said no: waiting on would change nothing.
            startLanFallbackHost();
        }
        break;
    }
    case STATE_PLAYING:
        if (server && now() > nextHeartbeatTime && gameType == NetRole::GAME_INTERNET && !server->isFull())
            sendHeartbeat(false, true);
        if (client && client->quitReason != 0) endOfGame();
        break;
    default:
        break;
    }
}

void ContextNetManager::endOfGame()
{
    finalOutcome = client->outcome();
    // A host ends its part of the game as soon as its own client is told that the game is over; its
    // guests, told a moment later, first hear it leave. Their game had ended all the same.
    const bool bLinkEnded = client->quitReason == NetRole::QUIT_HOST_ENDED ||
                            client->quitReason == NetRole::QUIT_CONNECTION_LOST ||
                            client->quitReason == NetRole::QUIT_DISCONNECTED;
    if (bLinkEnded && finalOutcome.bEnded) client->quitReason = NetRole::QUIT_GAME_OVER;
    // The lines of finding the game were steps, not news: the log keeps them, and the screen shows
    // what ended the game and what comes next.
    if (gameType == NetRole::GAME_LAN || gameType == NetRole::GAME_INTERNET) messageViewer->lines.clear();
    addMessage(client->getQuitText());
    gotoStateNow(STATE_STOPPED);
}

void ContextNetManager::onMatch(const MasterReply& reply)
{
    bHostLocally = reply.bHost;
    matchAddress = NetAddress(reply.partner);
    partnerLocation = reply.location;
    addMessage(formatString(menuText(STR_NETMANAGERMATCHEDWITH).c_str(), matchAddress.toString().c_str()));
    // The world map itself belongs to the front end; its place holds the partner's location.
    worldMap = new Renderable;
    worldMap->position = V3(0.0f, -140.0f, 0.0f);
    addChild(worldMap);
    sendProbe(matchAddress);
    if (bHostLocally) {
        addMessage(menuText(STR_NETMANAGERLOCALHOST));
        ZEQ_ASSERT_TEXT(server == nullptr, "server==NULL");
        server = newServer(gameType, global ? global->configuration.maxPlayers : 4);
        server->connection = endpoint;
        server->ownsConnection = false;
        server->start();
        NetRoleBase::setCurrent(nullptr);
        gotoStateNow(STATE_WAITINGFORREMOTE);
    } else {
        addMessage(menuText(STR_NETMANAGERREMOTEHOST));
        gotoStateNow(STATE_REMOTEHOST);
    }
}

void ContextNetManager::renderContents()
{
    if (server) server->render();
    NetRoleBase::setCurrent(nullptr);
    if (bDone) return;
    if (clientShowsGame()) {
        client->render();
        if (secondClient) secondClient->render();
        NetRoleBase::setCurrent(nullptr);
        return;
    }
    ContextMenu::renderContents();
}

void ContextNetManager::onActivate(bool bFirstTime)
{
    ContextMenu::onActivate(bFirstTime);
    ZeqAudio* audio = zeq ? zeq->pZeqAudio : nullptr;
    if (bFirstTime && audio && audio->pCurrentMusic) {
        audio->pCurrentMusic->stop();
        audio->pCurrentMusic = nullptr;
    }
    if (zeq) zeq->bTickWhilePaused = gameType == NetRole::GAME_LAN || gameType == NetRole::GAME_INTERNET;
    followFocusRule();
}

void ContextNetManager::onDeactivate(bool bClosing)
{
    ContextMenu::onDeactivate(bClosing);
    // The menus it goes back to go on without the focus.
    if (bClosing && zeq) zeq->bRunWithoutFocus = true;
    if (!bClosing || !zeq || !zeq->pZeqAudio || !zeq->pResourceManager) return;
    auto* menuMusic = dynamic_cast<SoundStream*>(findOptionalResource(u"musicMenu"));
    if (menuMusic && zeq->pZeqAudio->pCurrentMusic != menuMusic) zeq->pZeqAudio->playMusic(menuMusic);
}
