// Plants swing out to their end point in the first second, sink and wobble throughout, shrink
// over the last 15 % of their time and are gone after it; popcorn falls and is kept while seen.
#include "game/projectiles/pickups/CollectiblePlant.h"

#include "PickupTestBed.h"

#include <cmath>

using namespace pickuptest;

using CollectiblePlantTest = PickupTest;

// Follows a plant frame by frame through its whole life on both peers, then checks popcorn's
// replicated values and its points. The plant's random lifetime is overwritten with the same fixed
// one on server and client, so its path, shrinking and removal can be predicted from its elapsed
// time.
TEST_F(CollectiblePlantTest, APlantOfOnePointTwoSecondsReachesItsEndShrinksAndGoes)
{
    auto* plant =
        make<CollectiblePlant>([&](CollectiblePlant* p) { p->spawn(-300.0f, 250.0f, 0.0f, 50.0f, 0xFF20C020u); });
    onBoth<CollectiblePlant>(plant, [&](CollectiblePlant* copy) {
        EXPECT_GE(copy->duration, 1.0);
        EXPECT_LT(copy->duration, 3.0);
        EXPECT_EQ(copy->endPoint.x, -250.0f);
        EXPECT_EQ(static_cast<uint32_t>(copy->color), 0xFF20C020u);
        // The spawn call leaves a duration from 1 up to 3 seconds; 1.2 puts the start of the
        // shrinking at 85 % of it, 1.02 seconds.
        copy->duration = 1.2;
        copy->elapsed = 0.0;
    });
    auto expectAt = [&](CollectiblePlant* p) {
        const double e = p->elapsed;
        const double t = std::min(e, 1.0);
        // The wobble swells until 1.2 seconds: at 1 second its reach is 16 * 1 / 1.2, about 13.3
        // units. The height falls steadily, from 250 to 186 by then.
        const double w = 16.0 * std::cos(p->wobbleFrequency * e + p->wobblePhase) * std::min(e / 1.2, 1.0);
        if (t >= 1.0) {
            EXPECT_NEAR(p->position.x, -250.0f + w, 0.01);
        }
        EXPECT_NEAR(p->position.y, 250.0 - 64.0 * e, 0.01);
    };
    auto* copy = game->copyOn(Peer::CLIENT, plant);
    ASSERT_NE(copy, nullptr);
    // Kept because the plant's pointer must not be followed once the object is gone; the last loop
    // looks the id up before each use.
    const int32_t id = plant->objectUID;
    int frames = 0;
    // The small tolerance absorbs rounding in the summed frame times, which could otherwise cost
    // an extra frame.
    while (plant->elapsed < 1.0 - 1e-9) {
        game->frame();
        ++frames;
    }
    expectAt(plant);
    expectAt(copy);
    EXPECT_EQ(plant->scale.x, 1.0f);
    while (plant->elapsed <= 1.02) {
        EXPECT_EQ(plant->scale.x, 1.0f) << plant->elapsed;
        game->frame();
    }
    EXPECT_LT(plant->scale.x, 1.0f);
    EXPECT_GT(plant->scale.x, 0.5f);
    EXPECT_EQ(copy->scale.x, plant->scale.x);
    while (game->server->lookupObject(id) && frames < 200) {
        EXPECT_LE(plant->elapsed, 1.2 + 1e-9);
        game->frame();
        ++frames;
    }
    // The client drops its copy only after hearing of the removal.
    game->frames(2);
    EXPECT_EQ(game->server->lookupObject(id), nullptr);
    EXPECT_EQ(game->client->lookupObject(id), nullptr);
}

TEST_F(CollectiblePlantTest, PopcornBelowTheFloorIsKeptWhileSeenAndPaysOnCollect)
{
    auto* corn = make<CollectiblePopcorn>([&](CollectiblePopcorn* p) { p->spawn(250.0f, 200.0f, 0.5f); });
    onBoth<CollectiblePopcorn>(corn, [&](CollectiblePopcorn* copy) {
        EXPECT_EQ(copy->scale.x, 0.5f);
        EXPECT_EQ(copy->points, 1000);
        EXPECT_GE(copy->frameIndex, 0);
        EXPECT_LT(copy->frameIndex, 3);
    });
    EXPECT_EQ(game->copyOn(Peer::CLIENT, corn)->frameIndex, corn->frameIndex);
    EXPECT_EQ(game->copyOn(Peer::CLIENT, corn)->velocity.y, corn->velocity.y);
    const int32_t before = player(Peer::CLIENT)->score.get();
    collect(corn);
    EXPECT_EQ(player(Peer::CLIENT)->score.get(), before + 1000);
}
