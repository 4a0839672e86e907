// The root of a game's replicated tree (object id 1 on every peer): the list of player records,
// the game controller and the in-game menu overlay. On the server it starts the game (resuming a
// saved solo game with a record that waits for its player), turns peers that come and go into
// player records with the lowest free ids, and decides which received calls a client may make.
// A player who leaves takes with it, on every peer, its shots, its ship with the ship's parts and
// docked satellites, its record, and the in-game menu that its key opened. The lines that players' comings and goings
// and their chat write on the server are limited to one a second of each kind, as the host's lines about refused input
// are.
#pragma once

#include "engine/core/object/ObjectRef.h"
#include "engine/core/system/LogLimiter.h"
#include "engine/core/text/UString.h"
#include "engine/net/NetRoleState.h"

#include <cstdint>
#include <functional>
#include <initializer_list>

class Context;
class GameController;
class ObjectPacket;
class PlayerInfo;
class ZeqInput;

class MyRootObject : public NetRoleState
{
    ZEQ_DECLARE_CLASS();

public:
    static constexpr int32_t MAX_PLAYERS = 16;
    static constexpr int32_t MAX_SYSTEM_MESSAGE = 256;
    // How long the HUD's tip line tells that a player left (seconds).
    static constexpr float LEFT_MESSAGE_SECONDS = 5.0f;

    MyRootObject() = default;
    ~MyRootObject() override;

    void tick(double time, double dt) override;
    void render() override;
    void netSerializeState(Packet& packet) override;
    void addPropertiesTo(PropertyContainer* container) override;

    void start() override;
    void server_playerConnected(Node* peer) override;
    void server_playerDisconnected(Node* peer) override;
    // Server: deletes, on every peer, the player's shots (in the order of their layer), then its
    // ship (its weapon, launcher, attached objects and docks with their satellites go with it),
    // then the record.
    void removePlayer(PlayerInfo* record);
    // A call on a player record only from the connection that plays it.
    bool server_acceptsCall(const RPC& call, Node* sender) override;

    // Server: shows the overlay on every peer (one that the game opens: no player's leaving closes
    // it).
    void setOverlay(ZeqBase* overlay);
    void removeOverlay();
    // Sent by an in-game menu when its player leaves it; a stale id is ignored.
    void closeOverlay(int32_t overlayObjectId);
    void addSystemMessage(bool beep, const UString& text);

    void local_setOverlay(ZeqBase* overlay);
    void local_removeOverlay();
    void local_closeOverlay(int32_t overlayObjectId);
    void local_addSystemMessage(const UString& text, bool beep);

    PlayerInfo* findPlayerInfoByConnection(uint32_t connectionId) const;
    PlayerInfo* findLocalPlayerInfo() const;
    // Drawn with the shared generator: only in code that every peer runs.
    PlayerInfo* findRandomPlayerInfo() const;
    // Drawn with the game's local generator: never in code that every peer runs.
    PlayerInfo* findRandomPlayerInfo_local() const;
    PlayerInfo* findSoloPlayerInfo() const;
    int32_t getAvailablePlayerID() const;
    // Records that a connection plays (a saved game's waiting record does not count).
    int32_t countPlayers() const;
    // The live records in list order.
    template <class F> void forEachPlayer(F&& f) const
    {
        if (!playerInfoList) return;
        for (ZeqBase* c = playerInfoList->getFirstChild(); c; c = static_cast<ZeqBase*>(c->next))
            if (auto* p = asLivePlayer(c)) f(p);
    }

    // The root object of the current role's world, or null.
    static MyRootObject* current();

    // The kinds of line that peers' doings write on the server, each at most once a second (a
    // full game's players may join, leave or be invited for in one moment).
    enum LimitedLine : int { LINE_JOINED, LINE_LEFT, LINE_CHAT_DROPPED, LINE_INVITING, LIMITED_LINE_KINDS };
    // Whether a line of the kind may be written now; `held` receives the count of those held back
    // since the last one, which the line should name. When it may not, the line is counted.
    bool admitLine(int kind, int64_t& held);
    // " (N more like it held back)", or nothing for 0.
    static UString heldBackText(int64_t held);

    // The in-game screens of the front end: the pause menu (created on the server, registered and
    // shown as the overlay) and the local chat entry of a network game (finished once its bDone
    // is set), given what was typed ahead of it. Unset: escape and the chat key do nothing.
    static std::function<ZeqBase*()> pauseMenuFactory;
    static std::function<Context*(const UString& typedAhead)> chatEntryFactory;
    // The interlude between planets and after the last one: creates it on the server, registers it
    // with the current role and sets its scene. Unset: the game goes on without interludes.
    static std::function<ZeqBase*(int32_t scene)> interludeFactory;
    // Input codes of the escape and pause keys.
    static constexpr int32_t KEY_ESCAPE = 1;
    static constexpr int32_t KEY_PAUSE = 197;
    // In a debug build F4 opens the testers' comment dialog, created by its class id.
    static constexpr int32_t KEY_F4 = 0x3E;
    static constexpr uint32_t COMMENT_OVERLAY_CLASS_ID = 0x5ceee251u;

    GameController* gameController = nullptr;
    ZeqBase* playerInfoList = nullptr;
    ZeqBase* contextOverlay = nullptr;
    // Cleared when the overlay dies, whoever deletes it.
    ObjectRef overlayGuard;
    // Local to this peer, never replicated.
    Context* chatEntry = nullptr;
    // What was typed while the chat key was held, for the line that opens as it goes up.
    UString chatTypedAhead;
    static constexpr size_t CHAT_TYPED_AHEAD_LIMIT = 64;

    // The system messages this peer showed, newest last (the client's message viewer has them too).
    int32_t systemMessages = 0;

private:
    // The controller as a new game has it, registered, started and filed under this object.
    void startGameController();
    // Reads a saved game into the controller and a waiting record. Contents that do not read, or
    // bytes left over after them, leave nothing of the reading behind: the objects it made go and
    // a new controller takes the place of the one that took its values. False then.
    bool resumeSavedGame(int32_t kind, ObjectPacket& savePacket);
    LogLimiter limitedLines = makeLimitedLines();
    static LogLimiter makeLimitedLines();
    // Server: summaries of the lines held back whose second is over.
    void flushLimitedLines();
    static PlayerInfo* asLivePlayer(ZeqBase* object);
    PlayerInfo* playerAt(int32_t index) const;
    int32_t countRecords() const;
    void tickChatEntry(double time, double dt);
    // In the frame the chat key goes down, what was typed after its own character; in the frames
    // it is held, all but its own character's repeats. The keys that typed them are the line's.
    void gatherChatTypedAhead(ZeqInput& input, int32_t key, bool bHeld, bool bWasHeld);
    // The first player whose key pressed in this tick is one of `keys`; none: null.
    PlayerInfo* firstPlayerPressing(std::initializer_list<int32_t> keys) const;
    void openPauseMenuOnRequest();
    void openCommentOverlayOnRequest();
    // Server: the overlay that a player's key asked for, shown on every peer and closed when that
    // player leaves before it closes.
    void setPlayersOverlay(ZeqBase* overlay, const PlayerInfo& opener);

    // Server only: the object id of the overlay a player's key opened (0: none) and his connection.
    int32_t openedOverlayId = 0;
    uint32_t overlayOpener = 0;
};
