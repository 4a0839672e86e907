// The egg shell: its calls, construction, spin, cracks, and the break that frees what it holds.
#include "game/enemies/obstacles/EggShell.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/stream/Packet.h"
#include "engine/media/animation/InterpolatedValue.h"
#include "engine/media/images/Texture.h"
#include "engine/net/NetRole.h"
#include "game/effects/DebrisEffect.h"
#include "game/enemies/EnemyCalls.h"
#include "game/enemies/creatures/CreatureKit.h"
#include "game/enemies/navigation/NavHoldCommands.h"
#include "game/enemies/navigation/Navigator.h"
#include "game/enemies/obstacles/ObstacleKit.h"
#include "game/projectiles/Bullet.h"
#include "game/projectiles/pickups/CollectibleCoin.h"
#include "game/session/GameController.h"
#include "game/shell/ResourceLookup.h"

#include <algorithm>
#include <cmath>

namespace eggshellcalls
{

// Base of the shell's own calls. The flag tells whether the server runs the body as well: true for
// construct and contents, false for the spin.
class RPCEggShellCall : public RPC
{
public:
    RPCEggShellCall(bool runsOnServer, ZeqBase* e) : RPC(runsOnServer, true, false, e) {}
    // The cast relies on each serialize below naming EggShell in serializeTarget.
    EggShell* shell() const { return static_cast<EggShell*>(target); }
};

class RPCEggShellConstruct : public RPCEggShellCall
{
    ZEQ_DECLARE_CLASS();

public:
    // Only the scale goes through asSent, as it travels as a 16-bit float; the coin type is sent
    // as an integer.
    RPCEggShellConstruct(ZeqBase* e = nullptr, float s = 0.0f, int32_t c = 0)
        : RPCEggShellCall(true, e), scale(obstacle::asSent(s)), coinType(c)
    {
    }
    void serialize(Packet& packet) override
    {
        serializeTarget<EggShell>(packet);
        packet.doFloat16(scale);
        packet.doVarInt(coinType);
    }
    void execute() override { shell()->local_construct(scale, coinType); }
    float scale;
    int32_t coinType;
};

class RPCEggShellSetContents : public RPCEggShellCall
{
    ZEQ_DECLARE_CLASS();

public:
    RPCEggShellSetContents(ZeqBase* e = nullptr, GameObject* o = nullptr) : RPCEggShellCall(true, e), object(o) {}
    void serialize(Packet& packet) override
    {
        serializeTarget<EggShell>(packet);
        packet.doPointer(object);
        // A shell holds a world object other than itself.
        if (packet.isReading() && object && object == target) {
            // A shell that held itself would reach netDelete on itself from its own destructor.
            // Clearing the object as well keeps the bad reference out of the call.
            packet.setReadError();
            object = nullptr;
        }
    }
    void execute() override { shell()->local_setContents(object); }
    GameObject* object;
};

// Sent by the server to the clients: it has already turned its own shell.
class RPCEggShellSetSpin : public RPCEggShellCall
{
    ZEQ_DECLARE_CLASS();

public:
    // The values are stored as given, since the server does not run this body.
    RPCEggShellSetSpin(ZeqBase* e = nullptr, float a = 0.0f, float r = 0.0f)
        : RPCEggShellCall(false, e), angle(a), rate(r)
    {
    }
    void serialize(Packet& packet) override
    {
        serializeTarget<EggShell>(packet);
        packet.doFloat16(angle);
        packet.doFloat16(rate);
    }
    void execute() override { shell()->local_setSpin(angle, rate); }
    float angle;
    float rate;
};

KZ5_DECLARE_OVERRIDE_CALL(RPCEggShellOnHit, RPCEnemyOnHit, EggShell);
KZ5_DECLARE_OVERRIDE_CALL(RPCEggShellOnKilled, RPCEnemyOnKilled, EggShell);

} // namespace eggshellcalls

using namespace eggshellcalls;

