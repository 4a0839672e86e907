// The enemy's override calls: each sender sends the call class of the nearest class that overrides
// the body, in the base call's wire form, the body runs on every peer, and a received override
// call that names an object of another class is refused.
#include "game/enemies/EnemyCalls.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "game/enemies/EnemyDamageStage.h"
#include "game/enemies/NavEnemy.h"
#include "game/level/CollisionCircle.h"
#include "support/EnemyBench.h"
#include "tests/game/enemies/EnemyFixture.h"

#include <functional>
#include <string>

namespace enemy_calls_test
{

using namespace testsupport;

using enemytest::TestEnemy;

namespace enemycallstest
{

// Overrides the fire, hit, kill, intangible and state-change bodies; leaves the damageless hit
// and the vanish to the enemy.
class CallingEnemy : public TestEnemy
{
    ZEQ_DECLARE_CLASS();

public:
    // Tells the senders which call class to send for a kind of call. It is virtual, so a class
    // that does not override it, such as CallingHeir, gives its parent's answer.
    ClassRecord* callClass(EnemyCall call) const override;
    void local_setIntangible(bool value) override
    {
        // The parent's body has to run as well: it sets the flag that the tests read on each copy,
        // while the counter shows how often the call arrived.
        TestEnemy::local_setIntangible(value);
        ++intangibleCalls;
    }
    void local_onStateChange() override { ++stateChanges; }
    int intangibleCalls = 0;
    int stateChanges = 0;
};

// Overrides nothing: its calls are its parent's.
class CallingHeir : public CallingEnemy
{
    ZEQ_DECLARE_CLASS();
};

// A staged enemy of two stages.
class TwoStageEnemy : public EnemyDamageStage
{
    ZEQ_DECLARE_CLASS();

public:
    TwoStageEnemy()
    {
        // Set in the constructor, so each peer's copy has the same stages and greatest health
        // without their being sent.
        classprop_numDamageStages = 2;
        maxHealth = 100;
    }
};

// The staged kind of group leader. It shows that one class can draw on two ancestors: its hits use
// the staged group's call, its intangible call is the one of NavEnemy.
class TwoStageGroup : public EnemyGroupDamageStage
{
    ZEQ_DECLARE_CLASS();

public:
    TwoStageGroup()
    {
        classprop_numDamageStages = 2;
        maxHealth = 100;
    }
};

// Each line ties a new call class to the base call whose arguments it keeps and to the class its
// target must have. A target of a derived class passes too.
KZ5_DECLARE_OVERRIDE_CALL(RPCCallingEnemyFire, RPCEnemyFire, CallingEnemy);
KZ5_DECLARE_OVERRIDE_CALL(RPCCallingEnemyOnHit, RPCEnemyOnHit, CallingEnemy);
KZ5_DECLARE_OVERRIDE_CALL(RPCCallingEnemyOnKilled, RPCEnemyOnKilled, CallingEnemy);
KZ5_DECLARE_OVERRIDE_CALL(RPCCallingEnemySetIntangible, RPCGameObjectSetIntangible, CallingEnemy);
KZ5_DECLARE_OVERRIDE_CALL(RPCCallingEnemyOnStateChange, RPCGameObjectOnStateChange, CallingEnemy);

ZEQ_REGISTER_CLASS(CallingEnemy, Enemy);
ZEQ_REGISTER_CLASS(CallingHeir, Enemy);
ZEQ_REGISTER_CLASS(TwoStageEnemy, Enemy);
ZEQ_REGISTER_CLASS(TwoStageGroup, Enemy);
ZEQ_REGISTER_CLASS(RPCCallingEnemyFire, RPC);
ZEQ_REGISTER_CLASS(RPCCallingEnemyOnHit, RPC);
ZEQ_REGISTER_CLASS(RPCCallingEnemyOnKilled, RPC);
ZEQ_REGISTER_CLASS(RPCCallingEnemySetIntangible, RPC);
ZEQ_REGISTER_CLASS(RPCCallingEnemyOnStateChange, RPC);

// Has a case for each body that CallingEnemy overrides. The damageless hit and the vanish fall
// through to the parent, so a CallingHeir that vanishes still sends RPCEnemyVanish.
ClassRecord* CallingEnemy::callClass(EnemyCall call) const
{
    switch (call) {
    case EnemyCall::FIRE:
        return RPCCallingEnemyFire::staticClass();
    case EnemyCall::HIT:
        return RPCCallingEnemyOnHit::staticClass();
    case EnemyCall::KILLED:
        return RPCCallingEnemyOnKilled::staticClass();
    case EnemyCall::INTANGIBLE:
        return RPCCallingEnemySetIntangible::staticClass();
    case EnemyCall::STATE_CHANGE:
        return RPCCallingEnemyOnStateChange::staticClass();
    default:
        return TestEnemy::callClass(call);
    }
}

} // namespace enemycallstest

using namespace enemycallstest;

namespace
{

// What the server does to make an enemy send one call, and the classes of the calls it sends then.
struct Sender {
    const char* what;
    // Must leave the call already sent when it returns, because the tests read the list of sent
    // calls straight afterwards.
    std::function<void(EnemyBench&, Enemy*)> act;
};

// The point (100, 50) and the parameter 3 come back below, in the bytes of the call and in each
// copy's shots.
const Sender kFire{"fire", [](EnemyBench& b, Enemy* e) { b.onServer([&] { e->fire(V3(100.0f, 50.0f, 0.0f), 3); }); }};
// Hits that the server alone takes, whose calls travel.
const Sender kHit{"hit", [](EnemyBench& b, Enemy* e) { b.damage(e, b.playerShot(), 10, e->position); }};
// An amount of 0 is what makes this a damageless hit; it sends a call of its own kind instead of
// the hit call.
const Sender kNoDamage{"damageless hit", [](EnemyBench& b, Enemy* e) { b.damage(e, b.playerShot(), 0, e->position); }};
// Far more than the 100 health the enemies get, so a single hit kills.
const Sender kKill{"kill", [](EnemyBench& b, Enemy* e) { b.damage(e, b.playerShot(), 1000, e->position); }};
const Sender kVanish{"vanish", [](EnemyBench& b, Enemy* e) { b.onServer([&] { e->vanish(); }); }};
const Sender kIntangible{"intangible", [](EnemyBench& b, Enemy* e) { b.onServer([&] { e->setIntangible(true); }); }};
// The step belongs to the act: the state has to change, and its call go out, before the caller
// looks.
const Sender kStateChange{"state change", [](EnemyBench& b, Enemy* e) {
                              b.onServer([&] { e->netGotoState(3, 0.1); });
                              b.step();
                          }};

// With 100 health and a circle for the hits, far from the player's ship.
template <class T> Enemy* spawnWithHealth(EnemyBench& bench)
{
    // Returns the plain Enemy pointer whatever T is, so that each instance fits the same function
    // type in the table of cases.
    return bench.spawn<T>([&](T* e) {
        // A leader without members would be removed, so it is told to stay before construct runs.
        // For an enemy that is no NavEnemy the cast gives null and nothing is set.
        if (auto* leader = dynamic_cast<NavEnemy*>(e)) leader->bRemoveWhenEmpty = false;
        e->construct();
        e->setHealth(100, -1);
        e->updateXform();
        auto* circle = new CollisionCircle;
        // The circle is registered on the server, which is the peer that decides hits, and is then
        // attached at the enemy's own position with radius 10.
        bench.game->server->registerObject(circle, 0);
        circle->attachTo(e, V3(), 10.0f);
    });
}

struct CallCase {
    const char* enemy;
    std::function<Enemy*(EnemyBench&)> spawn;
    // A reference is enough, as the senders are constants of this file and outlive the table.
    const Sender& sender;
    const char* expected;
};

// The calls the server sent to the object of that id, but the state machine's own.
std::vector<std::string> enemyCallsSent(EnemyBench& bench, int32_t id)
{
    // Takes the id and not the enemy, which may be gone after a kill or a vanish. The two classes
    // left out would otherwise turn up beside the call under test when the state changes.
    std::vector<std::string> names;
    for (const SentCall& c : bench.game->sentCalls(Peer::SERVER))
        if (c.targetId == id && c.className != N(fixedClassIdName(0x21ae2a05u)) &&
            c.className != N(fixedClassIdName(0x7b13321bu)))
            names.push_back(c.className);
    return names;
}

} // namespace

using EnemyCallsTest = EnemyBenchTest;

TEST_F(EnemyCallsTest, EachSenderSendsTheCallOfTheNearestClassThatOverridesTheBody)
{
    const auto plain = spawnWithHealth<TestEnemy>;
    const auto calling = spawnWithHealth<CallingEnemy>;
    const auto heir = spawnWithHealth<CallingHeir>;
    // The heir's rows are the telling ones: where CallingEnemy overrides the body its call goes
    // out, and where it does not the enemy's does. NavEnemy shows the same within one class, with
    // its own intangible call but the plain fire call.
    const CallCase cases[] = {
        {"TestEnemy", plain, kFire, "RPCEnemyFire"},
        {"CallingEnemy", calling, kFire, "RPCCallingEnemyFire"},
        {"CallingHeir", heir, kFire, "RPCCallingEnemyFire"},
        {"TestEnemy", plain, kHit, "RPCEnemyOnHit"},
        {"CallingHeir", heir, kHit, "RPCCallingEnemyOnHit"},
        {"TestEnemy", plain, kNoDamage, "RPCEnemyOnHitNoDamage"},
        {"CallingHeir", heir, kNoDamage, "RPCEnemyOnHitNoDamage"},
        {"CallingHeir", heir, kVanish, "RPCEnemyVanish"},
        {"TestEnemy", plain, kIntangible, "RPCGameObjectSetIntangible"},
        {"CallingHeir", heir, kIntangible, "RPCCallingEnemySetIntangible"},
        {"TestEnemy", plain, kStateChange, "RPCGameObjectOnStateChange"},
        {"CallingHeir", heir, kStateChange, "RPCCallingEnemyOnStateChange"},
        {"NavEnemy", spawnWithHealth<NavEnemy>, kIntangible, "RPCNavEnemySetIntangible"},
        {"NavEnemy", spawnWithHealth<NavEnemy>, kFire, "RPCEnemyFire"},
        {"TwoStageGroup", spawnWithHealth<TwoStageGroup>, kIntangible, "RPCNavEnemySetIntangible"},
        {"TwoStageGroup", spawnWithHealth<TwoStageGroup>, kHit, "RPCEnemyGroupDamageStageOnHit"},
        {"TwoStageEnemy", spawnWithHealth<TwoStageEnemy>, kHit, "RPCEnemyDamageStageOnHit"},
    };
    for (const CallCase& c : cases) {
        SCOPED_TRACE(std::string(c.enemy) + " " + c.sender.what);
        // A fresh enemy for each case, so that an earlier hit, vanish or intangible state cannot
        // change what this one sends.
        Enemy* enemy = c.spawn(*bench);
        const int32_t id = enemy->objectUID;
        // Spawning sends calls too, so the list is emptied between the spawn and the act.
        bench->game->clearSentCalls();
        c.sender.act(*bench, enemy);
        // The whole list is compared: a second call, such as the base call sent beside the
        // override, fails just like a missing one.
        EXPECT_EQ(enemyCallsSent(*bench, id), std::vector<std::string>{c.expected});
    }

    // A kill sends the killing hit and the kill, both of the overriding class.
    Enemy* enemy = heir(*bench);
    // Read before the kill, while the enemy is certain to exist.
    const int32_t id = enemy->objectUID;
    bench->game->clearSentCalls();
    kKill.act(*bench, enemy);
    EXPECT_EQ(enemyCallsSent(*bench, id),
              (std::vector<std::string>{"RPCCallingEnemyOnHit", "RPCCallingEnemyOnKilled"}));
}

TEST_F(EnemyCallsTest, AnOverrideCallRunsItsBodyOnEveryPeerInTheBaseCallsWireForm)
{
    auto* plain = static_cast<TestEnemy*>(spawnWithHealth<TestEnemy>(*bench));
    auto* heir = static_cast<CallingHeir*>(spawnWithHealth<CallingHeir>(*bench));
    bench->game->clearSentCalls();
    // Both enemies do the same things, so the base call and the override call carry equal values
    // and their bytes can be compared.
    for (Enemy* e : {static_cast<Enemy*>(plain), static_cast<Enemy*>(heir)}) {
        kFire.act(*bench, e);
        kIntangible.act(*bench, e);
    }
    kStateChange.act(*bench, heir);
    // Gives the calls time to reach the client before its copies are read.
    bench->step();
    const std::vector<SentCall> base = bench->game->sentCalls(Peer::SERVER, "RPCEnemyFire");
    const std::vector<SentCall> own = bench->game->sentCalls(Peer::SERVER, "RPCCallingEnemyFire");
    ASSERT_EQ(base.size(), 1u);
    ASSERT_EQ(own.size(), 1u);
    // x and y as half floats, the parameter as a variable-length integer; no depth.
    EXPECT_EQ(own[0].arguments, std::string("\x40\x56\x40\x52\x03", 5));
    // 100 is the half float 0x5640 and 50 is 0x5240, each sent low byte first, and 3 fits in one
    // byte: five bytes for either call.
    EXPECT_EQ(own[0].arguments, base[0].arguments);
    for (Peer peer : bench->peers()) {
        CallingHeir* copy = bench->twin(heir, peer);
        // Exactly one entry on each peer, the server included: the body neither stays on the
        // sender nor runs twice there.
        EXPECT_EQ(copy->shots, std::vector<int32_t>{3});
        EXPECT_EQ(copy->intangibleCalls, 1);
        EXPECT_TRUE(copy->bIntangible);
        EXPECT_EQ(copy->stateChanges, 1);
        EXPECT_EQ(bench->twin(plain, peer)->shots, std::vector<int32_t>{3});
    }
}

TEST_F(EnemyCallsTest, AnOverrideCallNamingAnotherClassIsDamagedData)
{
    Enemy* plain = spawnWithHealth<TestEnemy>(*bench);
    Enemy* heir = spawnWithHealth<CallingHeir>(*bench);
    // The values do not matter here, but their number and kinds do: the arguments must read as a
    // complete fire call, so that the target alone decides.
    auto fireArguments = [](Packet& p) {
        float x = 0.0f, y = 0.0f;
        int32_t parameter = 0;
        p.doFloat16(x);
        p.doFloat16(y);
        p.doVarInt(parameter);
    };
    // A CallingHeir is a CallingEnemy, so the call fits it. The plain enemy on the next line is
    // not, and the same bytes are refused.
    EXPECT_FALSE(bench->clientRefuses(u"RPCCallingEnemyFire", heir, fireArguments));
    EXPECT_TRUE(bench->clientRefuses(u"RPCCallingEnemyFire", plain, fireArguments));
    // The other way round is allowed: the base call accepts an object of a class that has its own
    // override call.
    EXPECT_FALSE(bench->clientRefuses(u"RPCEnemyFire", heir, fireArguments));
    // The same class check on a call with other arguments, here a single flag.
    EXPECT_TRUE(bench->clientRefuses(u"RPCCallingEnemySetIntangible", plain, [](Packet& p) {
        bool value = true;
        p.doBool(value);
    }));
}

} // namespace enemy_calls_test
