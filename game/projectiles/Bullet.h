// The base of every projectile and of the ship's beam emitters: what a hit deals (damage, kind,
// push), whether the shot vanishes on impact and counts in the accuracy statistics, and the one
// path along which damage is dealt. The server's tick of a shot finds a contact; a pair of remote
// calls then makes every peer apply the same hit to the same circle.
#pragma once

#include "engine/core/stream/RPC.h"
#include "game/level/GameObject.h"

#include <cstdint>
#include <functional>

class GameControllerView;

class Bullet : public GameObject
{
    ZEQ_DECLARE_CLASS();

public:
    // Bits of damageKind; the targets' immunity, resistance and weakness masks use the same bits.
    enum DamageKind : uint32_t {
        DAMAGE_NONE = 0,
        DAMAGE_CRASH = 1,
        DAMAGE_BURN = 2,
        DAMAGE_LIGHTNING = 4,
        DAMAGE_ENERGY = 8,
        DAMAGE_POSITRON = 16,
        DAMAGE_PIERCE = 64,
        DAMAGE_CORN = 128,
    };

    // Sends the owner call; an owned shot that counts adds one shot fired on this peer.
    virtual void setPlayerOwner(PlayerInfo* player);
    // The start of every launch body: the owner, the place and the heading of travel; a shot that
    // turns is drawn along its heading.
    void placeAt(PlayerInfo* owner, const V3& at, float angle, bool bTurn = true);
    // Every peer: the circle's owner takes the damage; the server removes the shot when it goes
    // on hit; an owned shot counts the impact and the damage dealt.
    virtual void local_hit(CollisionCircle* circle, const V3& point);

    // The server's entry point of a contact: every peer then hits at its own position.
    void hitTarget(CollisionCircle* circle);
    // Every peer hits at the given point.
    void hit(CollisionCircle* circle, const V3& point);

    // Whether the shot is in the camera's view, computed at most once per engine frame; a hidden
    // shot keeps its last answer.
    bool updateVisibility();
    // Server only: marks the shot dead once it has left the view.
    void removeWhenOutOfView();
    // The circles a shot of this owner may hit: the enemies' for a player's shot, else the players'.
    static ZeqBase* candidateCircles(GameControllerView& gc, bool bTargetsEnemies);
    // Server only (fatal elsewhere): the first circle in list order, among those this shot may
    // hit, that `touches` accepts; null when none does.
    CollisionCircle* firstTouchedCircle(bool bTargetsEnemies,
                                        const std::function<bool(const CollisionCircle&)>& touches) const;
    // A list entry a hit test skips: gone, disabled, outside the play area or of an intangible owner.
    static CollisionCircle* usableCircle(ZeqBase* listEntry);

    float knockbackFactor = 1.0f;
    uint32_t damageKind = DAMAGE_NONE;
    int32_t damage = 1;
    bool bRemoveOnHit = true;
    bool bCountForStatistics = true;
};

// The configured detail level (0 without a configuration).
int32_t gameDetailLevel();
// Appends a local effect to the current controller's effects layer; deletes it when there is none.
void addLocalEffect(ZeqBase* effect);

// The hit on every peer at a point (x and y travel; z is 0 on every peer). Shot families that
// override local_hit register copies of this call under their own names; hits still travel as
// this class, whose body reaches the override through the virtual local_hit.
class RPCBulletHit : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCBulletHit(ZeqBase* bullet = nullptr, CollisionCircle* touched = nullptr, float px = 0.0f, float py = 0.0f)
        : RPC(true, true, false, bullet), circle(touched), x(px), y(py)
    {
    }
    void serialize(Packet& packet) override;
    void execute() override;
    CollisionCircle* circle;
    float x;
    float y;
};

class RPCBulletSetPlayerOwner : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCBulletSetPlayerOwner(ZeqBase* bullet = nullptr, PlayerInfo* who = nullptr)
        : RPC(true, true, false, bullet), player(who)
    {
    }
    void serialize(Packet& packet) override;
    void execute() override;
    PlayerInfo* player;
};

// Declares a family's registered copy of the hit call.
#define KZ5_DECLARE_BULLET_HIT_CALL(Name)                                                                              \
    class Name : public RPCBulletHit                                                                                   \
    {                                                                                                                  \
        ZEQ_DECLARE_CLASS();                                                                                           \
                                                                                                                       \
    public:                                                                                                            \
        using RPCBulletHit::RPCBulletHit;                                                                              \
    }
