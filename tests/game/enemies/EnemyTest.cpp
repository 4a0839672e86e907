// Enemies: how a hit's damage is scaled, the kill with its points and counts, the drops with their
// exclusive kinds, limits and the key, timed fire and optional enemies leaving; and a kill on a
// server and a client over the emulated network.
#include "game/enemies/Enemy.h"

#include "engine/core/stream/Packet.h"
#include "engine/core/system/ZeqServices.h"
#include "engine/core/text/GameRandom.h"
#include "engine/media/fonts/FloatingText.h"
#include "engine/net/NetConnection.h"
#include "game/level/CoronaGlow.h"
#include "game/waves/Wave.h"
#include "support/SoloGame.h"
#include "support/TestSupport.h"
#include "tests/game/enemies/EnemyFixture.h"

#include <algorithm>
#include <set>

namespace enemytest
{

// The tests build a live server, put players, enemies and shots into it, and send hits through an
// enemy's collision circle, the way damage enters the game. TestEnemy and TestPickup record what
// the enemy code asks of them, such as hits, kills, shots and the class names of drops, and the
// tests compare these records with the wave statistics and scores. ServerWorld covers the rules
// that need one peer and stays the current network role for its whole life. The network tests run
// a server and a client instead, make the server current just while they change something, and
// then advance frames before comparing both sides.
ZEQ_REGISTER_CLASS(TestPickup, Collectible);
ZEQ_REGISTER_CLASS(TestEnemy, Enemy);

// The variant follows the base state. Writing and reading have to keep this same order, or the
// peers disagree about the item.
void TestPickup::netSerializeState(Packet& packet)
{
    Collectible::netSerializeState(packet);
    packet.doVarInt(variant);
}

// Power-ups and gifts raise one shared count in the statistics of whichever controller is current;
// other kinds leave it alone. The variant is stored so that a test can see which argument the
// enemy passed with a drop.
void TestPickup::spawnAsDrop(int32_t v, const V3& at)
{
    variant = v;
    Collectible::spawnAsDrop(v, at);
    if (kindName == u"CollectiblePowerup" || kindName == u"CollectibleGift") {
        if (GameControllerView* gc = GameControllerView::current()) gc->waveStatistics.powerupsSpawned.add(1);
    }
}

// Every class name yields a TestPickup, so drops can be counted by name without building the real
// items. The name is noted before the item exists, which makes the list a record of requests in
// the order they came.
GameObject* TestEnemy::createDropItem(const char16_t* className)
{
    made.emplace_back(className);
    auto* item = new TestPickup;
    item->kindName = className;
    return item;
}

// The root and its controller are read only after the server has started. Each player is
// registered before it is constructed and joins the player list last, with connection ids counting
// up from 1000.
ServerWorld::ServerWorld(const std::string& name, int32_t count, int32_t gameType) : engine(name)
{
    RuntimeClassManager::getInstance()->sortClasses();
    server = std::make_unique<MyServer>(gameType, 16, nullptr, u"KZ5", 0.01, u"host");
    NetRoleBase::setCurrent(nullptr);
    testsupport::openConnection(*server);
    server->start();
    // From here the server stays the current role, so test bodies can spawn and hit without
    // setting it themselves. The destructor takes it back.
    NetRoleBase::setCurrent(server.get());
    root = dynamic_cast<MyRootObject*>(server->root);
    gc = root->gameController;
    for (int32_t i = 0; i < count; ++i) {
        auto* record = new PlayerInfo;
        server->registerObject(record, 0);
        record->construct(1000u + static_cast<uint32_t>(i), root->getAvailablePlayerID(), u"P");
        record->netCallPostReplicate();
        root->playerInfoList->netAddChild(record);
        players.push_back(record);
    }
}

// The current context and the current role are globals that outlive this object. Both are cleared
// before the server is destroyed, so the next world, often the next case of the same loop, starts
// without pointers into this one.
ServerWorld::~ServerWorld()
{
    if (zeq) zeq->currentContext = nullptr;
    NetRoleBase::setCurrent(nullptr);
    server.reset();
}

// The circle sits on the owner's centre with radius 10. A factor of 1 is not written at all, so
// the ordinary cases also check that a new circle takes full damage by default.
CollisionCircle* ServerWorld::circleOn(GameObject* owner, float damageFactor)
{
    auto* circle = new CollisionCircle;
    server->registerObject(circle, 0);
    circle->attachTo(owner, V3(0.0f, 0.0f, 0.0f), 10.0f);
    if (damageFactor != 1.0f) circle->setDamageFactor(damageFactor);
    return circle;
}

// With a null player the shot has no owner, which is how a test makes a kill that nobody is paid
// for.
GameObject* ServerWorld::shotOf(PlayerInfo* player)
{
    auto* shot = new OwnedObject;
    server->registerObject(shot, 0);
    gc->playerShotLayer->netAddChild(shot);
    if (player) shot->setPlayerOwner(player);
    return shot;
}

// Repeated hits on an enemy go through its first circle, and one is made only if there is none. A
// test that needs a special damage factor must therefore attach its circle before the first hit.
void ServerWorld::hit(Enemy* e, GameObject* shot, int32_t amount, int32_t kindMask)
{
    auto* circle = dynamic_cast<CollisionCircle*>(e->circles.getFirstChild());
    if (!circle) circle = circleOn(e);
    circle->damageOwner(shot, amount, kindMask, e->position);
}

} // namespace enemytest