ZEQ_REGISTER_CLASS_ID(EggShell, EnemyDamageStage, 0x9f0bf06b);
ZEQ_REGISTER_CLASS_ID(EggShellBonus, EggShell, 0xc7186ff0);
ZEQ_REGISTER_CLASS_ID(RPCEggShellConstruct, RPC, 0x13d4cb93);
ZEQ_REGISTER_CLASS_ID(RPCEggShellSetContents, RPC, 0x9603b8ed);
ZEQ_REGISTER_CLASS(RPCEggShellSetSpin, RPC);
ZEQ_REGISTER_CLASS(RPCEggShellOnHit, RPC);
ZEQ_REGISTER_CLASS(RPCEggShellOnKilled, RPC);

namespace
{

constexpr int32_t HEALTH_BASE = 500;
constexpr int32_t HEALTH_PER_PLANET = 200;
constexpr int32_t POINTS_PER_PLANET = 100;
constexpr int32_t POINTS_PLANET_OFFSET = 30;
constexpr float CIRCLE_RADIUS = 40.0f;
constexpr int32_t DROP_POWERUP = 0;
constexpr int32_t DROP_RANDOM_COIN = 7;
constexpr float POWERUP_CHANCE = 0.02f;
// Radians per second either way.
constexpr float MAX_SPIN = creature::TWO_PI;
// Units per second down the screen.
constexpr float COIN_DRIFT = 50.0f;

} // namespace

// The sheet is looked up in the initialiser because the body already counts its frames.
EggShell::EggShell() : shellSheet(findOptionalTexture(u"eggShell"))
{
    // One stage per frame; content without the sheet still counts one stage.
    classprop_numDamageStages = std::max(creature::frameCount(shellSheet), 1);
    weakMask = Bullet::DAMAGE_BURN | Bullet::DAMAGE_CORN;
    resistMask = 0;
    dropChance[DROP_POWERUP] = POWERUP_CHANCE;
    dropCount[DROP_POWERUP] = 1;
}

// Takes what the shell still holds with it. After a break the reference is empty, so a freed
// creature lives on. A shell that has no valid id deletes its contents even when no role is
// current.
EggShell::~EggShell()
{
    ZeqBase* held = contents.get();
    // While a role is being destroyed (none is current) the role deletes its registered objects.
    if (!held || (isValidUID() && !NetRoleBase::current())) return;
    // Emptied before the delete, so that nothing finds the dying object through the shell
    // meanwhile.
    contents.set(nullptr);
    held->netDelete();
}

// ---- senders ----

void EggShell::construct(float scale, int32_t coinType)
{
    RPCEggShellConstruct(this, scale, coinType).call();
}

// Null empties the shell, as the break does.
void EggShell::setContents(GameObject* object)
{
    RPCEggShellSetContents(this, object).call();
}

// Only sends. The server must have changed its own rotation and spinRate before, as local_onHit
// does.
void EggShell::setSpin(float angle, float rate)
{
    RPCEggShellSetSpin(this, angle, rate).call();
}

// Has its own calls for hits and death only; a vanish falls to the staged enemy.
ClassRecord* EggShell::callClass(EnemyCall call) const
{
    switch (call) {
    case EnemyCall::HIT:
        return RPCEggShellOnHit::staticClass();
    case EnemyCall::KILLED:
        return RPCEggShellOnKilled::staticClass();
    default:
        return EnemyDamageStage::callClass(call);
    }
}

// ---- construction and contents ----

void EggShell::local_construct(float scale, int32_t coinType)
{
    Enemy::local_construct();
    // On planet 3 this gives 200 × 3 + 500 = 1100.
    maxHealth = HEALTH_PER_PLANET * creature::planet() + HEALTH_BASE;
    setHealth(maxHealth, -1);
    setScaleXY(scale);
    floatingCoinType = coinType;
    // The angle is not in the construct call: each peer draws it from the shared random source, so
    // a draw added on one peer only would leave the shells turned differently.
    rotation.z = creature::sharedRandomF(creature::TWO_PI);
    updateXform();
    obstacle::attachCircle(*this, V3(), CIRCLE_RADIUS);
}

