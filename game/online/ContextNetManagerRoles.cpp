// The matchmaking screen's network roles: the set-up of each game type (solo, two players on one
// machine, local network, internet, playback), the endpoints it opens with the settings' poor
// network, the local-network search's fallback to hosting on the game's port, and the tear-down.
#include "game/online/ContextNetManager.h"

#include "engine/core/system/AppIdentity.h"
#include "engine/core/system/Log.h"
#include "engine/core/system/ZeqServices.h"
#include "engine/core/text/GameRandom.h"
#include "engine/language/LanguageStringId.h"
#include "engine/net/NetConnection.h"
#include "engine/net/ZeqNetwork.h"
#include "game/frontend/gui/MessageViewer.h"
#include "game/shell/Global.h"

namespace
{

UString playerName()
{
    if (!global) return UString();
    return utf8ToWide(global->profiles.getCurrentProfile().name);
}

} // namespace

bool ContextNetManager::isLocalhostEmulated()
{
    return zeq && zeq->pZeqNetwork && zeq->pZeqNetwork->bEmulateLocalhost;
}

MyServer* ContextNetManager::newServer(int32_t type, int32_t maxPlayers)
{
    auto* role = new MyServer(type, maxPlayers, this, u"KZ5", NETWORK_VERSION, playerName());
    // The host's own player joins through the network after the first remote one: whoever else
    // asks cannot take its slot.
    if (type == NetRole::GAME_LAN || type == NetRole::GAME_INTERNET) role->reserveLocalSlot();
    NetRoleBase::setCurrent(nullptr);
    return role;
}

MyClient* ContextNetManager::newClient(int32_t type)
{
    auto* role = new MyClient(type, this, u"KZ5", NETWORK_VERSION, playerName());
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
    searchStartTime = now();
    bAskingFoundGame = false;
    bGameShown = false;
    // The table marks only the entry of the game played next.
    if (global) global->newHighScoreIndex = -1;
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

void ContextNetManager::createLocalClient()
{
    client = newClient(gameType);
    if (bHostLocally && isLocalhostEmulated()) {
        // The host's own player joins through the emulated local network, beside the game's port:
        // nothing that arrives there, a flood included, comes between the host and its player.
        server->localConnection = new NetConnection(NetAddress(0, u"localhost"));
        client->connection = new NetConnection(NetAddress(0, u"localhost"));
        client->ownsConnection = true;
        simulatePoorNetwork(server->localConnection);
        simulatePoorNetwork(client->connection);
        server->setLocalPlayerAddress(client->connection->address);
        client->start(server->localConnection->address);
    } else if (bHostLocally) {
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

bool ContextNetManager::keepAskingFoundGame()
{
    // Only a game that answered this client with its proof has shown that it is there and hears it;
    // one that refused it has said all it will.
    NetAddress found;
    if (!client || !client->foundGame(found) || client->refusalsTaken > 0 || client->quitReason != 0) return false;
    const double left = FOUND_GAME_SECONDS - (now() - searchStartTime);
    if (left <= 0.0) return false;
    if (!bAskingFoundGame) {
        bAskingFoundGame = true;
        addMessage(formatString(menuText(STR_NETMANAGERGAMEANSWERED).c_str(), found.toString().c_str()));
        // Another game of the network that hears a broadcast would answer with a challenge of its
        // own and take the client's token away from the game that answered first.
        client->start(found);
        NetRoleBase::setCurrent(nullptr);
    }
    client->nextConnectAttempt = 0.0;
    countdown = countdownTotal = left;
    return true;
}

void ContextNetManager::startLanFallbackHost()
{
    // A search that found a game which refused it did not go unanswered: the player is told that
    // the game is full (no room, or no more from his address), or that it would not take him for
    // another reason (a version), not that nobody replied. Nor did one that a game challenged and
    // then never let in: that game did not accept him in time. Answers that proved nothing (a
    // stranger's, to a broadcast anyone sees) count for none.
    int textId = STR_NETMANAGERCREATESERVER;
    NetAddress answered;
    if (client && client->refusalsTaken > 0) {
        const bool bFull = client->lastRefusal == menuText(STR_ERRORSERVERISFULL) ||
                           client->lastRefusal == NetHost::ADDRESS_TAKEN_TEXT;
        textId = bFull ? STR_NETMANAGERGAMEFULL : STR_NETMANAGERGAMEREFUSED;
    } else if (client && client->foundGame(answered)) {
        textId = STR_NETMANAGERNOTACCEPTED;
    }
    addMessage(menuText(textId));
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
    // An ordinary step of finding a game, not a fault: the screen says so, the log keeps the error.
    addMessage(formatString(menuText(STR_NETMANAGERPORTINUSE).c_str(), int(LAN_PORT)));
    ZEQ_LOG(u"Port %d is in use (%s): searching again for %.2lf s (host attempt %d of %d).", int(LAN_PORT),
            ZeqNetwork::getWSAErrorString(failureCode).c_str(), wait, hostAttempts, MAX_HOST_ATTEMPTS);
    countdown = countdownTotal = wait;
}
