// The matchmaking screen: it creates and owns the network roles of one game (the game's server,
// one or two local clients and a UDP endpoint of its own), ticks and draws them inside its own tick
// and draw so that the game runs inside this screen, and tears them down when the game ends.
//
// Internet games register with the master server by heartbeats, wait for a match, probe the
// partner and decide who hosts; local-network games look for a host by broadcast on port 23016
// and host there themselves when nobody answers. Two copies that give up searching at the same
// moment cannot both take the port: the one that finds it taken searches on for a random while,
// finds the other's game and joins it. While it works the screen shows a log of progress lines, a
// countdown bar for the current step and up to three buttons.
//
// Master-server datagrams (every value little-endian; var-ints and flags as the packet writes them):
//   heartbeat  u32 FEFDFCFB, var-int 1, u32 registration id, flag bHosting, flag bReplyRequested,
//              flag bDoNotMatch, u8 language, string tag, float32 version, flag bFriendsGame (bit 3
//              of the same flag byte), 3 x float16 location, var-int search range, var-int players,
//              var-int maximum players, string network text
//   leave      u32 FEFDFCFB, var-int 4
//   probe      u32 FEFDFCFB
//   received:  var-int 0 error (string text) | 2 registered (float32 heartbeat interval) |
//              3 match (flag host, address partner, 3 x float16 location); see MasterReply.h
// Replies are read only when they come from the configured master-server address and port. A
// match is taken only when its partner is one endpoint: never a broadcast address (the limited one
// or that of a network this machine is on), a multicast group, 0.0.0.0/8 or port 0. A match that
// reaches a running game makes it probe the partner only at such an address of the internet, or
// of the master server's own kind of network (this machine, a local network): a datagram from the
// master server's address cannot aim the game at a whole network or the network it plays on. The lines these datagrams
// write are each written once a second at most, with the count of those held back.
#pragma once

#include "engine/core/system/LogLimiter.h"
#include "game/frontend/gui/ContextMenu.h"
#include "game/online/MasterReply.h"
#include "game/online/MyServer.h"

#include <cstdint>
#include <functional>
#include <memory>

class MenuButton;
class MessageViewer;
class NetConnection;
class ProgressBar;
class Renderable;

class ContextNetManager : public ContextMenu, public NetManagerLink
{
public:
    enum State : int32_t {
        STATE_REGISTERING = 1,
        STATE_WAITINGFORMATCH = 2,
        STATE_WAITINGFORREMOTE = 3,
        STATE_REMOTEHOST = 4,
        STATE_CREATELOCAL = 5,
        STATE_WAITLOCALCONNECT = 6,
        STATE_PLAYING = 7,
        STATE_STOPPED = 8,
    };
    enum MasterMessage : int32_t {
        MASTER_ERROR = 0,
        MASTER_HEARTBEAT = 1,
        MASTER_REGISTERED = 2,
        MASTER_MATCH = 3,
        MASTER_LEAVE = 4,
    };
    static constexpr uint32_t MasterServerMarker = 0xfefdfcfbu;
    // The local-network game's well-known port.
    static constexpr uint16_t LAN_PORT = 23016;
    // A local-network search that finds the port taken when it wants to host tries this often in
    // all; between tries it searches on for a random time of at least RETRY_SEARCH_SECONDS and less
    // than RETRY_SEARCH_SECONDS + RETRY_SEARCH_SPREAD (seconds), long enough for two requests.
    static constexpr int32_t MAX_HOST_ATTEMPTS = 3;
    static constexpr double RETRY_SEARCH_SECONDS = 2.0;
    static constexpr double RETRY_SEARCH_SPREAD = 2.0;
    // A local-network search that a game answered with a challenge carrying its proof (an answer
    // without it counts for none), and that it has neither taken in nor refused, asks that game
    // alone until this many seconds after the search began before it hosts a game of its own: a
    // game that answers is there, and a busy network may drop many of the requests and answers
    // that would let the newcomer in.
    static constexpr double FOUND_GAME_SECONDS = 25.0;

    // Builds the screen and starts the game type's set-up at once; the caller opens it.
    ContextNetManager(int32_t gameType, bool bFriendsGame, bool bDoNotMatch);
    ~ContextNetManager() override;

    // Tears down whatever runs, empties the log and sets the game type up again.
    void setupRole();
    // Deletes the world map, the roles and the endpoint (telling the master server that an
    // internet game's set-up is gone) and draws a new registration id.
    void reset();
    // This computer hosts the current game type at once.
    void startHosting();

