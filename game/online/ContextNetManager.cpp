// The matchmaking screen: set-up by game type, the state table, the roles' tick and draw.
#include "game/online/ContextNetManager.h"

#include "engine/media/fonts/TextMarkup.h"

#include "engine/core/files/ResourceManager.h"
#include "engine/core/system/ErrorManager.h"
#include "engine/core/system/Log.h"
#include "engine/core/system/TimeKeeper.h"
#include "engine/core/system/ZeqServices.h"
#include "engine/core/text/GameRandom.h"
#include "engine/language/LanguageStringId.h"
#include "engine/media/audio/SoundStream.h"
#include "engine/media/audio/ZeqAudio.h"
#include "engine/net/NetConnection.h"
#include "engine/net/ZeqNetwork.h"
#include "game/frontend/gui/MenuItem.h"
#include "game/frontend/gui/MessageViewer.h"
#include "game/frontend/gui/TransitionRings.h"
#include "game/shell/ContextManager.h"
#include "game/shell/Global.h"
#include "game/shell/ProgressBar.h"
#include "game/shell/ResourceLookup.h"

#include <cstdlib>

std::function<void()> ContextNetManager::openHighScoreScreen;

namespace
{

// The game version as a number ("0.01BETA" reads as 0.01; 0 when it does not parse).
double versionNumber()
{
    const char* text = global ? global->configuration.version : "";
    char* end = nullptr;
    double value = std::strtod(text, &end);
    return end == text ? 0.0 : value;
}

UString playerName()
{
    if (!global) return UString();
    return utf8ToWide(global->profiles.getCurrentProfile().name);
}

} // namespace

double ContextNetManager::now()
{
    return zeq && zeq->pTimeKeeper ? zeq->pTimeKeeper->getTime() : 0.0;
}

