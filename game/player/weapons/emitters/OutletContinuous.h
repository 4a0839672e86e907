// The emitters of the beam weapons: invisible shots mounted on the ship that turn with it and, at
// each shot of their weapon, test their line of fire at once on the server and deal damage along
// the ordinary hit path. A continuous emitter holds the nearest enemy circle in a cone before it,
// shows its beam to that circle (or past the edge of the view) and hums a hit or a miss sound.
// Choosing, damage and counting run on the server; beam, flares, sway and sound on drawing peers.
#pragma once

#include "engine/core/object/ObjectRef.h"
#include "engine/media/animation/InterpolatedValue.h"
#include "game/effects/LoopingSound.h"
#include "game/player/weapons/ContinuousWeapon.h"
#include "game/projectiles/Bullet.h"

class Sound;
class WeaponBeam;

// The shared parent of every weapon emitter: never removed by a hit, and it counts its own shots.
class Outlet : public Bullet
{
    ZEQ_DECLARE_CLASS();

public:
    Outlet();
    // The ship of the owning player, while there is one.
    GameObject* ownerShip() const;
    // The mounting point in the world, through the ship's transform.
    V3 muzzle() const;
    // The current game's shot count grows by one (server).
    static void countShot();
};

class OutletContinuous : public Outlet, public BeamOutlet
{
    ZEQ_DECLARE_CLASS();

public:
    OutletContinuous();
    ~OutletContinuous() override;

    void tick(double time, double dt) override;
    void netSerializeState(Packet& packet) override;

    // Senders.
    void attach(PlayerInfo* owner, const V3& mount, float angleOffset, float aperture, int32_t damage, float intensity);
    void setFiring(bool bOn) override;
    void setTarget(CollisionCircle* circle);

    // Bodies, every peer.
    virtual void local_attach(PlayerInfo* owner, const V3& mount, float angleOffset, float aperture, int32_t damage,
                              float intensity);
    void local_setTarget(CollisionCircle* circle);
    void local_setFiring(bool bOn);

    // Server: chooses the circle the beam holds and, when asked, damages it and counts the shot.
    void server_onFire(bool bDamage) override;
    // Every peer: the hit, then a few glints where the beam burns (drawing peers, detail 1 or more).
    void local_hit(CollisionCircle* circle, const V3& point) override;

    // The circle a shot would choose from `origin` along `angle` (null: none in the cone).
    CollisionCircle* chooseTarget(const V3& origin, float angle) const;
    float soundFrequency() const { return 0.85f + 0.29999995f * intensity; }

    WeaponBeam* pBeam = nullptr;        // child; drawing peers only
    Renderable* pMuzzleFlare = nullptr; // child; drawing peers only
    Renderable* pImpactFlare = nullptr; // child; drawing peers only
    Sound* pMissSound = nullptr;        // not owned
    Sound* pHitSound = nullptr;         // not owned
    float flareScale = 1.0f;
    // 0: the beam keeps its width; otherwise it is as wide as the intensity.
    float beamWidthByIntensity = 1.0f;
    float intensity = 0.0f;
    InterpolatedValue sway{20.0f, 1, false};
    ObjectRef target{this};
    LoopingSound loopSound;
    float angleOffset = 0.0f;
    float aperture = 0.0f;
    bool bFiring = false;
    uint32_t sparkColour = 0xffffffffu;
    // The sound the hum was last started with (drawing peers).
    Sound* playingSound = nullptr; // not owned

protected:
    void playLoop(Sound* sound);
    // What a kind gives its emitter, in construction order.
    void setUp(uint32_t kind, const char16_t* missSound, const char16_t* hitSound, WeaponBeam* beam,
               const char16_t* flare, float flareSize, float widthByIntensity, uint32_t colour);
};

// The positron weapon's writhing ribbon, widened through its skin rather than its scale.
class CrazyBeamOutlet : public OutletContinuous
{
    ZEQ_DECLARE_CLASS();

public:
    CrazyBeamOutlet();
    void netPostReplicate() override;
};

class LightningOutlet : public OutletContinuous
{
    ZEQ_DECLARE_CLASS();

public:
    LightningOutlet();
};

class PlasmaOutlet : public OutletContinuous
{
    ZEQ_DECLARE_CLASS();

public:
    PlasmaOutlet();
};

// Builds a continuous emitter inside a set-power-level body: registered under a fresh id,
// attached, post-replicated and added to the weapon, on every peer alike.
void addContinuousOutlet(Weapon* weapon, OutletContinuous* outlet, const V3& mount, float angleOffset, float aperture,
                         int32_t damage, float intensity);

class RPCOutletContinuousAttach : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCOutletContinuousAttach(ZeqBase* outlet = nullptr, PlayerInfo* who = nullptr, const V3& at = V3(),
                              float offset = 0.0f, float cone = 0.0f, int32_t amount = 0, float strength = 0.0f)
        : RPC(true, true, false, outlet), owner(who), x(at.x), y(at.y), angleOffset(offset), aperture(cone),
          damage(amount), intensity(strength)
    {
    }
    void serialize(Packet& packet) override;
    void execute() override;
    PlayerInfo* owner;
    float x;
    float y;
    float angleOffset;
    float aperture;
    int32_t damage;
    float intensity;
};

class RPCOutletContinuousSetTarget : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCOutletContinuousSetTarget(ZeqBase* outlet = nullptr, CollisionCircle* c = nullptr)
        : RPC(true, true, false, outlet), circle(c)
    {
    }
    void serialize(Packet& packet) override;
    void execute() override;
    CollisionCircle* circle;
};

class RPCOutletContinuousSetFiring : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCOutletContinuousSetFiring(ZeqBase* outlet = nullptr, bool bOn = false) : RPC(true, true, false, outlet), on(bOn)
    {
    }
    void serialize(Packet& packet) override;
    void execute() override;
    bool on;
};

KZ5_DECLARE_BULLET_HIT_CALL(RPCCrazyBeamOutletHit);
KZ5_DECLARE_BULLET_HIT_CALL(RPCLightningOutletHit);
KZ5_DECLARE_BULLET_HIT_CALL(RPCPlasmaOutletHit);
