// The bomb: its calls, construction, fuse glints and the blast.
#include "game/enemies/hazards/Bomb.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/stream/Packet.h"
#include "engine/core/text/GameRandom.h"
#include "engine/media/effects/BurstEffects.h"
#include "engine/media/images/Quad.h"
#include "engine/net/NetRole.h"
#include "game/effects/ExpandingRing.h"
#include "game/enemies/EnemyCalls.h"
#include "game/enemies/Shockwave.h"
#include "game/enemies/creatures/CreatureKit.h"
#include "game/enemies/navigation/Navigator.h"
#include "game/level/CollisionCircle.h"
#include "game/player/PlayerInfo.h"
#include "game/projectiles/Bullet.h"
#include "game/session/GameController.h"
#include "game/shell/ResourceLookup.h"

namespace bombcalls
{

// Carries the blast radius to each peer: the server needs it for the shockwave and the clients for
// the ring they draw.
class RPCBombConstruct : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCBombConstruct(ZeqBase* bomb = nullptr, float r = 0.0f) : RPC(true, true, false, bomb), radius(r) {}
    void serialize(Packet& packet) override
    {
        serializeTarget<Bomb>(packet);
        packet.doFloat16(radius);
    }
    void execute() override { static_cast<Bomb*>(target)->local_construct(radius); }
    float radius;
};

KZ5_DECLARE_OVERRIDE_CALL(RPCBombOnKilled, RPCEnemyOnKilled, Bomb);

} // namespace bombcalls

using namespace bombcalls;

ZEQ_REGISTER_CLASS(Bomb, Enemy);
ZEQ_REGISTER_CLASS(RPCBombConstruct, RPC);
ZEQ_REGISTER_CLASS(RPCBombOnKilled, RPC);

namespace
{

// The circle that shots hit. It is separate from blastRadius, which sets only the reach of the
// explosion.
constexpr float CIRCLE_RADIUS = 20.0f;
// Each peer tilts its bomb by up to this much either way (radians).
constexpr float MAX_TILT = creature::PI / 4.0f;
// Where the fuse burns, in the bomb's own frame, and how its glints fly (units; glints per second).
const V3 FUSE_END(20.0f, 5.0f, 0.0f);
constexpr float GLINT_MIN_DISTANCE = 5.0f;
constexpr float GLINT_MAX_DISTANCE = 20.0f;
constexpr float GLINT_RATE = 2.0f;
// The ring the peers see: its tiling round the circle, colour, where its inner edge starts and
// its speed.
constexpr int RING_TILING = 6;
constexpr UColor RING_COLOUR = 0xFFFF8000u;
constexpr double RING_INNER_START = 0.5;
constexpr double RING_RATE = 1.0;

} // namespace

Bomb::Bomb()
{
    points = 10;
    setSkin(findOptionalSkin(u"bomb:0"));
}

void Bomb::construct(float radius)
{
    RPCBombConstruct(this, radius).call();
}

// Makes the general enemy code send the bomb's own killed call, which leads to local_onKilled
// below; other calls keep the enemy's classes.
ClassRecord* Bomb::callClass(EnemyCall call) const
{
    if (call == EnemyCall::KILLED) return RPCBombOnKilled::staticClass();
    return Enemy::callClass(call);
}

void Bomb::local_construct(float radius)
{
    Enemy::local_construct();
    blastRadius = radius;
    setHealth(10, -1);
    // A draw of 0.25 gives 2 * 45 * 0.25 - 45 = -22.5 degrees. The peers may differ, which does
    // not affect hits: the circle is centred on the bomb and looks the same at each angle.
    rotation.z = 2.0f * MAX_TILT * gameRandom.getF() - MAX_TILT;
    updateXform();
    auto* circle = new CollisionCircle;
    if (NetRoleBase* role = NetRoleBase::current()) role->registerObject(circle, 0);
    circle->attachTo(this, V3(), CIRCLE_RADIUS);
    circle->netCallPostReplicate();
    circle->netCallPostReplicateTree();
}

void Bomb::tick(double time, double dt)
{
    if (Navigator* nav = getNavigator()) {
        nav->tick(time, dt);
        // Only the position is taken from the navigator. Its heading is left out, so the tilt from
        // construction stays.
        position = nav->position;
    }
    // Must come before the glints, since local2world places the fuse end by this frame's matrix.
    updateXform();
    if (ClientScope scope; scope.runs()) {
        glintTimer += dt;
        GameControllerView* gc = GameControllerView::current();
        // While there is no flash layer the timer keeps growing, so a glint appears as soon as one
        // exists. The reset drops the excess, so a long frame gives one glint and not several.
        if (glintTimer >= glintInterval && gc && gc->playerFlashLayer) {
            glintTimer = 0.0;
            gc->playerFlashLayer->addChild(new GlintBurstEffect(1, local2world(FUSE_END), GLINT_MAX_DISTANCE, 0.0f,
                                                                creature::TWO_PI, 0xFFFFFFFFu, GLINT_RATE,
                                                                GLINT_MIN_DISTANCE));
        }
    }
    Enemy::tick(time, dt);
}

void Bomb::local_onKilled(GameObject* killer)
{
    Enemy::local_onKilled(killer);
    // A player's blast only: a shockwave without an owner would hurt nothing anyway.
    if (ServerScope scope; scope.runs()) {
        // A bomb that dies without a killer, or by one that belongs to no player, makes no
        // shockwave. The ring and the sound below still appear.
        if (auto* owner = killer ? killer->playerOwner.as<PlayerInfo>() : nullptr)
            Shockwave::launch(owner, position, blastRadius, BLAST_DAMAGE_START, BLAST_DAMAGE_END, BLAST_DAMAGE_KINDS,
                              BLAST_GROWTH_RATE);
    }
    if (ClientScope scope; scope.runs()) {
        // The ring grows with the same blastRadius as the shockwave, so players see the reach of
        // the damage. If its picture is missing, only the sound remains.
        if (auto* ring = dynamic_cast<Quad*>(findOptionalSkin(u"ringC:0")))
            addLocalEffect(
                new ExpandingRing(ring, RING_TILING, position, RING_COLOUR, blastRadius, RING_INNER_START, RING_RATE));
        playPositionalSound(creature::sound(u"explosionMissile"), position, 0.0f, 0.25f);
    }
}

void Bomb::netSerializeState(Packet& packet)
{
    Enemy::netSerializeState(packet);
    // A peer that joins later has not run local_construct and gets the radius here. It must stay
    // behind the enemy's state, in the order the other side reads it.
    packet.doFloat16(blastRadius);
}