bool addressesEqual(const SocketAddressIPv4& a, const SocketAddressIPv4& b)
{
    return a.hostAddress() == b.hostAddress() && a.hostPort() == b.hostPort();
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

MyServer* ContextNetManager::newServer(int32_t type, int32_t maxPlayers)
{
    auto* role = new MyServer(type, maxPlayers, this, u"KZ5", versionNumber(), playerName());
    // The host's own player joins through the network after the first remote one: whoever else
    // asks cannot take its slot.
    if (type == NetRole::GAME_LAN || type == NetRole::GAME_INTERNET) role->reserveLocalSlot();
    NetRoleBase::setCurrent(nullptr);
    return role;
}

MyClient* ContextNetManager::newClient(int32_t type)
{
    auto* role = new MyClient(type, this, u"KZ5", versionNumber(), playerName());
    NetRoleBase::setCurrent(nullptr);
    return role;
}

void ContextNetManager::reportPortFailure(uint16_t port, int32_t failureCode)
{
    // The player reads the system's words; the log has the error's name from the endpoint.
    addMessage(formatString(u"Could not open network port %d: %s", int(port),
                            ZeqNetwork::getSocketErrorText(failureCode).c_str()));
}

NetConnection* ContextNetManager::openEndpoint(const NetAddress& local)
{
    int32_t failureCode = 0;
    NetConnection* connection = NetConnection::open(local, nullptr, &failureCode);
    // A port in use is the player's to resolve (another game, a second copy): say so and offer to
    // try again instead of ending the program.
    if (!connection) reportPortFailure(local.hostPort(), failureCode);
    simulatePoorNetwork(connection);
    return connection;
}

void ContextNetManager::simulatePoorNetwork(NetConnection* connection)
{
    if (!connection || !global) return;
    const GameConfiguration& c = global->configuration;
    connection->simulatedLoss = c.simulatedLossPercent / 100.0;
    connection->simulatedDuplication = c.simulatedDuplicationPercent / 100.0;
    connection->simulatedLag = c.simulatedLagMs / 1000.0;
    connection->simulatedLagSpread = c.simulatedLagSpreadMs / 1000.0;
    if (c.simulatedLossPercent || c.simulatedDuplicationPercent || c.simulatedLagMs || c.simulatedLagSpreadMs)
        ZEQ_LOG(u"Simulating a poor network on port %d: %d%% lost, %d%% duplicated, lag %d to %d ms.",
                int(connection->address.hostPort()), int(c.simulatedLossPercent), int(c.simulatedDuplicationPercent),
                int(c.simulatedLagMs), int(c.simulatedLagMs) + int(c.simulatedLagSpreadMs));
}

void ContextNetManager::setupRole()
{
    reset();
    messageViewer->lines.clear();
    hostAttempts = 0;
    switch (gameType) {
    case NetRole::GAME_LOCAL:
        setupLocalGame();
        gotoStateNow(STATE_WAITLOCALCONNECT);
        break;
    case NetRole::GAME_LOCAL2:
        setupTwoClientGame();
        gotoStateNow(STATE_WAITLOCALCONNECT);
        break;
    case NetRole::GAME_LAN:
        endpoint = openEndpoint(NetAddress(0u, 0));
        if (!endpoint) {
            gotoStateNow(STATE_STOPPED);
            break;
        }
        matchAddress = NetAddress(NetAddress::BROADCAST, LAN_PORT);
        gotoStateNow(STATE_CREATELOCAL);
        break;
    case NetRole::GAME_INTERNET:
        endpoint = openEndpoint(NetAddress(0u, global ? global->configuration.serverPort : 0));
        gotoStateNow(endpoint ? STATE_REGISTERING : STATE_STOPPED);
        break;
    case NetRole::GAME_PLAYBACK:
        client = newClient(NetRole::GAME_PLAYBACK);
        client->connection = NetConnection::open(NetAddress(0u, 0));
        client->ownsConnection = true;
        client->startPlayback(Global::getNetLogFilePath());
        NetRoleBase::setCurrent(nullptr);
        gotoStateNow(STATE_PLAYING);
        break;
    default:
        break;
    }
}

void ContextNetManager::setupLocalGame()
{
    server = newServer(NetRole::GAME_LOCAL, 1);
    server->connection = new NetConnection(NetAddress(0, u"localhost"));
    server->ownsConnection = true;
    server->start();
    client = newClient(NetRole::GAME_LOCAL);
    client->connection = new NetConnection(NetAddress(0, u"localhost"));
    client->ownsConnection = true;
    client->start(NetAddress(server->connection->address.hostPort(), u"localhost"));
    NetRoleBase::setCurrent(nullptr);
}

void ContextNetManager::setupTwoClientGame()
{
    server = newServer(NetRole::GAME_LOCAL2, 2);
    server->connection = new NetConnection(NetAddress(0, u"localhost"));
    server->ownsConnection = true;
    server->start();
    const NetAddress target(server->connection->address.hostPort(), u"localhost");
    for (MyClient** slot : {&client, &secondClient}) {
        *slot = newClient(NetRole::GAME_LOCAL2);
        (*slot)->connection = new NetConnection(NetAddress(0, u"localhost"));
        (*slot)->ownsConnection = true;
        (*slot)->start(target);
    }
    secondClient->bSecondaryClient = true;
    NetRoleBase::setCurrent(nullptr);
}

void ContextNetManager::startHosting()
{
    bHostLocally = true;
    server = newServer(gameType, global ? global->configuration.maxPlayers : 4);
    server->connection = endpoint;
    server->ownsConnection = false;
    server->start();
    NetRoleBase::setCurrent(nullptr);
    gotoStateNow(STATE_CREATELOCAL);
}

void ContextNetManager::reset()
{
    ZEQ_LOG(u"Resetting...");
    NetRoleBase::setCurrent(nullptr);
    if (worldMap) {
        delete worldMap;
        worldMap = nullptr;
    }
    // What each role's connection carried, for the log of a test over a real network.
    for (const NetRole* role : {static_cast<const NetRole*>(client), static_cast<const NetRole*>(server)}) {
        if (!role || !role->connection) continue;
        const NetStats& total = role->connection->statsTotal;
        ZEQ_LOG(u"Traffic of the %s: %d datagrams in, %d out, %lld bytes in, %lld out, %d lost, %d resent.",
                role->isServer() ? u"server" : u"client", int(total.packetsIn), int(total.packetsOut),
                static_cast<long long>(total.bytesIn), static_cast<long long>(total.bytesOut), int(total.packetsLost),
                int(total.resends));
    }
    delete client;
    client = nullptr;
    delete secondClient;
    secondClient = nullptr;
    delete server;
    server = nullptr;
    bHostLocally = false;
    if (gameType == NetRole::GAME_INTERNET && endpoint) sendLeave();
    delete endpoint;
    endpoint = nullptr;
    gameRandom.next();
    const uint32_t low = gameRandom.state >> 16;
    gameRandom.next();
    registrationId = low | (gameRandom.state & 0xFFFF0000u);
    ZEQ_LOG(u"Reset OK.");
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
        break;
    case STATE_STOPPED:
        stopSteps();
        break;
    default:
        break;
    }
}

void ContextNetManager::createLocalClient()
{
    client = newClient(gameType);
    if (bHostLocally) {
        client->connection = openEndpoint(NetAddress(0u, 0));
        if (!client->connection) {
            gotoStateNow(STATE_STOPPED);
            return;
        }
        client->ownsConnection = true;
        server->setLocalPlayerAddress(NetAddress(NetAddress::LOCALHOST, client->connection->address.hostPort()));
        client->start(NetAddress(server->connection->address.hostPort(), u"localhost"));
    } else {
        client->connection = endpoint;
        client->ownsConnection = false;
        client->start(matchAddress);
    }
    NetRoleBase::setCurrent(nullptr);
    gotoStateNow(STATE_WAITLOCALCONNECT);
}

