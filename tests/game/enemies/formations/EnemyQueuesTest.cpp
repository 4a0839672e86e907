// The queues and the group killer on a server and a client: held enemies stay dormant and leave in
// the order added, the timed queue by its timer (and at once when its group is empty, if asked),
// the keep-N queue whenever fewer than N members live; the wave keeps running while anyone is
// held; bad additions are refused; the killer kills the rest after its limit, for no points.
#include "game/enemies/formations/EnemyQueues.h"
#include "game/enemies/formations/Spawner.h"
#include "game/level/CollisionCircle.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/stream/Packet.h"
#include "engine/core/stream/RPC.h"
#include "game/player/PlayerInfo.h"

#include "FormationFixture.h"
#include "support/EnemyBench.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace enemy_queues_test
{

using namespace formationtest;

namespace
{

// Builds queues, spawners and group killers on a server with a client twin, steps the simulation,
// and compares hold lists, members and wave counts on both peers. Enemies are made outside the
// tree, handed to a group in server code, and then followed as they pass from its hold list to its
// child list. Tests work with server pointers and translate them with on() or twin() before
// looking at another peer. A step has to run between a server change and a check of the client. A
// late joiner cannot be added to this bench, so the last test builds its own.
struct EnemyQueuesTest : FormationFixture {
    // Creates the enemies first, then the queue, then adds them in creation order. No step runs in
    // between, so the queue never ticks while still empty, which would make it leave. Returns the
    // server's queue.
    template <class Q> Q* makeQueue(int32_t held, const std::function<void(Q*)>& construct)
    {
        std::vector<Enemy*> enemies;
        for (int32_t i = 0; i < held; ++i)
            enemies.push_back(makeHeldEnemy());
        Q* queue = make<Q>(construct);
        server([&] {
            for (Enemy* e : enemies)
                queue->add(e);
        });
        // Replaces the list of any earlier queue, so after a second makeQueue the indices refer to
        // the newer queue's enemies.
        added = enemies;
        return queue;
    }

    // The steps (counted from 1) in which the server's hold count changed, with the new count;
    // each step also checks that the wave counts the queue while it holds anyone.
    std::vector<std::pair<int, int32_t>> holdChanges(EnemyHoldQueue* queue, int steps)
    {
        // Each pair is a step number and the count after it. Steps are counted from this call, so
        // steps the test took earlier shift the numbers down.
        std::vector<std::pair<int, int32_t>> changes;
        // Holds the count from before the coming step, which is what the queue sees at the start
        // of its tick. With 5 held and a release of 2, the wave count is 1 + 2 = 3. When the last
        // enemy leaves as the fifth live member it is 1 + 5 = 6, and only the next step drops it
        // to 5.
        int32_t last = queue->countHeld();
        for (int f = 1; f <= steps; ++f) {
            step();
            const int32_t held = queue->countHeld();
            if (held != last) changes.push_back({f, held});
            // The queue counts itself at the start of its tick, before it releases anyone.
            EXPECT_EQ(gc(Peer::SERVER)->primaryEnemyCount, (last > 0 ? 1 : 0) + queue->countLiveMembers())
                << "step " << f;
            last = held;
        }
        return changes;
    }

    // A group that holds enemies, out of the tree, and what adds an enemy to it.
    template <class T>
    std::pair<EnemyHoldQueue*, std::function<void(Enemy*)>> makeHolder(const std::function<void(T*)>& construct)
    {
        // The group is returned as its base type, while the function keeps the concrete pointer,
        // so one test can run over different holder classes and still call each class's own add.
        T* group = make<T>(construct, false);
        return {group, [group](Enemy* e) { group->add(e); }};
    }

    // A null killer means no ship is credited. The enemy is not gone when this returns: callers
    // step before they look at the queue's reaction.
    void kill(Enemy* e)
    {
        server([&] { e->onKilled(nullptr); });
    }

    // Server pointers in the order they were added, for the latest makeQueue. They stay in the
    // list after their enemies die, so tests save an objectUID beforehand when they need to look
    // up something deleted.
    std::vector<Enemy*> added;
};

} // namespace

TEST_F(EnemyQueuesTest, ATimedQueueReleasesItsBatchesAfterTheFirstDelayAndEachSeparation)
{
    auto* queue = makeQueue<EnemyQueueTimed>(5, [](EnemyQueueTimed* q) { q->construct(2, false, 1.0, 0.5, 0.5); });
    step();
    for (Peer peer : {Peer::SERVER, Peer::CLIENT}) {
        EnemyQueueTimed* q = on(peer, queue);
        ASSERT_NE(q, nullptr);
        // An assertion rather than an expectation: the walk below follows next without a null
        // check and relies on five entries being there.
        ASSERT_EQ(q->countHeld(), 5);
        // Held in the order added, dormant, intangible and led by the queue.
        ZeqBase* c = q->getHoldQueue()->getFirstChild();
        for (Enemy* e : added) {
            EXPECT_EQ(c, on(peer, e));
            EXPECT_TRUE(on(peer, e)->bIntangible);
            EXPECT_EQ(on(peer, e)->getGroupLeader(), q);
            c = static_cast<ZeqBase*>(c->next);
        }
        EXPECT_EQ(q->getHoldQueue()->getParent(), nullptr) << "the hold list is in no tree";
        // The queue itself is not required, yet the wave still counts it while it holds anyone, as
        // holdChanges checks on every step.
        EXPECT_FALSE(q->bRequired);
        EXPECT_TRUE(q->bChainBonus);
    }
    // Released at 1.0, 1.5 and 2.0 seconds: steps 8, 12 and 16 of the queue's ticks.
    const auto changes = holdChanges(queue, 20);
    // A step is an eighth of a second, so 1.0 second is the queue's eighth tick. One step was
    // already taken above, which makes it step 7 here, and each 0.5 second separation adds 4
    // steps. Batches of 2 take 5 down to 3 and 1, and the last batch is just the one left.
    EXPECT_EQ(changes, (std::vector<std::pair<int, int32_t>>{{7, 3}, {11, 1}, {15, 0}}));
    step(2);
    for (Peer peer : {Peer::SERVER, Peer::CLIENT}) {
        // Released first queued, first out: the members in the order added, tangible.
        ZeqBase* c = on(peer, queue)->getFirstChild();
        for (Enemy* e : added) {
            EXPECT_EQ(c, on(peer, e));
            EXPECT_FALSE(on(peer, e)->bIntangible);
            // No member count is asserted here, so a list that is too short leaves c null and
            // fails the remaining comparisons instead of being dereferenced.
            c = c ? static_cast<ZeqBase*>(c->next) : nullptr;
        }
    }
    game().expectSameObjects();
}

TEST_F(EnemyQueuesTest, ATimedQueueWithBatchZeroNeverReleasesButItsTimerRestarts)
{
    auto* queue = makeQueue<EnemyQueueTimed>(2, [](EnemyQueueTimed* q) { q->construct(0, false, 0.1, 0.2, 0.3); });
    // Fifteen steps are almost two seconds, far beyond the 0.1 first delay and several 0.2 to 0.3
    // separations. A timer that ran on without restarting would be well below zero by now.
    step(15);
    for (Peer peer : {Peer::SERVER, Peer::CLIENT})
        EXPECT_EQ(on(peer, queue)->countHeld(), 2);
    EXPECT_GT(queue->releaseTimer, 0.0);
    EXPECT_LE(queue->releaseTimer, 0.3);
}

// All delays are 100 seconds and the test runs for about one, so no release here can come from the
// timer; each one is forced by the group being empty.
TEST_F(EnemyQueuesTest, AForcingQueueReleasesInTheTickItsLastMemberDies)
{
    auto* queue = makeQueue<EnemyQueueTimed>(3, [](EnemyQueueTimed* q) { q->construct(1, true, 100.0, 100.0, 100.0); });
    step();
    EXPECT_EQ(queue->countHeld(), 2) << "an empty group is filled at once";
    // The first released enemy is alive during these steps, so the group is not empty and nothing
    // more may leave.
    step(4);
    EXPECT_EQ(queue->countHeld(), 2);
    kill(added[0]);
    step();
    EXPECT_EQ(queue->countHeld(), 1);
    EXPECT_GT(queue->releaseTimer, 99.0) << "the timer restarted";
    step(2);
    EXPECT_EQ(twin(queue)->countHeld(), 1);
}

TEST_F(EnemyQueuesTest, AKeepNQueueReleasesOnlyWhileFewerThanNMembersLive)
{
    // One row per limit, with the expected held count after each of three kills. Of 4 enemies, n =
    // 1 leaves 3 held after the first fill and then 2, 1, 0. With n = 2 it is 2 held, then 1, 0
    // and still 0, since the third kill finds nothing left to release.
    struct Case {
        int32_t n;
        std::vector<int32_t> heldAfterEachKill;
    };
    for (const Case& c : {Case{1, {2, 1, 0}}, Case{2, {1, 0, 0}}, Case{0, {4, 4, 4}}}) {
        SCOPED_TRACE(c.n);
        auto* queue = makeQueue<EnemyQueueKeepN>(4, [&](EnemyQueueKeepN* q) { q->construct(c.n); });
        step(4);
        // Once filled, the group has n live members, so 4 - n remain held; for n = 0 all four
        // stay.
        EXPECT_EQ(queue->countHeld(), 4 - c.n);
        EXPECT_FALSE(queue->bChainBonus);
        for (int32_t expected : c.heldAfterEachKill) {
            Enemy* first = dynamic_cast<Enemy*>(queue->getFirstChild());
            // With n = 0 nothing is ever released, so there is no first child to kill and the
            // round only checks that the count stays at 4.
            if (first) kill(first);
            step();
            EXPECT_EQ(queue->countHeld(), expected);
            step(3);
            EXPECT_EQ(queue->countHeld(), expected) << "nothing more until the next one is gone";
        }
        // In every row the queue still has a live member or held enemies at this point, so it has
        // not left and its twin can be compared.
        step(2);
        EXPECT_EQ(twin(queue)->countHeld(), queue->countHeld());
    }
}

TEST_F(EnemyQueuesTest, AQueueNamesWhatItStillHoldsInTheOrderTheyWillLeave)
{
    // What the formation log counts beside the tree: the released enemy is a member, no longer held.
    auto* queue = makeQueue<EnemyQueueKeepN>(3, [](EnemyQueueKeepN* q) { q->construct(1); });
    step(2);
    for (Peer peer : {Peer::SERVER, Peer::CLIENT}) {
        SCOPED_TRACE(peer == Peer::SERVER ? "server" : "client");
        std::vector<ZeqBase*> named;
        // Collected on each peer from that peer's own queue, then compared with that peer's twins;
        // server pointers would never match on the client.
        on(peer, queue)->forEachHeldObject([&](ZeqBase* o) { named.push_back(o); });
        EXPECT_EQ(named, (std::vector<ZeqBase*>{on(peer, added[1]), on(peer, added[2])}));
        EXPECT_EQ(on(peer, queue)->getFirstChild(), on(peer, added[0]));
    }
}

TEST_F(EnemyQueuesTest, AQueueLeavesWithItsLastHeldAndLiveMemberAndTakesItsHeldEnemiesWithIt)
{
    auto* queue = makeQueue<EnemyQueueKeepN>(2, [](EnemyQueueKeepN* q) { q->construct(1); });
    step(2);
    // Both ids are taken while the objects exist, because the queue and its hold list are looked
    // up after they are gone. The hold list is in no tree, so its removal has to be checked
    // separately.
    const int32_t id = queue->objectUID, hold = queue->getHoldQueue()->objectUID;
    // This death makes room for the second enemy. Killing that one as well leaves the queue with
    // no one held and no one alive, which is when it leaves.
    kill(added[0]);
    step(3);
    kill(added[1]);
    step(3);
    for (Peer peer : {Peer::SERVER, Peer::CLIENT}) {
        EXPECT_EQ(game().role(peer).lookupObject(id), nullptr);
        EXPECT_EQ(game().role(peer).lookupObject(hold), nullptr);
    }
    // A queue deleted while it holds enemies deletes them too, on every peer.
    auto* full = makeQueue<EnemyQueueKeepN>(3, [](EnemyQueueKeepN* q) { q->construct(0); });
    step(2);
    const int32_t heldId = added[2]->objectUID;
    server([&] { full->netDelete(); });
    step(2);
    for (Peer peer : {Peer::SERVER, Peer::CLIENT})
        EXPECT_EQ(game().role(peer).lookupObject(heldId), nullptr);
    game().expectSameObjects();
}

TEST_F(EnemyQueuesTest, AQueueRefusesToHoldWhatItCannot)
{
    // The 100 second first delay keeps the enemy in the hold list. No step follows the two at the
    // start, so neither the queue nor its leader ticks while the cases run.
    auto* queue = makeQueue<EnemyQueueTimed>(1, [](EnemyQueueTimed* q) { q->construct(1, false, 100.0, 1.0, 1.0); });
    Enemy* member = makeHeldEnemy();
    step(2);
    server([&] { queue->addMember(member); });
    EXPECT_EQ(member->getParent(), queue->getHoldQueue()) << "a member call holds the enemy too";
    // One member, and a leader above the queue.
    server([&] { queue->netAddChild(member); });
    // Placing the queue under another group gives it an ancestor that is itself an enemy, so that
    // case cannot be refused merely for its type.
    auto* leader = make<EnemyQueueKeepN>([](EnemyQueueKeepN* q) { q->construct(0); });
    server([&] { leader->netAddChild(queue); });
    struct Case {
        const char* what;
        ZeqBase* object;
        const char* line;
    };
    const Case cases[] = {
        {"nothing", nullptr, "refused to hold nothing"},
        {"itself", queue, "refused to hold the leader itself"},
        {"its hold list", queue->getHoldQueue(), "refused to hold its own hold list"},
        {"an enemy it holds", added[0], "refused to hold an enemy it already holds"},
        {"a member", member, "refused to hold one of its members"},
        {"the world's layer", gc(Peer::SERVER)->enemyLayer, "refused to hold an object that is not an enemy"},
        {"its leader", leader, "refused to hold an object above it"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZeqBase* parent = c.object ? c.object->getParent() : nullptr;
        // Calls the local half of the addition directly on the server. A refusal must leave the
        // held count and the object's parent as they were; each case looks for its own log text,
        // so an earlier refusal cannot satisfy a later one.
        game().on(Peer::SERVER, [&] { queue->local_add(c.object); });
        EXPECT_EQ(queue->countHeld(), 1);
        if (c.object) {
            EXPECT_EQ(c.object->getParent(), parent);
        }
        EXPECT_TRUE(logged(c.line));
    }
    // Before its construct call a queue has no hold list.
    EnemyQueueTimed bare;
    bare.local_add(member);
    EXPECT_EQ(member->getParent(), queue);
    EXPECT_TRUE(logged("refused to hold an object before the leader was constructed"));
}

TEST_F(EnemyQueuesTest, AReceivedAdditionMustNameAnEnemy)
{
    // Something held, or the empty queue would leave at once.
    auto* queue = makeQueue<EnemyQueueTimed>(1, [](EnemyQueueTimed* q) { q->construct(1, false, 10.0, 1.0, 1.0); });
    step(2);
    struct Case {
        const char16_t* call;
        ZeqBase* object;
        bool bRefused;
    };
    Enemy* enemy = makeHeldEnemy();
    step(2);
    ASSERT_NE(twin(queue), nullptr);
    ASSERT_NE(twin(enemy), nullptr);
    // The second and third cases pass the same enemy and differ only in the call, so the third
    // refusal depends on the call and its target rather than on the object.
    for (const Case& c : {Case{u"_3d31c16d", gc(Peer::CLIENT)->enemyLayer, true},
                          Case{u"_3d31c16d", twin(enemy), false}, Case{u"_53e20054", twin(enemy), true}}) {
        SCOPED_TRACE(c.bRefused);
        bool bError = false;
        // Runs as the client because the pointers written and read back must resolve among that
        // peer's objects; hence the twins above.
        game().on(Peer::CLIENT, [&] {
            Packet bytes(PACKET_NETWORK);
            ZeqBase* target = twin(queue);
            ZeqBase* object = c.object;
            bytes.doPointer2(target);
            bytes.doPointer2(object);
            bytes.rewindToRead();
            std::unique_ptr<RPC> call(RuntimeClassManager::getInstance()->findClassName(c.call)->create<RPC>());
            // Reads back the target and object just written. A refusal shows as a read error on
            // the packet, and nothing here goes on to execute the call.
            call->serialize(bytes);
            bError = bytes.hasReadError();
        });
        EXPECT_EQ(bError, c.bRefused);
    }
}

TEST_F(EnemyQueuesTest, TheIntangibleSwitchReachesMembersAndHeldEnemies)
{
    auto* queue = makeQueue<EnemyQueueKeepN>(3, [](EnemyQueueKeepN* q) { q->construct(1); });
    step(2);
    game().clearSentCalls();
    // With a limit of 1 the queue has one live member and two held enemies, and the switch must
    // reach all three on both peers while sending a single call.
    server([&] { queue->setIntangible(true); });
    // The queue's own call; the switches of its enemies are made by every peer inside it.
    EXPECT_EQ(game().sentCalls(Peer::SERVER).size(), 1u);
    EXPECT_EQ(game().sentCalls(Peer::SERVER, "RPCEnemyQueueKeepNSetIntangible").size(), 1u);
    step(2);
    for (Peer peer : {Peer::SERVER, Peer::CLIENT}) {
        for (Enemy* e : added)
            EXPECT_TRUE(on(peer, e)->bIntangible);
        EXPECT_TRUE(on(peer, queue)->bIntangible);
    }
    // Switching back also makes the two waiting enemies tangible, so being held does not guarantee
    // being intangible.
    server([&] { queue->setIntangible(false); });
    step(2);
    for (Peer peer : {Peer::SERVER, Peer::CLIENT})
        for (Enemy* e : added)
            EXPECT_FALSE(on(peer, e)->bIntangible);
}

TEST_F(EnemyQueuesTest, AGroupKillerKillsTheRestAfterItsLimitForNoPoints)
{
    auto* killer = make<NavGroupKiller>([](NavGroupKiller* k) { k->construct(2); });
    std::vector<Enemy*> members;
    std::vector<int32_t> ids;
    for (int i = 0; i < 4; ++i) {
        Enemy* e = makeHeldEnemy();
        // These enemies become ordinary members of the killer; it holds nobody back, and only
        // their deaths matter to it.
        server([&] { killer->addMember(e); });
        members.push_back(e);
        ids.push_back(e->objectUID);
    }
    step(2);
    for (Enemy* e : members)
        for (Peer peer : {Peer::SERVER, Peer::CLIENT})
            on(peer, e)->points = 100;
    GameObject* ship = bench->player(Peer::SERVER)->ship.as<GameObject>();
    ASSERT_NE(ship, nullptr);
    server([&] { members[0]->onKilled(ship); });
    step(2);
    const int32_t afterOne = bench->player(Peer::SERVER)->score.get();
    EXPECT_EQ(killer->killCount, 1);
    // One death is below the limit of 2, so the other three must still be alive.
    for (Enemy* e : {members[1], members[2], members[3]})
        EXPECT_FALSE(e->bDead);
    int32_t afterTwo = 0;
    server([&] {
        members[1]->onKilled(ship);
        // Read inside the same server block as the second kill, before any step lets the killer
        // act on the rest. If the two remaining deaths paid out, the later score would exceed this
        // one.
        afterTwo = bench->player(Peer::SERVER)->score.get();
    });
    EXPECT_GT(afterTwo, afterOne);
    step(4);
    EXPECT_EQ(bench->player(Peer::SERVER)->score.get(), afterTwo) << "the rest die for nobody";
    EXPECT_EQ(bench->player(Peer::CLIENT)->score.get(), afterTwo);
    for (Peer peer : {Peer::SERVER, Peer::CLIENT})
        for (int32_t id : ids)
            EXPECT_EQ(game().role(peer).lookupObject(id), nullptr);
    for (Peer peer : {Peer::SERVER, Peer::CLIENT})
        EXPECT_TRUE(game().objects(peer, NavGroupKiller::staticClass()).empty()) << "the empty group left";
}

TEST_F(EnemyQueuesTest, TheGroupKillerIsMadeByItsClassAndKeepsItsCountsInItsState)
{
    ClassRecord* record = RuntimeClassManager::getInstance()->findClassId(classIdOf(u"NavGroupKiller"));
    ASSERT_NE(record, nullptr);
    std::unique_ptr<NavGroupKiller> made(record->create<NavGroupKiller>());
    ASSERT_NE(made, nullptr);
    // Two different values, so a state that swapped the fields or dropped one would show in the
    // copy. The same method writes before the rewind and reads after it.
    made->killLimit = 3;
    made->killCount = 2;
    NavGroupKiller copy;
    Packet state(PACKET_NETWORK);
    made->netSerializeState(state);
    state.rewindToRead();
    copy.netSerializeState(state);
    EXPECT_FALSE(state.hasReadError());
    EXPECT_EQ(copy.killLimit, 3);
    EXPECT_EQ(copy.killCount, 2);
}

TEST_F(EnemyQueuesTest, TheConstructCallsCarryTheDelaysFirstAndTheCountsAfterThem)
{
    // Each row makes one object, names the call to look for and gives its exact argument bytes.
    struct Case {
        const char* call;
        std::function<Enemy*()> make;
        std::string bytes;
    };
    const Case cases[] = {
        // Initial delay 1.0, minimum 0.5, maximum 0.75, batch 2, forcing.
        {"_f4410524",
         [&] {
             return makeQueue<EnemyQueueTimed>(1, [](EnemyQueueTimed* q) { q->construct(2, true, 1.0, 0.5, 0.75); });
         },
         std::string("\x00\x3c\x00\x38\x00\x3a\x02\x01", 8)},
        {"_2d5d97ab", [&] { return makeQueue<EnemyQueueKeepN>(1, [](EnemyQueueKeepN* q) { q->construct(3); }); },
         std::string("\x03", 1)},
        {"RPCNavGroupKillerConstruct", [&] { return make<NavGroupKiller>([](NavGroupKiller* k) { k->construct(2); }); },
         std::string("\x02", 1)},
        // Initial delay 3.0, group delay 1.0, separation 0.25, group size 3, batch 1.
        {"_0b890e15", [&] { return make<Spawner>([](Spawner* s) { s->construct(3, 1, 3.0, 1.0, 0.25); }); },
         std::string("\x00\x42\x00\x3c\x00\x34\x03\x01", 8)},
        {"RPCSpawnerSetLimits",
         [&] {
             auto* s = make<Spawner>([](Spawner* s) { s->construct(3, 1, 3.0, 1.0, 0.25); });
             // The spawner has already sent its construct call by now; the lookup by name below
             // picks out only the limits call.
             server([&] { s->setLimits(0, 40); });
             return s;
         },
         std::string("\x00\x28", 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        // Drops the calls of the previous row, so exactly one call with this name can remain after
        // make.
        game().clearSentCalls();
        Enemy* made = c.make();
        const std::vector<testsupport::SentCall> sent = game().sentCalls(Peer::SERVER, c.call);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].targetId, made->objectUID);
        EXPECT_EQ(sent[0].arguments, c.bytes);
    }
    step();
    game().expectSameObjects();
    game().expectSameRandom();
}

TEST_F(EnemyQueuesTest, AWaitingEnemysCirclesLieAtItsParkingSpotOutOfEveryShotsReach)
{
    // A wave's train: a group that holds its creatures, itself held by a keep-one queue. Releasing
    // the group makes it tangible, and with it the creatures it still holds, which have never moved.
    using Holder = std::pair<EnemyHoldQueue*, std::function<void(Enemy*)>>;
    struct Case {
        const char* holder;
        std::function<Holder(EnemyQueuesTest&)> make;
    };
    const std::vector<Case> cases = {
        {"timed queue",
         [](EnemyQueuesTest& t) {
             // A first delay of 0.0 lets one creature out at once and the 100 second separation
             // keeps the other two, so there are still waiting creatures to check.
             return t.makeHolder<EnemyQueueTimed>([](auto* q) { q->construct(1, false, 0.0, 100.0, 100.0); });
         }},
        {"keep-N queue",
         [](EnemyQueuesTest& t) { return t.makeHolder<EnemyQueueKeepN>([](auto* q) { q->construct(1); }); }},
        {"spawner",
         [](EnemyQueuesTest& t) {
             return t.makeHolder<Spawner>([](auto* s) { s->construct(1, 1, 100.0, 100.0, 100.0); });
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.holder);
        std::vector<Enemy*> creatures;
        for (int i = 0; i < 3; ++i) {
            creatures.push_back(make<Enemy>(
                [&](Enemy* e) {
                    e->construct();
                    // Each creature carries a circle 10 units to its side, so a circle that
                    // followed its owner can be told from one left elsewhere.
                    e->setHealth(100, -1);
                    auto* circle = new CollisionCircle;
                    game().server->registerObject(circle, 0);
                    circle->attachTo(e, V3(10.0f, 0.0f, 0.0f), 20.0f);
                },
                false));
        }
        const Holder made = c.make(*this);
        EnemyHoldQueue* train = made.first;
        auto* trains = make<EnemyQueueKeepN>([](EnemyQueueKeepN* q) { q->construct(1); });
        // The train is queued and filled in one server block, so no tick sees it empty.
        server([&] {
            trains->add(train);
            for (Enemy* e : creatures)
                made.second(e);
        });
        step(2);
        ASSERT_EQ(trains->countHeld(), 0) << "the train is out";
        // The timed and keep-one trains release one of three creatures and the spawner none, so at
        // least two still wait in every case.
        ASSERT_GE(train->countHeld(), 2);
        for (Peer peer : {Peer::SERVER, Peer::CLIENT}) {
            SCOPED_TRACE(static_cast<int>(peer));
            EnemyHoldQueue* held = on(peer, train);
            ASSERT_NE(held, nullptr);
            // An ASSERT inside the lambda returns only from the lambda. Comparing this count with
            // countHeld catches an early return, and also a walk that visited too few creatures.
            int32_t checked = 0;
            held->forEachHeldObject([&](ZeqBase* object) {
                auto* e = dynamic_cast<Enemy*>(object);
                ASSERT_NE(e, nullptr);
                EXPECT_EQ(e->position.y, -4096.0f) << "still parked";
                auto* circle = CollisionCircle::from(e->circles.getFirstChild());
                ASSERT_NE(circle, nullptr);
                // Checks the circle against its owner's present position plus the attachment
                // offset, on a creature that has never moved.
                EXPECT_EQ(circle->position.x, e->position.x + 10.0f);
                EXPECT_EQ(circle->position.y, e->position.y);
                EXPECT_FALSE(circle->bInView);
                ++checked;
            });
            EXPECT_EQ(checked, held->countHeld());
            // No shot, crash or blast can find a waiting creature.
            for (ZeqBase* entry = gc(peer)->enemyCircles.getFirstChild(); entry;
                 entry = static_cast<ZeqBase*>(entry->next)) {
                // Entries that shots cannot use come back null and are skipped. The rest must not
                // belong to any creature still held.
                CollisionCircle* usable = Bullet::usableCircle(entry);
                if (!usable) continue;
                held->forEachHeldObject([&](ZeqBase* object) { EXPECT_NE(usable->owner, object); });
            }
        }
        // Both groups go before the next holder is built, so the next search of the circle list
        // does not meet this case's creatures.
        server([&] {
            train->netDelete();
            trains->netDelete();
        });
        step(2);
    }
}

TEST(EnemyQueuesNetworkTest, ALateJoinerHoldsWhatTheOthersHoldAndSeesTheRest)
{
    testsupport::NetTestEngine engine("queue-joiner");
    testsupport::PeerGameOptions options;
    // This test needs a game that a third peer can join while it is running, which the shared
    // bench does not set up.
    options.gameType = NetRole::GAME_LAN;
    testsupport::EnemyBench bench(engine, options);
    auto makeHeld = [&] {
        return bench.game->create<Enemy>(
            [](Enemy* e) {
                e->construct();
                e->setHealth(100, -1);
            },
            nullptr);
    };
    std::vector<Enemy*> held;
    for (int i = 0; i < 4; ++i)
        held.push_back(makeHeld());
    auto* queue = bench.game->create<EnemyQueueTimed>(
        [](EnemyQueueTimed* q) { q->construct(1, false, 0.25, 1.0, 1.0); }, bench.gc(Peer::SERVER)->enemyLayer);
    // And a spawner that waits longer than the test.
    std::vector<Enemy*> spawnerHeld = {makeHeld(), makeHeld()};
    auto* spawner = bench.game->create<Spawner>([](Spawner* s) { s->construct(1, 1, 100.0, 1.0, 1.0); },
                                                bench.gc(Peer::SERVER)->enemyLayer);
    bench.onServer([&] {
        for (Enemy* e : held)
            queue->add(e);
        for (Enemy* e : spawnerHeld)
            spawner->add(e);
    });
    // The first delay of 0.25 has passed but not the 1.0 second separation, so one of four enemies
    // is out and three are held when the joiner arrives.
    bench.step(3);
    ASSERT_EQ(queue->countHeld(), 3);
    ASSERT_TRUE(bench.game->join());
    bench.step();
    for (Peer peer : bench.peers()) {
        SCOPED_TRACE(static_cast<int>(peer));
        Spawner* s = bench.twin(spawner, peer);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->countHeld(), 2);
        EXPECT_EQ(s->getHoldQueue()->getFirstChild(), bench.twin(spawnerHeld[0], peer));
        // The joiner must have the spawner's circle and full ring mesh as well as its hold list,
        // although it was not there when the spawner was constructed.
        EXPECT_NE(s->circles.getFirstChild(), nullptr);
        EXPECT_EQ(s->ringMesh->knots.size(), size_t(Spawner::RING_KNOTS * Spawner::RING_KNOTS));
        EnemyQueueTimed* q = bench.twin(queue, peer);
        ASSERT_NE(q, nullptr);
        ASSERT_NE(q->getHoldQueue(), nullptr);
        EXPECT_EQ(q->getHoldQueue()->getParent(), nullptr);
        EXPECT_EQ(q->getFirstChild(), bench.twin(held[0], peer));
        ZeqBase* c = q->getHoldQueue()->getFirstChild();
        // Starts at 1 because held[0] has been released and is checked as the queue's first child;
        // the rest must be in the hold list in their original order.
        for (size_t i = 1; i < held.size(); ++i) {
            EXPECT_EQ(c, bench.twin(held[i], peer));
            EXPECT_TRUE(bench.twin(held[i], peer)->bIntangible);
            c = c ? static_cast<ZeqBase*>(c->next) : nullptr;
        }
    }
    // The next releases reach the joiner as they reach the client.
    ASSERT_TRUE(bench.stepUntil([&] { return queue->countHeld() == 1; }, 3.0));
    bench.step(2);
    for (Peer peer : bench.peers()) {
        EXPECT_EQ(bench.twin(queue, peer)->countHeld(), 1);
        EXPECT_EQ(bench.twin(queue, peer)->countLiveMembers(), 3);
    }
    bench.game->expectSameObjects(Peer::JOINER);
    bench.game->expectSameRandom(Peer::JOINER);
}

} // namespace enemy_queues_test