void EggShell::netPostReplicate()
{
    EnemyDamageStage::netPostReplicate();
    // Worked out on each peer from the planet: 100 × 30 = 3000 points on planet 0, 3500 on planet
    // 5.
    points = POINTS_PER_PLANET * (creature::planet() + POINTS_PLANET_OFFSET);
}

void EggShell::local_setContents(GameObject* object)
{
    // The old reference is replaced without deleting its object; only the destructor deletes.
    contents.set(object);
    // Shots and crashes pass through what the shell holds.
    if (object) object->setIntangible(true);
}

GameObject* EggShell::getContents() const
{
    return contents.as<GameObject>();
}

void EggShell::forEachHeldObject(const std::function<void(ZeqBase*)>& visit) const
{
    // An empty shell makes no visit, so the visitor never gets null.
    if (ZeqBase* held = contents.get()) visit(held);
}

// Sets a client to the server's angle. Between two such calls each peer turns the shell by itself
// in tick.
void EggShell::local_setSpin(float angle, float rate)
{
    rotation.z = angle;
    updateXform();
    spinRate = rate;
}

void EggShell::updateDamageStageSkin()
{
    // A stage without a frame keeps the last picture, and the same frame costs no transform
    // update.
    if (Skin* frame = creature::frameOf(shellSheet, damageStage); frame && frame != pSkin) {
        pSkin = frame;
        updateXform();
    }
}

void EggShell::netSerializeState(Packet& packet)
{
    EnemyDamageStage::netSerializeState(packet);
    // When writing, this is the value sent; when reading, doPointer2 replaces it and the checks
    // below decide whether it is kept.
    ZeqBase* held = contents.get();
    packet.doPointer2(held);
    if (packet.isReading()) {
        // Only a world object other than the shell may be held, since getContents hands it out as
        // a GameObject. Anything else marks the packet as bad and leaves the shell empty.
        if (held && (held == this || !dynamic_cast<GameObject*>(held))) {
            packet.setReadError();
            held = nullptr;
        }
        contents.set(held);
    }
    // These follow the contents in both directions; the reader depends on the order.
    packet.doFloat16(spinRate);
    packet.doVarInt(floatingCoinType);
}

// ---- flight ----

void EggShell::tick(double time, double dt)
{
    // The shell spins by spinRate alone and ignores the navigator's heading. Without a navigator
    // it stays in place but still turns.
    Navigator* nav = getNavigator();
    if (nav) nav->tick(time, dt);
    // Kept within a turn, so that the angle keeps its precision on the wire.
    rotation.z = wrapAngle(rotation.z + spinRate * static_cast<float>(dt));
    if (nav) position = nav->position;
    updateXform();
    EnemyDamageStage::tick(time, dt);
}

// ---- hits and the break ----

float EggShell::crackPitch() const
{
    // The first crack sounds highest, the last lowest; with fewer than three stages every crack
    // sounds as the first.
    const int32_t n = classprop_numDamageStages;
    // With five stages, stage 1 gives 0, stage 2 gives 1/3 and stage 4 gives 1. The test on n also
    // avoids a division by zero at two stages, and the clamp catches stage 0.
    const float b =
        n > 2 ? std::clamp(static_cast<float>(damageStage - 1) / static_cast<float>(n - 2), 0.0f, 1.0f) : 0.0f;
    // Runs from 0.15 at the first crack down to -0.25 at the last.
    return 0.15f - 0.4f * b;
}

