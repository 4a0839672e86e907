// The safebox: its calls, construction, spin, stage changes and the satellites it lets out.
#include "game/enemies/obstacles/Safebox.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/stream/Packet.h"
#include "engine/core/text/GameRandom.h"
#include "engine/media/animation/InterpolatedValue.h"
#include "engine/media/images/Texture.h"
#include "engine/net/NetRole.h"
#include "game/effects/SparkEffects.h"
#include "game/enemies/EnemyCalls.h"
#include "game/enemies/creatures/CreatureKit.h"
#include "game/enemies/navigation/Navigator.h"
#include "game/enemies/obstacles/ObstacleKit.h"
#include "game/player/weapons/Satellite.h"
#include "game/projectiles/Bullet.h"
#include "game/session/GameController.h"
#include "game/session/MyRootObject.h"
#include "game/shell/ResourceLookup.h"

#include <algorithm>

namespace safeboxcalls
{

// Carries no spin: each peer draws the rate itself in local_construct, from the shared random
// sequence.
class RPCSafeboxConstruct : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    explicit RPCSafeboxConstruct(ZeqBase* e = nullptr) : RPC(true, true, false, e) {}
    void serialize(Packet& packet) override { serializeTarget<Safebox>(packet); }
    void execute() override { static_cast<Safebox*>(target)->local_construct(); }
};

KZ5_DECLARE_OVERRIDE_CALL(RPCSafeboxOnHit, RPCEnemyOnHit, Safebox);
KZ5_DECLARE_OVERRIDE_CALL(RPCSafeboxOnKilled, RPCEnemyOnKilled, Safebox);

} // namespace safeboxcalls

using namespace safeboxcalls;

ZEQ_REGISTER_CLASS_ID(Safebox, EnemyDamageStage, 0xded4ece8);
ZEQ_REGISTER_CLASS(RPCSafeboxConstruct, RPC);
ZEQ_REGISTER_CLASS(RPCSafeboxOnHit, RPC);
ZEQ_REGISTER_CLASS(RPCSafeboxOnKilled, RPC);

namespace
{

constexpr int32_t HEALTH_PER_PLANET = 500;
constexpr int32_t HEALTH_PLANET_OFFSET = 10;
constexpr int32_t POINTS = 10000;
constexpr float CIRCLE_RADIUS = 40.0f;
// The camera's shake at a stage change and at the break: amplitude, seconds.
constexpr float STAGE_SHAKE = 0.025f;
constexpr float STAGE_SHAKE_TIME = 0.5f;
constexpr float BREAK_SHAKE = 0.1f;
constexpr float BREAK_SHAKE_TIME = 2.0f;

} // namespace

// No frame is set here; choosing one for the stage is left to updateDamageStageSkin.
Safebox::Safebox() : safeboxSheet(findOptionalTexture(u"safebox"))
{
    // One stage per frame; content without the sheet still counts one stage.
    classprop_numDamageStages = std::max(creature::frameCount(safeboxSheet), 1);
    points = POINTS;
    weakMask = Bullet::DAMAGE_PIERCE;
    resistMask = Bullet::DAMAGE_CORN;
}

void Safebox::construct()
{
    RPCSafeboxConstruct(this).call();
}

ClassRecord* Safebox::callClass(EnemyCall call) const
{
    switch (call) {
    case EnemyCall::HIT:
        return RPCSafeboxOnHit::staticClass();
    case EnemyCall::KILLED:
        return RPCSafeboxOnKilled::staticClass();
    default:
        return EnemyDamageStage::callClass(call);
    }
}

void Safebox::local_construct()
{
    Enemy::local_construct();
    // 500 x (planet + 10): 5000 on planet 0, 7500 on planet 5. It is set before setHealth, which
    // is given the same figure.
    maxHealth = HEALTH_PER_PLANET * (creature::planet() + HEALTH_PLANET_OFFSET);
    setHealth(maxHealth, -1);
    // Either way round, up to a quarter turn a second: the direction is drawn first.
    const float direction = 2.0f * static_cast<float>(creature::sharedRandomI(2)) - 1.0f;
    // The speed runs from -pi/2 to pi/2 and so has a sign of its own, which the direction may
    // flip: a direction of -1 with a draw of pi/4 gives -1 x -pi/4 = pi/4. Both draws use the
    // shared sequence, so every peer must make both, in this order, to arrive at the same spin.
    const float speed = creature::sharedRandomF(creature::PI) - creature::PI / 2.0f;
    spinRate = direction * speed;
    obstacle::attachCircle(*this, V3(), CIRCLE_RADIUS);
}

