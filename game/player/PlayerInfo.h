// The replicated record of one player of a running game: who plays it, the masked counters
// (score, lives, food, missiles, the extra-life thresholds), the control input as the server last
// received it, and the operations that award points and bonuses, count kills and carry chat.
// The server decides; the awards reach every peer through remote calls.
#pragma once

#include "engine/core/object/ObjectRef.h"
#include "engine/core/object/ZeqBase.h"
#include "engine/core/text/SecureInt.h"
#include "engine/core/text/UString.h"
#include "engine/core/text/V3.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

class ObjectPacket;
class ProfileData;
class ProfileManager;

class PlayerInfo : public ZeqBase
{
    ZEQ_DECLARE_CLASS();

public:
    // No connection plays the record (restored from a saved game, its player not yet back).
    static constexpr uint32_t NO_CONNECTION = 0xfefdfcfbu;
    static constexpr int32_t MAX_CHAT = 40;
    static constexpr int32_t MAX_NAME = 256;
    // Chat lines a player may send in a second (and at once, after a quiet second); the server
    // drops more, with a line in its log.
    static constexpr int32_t CHAT_LINES_PER_SECOND = 5;
    // The newest chat lines a record keeps.
    static constexpr int32_t MAX_CHAT_LINES = 32;

    PlayerInfo();

    void tick(double time, double dt) override;
    void netSerializeState(Packet& packet) override;
    // The record's part of a saved game (kind 0 a wave save, kind 1 a planet save), both ways.
    virtual void serializeSaveState(int32_t kind, ObjectPacket& packet);
    virtual void local_construct(uint32_t newConnectionId, int32_t newIndex, const UString& newName);
    // Last step of the construction on every peer: the player's ship, registered, set up for this
    // record, filed in the controller's ship layer and given its first weapon; `ship` points at it.
    virtual void createShip();

    // The local client's steering and buttons, gathered by whoever reads the controls each frame.
    // Keyboard steering accelerates by 2048 + 8192 * sensitivity / 4 pixels per second squared
    // and returns towards rest at half that.
    void steerByKeyboard(double dt, bool left, bool right, bool up, bool down, int32_t sensitivity, float pixelScale);
    static float keyboardAcceleration(int32_t sensitivity);
    // Keys a program holds for the local player besides the keyboard's (the autoplay test
    // switch's pilot): they steer and press as the bound keys would. Unset: none.
    struct FedKeys {
        bool left = false, right = false, up = false, down = false, fire = false;
        bool operator==(const FedKeys&) const = default;
    };
    using KeyFeed = std::function<FedKeys(const PlayerInfo& player)>;
    static KeyFeed keyFeed;
    // Buttons seen down since the last send stay down; the first key and character are kept.
    void notePendingInput(bool fire, bool satelliteFire, bool missile, int32_t key, int32_t character);
    // The ship is steered to a point above the finger (or at the mouse): screen pixels about the
    // centre to world units.
    V3 pointerToWorld(const V3& pointer, bool bMouse, int32_t screenScaling, int32_t screenHeight, float pixelScale);
    // Keyboard steering hands control from the pointer to the keys; a pointer going down takes it back.
    void updatePointerControl(bool bAnyPointerDown);
    // Local client, as the ship flies in: the wanted position starts at the ship's entry point
    // and stays there until the player steers. The keys move it at once; the pointer steers only
    // once it has moved (more than IDLE_POINTER_SLACK pixels in all) or gone down since, so a
    // pointer left where the menus had it does not pull the ship.
    void startAtEntry(const V3& entry);
    // This frame's pointer motion (pixels) and whether a pointer went down; ends the idle time.
    void notePointerActivity(const V3& motion, bool bPointerWentDown);
    static constexpr float IDLE_POINTER_SLACK = 2.0f;
    // Steering to a pointer's world target: the mouse puts the wanted position on it, a finger
    // moves it there at most 1024 pixels per second.
    void steerTowards(const V3& target, bool bMouse, double dt, float pixelScale);
    // What a new finger does, from where it first touched (HUD plane pixels) against the HUD's three
    // touch buttons: 1 menu, 2 missile, 3 steering, 4 fire, 0 not yet known (tried again later).
    static int32_t classifyTouch(const V3& at, const V3 buttons[3], int32_t firingMethod, int32_t steeringFingers);
    // One finger's part of this frame's input; `moved` is its movement this frame in pixels.
    void applyTouch(int32_t usage, bool bPressed, const V3& at, const V3& moved, int32_t controlMethod,
                    int32_t firingMethod, int32_t dragSensitivity, float pixelScale);
    // Local client, each frame: the keys of the player's control set, the mouse buttons and the
    // fingers into the steering and the buttons pending for the next send.
    void readControls(double dt);
    // The first key code that went down this frame (0 none).
    static int32_t firstNewKey();
    // Where the local ship is drawn: the wanted position one round trip ago.
    void updateDisplayPosition(double dt);
    void updateDisplayPositionAt(double now, double roundTrip, double dt);