void EggShell::local_onHit(GameObject* attacker, const V3& at, bool killed)
{
    EnemyDamageStage::local_onHit(attacker, at, killed);
    if (ServerScope scope; scope.runs()) {
        // The turn that a push along the shot's flight at the hit point gives; a hit on the centre
        // or one without a shot behind it pushes nothing.
        if (attacker) {
            const float dx = at.x - position.x;
            const float dy = at.y - position.y;
            const float length = std::sqrt(dx * dx + dy * dy);
            // A hit exactly on the centre has no direction, and dividing by its length would fail.
            if (length > 0.0f) {
                const float a = attacker->travelAngle;
                // The cross product of the unit vector to the hit point and the flight direction,
                // so one hit adds between -1 and 1 radian per second. A hit at the right edge
                // flying at a quarter turn adds 1; a shot aimed straight at the centre adds
                // nothing.
                spinRate += dx / length * std::sin(a) - dy / length * std::cos(a);
                // Hits add up, so the rate is held to one turn per second: 6.0 plus 1.0 ends at
                // about 6.28.
                spinRate = std::clamp(spinRate, -MAX_SPIN, MAX_SPIN);
            }
        }
        // Sent after every hit, pushed or not. The angle goes along so that clients lose any drift
        // they have gathered.
        setSpin(rotation.z, spinRate);
    }
    if (ClientScope scope; scope.runs()) {
        // A killing hit leaves its sound to local_onKilled.
        if (!killed) playPositionalSound(creature::pick(creature::soundGroup(u"yolkCracks")), at, 0.0f, 0.1f);
    }
}

void EggShell::onDamageStageChanged()
{
    if (ClientScope scope; scope.runs()) {
        const float pitch = crackPitch();
        // The lower and upper offsets are equal, so the pitch tells the stage without random
        // spread.
        playPositionalSound(creature::sound(u"eggShellCrack"), position, pitch, pitch);
    }
}

void EggShell::local_onKilled(GameObject* killer)
{
    EnemyDamageStage::local_onKilled(killer);
    if (ServerScope scope; scope.runs()) {
        // Null when no controller of this type is current. Then nothing is set free, and the
        // contents stay with the shell for its destructor.
        auto* gc = dynamic_cast<GameController*>(GameControllerView::current());
        // Only what is still there is set free: a creature deleted before the break is gone.
        if (GameObject* held = getContents(); held && gc) {
            gc->queueObject(held);
            // It stands where the shell broke until its own commands take over.
            if (Navigator* heldNav = navigatorOf(held)) {
                // Registered, set up and replicated before the navigator gets it; the coin below
                // follows the same order.
                auto* point = new NavFixedPoint;
                THEROLE->registerObject(point, 0);
                point->setup(position, travelAngle);
                point->netCallPostReplicate();
                point->netCallPostReplicateTree();
                heldNav->setPreviousCommand(point);
            }
            // Without this the shell's destructor would delete the creature just queued.
            setContents(nullptr);
        }
        // Type 0 means that no coin floats out.
        if (floatingCoinType != 0 && gc && gc->pickupLayer) {
            auto* coin = new CollectibleFloatingCoin;
            THEROLE->registerObject(coin, 0);
            const float down = creature::downTheScreen();
            // Splits the drift along the screen's downward angle: at a quarter turn it is 0 in x
            // and 50 in y.
            coin->spawn(floatingCoinType, position.x, position.y, COIN_DRIFT * std::cos(down),
                        COIN_DRIFT * std::sin(down));
            coin->netCallPostReplicate();
            coin->netCallPostReplicateTree();
            gc->pickupLayer->netAddChild(coin);
        }
    }
    if (ClientScope scope; scope.runs()) {
        // At detail level 0 both the debris and the breaking sound are left out; a missing picture
        // drops only the debris.
        if (gameDetailLevel() >= 1) {
            if (findOptionalResource(u"debrisEggshell"))
                addLocalEffect(new DebrisEffect(DEBRIS_EGGSHELL, 5, position, creature::PI / 2.0f, creature::PI, 50.0f,
                                                150.0f, 0.5f, 1.0f, true, 2.0, 0.0));
            playPositionalSound(creature::sound(u"eggShellBreak"), position, -0.2f, 0.2f);
        }
    }
}

EggShellBonus::EggShellBonus()
{
    // A chance of 1 makes the coin certain. The power-up chance of 0.02 set by EggShell's
    // constructor stays beside it.
    dropChance[DROP_RANDOM_COIN] = 1.0f;
    dropCount[DROP_RANDOM_COIN] = 1;
}
