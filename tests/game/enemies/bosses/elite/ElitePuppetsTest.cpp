// The two elite puppets on the two-peer bench, through their armed forms (the only ones a wave
// makes): health, points and damage masks of each class, the walk in step on every peer, the head
// frames, the hurt wobble that only a rendering peer shows, the pluck of a hit, and the death that
// clears every enemy shot and leaves nothing of the puppet behind.
#include "game/enemies/bosses/elite/ElitePuppets.h"

#include "engine/media/effects/BendQuad.h"
#include "game/effects/MeshSkin.h"
#include "game/enemies/bosses/elite/ForcesArmed.h"
#include "game/enemies/bosses/elite/NeedsArmed.h"
#include "game/enemies/creatures/CreatureKit.h"
#include "game/enemies/navigation/Navigator.h"
#include "game/projectiles/BulletDroppings.h"
#include "game/projectiles/pickups/Collectible.h"
#include "tests/game/enemies/bosses/PuppetBossBench.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace elite_puppets_test
{

using namespace puppetbosstest;

namespace
{

// A state no script knows: the puppet stands still and attacks only when a test fires.
constexpr int32_t STILL = 99;

// Puppets are spawned on the server and checked through their copies on both peers. Their scripts
// are parked in STILL, so that no attack of their own disturbs the counts of shots, calls and
// sounds.
struct ElitePuppetsTest : PuppetBossTest {
    // A puppet of the armed class, held at the point with its script stopped.
    template <class T> T* spawnStill(const V3& at = V3(0.0f, 100.0f, 0.0f))
    {
        // The script is stopped before the puppet is placed, so it cannot move away from the point
        // again. The closing step lets the client catch up before the test reads its copy.
        T* p = bench->spawn<T>();
        bench->onServer([&] { p->netGotoState(STILL, 0.0); });
        bench->place(p, at);
        bench->step();
        return p;
    }
    // Each armed class, made the way a wave makes it.
    struct Kind {
        // This must equal the registered class name, because the health test compares it with what
        // getClass reports on each peer.
        std::string name;
        // The fixture is passed in because kinds() is static and its lambdas have no test object
        // of their own to spawn from.
        std::function<ElitePuppet*(ElitePuppetsTest&)> spawn;
    };
    // The order matters: the health test pairs these entries with its table by index.
    static std::vector<Kind> kinds()
    {
        return {
            {"SpecialForcesArmed", [](ElitePuppetsTest& t) { return t.spawnStill<SpecialForcesArmed>(); }},
            {"SpecialForcesArmedPaired", [](ElitePuppetsTest& t) { return t.spawnStill<SpecialForcesArmedPaired>(); }},
            {"SpecialNeedsArmed", [](ElitePuppetsTest& t) { return t.spawnStill<SpecialNeedsArmed>(); }},
            {"SpecialNeedsArmedPaired", [](ElitePuppetsTest& t) { return t.spawnStill<SpecialNeedsArmedPaired>(); }},
        };
    }
    void removeFromServer(Enemy* e)
    {
        // Marking the puppet dead takes it off the field without dealing damage. The step
        // afterwards carries the removal through before the next puppet is spawned.
        bench->onServer([&] { e->bDead = true; });
        bench->step();
    }
};

} // namespace

TEST_F(ElitePuppetsTest, EachArmedClassHasItsHealthPointsAndDamageMasks)
{
    // One row for each entry of kinds(), in the same order. A class added there needs a row here,
    // or the loop reads past the end of the table. The paired forms differ in health and points
    // but keep the masks of their single form.
    const struct {
        int32_t health, points;
        uint32_t weak, resisted;
    } expected[] = {{80000, 50000, 4, 16}, {125000, 125000, 4, 16}, {100000, 75000, 128, 8}, {125000, 125000, 128, 8}};
    const std::vector<Kind> all = kinds();
    for (size_t i = 0; i < all.size(); ++i) {
        SCOPED_TRACE(all[i].name);
        ElitePuppet* p = all[i].spawn(*this);
        for (Peer peer : bench->peers()) {
            ElitePuppet* copy = bench->twin(p, peer);
            ASSERT_NE(copy, nullptr);
            // The name is narrowed character by character, which is enough for plain ASCII class
            // names.
            const UString name = copy->getClass()->getName();
            EXPECT_EQ(std::string(name.begin(), name.end()), all[i].name);
            EXPECT_EQ(copy->health.get(), expected[i].health);
            EXPECT_EQ(copy->points, expected[i].points);
            EXPECT_EQ(copy->weakMask, expected[i].weak);
            EXPECT_EQ(copy->resistMask, expected[i].resisted);
            EXPECT_NE(copy->head.pSkin, nullptr);
            EXPECT_NE(copy->bentSkin(1), nullptr);
            // The second limb is the mirror image of an unflipped one, hence the negative x scale.
            EXPECT_EQ(copy->bentLimbs[1].scale.x, -1.0f);
        }
        removeFromServer(p);
    }
}

TEST_F(ElitePuppetsTest, WalksInStepOnEveryPeer)
{
    for (const Kind& kind : kinds()) {
        SCOPED_TRACE(kind.name);
        ElitePuppet* p = kind.spawn(*this);
        bench->step(5);
        for (Peer peer : bench->peers()) {
            // The comparison is exact on purpose. Both peers must reach the same phase and height
            // from the same steps, so even a small drift is a failure.
            EXPECT_EQ(bench->twin(p, peer)->walkPhase, p->walkPhase);
            EXPECT_EQ(bench->twin(p, peer)->position.y, p->position.y);
        }
        bench->game->expectSameRandom();
        removeFromServer(p);
    }
}

TEST(ElitePuppetHeadTest, TheHeadRunsFromItsFirstFrameToItsLastAndBack)
{
    // The table fits a phase that rises from 0 to 1 over the first half and falls back over the
    // second, multiplied by the frame count and cut to a whole number. With 6 frames, phase 0.1
    // gives 0.2 * 6 = 1.2, so frame 1, and phase 0.95 gives 0.1 * 6 = 0.6, so frame 0. At 0.5 the
    // product is 6, one past the end, and must be held at 5.
    const struct {
        int32_t frames;
        float phase;
        int32_t index;
    } cases[] = {
        {6, 0.0f, 0},
        {6, 0.1f, 1},
        {6, 0.25f, 3},
        {6, 0.49f, 5},
        {6, 0.5f, 5},
        {6, 0.75f, 3},
        {6, 0.95f, 0},
        // A single frame always shows; no frames at all show the first slot.
        {1, 0.5f, 0},
        {1, 0.2f, 0},
        {0, 0.5f, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ElitePuppet::headFrame(c.frames, c.phase), c.index) << c.frames << " frames at " << c.phase;
}

TEST_F(ElitePuppetsTest, AHitHurtsOnlyTheRenderingPeerAndPlucksUnlessItKills)
{
    const struct {
        const char* kind;
        float pitchLow, pitchHigh;
    } plucks[] = {{"SpecialForcesArmed", -0.25f, -0.1f}, {"SpecialNeedsArmed", 0.0f, 0.75f}};
    for (const auto& c : plucks) {
        SCOPED_TRACE(c.kind);
        // Both branches are cast to the base class because the conditional operator needs one
        // common type. The name is turned into a std::string so that the text is compared and not
        // the addresses of two literals.
        ElitePuppet* p = std::string(c.kind) == "SpecialForcesArmed"
                             ? static_cast<ElitePuppet*>(spawnStill<SpecialForcesArmed>())
                             : static_cast<ElitePuppet*>(spawnStill<SpecialNeedsArmed>());
        Bullet* shot = bench->playerShot();
        bench->clearSounds();
        bench->damage(p, shot, 100, V3(10.0f, 100.0f, 0.0f));
        ElitePuppet* client = bench->twin(p, Peer::CLIENT);
        // One step of 0.125 s at 2 a second after the hit.
        EXPECT_NEAR(client->hurt, 0.75f, 0.01f);
        // The server draws nothing, so its copy must stay at exactly zero although the hit was
        // dealt there.
        EXPECT_EQ(p->hurt, 0.0f);
        // Hurt, the head holds its last frame.
        EXPECT_EQ(client->head.pSkin, creature::frameOf(client->headFrames, 5));
        EXPECT_EQ(bench->sounds(Peer::CLIENT, "quoblinPlucks").size(), 1u);
        // At 0.25 a step the remaining 0.75 is used up in three steps. Running eight and expecting
        // exactly 0 shows that the value stops there and does not go negative.
        bench->step(8);
        EXPECT_EQ(client->hurt, 0.0f);
        bench->clearSounds();
        // The damage is far above the health of either puppet, so this hit kills: the pluck must
        // stay silent and the burst of feathers sound once.
        bench->damage(p, shot, 10000000, V3(10.0f, 100.0f, 0.0f));
        EXPECT_TRUE(bench->sounds(Peer::CLIENT, "quoblinPlucks").empty());
        EXPECT_EQ(bench->sounds(Peer::CLIENT, "explosionFeathers").size(), 1u);
        bench->step();
    }
}

TEST_F(ElitePuppetsTest, TheFirstHitScattersFeathers)
{
    ElitePuppet* p = spawnStill<SpecialNeedsArmed>();
    ElitePuppet* client = bench->twin(p, Peer::CLIENT);
    bench->damage(p, bench->playerShot(), 100, V3(10.0f, 100.0f, 0.0f));
    // The time is read from the client's copy, where a value above zero shows that feathers were
    // released. A puppet that has released none yet must not be held back by the wait between two
    // releases.
    EXPECT_GT(client->lastFeatherTime, 0.0) << "the first hit may release feathers";
}

TEST_F(ElitePuppetsTest, DeathClearsEveryShotAndLeavesNothingOfThePuppet)
{
    const struct {
        const char* kind;
        const char* deathSound;
    } cases[] = {{"SpecialForcesArmed", "quoblingBossDie"}, {"SpecialNeedsArmed", "specialNeedsDie"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        // Another puppet's droppings are in flight too.
        auto* other = spawnStill<SpecialNeedsArmed>(V3(100.0f, 100.0f, 0.0f));
        ElitePuppet* p = std::string(c.kind) == "SpecialForcesArmed"
                             ? static_cast<ElitePuppet*>(spawnStill<SpecialForcesArmed>())
                             : static_cast<ElitePuppet*>(spawnStill<SpecialNeedsArmed>());
        // The ring is fired by the puppet that survives, so the empty shot layer below shows that
        // a death clears shots of other enemies as well. The ring has 16 droppings, and both peers
        // must hold them before the kill.
        bench->onServer([&] { other->fire(other->position, SpecialNeedsArmed::ATTACK_DROPPING_RING); });
        bench->step();
        for (Peer peer : bench->peers())
            ASSERT_EQ(childrenOf<BulletDroppings>(bench->gc(peer)->enemyShotLayer).size(), 16u);
        // These are the server's ids from before the kill. They serve for both peers because an
        // object has the same id on each, and a collectible counts as dropped by the death only if
        // its id is not among them.
        std::set<int32_t> before;
        for (const auto& e : bench->game->objects(Peer::SERVER))
            before.insert(e.id);
        // The ids of the circles and the navigator are gathered while the puppet lives. After the
        // kill its pointer and theirs must not be followed, so the search for leftovers works from
        // ids alone.
        std::vector<int32_t> parts;
        for (ZeqBase* circle = p->circles.getFirstChild(); circle; circle = static_cast<ZeqBase*>(circle->next))
            parts.push_back(circle->objectUID);
        parts.push_back(p->getNavigator()->objectUID);
        const int32_t id = p->objectUID;
        bench->clearSounds();
        bench->damage(p, bench->playerShot(), 10000000, p->position);
        EXPECT_EQ(bench->sounds(Peer::CLIENT, c.deathSound).size(), 1u);
        bench->step(2);
        for (Peer peer : bench->peers()) {
            SCOPED_TRACE(static_cast<int>(peer));
            EXPECT_TRUE(childrenOf<Bullet>(bench->gc(peer)->enemyShotLayer).empty());
            EXPECT_FALSE(holdsAnythingOf(peer, id, parts));
            size_t pickups = 0;
            for (const auto& e : bench->game->objects(peer))
                if (!before.count(e.id) && dynamic_cast<Collectible*>(bench->game->role(peer).lookupObject(e.id)))
                    ++pickups;
            // A gift, the three best foods, five random and ten plain ones.
            EXPECT_GE(pickups, 18u);
        }
        bench->game->expectSameObjects();
        // The bystander outlives the kill and has to go before the next round, which spawns a new
        // one at the same point.
        removeFromServer(other);
    }
}

TEST_F(ElitePuppetsTest, TheInfantsOverlayWavesFromItsLastRowAndKeepsItsFirst)
{
    ElitePuppet* p = spawnStill<SpecialNeedsArmed>();
    ElitePuppet* client = bench->twin(p, Peer::CLIENT);
    MeshSkin* mesh = client->overlaySkin();
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->_knotsX, 8);
    EXPECT_EQ(mesh->_knotsY, 8);
    // This is a copy of the resting grid, against which the moved knots are measured after the
    // steps.
    const std::vector<Vertex> rest = mesh->frozenGrid;
    ASSERT_EQ(rest.size(), 64u);
    bench->step(3);
    // Row 0 is the top edge; the wave grows down the rows.
    float firstRow = 0.0f, lastRow = 0.0f;
    for (int c = 0; c < 8; ++c) {
        // The knots lie row by row, 8 to a row, so column c of the last row is at c + 56.
        const auto first = static_cast<size_t>(c), last = static_cast<size_t>(c + 7 * 8);
        // The largest shift over the columns is kept, taken as |dx| + |dy|. The first row must
        // give exactly 0, while for the last row one moved knot is enough.
        firstRow = std::max(firstRow, std::fabs(mesh->knots[first].x - rest[first].x) +
                                          std::fabs(mesh->knots[first].y - rest[first].y));
        lastRow = std::max(lastRow, std::fabs(mesh->knots[last].x - rest[last].x) +
                                        std::fabs(mesh->knots[last].y - rest[last].y));
    }
    EXPECT_EQ(firstRow, 0.0f);
    EXPECT_GT(lastRow, 0.0f);
    SpecialForcesArmed* soldier = spawnStill<SpecialForcesArmed>(V3(-100.0f, 100.0f, 0.0f));
    EXPECT_EQ(bench->twin(soldier, Peer::CLIENT)->overlaySkin(), nullptr) << "the soldier has no overlay";
}

TEST_F(ElitePuppetsTest, TheFireCallsCarryPositionDepthAndAttackInSevenBytes)
{
    SpecialForcesArmed* soldier = spawnStill<SpecialForcesArmed>(V3(-50.0f, 120.0f, 0.0f));
    SpecialNeedsArmed* infant = spawnStill<SpecialNeedsArmed>(V3(50.0f, 80.0f, 0.0f));
    const struct {
        const char* call;
        std::function<void()> fire;
        V3 at;
        int32_t attack;
    } cases[] = {
        {"RPCSpecialForcesArmedFire", [&] { soldier->fire(V3(-50.0f, 120.0f, 2.5f), 3); }, V3(-50.0f, 120.0f, 2.5f), 3},
        {"RPCSpecialNeedsArmedFire", [&] { infant->fire(V3(50.0f, 80.0f, 0.0f), 1); }, V3(50.0f, 80.0f, 0.0f), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        bench->game->clearSentCalls();
        bench->onServer(c.fire);
        bench->step();
        const auto sent = bench->game->sentCalls(Peer::SERVER, c.call);
        ASSERT_EQ(sent.size(), 1u);
        // Three 16-bit floats take 6 bytes and a small attack number takes one. The positions used
        // here, such as 120 and 2.5, fit a 16-bit float exactly, so they can be compared without a
        // tolerance.
        EXPECT_EQ(sent[0].arguments.size(), 7u);
        float x = 0.0f, y = 0.0f, z = 0.0f;
        // The start value is one that no case sends, so a read that leaves it untouched fails the
        // comparison.
        int32_t attack = -1;
        auto args = sent[0].readArguments();
        args->doFloat16(x);
        args->doFloat16(y);
        args->doFloat16(z);
        args->doVarInt(attack);
        EXPECT_EQ(x, c.at.x);
        EXPECT_EQ(y, c.at.y);
        EXPECT_EQ(z, c.at.z);
        EXPECT_EQ(attack, c.attack);
    }
    // A fire call aimed at the other boss is damaged data.
    auto write = [](Packet& p) {
        float v = 0.0f;
        int32_t attack = 0;
        for (int i = 0; i < 3; ++i)
            p.doFloat16(v);
        p.doVarInt(attack);
    };
    EXPECT_TRUE(bench->clientRefuses(u"RPCSpecialForcesArmedFire", infant, write));
    EXPECT_TRUE(bench->clientRefuses(u"RPCSpecialNeedsArmedFire", soldier, write));
    // The same bytes are accepted when the call is aimed at its own class, which shows that the
    // two refusals above come from the target and not from the arguments.
    EXPECT_FALSE(bench->clientRefuses(u"RPCSpecialForcesArmedFire", soldier, write));
}

} // namespace elite_puppets_test