    // Senders: each call runs where its body runs (every peer, or the server).
    void construct(uint32_t newConnectionId, int32_t newIndex, const UString& newName);
    void setConnection(uint32_t newConnectionId, const UString& newName);
    void setInput(const V3& pointer, const V3& wanted, bool fire, bool satelliteFire, bool missile, int32_t key,
                  int32_t character);
    void sendChatMessage(const UString& text);
    void setPointerPosition(const V3& at);
    void setPing(float seconds);
    void setLives(int32_t n);
    void setExtraLifeScore(int32_t next, int32_t step);
    void addScore(int32_t points);
    void giveBonus(int32_t kind, int32_t count);
    void setFoodCounter(int32_t units);
    void setMissiles(int32_t n);
    // Sent by the local client once; the server passes them on to every other peer.
    void setColours(const uint32_t colours[9]);
    void setPaintJob(int32_t fuselage, int32_t pods, int32_t wing);
    // Client part of an award: the "+points" text rising from the ship, with the unlockable on.
    void showPointsIndicator(int32_t points);
    // Not a call: an enemy's kill body runs it on every peer for the killer.
    void countKill();

    // Bodies.
    void local_setConnection(uint32_t newConnectionId, const UString& newName);
    void local_setInput(const V3& pointer, const V3& wanted, bool fire, bool satelliteFire, bool missile, int32_t key,
                        int32_t character);
    void local_sendChatMessage(const UString& text);
    void local_setPointerPosition(float x, float y) { remotePointerPosition = V3(x, y, 0.0f); }
    void local_setPing(float seconds) { ping = seconds; }
    void local_setLives(int32_t n);
    void local_setExtraLifeScore(int32_t next, int32_t step);
    void local_addScore(int32_t points);
    void local_giveBonus(int32_t kind, int32_t count);
    void local_setFoodCounter(int32_t units);
    void local_setMissiles(int32_t n) { missiles = n; }
    // The ship model takes the colours and paint job when it exists; the record keeps the key and
    // the look. A client's call runs on the server alone: the server sends a look that is new to it
    // on to every peer.
    void local_setColours(const uint32_t colours[9]);
    void local_setPaintJob(int32_t fuselage, int32_t pods, int32_t wing);

    // The ship's nine colours and three paint patterns: a rare paint job (the unlockables 16 to 18
    // as the profile selects them) or the profile's twelve customisation words.
    struct ShipLook {
        uint32_t colours[9];
        int32_t paintJob[3];
    };
    static ShipLook chooseShipLook(bool bBlack, bool bWhite, bool bGold, const uint32_t words[12]);
    // The look a profile's colours, paint jobs and ship unlockables give (the new-profile look for a
    // profile that never chose one).
    static ShipLook profileShipLook(const ProfileData& profile);
    // Local client: sends the current profile's ship look to every peer, once.
    void sendShipLookOnce();

