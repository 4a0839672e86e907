// The base of every creature, hazard and boss part the players shoot. It holds the rules of the
// game's economy: how a hit's damage is scaled (immunity, resistance, weakness, difficulty, the
// number of players, a per-hit cap), the masked health, what every peer hears of a hit and a kill,
// the points of the killer's player, the pickups left behind (17 drop kinds with chances and
// counts, power-up and gift limits, the key of a glowing enemy), timed bursts of fire, optional
// enemies that leave once the required ones are gone, and the counters of the wave.
//
// The server decides every hit; takeDamage then runs on every peer with the same arguments (from
// the body of a remote call), so health, drops and points agree everywhere.
#pragma once

#include "engine/core/text/SecureInt.h"
#include "game/enemies/navigation/Navigator.h"
#include "game/level/GameObject.h"

#include <cstdint>
#include <functional>
#include <memory>

class ClassRecord;
class GameController;
class NavEnemy;

// The calls whose bodies an enemy subclass may override.
enum class EnemyCall : int32_t { FIRE, HIT, HIT_NO_DAMAGE, KILLED, VANISH, INTANGIBLE, STATE_CHANGE };

class Enemy : public GameObject, public NavigatedObject
{
    ZEQ_DECLARE_CLASS();

public:
    static constexpr int32_t DROP_KINDS = 17;
    // Damage-popup unlockable and the one-machine damage bonus.
    static constexpr int32_t UNLOCKABLE_DAMAGE_INDICATOR = 1;
    static constexpr int32_t UNLOCKABLE_DAMAGE_BONUS = 16;
    // Every weapon from the first planet on, and the three weapons unlocked one by one.
    static constexpr int32_t UNLOCKABLE_WEAPON_RUSH = 13;
    static constexpr int32_t UNLOCKABLE_FORK = 4;
    static constexpr int32_t UNLOCKABLE_PLASMA = 6;
    static constexpr int32_t UNLOCKABLE_GATLING = 7;
    static constexpr int32_t HANDICAP_NO_POWERUPS = 27;

    // Placed below the play area until a wave or spawner moves it.
    Enemy();
    ~Enemy() override;

    void tick(double time, double dt) override;
    void render() override;
    void netSerializeState(Packet& packet) override;
    void netPostReplicate() override;
    int32_t takeDamage(GameObject* attacker, int32_t amount, int32_t kindMask, const V3& at,
                       CollisionCircle* hitCircle) override;

    // The health a boss or a staged enemy starts with, which the autopilot's log gives what is left
    // out of; 0 for the others.
    virtual int32_t fullHealth() const { return 0; }

    // Subclasses call the base first, then add their circles and parts.
    virtual void local_construct();
    virtual void local_onHit(GameObject* attacker, const V3& at, bool killed) {}
    virtual void local_onHitNoDamage(GameObject* attacker, const V3& at) {}
    // Subclasses call the base.
    virtual void local_onKilled(GameObject* killer);
    // An optional enemy leaves without being killed.
    virtual void local_vanish() {}
    virtual void local_fire(const V3& at, int32_t parameter) {}
    // Server: what the drop container holds (or the random drops) into the pickup layer, only
    // when the enemy is on screen.
    virtual void releaseDrops();
    // The pickup that drop kind `kind` makes: a new, unregistered object of the named pickup class
    // (null when that class is not part of the program).
    virtual GameObject* createDropItem(const char16_t* className);

    // Senders of the remote calls (all run on every peer).
    void construct();
    void setHealth(int32_t newHealth, int32_t destruction);
    void setOptional();
    void addDrop(ZeqBase* object);
    void fire(const V3& at, int32_t parameter) override;
    void onHit(GameObject* attacker, const V3& at, bool killed);
    void onHitNoDamage(GameObject* attacker, const V3& at);
    void onKilled(GameObject* killer);
    void spawnCoronaGlow();
    void vanish();
    void setIntangible(bool value) override;
    void replicateStateChange() override;

    // The class of the call that carries `call` to this enemy: that of the nearest class that
    // overrides the call's body (EnemyCalls.h). An override names its own classes and leaves the
    // rest to its base.
    virtual ClassRecord* callClass(EnemyCall call) const;

    // Bodies.
    void local_setHealth(int32_t newHealth, int32_t destruction);
    void local_setOptional();
    void local_addDrop(ZeqBase* object);
    void local_spawnCoronaGlow();

    // A weapon type 0-12 among those the current planet and unlockables allow: the shared
    // generator when useNetRandom (code every peer runs), else the game's local one.
    static int32_t pickRandomWeaponType(bool useNetRandom);
    // Server: the random drops of the table into the drop container.
    void spawnRandomDrops();
    // Computes the visibility once per engine frame.
    bool isOnScreen();

    // What the enemy holds outside the object tree, in order (a queue's waiting enemies, an egg
    // shell's contents); nothing by default. The wave's formation log counts them with it.
    virtual void forEachHeldObject(const std::function<void(ZeqBase*)>& visit) const {}

    Navigator* getNavigator() const override { return navigator.as<Navigator>(); }
    ZeqBase* getDropContainer() const { return dropContainer.get(); }
    NavEnemy* getGroupLeader() const;

    ObjectRef navigator{this};
    ObjectRef groupLeader{this};
    bool bCountsInStatistics = true;
    bool bMayCarryKey = false;
    float coronaSize = 0.0f;
    bool bRequired = true;
    bool bOptional = false;
    SecureInt health{0};
    int32_t maxDamagePerHit = -1;
    double fireIntervalMin = 0.0;
    double fireIntervalMax = 0.0;
    double fireFirstDelay = 0.0;
    int32_t shotsPerBurst = 1;
    double burstShotInterval = 0.0;
    int32_t fireParameter = 0;
    float dropChance[DROP_KINDS] = {};
    int32_t dropCount[DROP_KINDS] = {};
    double nextFireTime = 0.0;
    int32_t burstShotsFired = 0;
    ObjectRef dropContainer{this};
    ObjectRef coronaGlow{this};

protected:
    // The controller of the current role's world, when it is a full game controller.
    static GameController* controller();

private:
    // A new call of the class callClass names for `kind`, aimed at this enemy; fatal when that
    // class is no `Call`.
    template <class Call> std::unique_ptr<Call> makeCall(EnemyCall kind);
    // One item of drop kind `kind` (its variant drawn where the kind asks), registered, placed,
    // post-replicated and filed in the drop container; nothing for kind 3.
    void spawnDropItem(int32_t kind);
    void scheduleFire(double time);
    void showDamagePopup(int32_t damage, const V3& at);
};