void ContextNetManager::startLanFallbackHost()
{
    addMessage(menuText(STR_NETMANAGERCREATESERVER));
    // The port is taken before the search is given up, so that a copy that cannot host still has
    // its searching client.
    int32_t failureCode = 0;
    NetConnection* hostEndpoint = NetConnection::open(NetAddress(0u, LAN_PORT), nullptr, &failureCode);
    simulatePoorNetwork(hostEndpoint);
    if (!hostEndpoint) {
        // Mostly a copy that gave up searching at the same moment and took the port first: its
        // game is there to be found.
        if (failureCode == platform::SOCKET_ADDRESS_IN_USE && ++hostAttempts < MAX_HOST_ATTEMPTS) {
            searchOnAfterPortInUse(failureCode);
            return;
        }
        reportPortFailure(LAN_PORT, failureCode);
        gotoStateNow(STATE_STOPPED);
        return;
    }
    NetRoleBase::setCurrent(nullptr);
    delete client;
    client = nullptr;
    bHostLocally = true;
    delete endpoint;
    endpoint = hostEndpoint;
    server = newServer(NetRole::GAME_LAN, 4);
    server->connection = endpoint;
    server->ownsConnection = false;
    server->start();
    NetRoleBase::setCurrent(nullptr);
    gotoStateNow(STATE_WAITINGFORREMOTE);
}

void ContextNetManager::searchOnAfterPortInUse(int32_t failureCode)
{
    // A client whose link ended before play (a game that refused it at once) asks no more: a fresh
    // one searches on the same endpoint.
    if (client && client->quitReason != 0) {
        NetRoleBase::setCurrent(nullptr);
        delete client;
        client = newClient(gameType);
        client->connection = endpoint;
        client->ownsConnection = false;
        client->start(matchAddress);
        NetRoleBase::setCurrent(nullptr);
    }
    // The port's holder has most likely just started hosting: ask it at once.
    if (client) client->nextConnectAttempt = 0.0;
    // Copies started in the same second share the local generator's seed: the draw is mixed with
    // the port the system gave this copy's search, so that their waits differ.
    const uint32_t port = endpoint ? endpoint->address.hostPort() : 0u;
    const uint32_t mixed = (gameRandom.next() ^ (port * 40503u)) & 0xFFFFu;
    const double wait = RETRY_SEARCH_SECONDS + RETRY_SEARCH_SPREAD * double(mixed) / 65536.0;
    addMessage(formatString(menuText(STR_NETMANAGERPORTINUSE).c_str(), int(LAN_PORT),
                            ZeqNetwork::getSocketErrorText(failureCode).c_str()));
    ZEQ_LOG(u"Port %d is in use (%s): searching again for %.2lf s (host attempt %d of %d).", int(LAN_PORT),
            ZeqNetwork::getWSAErrorString(failureCode).c_str(), wait, hostAttempts, MAX_HOST_ATTEMPTS);
    countdown = countdownTotal = wait;
}

void ContextNetManager::stopSteps()
{
    addMessage(menuText(STR_STOP));
    showButton(tryAgainButton, true);
    if (global && global->contextManager && global->contextManager->transitionRings)
        global->contextManager->transitionRings->coverage = 0.0f;
    const bool bGameOver = client && client->quitReason == NetRole::QUIT_GAME_OVER;
    if (gameType == NetRole::GAME_LOCAL && bGameOver && openHighScoreScreen) openHighScoreScreen();
    // A run the start switches play by themselves has no player to leave the menus: when it loses
    // its game it closes instead of waiting there.
    if (client && client->quitReason == NetRole::QUIT_CONNECTION_LOST && global && global->contextManager &&
        global->testSwitches.autoplaying() && global->testSwitches.startGame >= 0) {
        ZEQ_LOG(u"Autoplay: %s Closing.", client->getQuitText().c_str());
        global->contextManager->bQuit = true;
    }
    if (gameType == NetRole::GAME_LOCAL || gameType == NetRole::GAME_LOCAL2) bDone = true;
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
            startLanFallbackHost();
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
    case STATE_WAITLOCALCONNECT:
        ZEQ_ASSERT_TEXT(client != nullptr, "client!=NULL");
        if (client->getNumNodes() > 0) gotoStateNow(STATE_PLAYING);
        break;
    case STATE_PLAYING:
        if (server && now() > nextHeartbeatTime && gameType == NetRole::GAME_INTERNET && !server->isFull())
            sendHeartbeat(false, true);
        if (client && client->quitReason != 0) {
            addMessage(client->getQuitText());
            gotoStateNow(STATE_STOPPED);
        }
        break;
    default:
        break;
    }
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
}

void ContextNetManager::onDeactivate(bool bClosing)
{
    ContextMenu::onDeactivate(bClosing);
    if (!bClosing || !zeq || !zeq->pZeqAudio || !zeq->pResourceManager) return;
    auto* menuMusic = dynamic_cast<SoundStream*>(findOptionalResource(u"musicMenu"));
    if (menuMusic && zeq->pZeqAudio->pCurrentMusic != menuMusic) zeq->pZeqAudio->playMusic(menuMusic);
}