    // The points a bonus of `kind` gives on `planet`; fatal for a kind outside 0 to 13.
    static int32_t bonusPoints(int32_t kind, int32_t count, int32_t planet);
    static constexpr int32_t BONUS_KINDS = 14;
    // A bonus popup's colour and second line (its points with thousands separators, or a count).
    static uint32_t bonusColour(int32_t kind);
    static UString bonusSecondLine(int32_t kind, int32_t count, int32_t points);
    // The text id of a bonus's title.
    static int32_t bonusTitleId(int32_t kind, int32_t count);
    // At most MAX_CHAT units, cut between whole characters, with control characters (colour codes'
    // separator included) and the invisible direction and zero-width characters gone.
    static UString cleanChatText(const UString& text);
    // Server: whether the player may send a chat line at `now` (seconds of engine time); it uses up
    // one of CHAT_LINES_PER_SECOND, which come back at that rate.
    bool takeChatAllowance(double now);
    // Whether a client's call may run on the server: a call on a player record only from the
    // connection that plays it. For the root object's check of received calls.
    static bool acceptsCallFrom(const ZeqBase* target, uint32_t senderUID);
    // The sound a bonus of `kind` plays on its player's machine.
    static const char16_t* bonusSoundName(int32_t kind);
    // Whether the current role is the client that plays this record.
    bool isLocalRecord() const;

    uint32_t connectionId = 0;
    ObjectRef ship{this};
    UString name;
    int32_t index = 0;
    uint32_t colourKey = 0;
    SecureInt score{0};
    SecureInt lives{5};
    SecureInt foodCounter{0};
    SecureInt missiles{0};
    SecureInt nextExtraLifeScore{0};
    SecureInt extraLifeStep{0};
    int32_t damageDealt = 0;
    float ping = 0.0f;
    bool bOutOfLives = false;
    bool bInputConsumed = false;
    V3 pointerTarget;
    V3 wantedPosition;
    bool bStill = false;
    bool bFire = false, bFirePressed = false, bFireReleased = false;
    bool bSatelliteFire = false, bSatelliteFirePressed = false, bSatelliteFireReleased = false;
    bool bMissile = false, bMissilePressed = false, bMissileReleased = false;
    int32_t pressedKey = 0;
    int32_t typedChar = 0;
    V3 displayPosition;
    V3 displayVelocity;
    float tiltX = 0.0f;
    float tiltY = 0.0f;
    V3 remotePointerPosition;
    bool bPointerControl = true;
    int32_t pointerOffset = 0;
    int32_t lastInputFrame = 0;
    bool prevFire = false, prevSatelliteFire = false, prevMissile = false;
    V3 pointerPosition;
    V3 localWantedPosition;
    bool pendingFire = false, pendingSatelliteFire = false, pendingMissile = false;
    int32_t pendingKey = 0;
    int32_t pendingChar = 0;
    float maxKeyboardSpeed = 512.0f;
    double lastKillTime = 0.0;
    int32_t multiKillCount = 0;
    struct HistoryRecord {
        double time;
        V3 position;
    };
    // Local client: the wanted position at each network tick, oldest first.
    std::deque<HistoryRecord> positionHistory;
    V3 keyboardVelocity;
    // Local client: the pointer has not steered since the ship flew in, and how far it has moved
    // since then (pixels).
    bool bPointerIdle = false;
    float idlePointerTravel = 0.0f;
    // The look was sent; the colour key alone cannot tell when the eighth colour is 0.
    bool bShipLookSent = false;
    // The look last taken for the ship, and whether its colours and its paint job were taken yet.
    ShipLook shipLook{};
    bool bColoursTaken = false;
    bool bPaintJobTaken = false;
    // The global object's profiles, whose current one keeps the lives record and the ship look;
    // none in programs without the global object.
    static ProfileManager* currentProfiles();
    // The last MAX_CHAT_LINES lines the server took, newest last (the root object's system
    // messages show them).
    std::deque<UString> chatLines;
    // Server: chat lines the player may send now, and when that was worked out (below 0: never).
    double chatAllowance = CHAT_LINES_PER_SECOND;
    double chatAllowanceTime = -1.0;
};