    void onInGameMasterServerPacket(Packet& datagram) override;
    // Whether a match may make this game probe the partner (see above).
    static bool mayProbe(const NetAddress& partner, const NetAddress& masterServer);
    // Whether a match before play names one endpoint as the partner; a line (once a second) when not.
    bool isPartnerEndpoint(const NetAddress& partner);
    // A line for the player, also written to the log; shown as literal text.
    void addMessage(const UString& text) override;
    void sendHeartbeat(bool bReplyRequested, bool bHosting);
    void sendProbe(const NetAddress& address);
    void sendLeave();

    void onActivate(bool bFirstTime) override;
    void onDeactivate(bool bClosing) override;
    void tickContents(double time, double dt) override;
    void renderContents() override;
    void onStateChange() override;

    // Goes to the state at once (nothing when it is already the pending state).
    void gotoStateNow(int32_t newState);
    void onStateTimeout();

    // The engine's running clock.
    static double now();

    // Opens the high-score screen after a solo game that ended in game over. The front end
    // installs it; without it the game over only ends the screen.
    static std::function<void()> openHighScoreScreen;

    MessageViewer* messageViewer = nullptr;
    uint32_t registrationId = 0;
    int32_t gameType;
    bool bFriendsGame = false;
    bool bDoNotMatch = false;
    double countdown = 0.0;
    double countdownTotal = 0.0;
    int32_t attempt = 0;
    // Tries of the current local-network search to host on a port that was taken.
    int32_t hostAttempts = 0;
    // When the current local-network search began, and whether it now asks only the game that
    // answered it.
    double searchStartTime = 0.0;
    bool bAskingFoundGame = false;
    double heartbeatInterval = 600.0;
    NetConnection* endpoint = nullptr;
    MyServer* server = nullptr;
    MyClient* client = nullptr;
    MyClient* secondClient = nullptr;
    NetAddress matchAddress;
    bool bHostLocally = false;
    // Where the matched partner is; a child of the screen while a match stands.
    Renderable* worldMap = nullptr;
    V3 partnerLocation;
    ProgressBar* countdownBar = nullptr;
    MenuButton* cancelButton = nullptr;
    MenuButton* tryAgainButton = nullptr;
    MenuButton* startAnywayButton = nullptr;
    // Whether the current set-up reached play, and what the game came to as it ended.
    bool bGameShown = false;
    MyClient::Outcome finalOutcome;

private:
    void setupLocalGame();
    void setupTwoClientGame();
    void createLocalClient();
    void startLanFallbackHost();
    // At the search's time-out: whether it goes on asking the game that answered it (see
    // FOUND_GAME_SECONDS), aimed at that game alone from now on.
    bool keepAskingFoundGame();
    // The local-network search goes on for a random while after the port was found taken.
    void searchOnAfterPortInUse(int32_t failureCode);
    // The port's failure in the operating system's words, as a line of the screen's log.
    void reportPortFailure(uint16_t port, int32_t failureCode);
    void stopSteps();
    // The client's game ended (its quit reason is set): the reason shown, then what comes next.
    void endOfGame();
    void tickState();
    // The next datagram of the master server on the endpoint, or null; others are dropped.
    Packet* takeMasterDatagram();
    void onMatch(const MasterReply& reply);
    // A new endpoint on the address; on failure the reason goes to the log and the screen stops.
    NetConnection* openEndpoint(const NetAddress& local);
    // Gives the connection the poor network of the settings (`GameConfiguration::simulatedLoss...`).
    static void simulatePoorNetwork(NetConnection* connection);
    // Whether connections on 127.0.0.1 use the in-process emulated network (the setting).
    static bool isLocalhostEmulated();
    MyServer* newServer(int32_t type, int32_t maxPlayers);
    MyClient* newClient(int32_t type);
    // Whether the client shows the game: a playback, or connected to its server.
    bool clientShowsGame() const;
    void showButton(MenuButton* button, bool bShown);
    // Sets whether the window's frames go on without the keyboard's focus: until the game is in play
    // (the search, the join, the end of a game), so that copies started together on one desktop
    // find each other. A game in play pauses there; a network game's goes on ticking without its
    // sound for the other players (bTickWhilePaused).
    void followFocusRule() const;

    std::unique_ptr<Packet> heldDatagram;
    // The lines about master-server datagrams and probes, each kind at most once a second.
    enum MasterLine : int { LINE_IN_GAME, LINE_DUPLICATE, LINE_PROBE, LINE_NO_PROBE, MASTER_LINE_KINDS };
    LogLimiter masterLines{MASTER_LINE_KINDS};
    void flushMasterLines();
};

// The var-int message type at the start of a master-server reply.
int32_t readMasterMessageType(Packet& datagram);
// Same IPv4 address and port.
bool addressesEqual(const SocketAddressIPv4& a, const SocketAddressIPv4& b);
