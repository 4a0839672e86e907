// The replicated ship of one player. The server moves it to where its player record wants it,
// decides overheating and collisions and sends its position once per network tick; clients show
// their own ship at the locally wanted point and other players' ships through a predictor, and
// work out the bank, the engine flame and the speech bubble themselves. The ship carries the
// weapon, the super-weapon launcher, the attached objects (the shield ring) and the dock holder.
#pragma once

#include "engine/core/text/SecureInt.h"
#include "engine/media/animation/InterpolatedValue.h"
#include "engine/media/animation/InterpolatedVector.h"
#include "engine/media/graphics/Vertex.h"
#include "game/effects/SpaceshipModel.h"
#include "game/effects/SpeechBubble.h"
#include "game/level/GameObject.h"
#include "game/player/weapons/Weapon.h"

#include <functional>

class CollisionCircle;
class Dock;
class ObjectPacket;
class Satellite;
class SuperLauncher;

// A part the ship owns and deletes, held by a reference that clears itself when the part goes
// first (a role tears its objects down in its own order).
template <class T> class ShipPart : public ObjectRef
{
public:
    explicit ShipPart(ZeqBase* ship) : ObjectRef(ship) {}
    ShipPart& operator=(T* part)
    {
        set(part);
        return *this;
    }
    T* operator->() const { return static_cast<T*>(target); }
    operator T*() const { return static_cast<T*>(target); }
};

class PlayerObject : public GameObject, public WeaponMount
{
    ZEQ_DECLARE_CLASS();

public:
    enum ShipState : int32_t { BUILT = 0, RESET = 1, ENTERING = 2, ACTIVE = 3, DESTROYED = 4, WAITING = 5 };
    static constexpr int32_t COOLANT_UNIT = 1000000;
    static constexpr int32_t START_WEAPON_TYPE = 10;

    // How the ship reaches its weapon: the weapon classes live elsewhere and fill these in.
    // `create` makes a new, unregistered weapon of a type (null: the ship flies unarmed); `arm`
    // runs, in a body every peer runs, the weapon's owner call, its two post-replication calls
    // and its power level.
    struct WeaponHooks {
        using Create = std::function<GameObject*(int32_t type)>;
        Create create;
        std::function<void(GameObject* weapon, PlayerInfo* owner, int32_t level)> arm;
    };
    static WeaponHooks weaponHooks;

    PlayerObject();
    ~PlayerObject() override;

    void tick(double time, double dt) override;
    void render() override;
    void netSerializeState(Packet& packet) override;
    void netPostReplicate() override;
    int32_t takeDamage(GameObject* attacker, int32_t amount, int32_t kindMask, const V3& at,
                       CollisionCircle* hitCircle) override;
    void local_onStateChange() override;
    void local_onCrash(CollisionCircle* ownCircle, CollisionCircle* otherCircle) override;
    // The ship's part of a saved game, after its record's.
    virtual void serializeSaveState(bool partial, ObjectPacket& packet);
    virtual void local_say(int32_t textId, const UString& text, float duration);
    virtual void local_setup(PlayerInfo* owner);
    virtual void local_syncPosition(const V3& at, bool settled);

    // Senders.
    void setup(PlayerInfo* owner);
    void setWeapon(int32_t type, int32_t level);
    void recoil(float amount, float rate) override;
    void say(int32_t textId, const UString& text, float duration);
    void setCoolant(float value) override;
    void setOverheated(bool flag);
    void resetPosition(const V3& at);
    void syncPosition(const V3& at, bool settled);

    // Bodies that every peer runs.
    void local_recoil(float amount, float rate);
    void local_setCoolant(float value);
    void local_setOverheated(bool flag);
    void local_resetPosition(const V3& at);
    void local_setWeapon(int32_t type, int32_t level);

    float getCoolant() const override { return static_cast<float>(coolant.get()) / COOLANT_UNIT; }
    bool isOverheated() const override { return overheated.get() != 0; }
    bool isShielded() const;
    CollisionCircle* findPrimaryCircle() const;
    int32_t getHeadingQuadrant() const;
    static int32_t headingQuadrant(float heading);
    // Where a ship flying in along `heading` waits until its player steers: the edge of the play
    // area behind its centre (the bottom middle while the game flies up the screen).
    static V3 entryPoint(float heading, const FloatRect& playArea);
    // Client: the bank moves 4 per second toward the side of a sideways input, and back to exactly
    // 0 without one.
    void updateBank(float sideways, double dt);
    // The weapon's own type and power level (a peer that joined late has only those); the last
    // set values while the ship has no weapon object.
    int32_t getWeaponType() const;
    // Received parts: plain holders for the attached objects and the docks (different ones, never
    // the ship) and a weapon; each may be unknown yet.
    bool partsFit(const ZeqBase* attached, const ZeqBase* dockHolder, const ZeqBase* weaponObject) const;
    int32_t getWeaponLevel() const;

    // Docks (PlayerObjectDocks.cpp): the six built by the set-up, the offer to the nearest free
    // satellite each tick, docking on the server, and the docks' part of a saved game.
    static constexpr int32_t DOCK_COUNT = 6;
    static constexpr float DOCK_REACH_SQ = 22500.0f;
    void createDocks(PlayerInfo* owner);
    void updateDocks();
    // The closest dock that could take the satellite now, or null; `distanceSq` gets its squared
    // distance (0 when none).
    Dock* findNearestFreeDock(const Satellite* satellite, float& distanceSq) const;
    Dock* getDock(int32_t index) const;
    void serializeDocksSaveState(ObjectPacket& packet);
    // Loss (PlayerObjectLoss.cpp): the terrain test, the crash call, the client's debris and
    // sparks, and every dock letting its satellite go.
    void checkTerrainCollisions();
    void sendCrash(CollisionCircle* ownCircle, CollisionCircle* otherCircle);
    void showLossEffects();
    void releaseDocks();

    ShipPart<GameObject> weapon{this};
    V3 wantedPosition;
    SecureInt coolant{COOLANT_UNIT};
    SecureInt coolantRecoveryRate{350000};
    SecureInt overheated{0};
    SpaceshipModel model;
    ShipPart<SuperLauncher> launcher{this};
    ShipPart<ZeqBase> attachedObjects{this};
    ShipPart<ZeqBase> docks{this};
    Renderable predictorMarker;
    float bank = 0.0f;
    InterpolatedVector predictor;
    InterpolatedValue recoilOffset{1.0f, 3, false};
    SpeechBubble speechBubble;
    // The weapon's type and level as last set, kept by the ship whether or not a weapon class exists.
    int32_t weaponType = START_WEAPON_TYPE;
    int32_t weaponLevel = 0;

private:
    void enterGame();
    // The local player's wanted position starts at the entry point as the ship is reset to fly in.
    void startOwnerAtEntry();
    void destroyed();
    void serverTick(double dt);
    void clientTick(double time, double dt);
    void placeOnWantedPosition();
    void setCirclesEnabled(bool enabled);
    void deleteAttachedObjects();
};