void Safebox::netSerializeState(Packet& packet)
{
    EnemyDamageStage::netSerializeState(packet);
    // Follows the base's fields, and reader and writer share this order. The reader gets the rate
    // rounded to 16 bits.
    packet.doFloat16(spinRate);
}

void Safebox::updateDamageStageSkin()
{
    // A null frame keeps the present picture, and an unchanged one skips the transform update.
    if (Skin* frame = creature::frameOf(safeboxSheet, damageStage); frame && frame != pSkin) {
        pSkin = frame;
        updateXform();
    }
}

void Safebox::tick(double time, double dt)
{
    Navigator* nav = getNavigator();
    // The navigator moves first, so that the position copied below belongs to this step and not
    // the last. Without a navigator the box still spins where it stands.
    if (nav) nav->tick(time, dt);
    // Kept within a turn, so that the angle keeps its precision on the wire.
    rotation.z = wrapAngle(rotation.z + spinRate * static_cast<float>(dt));
    if (nav) position = nav->position;
    updateXform();
    // Runs last, so that the base works with this step's position and turn.
    EnemyDamageStage::tick(time, dt);
}

void Safebox::local_onHit(GameObject* attacker, const V3& at, bool killed)
{
    EnemyDamageStage::local_onHit(attacker, at, killed);
    if (ClientScope scope; scope.runs()) {
        // The killing hit makes no ricochet, since local_onKilled plays the explosion.
        if (!killed) playPositionalSound(creature::pick(creature::soundGroup(u"ricochets")), at, -0.25f, 0.25f);
    }
}

void Safebox::onDamageStageChanged()
{
    if (ClientScope scope; scope.runs()) {
        obstacle::addPlatingDebris(position);
        if (auto* gc = dynamic_cast<GameController*>(GameControllerView::current()))
            gc->shakeCamera(STAGE_SHAKE, STAGE_SHAKE_TIME);
    }
}

void Safebox::local_onKilled(GameObject* killer)
{
    EnemyDamageStage::local_onKilled(killer);
    // Fetched outside both scopes because the server part and the client part each need it; each
    // tests it for null.
    auto* gc = dynamic_cast<GameController*>(GameControllerView::current());
    if (ServerScope scope; scope.runs()) {
        // One satellite for each player, of a kind the server draws alone.
        MyRootObject* root = MyRootObject::current();
        const int32_t players = root ? root->countPlayers() : 1;
        // Without a controller or a satellite layer there is nowhere to put them, and the loop
        // body does not run.
        for (int32_t i = 0; i < players && gc && gc->satelliteLayer; ++i) {
            // Uses gameRandom and not the shared sequence: a draw made on the server alone would
            // put the shared one out of step with the clients.
            Satellite* satellite =
                Satellite::createByType(static_cast<int32_t>(gameRandom.getI(Satellite::TYPE_COUNT)));
            // A type that yields no object uses up that turn without a second draw, so there can
            // be fewer satellites than players.
            if (!satellite) continue;
            THEROLE->registerObject(satellite, 0);
            satellite->spawn(position.x, position.y);
            satellite->netCallPostReplicate();
            satellite->netCallPostReplicateTree();
            // Added last, once registered and placed, and through netAddChild, while the client's
            // own effects below go in with addChild.
            gc->satelliteLayer->netAddChild(satellite);
        }
    }
    if (ClientScope scope; scope.runs()) {
        if (gameDetailLevel() >= 1)
            addLocalEffect(new SparkStreakEffect(findOptionalSkin(u"sparkB:0"), 20, position, 0.0f, creature::TWO_PI,
                                                 400.0f, 800.0f, 0.5f, 1.0f, 2.0));
        // Three burning panels, their trails orange and then yellow fading to white; the puffs
        // take pictures without a fallback, so they fly only where the content has them.
        if (gc && gc->playerFlashLayer && findOptionalResource(u"smoke") && findOptionalResource(u"explosion"))
            gc->playerFlashLayer->addChild(new SparkTrailEffect(
                findOptionalTexture(u"debrisPanel"), 3, position, creature::PI / 2.0f, 3.0f * creature::PI / 2.0f,
                200.0f, 400.0f, 0.5f, 1.0f, 0u, 0u, 0xFFFF8000u, 0xFFFF8000u, 0xFFFFFF00u, 0x80FFFFFFu, 1.0, 0.125));
        // Sound and shake do not depend on the detail level or on which pictures are present.
        playPositionalSound(creature::sound(u"explosionMetalLarge"), position, -0.1f, 0.1f);
        if (gc) gc->shakeCamera(BREAK_SHAKE, BREAK_SHAKE_TIME);
    }
}