namespace enemy_test
{

using namespace testsupport;

using namespace enemytest;

namespace
{

// Kinds are single bits that are matched against the immune, resist and weak masks, so a hit of
// one kind must not set off a mask that holds only the other.
constexpr uint32_t KIND_A = 1;
constexpr uint32_t KIND_B = 2;

// The three masks hold kind bits, cap is the most one hit may take, and expected is the health
// lost. Both -1 and 0 leave the hit uncapped.
struct DamageCase {
    const char* what;
    int32_t amount;
    float damageFactor;
    uint32_t immune, resist, weak;
    int32_t difficulty;
    int32_t players;
    int32_t cap;
    int32_t expected;
};

} // namespace

TEST(EnemyTest, DamageIsScaledByKindDifficultyPlayersAndCap)
{
    // Resistance alone turns 100 into 85. With weakness as well the factors multiply: 100 x 0.85 x
    // 1.25 = 106.25, and the fraction is lost. Difficulty 2 alone divides by 3, as the network
    // test shows with 60 becoming 20; three players lower the result further, here from 33 to 20.
    const DamageCase cases[] = {
        {"plain", 100, 1.0f, 0, 0, 0, 0, 1, -1, 100},
        {"difficulty 2, three players", 100, 1.0f, 0, 0, 0, 2, 3, -1, 20},
        {"resisted and weak", 100, 1.0f, 0, KIND_A, KIND_A, 0, 1, -1, 106},
        {"resisted", 100, 1.0f, 0, KIND_A, 0, 0, 1, -1, 85},
        {"weak to another kind", 100, 1.0f, 0, 0, KIND_B, 0, 1, -1, 100},
        {"immune", 100, 1.0f, KIND_A, 0, 0, 0, 1, -1, 0},
        {"capped at 50", 80, 1.0f, 0, 0, 0, 0, 1, 50, 50},
        {"cap 0 caps nothing", 80, 1.0f, 0, 0, 0, 0, 1, 0, 80},
        {"circle that takes no damage", 100, 0.0f, 0, 0, 0, 0, 1, -1, 0},
        {"half-damage circle", 100, 0.5f, 0, 0, 0, 0, 1, -1, 50},
    };
    for (const DamageCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A new world for each case starts the statistics from zero, so the destruction counter
        // can be compared with this single hit.
        ServerWorld world("damage", c.players);
        world.gc->difficulty = c.difficulty;
        auto* e = world.spawn(1000);
        e->immuneMask = c.immune;
        e->resistMask = c.resist;
        e->weakMask = c.weak;
        e->maxDamagePerHit = c.cap;
        CollisionCircle* circle = world.circleOn(e, c.damageFactor);
        GameObject* shot = world.shotOf(world.player(0));
        circle->damageOwner(shot, c.amount, static_cast<int32_t>(KIND_A), V3());
        EXPECT_EQ(e->health.get(), 1000 - c.expected);
        // A hit that takes nothing is reported separately and never reaches the list of hits. With
        // 1000 health no case kills, so the destruction counter equals the full damage.
        EXPECT_EQ(e->hits.size(), c.expected > 0 ? 1u : 0u);
        EXPECT_EQ(e->noDamageHits, c.expected > 0 ? 0 : 1);
        EXPECT_EQ(world.gc->waveStatistics.destructionCounter.get(), c.expected);
    }
}

// Weakness raises 2000000000 by a quarter to 2500000000, more than the 2147483647 an int32_t can
// hold. The result has to stop at that maximum; if it wrapped to a negative number, the hit would
// heal. The health left, 1000 - 2147483647, still fits.
TEST(EnemyTest, AnAmountBeyondTheIntegersKillsWithTheLargestDamage)
{
    ServerWorld world("huge", 1);
    auto* e = world.spawn(1000);
    e->weakMask = KIND_A;
    CollisionCircle* circle = world.circleOn(e);
    circle->damageOwner(world.shotOf(world.player(0)), 2000000000, static_cast<int32_t>(KIND_A), V3());
    EXPECT_EQ(e->health.get(), 1000 - INT32_MAX);
    EXPECT_EQ(e->kills, 1);
    // Only the health the enemy still had is credited, not the size of the hit.
    EXPECT_EQ(world.gc->waveStatistics.destructionCounter.get(), 1000);
}

TEST(EnemyTest, TheKillingHitAwardsPointsOnceAndLaterHitsDoNothing)
{
    ServerWorld world("kill", 1);
    world.gc->difficulty = 1;
    auto* e = world.spawn(50);
    e->points = 100;
    // Spawning already enters the enemy and its 50 health into the wave's statistics, before
    // anything is hit.
    EXPECT_EQ(world.gc->waveStatistics.enemiesSpawned.get(), 1);
    EXPECT_EQ(world.gc->waveStatistics.destructionRemaining.get(), 50);
    GameObject* shot = world.shotOf(world.player(0));
    const int32_t before = world.player(0)->score.get();

    // Halved to 15, this leaves 35 of the 50 health, so there is no kill yet.
    world.hit(e, shot, 30);
    EXPECT_EQ(e->kills, 0);
    world.hit(e, shot, 30); // difficulty 1 divides by 2: 15 + 15 = 30 of 50
    world.hit(e, shot, 60); // 30 more: -10
    EXPECT_EQ(e->health.get(), -10);
    EXPECT_EQ(e->kills, 1);
    EXPECT_EQ(e->hits.back(), true);
    EXPECT_TRUE(e->bDead);
    // 100 x 3 on difficulty 1, and the early bird's 1000 for the wave's first kill.
    EXPECT_EQ(world.player(0)->score.get() - before, 1300);
    EXPECT_EQ(world.player(0)->multiKillCount, 1);
    EXPECT_EQ(world.gc->waveStatistics.enemiesKilled.get(), 1);
    // The three hits count as 15 + 15 + 20: the last took 30, but only 20 were left.
    EXPECT_EQ(world.gc->waveStatistics.destructionCounter.get(), 50); // no more than the health left

    // A second bullet in the same frame neither kills twice nor pays twice.
    world.hit(e, shot, 60);
    EXPECT_EQ(e->kills, 1);
    // The late hit is not even recorded, so the dead enemy ignores it before any damage is worked
    // out.
    EXPECT_EQ(e->hits.size(), 3u);
    EXPECT_EQ(world.player(0)->score.get() - before, 1300);

    // A killer without a player earns nothing; the kill still counts.
    auto* other = world.spawn(10);
    // The points are set so that a payment made by mistake would show in the player's score.
    other->points = 100;
    world.hit(other, world.shotOf(nullptr), 100);
    EXPECT_EQ(other->kills, 1);
    EXPECT_EQ(world.player(0)->score.get() - before, 1300);
    EXPECT_EQ(world.gc->waveStatistics.enemiesKilled.get(), 2);
}

// Each of the first three kinds has an even chance on its own, so without the rule many of the 200
// enemies would drop two or three of them. The final checks make sure the rule does not hold
// merely because one kind never appears.
TEST(EnemyTest, TheFirstThreeDropKindsAreNeverDroppedTogether)
{
    ServerWorld world("exclusive", 4);
    Wave wave;
    // Generous drops raise the wave limit, so that a missing item is due to the exclusive rule and
    // not to the limit.
    wave.bGenerousDrops = true;
    wave.controllerLink.set(world.gc);
    world.gc->currentWave = &wave;
    std::set<std::u16string> firstKinds{u"CollectiblePowerup", u"CollectibleGift"};
    int withFood1 = 0, withPowerup = 0, withGift = 0;
    for (uint32_t seed = 1; seed <= 200; ++seed) {
        // The multiplication wraps around at 32 bits and spreads neighbouring seeds far apart. The
        // multiplier is odd, so no two of the 200 seeds coincide, and a failure can be repeated
        // from the seed it prints.
        gameRandom.seed(seed * 2654435761u);
        // Without this reset the drops of earlier seeds would use up the wave's limit, and later
        // enemies would drop no power-ups or gifts.
        world.gc->waveStatistics.powerupsSpawned = 0;
        auto* e = world.spawn(1);
        for (int32_t k = 0; k < 3; ++k) {
            e->dropChance[k] = 0.5f;
            e->dropCount[k] = 1;
        }
        e->dropChance[3] = 1.0f; // the empty kind makes nothing
        e->dropCount[3] = 5;
        // A certain drop of two coins shows that the exclusive rule leaves the later kinds alone.
        e->dropChance[6] = 1.0f;
        e->dropCount[6] = 2;
        world.hit(e, world.shotOf(world.player(0)), 10);
        int first = 0;
        for (const std::u16string& name : e->made)
            if (firstKinds.count(name)) ++first;
        const bool food1 = std::count(e->made.begin(), e->made.end(), u"CollectibleFood") > 0;
        // Food adds one however many were made, while power-ups and gifts add one for each item.
        // As each kind has a count of 1, a sum above 1 means that two kinds came together.
        first += food1 ? 1 : 0;
        EXPECT_LE(first, 1) << "seed " << seed;
        withFood1 += food1;
        withPowerup += std::count(e->made.begin(), e->made.end(), u"CollectiblePowerup") > 0;
        withGift += std::count(e->made.begin(), e->made.end(), u"CollectibleGift") > 0;
        EXPECT_EQ(std::count(e->made.begin(), e->made.end(), u"CollectibleCoin"), 2);
    }
    // Each of the three still drops sometimes.
    EXPECT_GT(withFood1, 0);
    EXPECT_GT(withPowerup, 0);
    EXPECT_GT(withGift, 0);
}

// Three enemies offer nine items each, 27 in all. One enemy alone cannot reach the generous limits
// of 10 and 20, so those cases also prove that the count carries over from one enemy to the next.
TEST(EnemyTest, PowerupsAndGiftsStopAtTheWaveLimit)
{
    struct Case {
        const char* what;
        int32_t kind;
        bool generous;
        bool noPowerups;
        int32_t expected;
    };
    // One player: one power-up, two gifts a wave, ten times that with generous drops.
    for (const Case& c : {Case{"power-ups", 0, false, false, 1}, Case{"gifts", 1, false, false, 2},
                          Case{"generous power-ups", 0, true, false, 10}, Case{"generous gifts", 1, true, false, 20},
                          Case{"no power-ups handicap", 0, false, true, 0}}) {
        SCOPED_TRACE(c.what);
        ServerWorld world("limits", 1);
        Wave wave;
        wave.bGenerousDrops = c.generous;
        wave.controllerLink.set(world.gc);
        world.gc->currentWave = &wave;
        // The handicap forbids power-ups outright: the limit would still allow one, yet none may
        // appear.
        world.gc->missionUnlockables[Enemy::HANDICAP_NO_POWERUPS] = c.noPowerups;
        int32_t made = 0;
        for (int32_t n = 0; n < 3; ++n) {
            auto* e = world.spawn(1);
            e->dropChance[c.kind] = 1.0f;
            e->dropCount[c.kind] = 9;
            world.hit(e, world.shotOf(world.player(0)), 10);
            made += static_cast<int32_t>(e->made.size());
        }
        EXPECT_EQ(made, c.expected);
    }
}

TEST(EnemyTest, OnlyAnEnemyKilledOnScreenReleasesItsDrops)
{
    ServerWorld world("visible", 1);
    ASSERT_NE(world.gc->worldContext, nullptr);
    // The on-screen check needs a current context to measure the enemy's position against. The
    // destructor of ServerWorld clears it again.
    zeq->currentContext = world.gc->worldContext;
    auto* far = world.spawn(1, V3(0.0f, -4096.0f, 0.0f));
    auto* near = world.spawn(1, V3(0.0f, 0.0f, 0.0f));
    for (Enemy* e : {static_cast<Enemy*>(far), static_cast<Enemy*>(near)}) {
        // Both enemies get one certain drop, so their position is the only thing that can make the
        // results differ.
        e->dropChance[6] = 1.0f;
        e->dropCount[6] = 1;
    }
    world.hit(far, world.shotOf(world.player(0)), 10);
    EXPECT_TRUE(far->made.empty());
    EXPECT_EQ(world.gc->pickupLayer->getFirstChild(), nullptr);
    world.hit(near, world.shotOf(world.player(0)), 10);
    EXPECT_EQ(near->made.size(), 1u);
    auto* item = dynamic_cast<TestPickup*>(world.gc->pickupLayer->getFirstChild());
    ASSERT_NE(item, nullptr);
    // The enemy passes 2 as the argument for this drop slot, and TestPickup keeps it as its
    // variant.
    EXPECT_EQ(item->variant, 2);
    // The item has moved out of the enemy's container into the pickup layer; it must not stay in
    // both.
    EXPECT_EQ(near->getDropContainer()->getFirstChild(), nullptr);
}

TEST(EnemyTest, AKeyCarrierDropsAKeyUnlessItsContainerIsAlreadyFilled)
{
    ServerWorld world("key", 1);
    auto* carrier = world.spawn(1);
    // The glow is what marks an enemy as a key carrier. No drop chance is set here, so the key is
    // the only item that can come out.
    carrier->spawnCoronaGlow();
    ASSERT_TRUE(carrier->coronaGlow.isSet());
    EXPECT_EQ(carrier->coronaGlow.get()->getParent(), world.gc->layer(7));
    world.hit(carrier, world.shotOf(world.player(0)), 10);
    ASSERT_EQ(carrier->made.size(), 1u);
    EXPECT_EQ(carrier->made[0], u"CollectibleKey");

    // Items the subclass put in the container are all that is released: no random drops, no key.
    auto* filled = world.spawn(1);
    filled->spawnCoronaGlow();
    filled->dropChance[6] = 1.0f;
    filled->dropCount[6] = 3;
    auto* own = new TestPickup;
    world.server->registerObject(own, 0);
    // The item is registered before it goes into the container, because the enemy only releases it
    // later and does not create it.
    filled->addDrop(own);
    world.hit(filled, world.shotOf(world.player(0)), 10);
    EXPECT_TRUE(filled->made.empty());
    EXPECT_EQ(own->getParent(), world.gc->pickupLayer);
}

TEST(EnemyTest, TimedFireWaitsARandomPauseThenShootsBursts)
{
    ServerWorld world("fire", 1);
    auto* e = world.spawn(10);
    e->fireIntervalMin = 1.0;
    e->fireIntervalMax = 2.0;
    e->shotsPerBurst = 3;
    e->burstShotInterval = 0.1;
    e->fireParameter = 7;
    // The first tick fires nothing and only sets the time. With pauses from 1 to 2 seconds, 1.25
    // times the pause lies between 1.25 and 2.5.
    e->tick(10.0, 0.0);
    // Without a first delay the first burst comes after 1.25 times a random pause.
    EXPECT_GE(e->nextFireTime, 10.0 + 1.25);
    EXPECT_LT(e->nextFireTime, 10.0 + 2.5);
    const double first = e->nextFireTime;
    e->tick(first, 0.0);
    EXPECT_TRUE(e->shots.empty()); // only once the time has passed
    e->tick(first + 0.01, 0.0);
    ASSERT_EQ(e->shots.size(), 1u);
    EXPECT_EQ(e->shots[0], 7);
    // The next shot is timed from the tick that fired, not from the moment the shot was due, so a
    // late tick pushes the rest of the burst back.
    EXPECT_DOUBLE_EQ(e->nextFireTime, first + 0.01 + 0.1);
    // The second shot is due at first + 0.11 and fires at 0.12; the third is due at 0.22 and fires
    // at 0.23. That ends the burst of three, and the next pause is drawn from 1 to 2 seconds
    // without the factor 1.25.
    e->tick(first + 0.12, 0.0);
    e->tick(first + 0.23, 0.0);
    EXPECT_EQ(e->shots.size(), 3u);
    EXPECT_GE(e->nextFireTime, first + 0.23 + 1.0);
    EXPECT_LT(e->nextFireTime, first + 0.23 + 2.0);

    auto* delayed = world.spawn(10);
    // Equal limits remove the chance from the pause. Without a first delay the time would be 3 +
    // 1.25 = 4.25, so 3.5 shows that the delay replaces the random pause.
    delayed->fireIntervalMin = 1.0;
    delayed->fireIntervalMax = 1.0;
    delayed->fireFirstDelay = 0.5;
    delayed->tick(3.0, 0.0);
    EXPECT_DOUBLE_EQ(delayed->nextFireTime, 3.5);
}

TEST(EnemyTest, AnOptionalEnemyLeavesTwoSecondsAfterTheRequiredOnes)
{
    ServerWorld world("optional", 1);
    auto* e = world.spawn(10);
    e->setOptional();
    EXPECT_FALSE(e->bRequired);
    EXPECT_TRUE(e->bOptional);
    // Exactly two seconds is not enough: the enemy stays and is counted as a secondary one. It
    // leaves on the next tick, at 2.02.
    world.gc->timeWithoutPrimaryEnemies = 2.0;
    e->tick(1.0, 0.02);
    EXPECT_EQ(world.gc->secondaryEnemyCount, 1);
    EXPECT_EQ(e->vanishes, 0);
    world.gc->timeWithoutPrimaryEnemies = 2.02;
    e->tick(1.02, 0.02);
    EXPECT_EQ(e->vanishes, 1);
    // Leaving marks the enemy dead just as a kill does, but it pays no points and makes no drops.
    EXPECT_TRUE(e->bDead);
    EXPECT_EQ(world.player(0)->score.get(), 0);
    EXPECT_TRUE(e->made.empty());
}

TEST(EnemyTest, WeaponTypesFollowThePlanetAndTheUnlockables)
{
    ServerWorld world("weapons", 1);
    // Collects the types from 1000 draws of each generator. Comparing whole sets catches a type
    // that should not appear as well as one that is missing, and so many draws make it very
    // unlikely that a possible type is missed by chance.
    auto typesSeen = [&] {
        std::set<int32_t> seen;
        for (int32_t i = 0; i < 1000; ++i)
            seen.insert(Enemy::pickRandomWeaponType(false));
        // The shared generator only inside a body every peer runs.
        world.server->bExecutesOnServer = world.server->bExecutesOnClient = true;
        for (int32_t i = 0; i < 1000; ++i)
            seen.insert(Enemy::pickRandomWeaponType(true));
        world.server->bExecutesOnServer = world.server->bExecutesOnClient = false;
        return seen;
    };
    world.gc->planet = 0;
    EXPECT_EQ(typesSeen(), (std::set<int32_t>{0, 1, 2, 7, 10}));
    world.gc->planet = 3;
    EXPECT_EQ(typesSeen(), (std::set<int32_t>{0, 1, 2, 4, 7, 8, 9, 10, 11, 12}));
    // Back on planet 0, so whatever joins the first five types comes from the two unlockables.
    // Type 5 appears in this case alone.
    world.gc->planet = 0;
    world.gc->unlockables[Enemy::UNLOCKABLE_WEAPON_RUSH] = true;
    world.gc->unlockables[Enemy::UNLOCKABLE_PLASMA] = true;
    EXPECT_EQ(typesSeen(), (std::set<int32_t>{0, 1, 2, 4, 5, 7, 8, 9, 10, 11, 12}));
}

namespace
{

// Lists id and class name in the order of the layer, so comparing two peers' lists also compares
// the order of their items.
std::vector<std::pair<int32_t, std::u16string>> pickupsOf(const NetRole& role)
{
    std::vector<std::pair<int32_t, std::u16string>> items;
    GameController* gc = SoloGame::root(role)->gameController;
    for (ZeqBase* c = gc->pickupLayer->getFirstChild(); c; c = static_cast<ZeqBase*>(c->next))
        items.emplace_back(c->objectUID, std::u16string(c->getClass()->name.c_str()));
    return items;
}

} // namespace

TEST(EnemyNetworkTest, AKillGivesTheSamePointsDropsAndCountsOnServerAndClient)
{
    NetTestEngine engine("enemy-kill");
    SoloGame game(engine);
    // The client must have its initial state, its player and its pickup layer first, because the
    // code below reaches into the client's controller directly.
    ASSERT_TRUE(game.runUntil([&] {
        MyRootObject* root = SoloGame::root(*game.client);
        return root && root->findPlayerInfoByConnection(game.client->hostUID) && root->gameController &&
               root->gameController->pickupLayer && !game.client->bAwaitingInitialState;
    }));

    TestEnemy* enemy = nullptr;
    CollisionCircle* circle = nullptr;
    GameObject* shot = nullptr;
    NetRoleBase::setCurrent(game.server.get());
    {
        MyRootObject* root = SoloGame::root(*game.server);
        GameController* gc = root->gameController;
        // The difficulty is written into each controller by hand, so both peers scale damage and
        // points from the same value.
        gc->difficulty = SoloGame::root(*game.client)->gameController->difficulty = 2;
        PlayerInfo* player = root->findPlayerInfoByConnection(game.client->hostUID);
        enemy = new TestEnemy;
        // Three slots with two certain items each and three coins from slot 7 make the nine items
        // expected at the end.
        for (int32_t k : {6, 8, 16}) {
            enemy->dropChance[k] = 1.0f;
            enemy->dropCount[k] = 2;
        }
        enemy->dropChance[7] = 1.0f; // coins of a random type
        enemy->dropCount[7] = 3;
        game.server->registerObject(enemy, 0);
        gc->enemyLayer->netAddChild(enemy);
        enemy->construct();
        enemy->setHealth(30, -1);
        enemy->netSetPosition(10.0f, 20.0f);
        circle = new CollisionCircle;
        game.server->registerObject(circle, 0);
        circle->attachTo(enemy, V3(0.0f, 0.0f, 0.0f), 12.0f);
        enemy->netCallPostReplicate();
        auto* owned = new OwnedObject;
        game.server->registerObject(owned, 0);
        gc->playerShotLayer->netAddChild(owned);
        owned->setPlayerOwner(player);
        shot = owned;
    }
    NetRoleBase::setCurrent(nullptr);
    game.frame();
    game.frame();
    // The id is kept because the enemy is gone after the kill; from then on it can only be looked
    // up, not reached through the pointer.
    const int32_t enemyId = enemy->objectUID;
    auto* onClient = dynamic_cast<TestEnemy*>(game.client->lookupObject(enemyId));
    ASSERT_NE(onClient, nullptr);
    EXPECT_EQ(onClient->health.get(), 30);
    ASSERT_NE(onClient->getDropContainer(), nullptr);
    ASSERT_NE(onClient->getNavigator(), nullptr);
    // The navigator and the drop container are objects of their own, so they too must carry the
    // same ids on both peers.
    EXPECT_EQ(onClient->getNavigator()->objectUID, enemy->getNavigator()->objectUID);
    EXPECT_EQ(onClient->getNavigator()->getOwner(), onClient);
    EXPECT_EQ(onClient->getDropContainer()->objectUID, enemy->getDropContainer()->objectUID);

    // The damage indicator shows on the client only.
    for (const NetRole* role :
         {static_cast<const NetRole*>(game.server.get()), static_cast<const NetRole*>(game.client.get())})
        SoloGame::root(*role)->gameController->unlockables[Enemy::UNLOCKABLE_DAMAGE_INDICATOR] = true;

    // Two hits: 60 / 3 = 20, then the kill.
    for (int i = 0; i < 2; ++i) {
        NetRoleBase::setCurrent(game.server.get());
        circle->damageOwner(shot, 60, 1, enemy->position);
        NetRoleBase::setCurrent(nullptr);
        game.frame();
    }
    game.frame();
    game.frame();

    EXPECT_EQ(game.server->lookupObject(enemyId), nullptr);
    EXPECT_EQ(game.client->lookupObject(enemyId), nullptr);
    for (const NetRole* role :
         {static_cast<const NetRole*>(game.server.get()), static_cast<const NetRole*>(game.client.get())}) {
        MyRootObject* root = SoloGame::root(*role);
        PlayerInfo* player = root->findPlayerInfoByConnection(game.client->hostUID);
        SCOPED_TRACE(role->isServer() ? "server" : "client");
        EXPECT_EQ(player->score.get(), 360 + 1000); // 40 x 9 on difficulty 2, and the early bird
        EXPECT_EQ(player->multiKillCount, 1);
        EXPECT_EQ(root->gameController->waveStatistics.enemiesKilled.get(), 1);
        EXPECT_EQ(root->gameController->waveStatistics.enemiesSpawned.get(), 1);
        // The two hits count as 20 + 10, as only 10 health was left for the second.
        EXPECT_EQ(root->gameController->waveStatistics.destructionCounter.get(), 30);
    }
    auto popups = [](const NetRole& role) {
        std::vector<std::u16string> texts;
        ZeqBase* layer = SoloGame::root(role)->gameController->effectsLayer;
        for (ZeqBase* c = layer->getFirstChild(); c; c = static_cast<ZeqBase*>(c->next))
            if (auto* text = dynamic_cast<FloatingText*>(c)) texts.emplace_back(text->text.c_str());
        return texts;
    };
    EXPECT_TRUE(popups(*game.server).empty());
    // The indicator shows the damage of the hit, so the killing hit also reads 20 although it had
    // only 10 health to take.
    EXPECT_EQ(popups(*game.client), (std::vector<std::u16string>{u"-20", u"-20"}));
    const auto serverItems = pickupsOf(*game.server);
    EXPECT_EQ(serverItems.size(), 9u);
    EXPECT_EQ(pickupsOf(*game.client), serverItems);
    // Each item was placed where the enemy died.
    for (const auto& [id, name] : serverItems) {
        auto* a = dynamic_cast<TestPickup*>(game.server->lookupObject(id));
        auto* b = dynamic_cast<TestPickup*>(game.client->lookupObject(id));
        ASSERT_TRUE(a && b);
        EXPECT_FLOAT_EQ(b->position.x, 10.0f);
        EXPECT_FLOAT_EQ(b->position.y, 20.0f);
    }
    expectSameWorld(*game.server, *game.client);
}

// Everything happens to the enemy before the client has finished joining. Its health, flags,
// navigator, container and glow must therefore arrive with the initial state and not through the
// calls that first set them.
TEST(EnemyNetworkTest, AClientThatJoinsLaterSeesTheEnemyAsItIs)
{
    NetTestEngine engine("enemy-late");
    SoloGame game(engine);
    TestEnemy* enemy = nullptr;
    NetRoleBase::setCurrent(game.server.get());
    {
        GameController* gc = SoloGame::root(*game.server)->gameController;
        enemy = new TestEnemy;
        game.server->registerObject(enemy, 0);
        gc->enemyLayer->netAddChild(enemy);
        enemy->construct();
        enemy->setHealth(30, -1);
        auto* circle = new CollisionCircle;
        game.server->registerObject(circle, 0);
        circle->attachTo(enemy, V3(0.0f, 0.0f, 0.0f), 12.0f);
        enemy->netCallPostReplicate();
        auto* shot = new OwnedObject;
        game.server->registerObject(shot, 0);
        gc->playerShotLayer->netAddChild(shot);
        circle->damageOwner(shot, 10, 1, V3());
        enemy->setOptional();
        enemy->coronaSize = 8.0f;
        enemy->spawnCoronaGlow();
    }
    NetRoleBase::setCurrent(nullptr);
    ASSERT_TRUE(game.runUntil(
        [&] { return !game.client->bAwaitingInitialState && game.client->lookupObject(enemy->objectUID) != nullptr; }));
    game.frame();
    auto* onClient = dynamic_cast<TestEnemy*>(game.client->lookupObject(enemy->objectUID));
    ASSERT_NE(onClient, nullptr);
    // The difficulty is not fixed in this test, so the exact loss is left open; what matters is
    // that both peers hold the same reduced health.
    EXPECT_LT(enemy->health.get(), 30);
    EXPECT_EQ(onClient->health.get(), enemy->health.get());
    EXPECT_FALSE(onClient->bRequired);
    EXPECT_TRUE(onClient->bOptional);
    ASSERT_NE(onClient->getNavigator(), nullptr);
    EXPECT_EQ(onClient->getNavigator()->objectUID, enemy->getNavigator()->objectUID);
    ASSERT_NE(onClient->getDropContainer(), nullptr);
    EXPECT_EQ(onClient->getDropContainer()->objectUID, enemy->getDropContainer()->objectUID);
    ASSERT_TRUE(onClient->coronaGlow.isSet());
    EXPECT_EQ(onClient->coronaGlow.get()->objectUID, enemy->coronaGlow.get()->objectUID);
    EXPECT_EQ(onClient->coronaGlow.get()->state, CoronaGlow::STATE_APPEAR);
    expectSameWorld(*game.server, *game.client);
}

} // namespace enemy_test
