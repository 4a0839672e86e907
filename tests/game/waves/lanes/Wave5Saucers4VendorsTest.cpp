// The saucers and vendor tracks on the enemy bench, played as global wave 43 on an 800 x 480 screen
// at zoom 1 (half sizes 400 x 240): the formation every peer and a late joiner build alike, the
// dancers' start phases as the build's only shared draws in creation order, the saucers' drop and
// their warning and beam taking turns, the tracks with their groups and members by the table, and
// a track that never holds more than three groups, closing up when one is gone.
#include "game/waves/lanes/Wave5Saucers4Vendors.h"

#include "game/enemies/NavEnemy.h"
#include "game/enemies/creatures/QuoblinVariants.h"
#include "game/enemies/creatures/Quobling.h"
#include "game/enemies/formations/EnemyQueues.h"
#include "game/enemies/navigation/NavCurveCommands.h"
#include "game/enemies/navigation/NavHoldCommands.h"
#include "game/enemies/navigation/NavMoveCommands.h"
#include "game/enemies/navigation/NavPathRiders.h"
#include "game/enemies/navigation/PathRunner.h"
#include "game/enemies/obstacles/Barrier5.h"
#include "game/enemies/saucers/UfoPilots.h"
#include "tests/game/waves/lanes/LaneWaveBench.h"

#include <cmath>
#include <numbers>

namespace wave5_saucers4_vendors_test
{

using namespace lanewavetest;

// Builds the wave through a recording probe and reads back the command scripts, then steps the
// bench and watches them play out. The table of kinds is the common reference: it tells which seat
// of a group is filled and by which class. Tracks, queues and groups are matched by their place in
// build order, so a change in that order would break the look-ups even if the wave looked the
// same. The draw test replays the generator's state from before the build, and the last two tests
// add the saucers' content before they step.
const char* const FORMATION = "Wave 43 (Wave5Saucers4VendorsProbe): 197 objects: 16 Barrier5Type2, 4 EnemyQueueKeepN, "
                              "48 NavEnemy, 4 PathRunner, 36 Quoblin, 36 QuoblinHeavy, 48 Quobling, 5 UfoPilot";
constexpr float PI = std::numbers::pi_v<float>;

class Wave5Saucers4VendorsProbe : public Wave5Saucers4Vendors
{
    ZEQ_DECLARE_CLASS();

public:
    void local_createWave() override
    {
        // recordBuild keeps the generator's state from before the build, which is where the replay
        // in the draw test starts.
        recordBuild([this] { Wave5Saucers4Vendors::local_createWave(); });
    }
};
ZEQ_REGISTER_CLASS(Wave5Saucers4VendorsProbe, Wave5Saucers4Vendors);

using Member = Wave5Saucers4Vendors::Member;
// The members by group, as the table of kinds gives them.
const Member KINDS[12][3] = {
    {Member::YOUNG, Member::YOUNG, Member::YOUNG},    {Member::YOUNG, Member::YOUNG, Member::YOUNG},
    {Member::YOUNG, Member::YOUNG, Member::YOUNG},    {Member::YOUNG, Member::GROWN, Member::YOUNG},
    {Member::BARRIER, Member::NONE, Member::BARRIER}, {Member::GROWN, Member::YOUNG, Member::GROWN},
    {Member::GROWN, Member::GROWN, Member::GROWN},    {Member::GROWN, Member::HEAVY, Member::GROWN},
    {Member::BARRIER, Member::NONE, Member::BARRIER}, {Member::HEAVY, Member::GROWN, Member::HEAVY},
    {Member::HEAVY, Member::HEAVY, Member::HEAVY},    {Member::HEAVY, Member::HEAVY, Member::HEAVY}};

const ClassRecord* classOf(Member kind)
{
    switch (kind) {
    case Member::YOUNG:
        return Quobling::staticClass();
    case Member::GROWN:
        return Quoblin::staticClass();
    case Member::HEAVY:
        return QuoblinHeavy::staticClass();
    // Meant for BARRIER, but NONE would land here too, so a caller has to leave out empty seats
    // first, as the track test does.
    default:
        return Barrier5Type2::staticClass();
    }
}

using Wave5Saucers4VendorsTest = LaneWaveTest;

TEST_F(Wave5Saucers4VendorsTest, EveryPeerAndALateJoinerBuildItAlikeWithOneSharedPhaseADancer)
{
    makeBench(43, 800, 480, NetRole::GAME_LAN);
    GameController::waveFactory = [](int32_t, int32_t& repeat) {
        repeat = 0;
        return Wave5Saucers4VendorsProbe::staticClass();
    };
    EXPECT_EQ(titleAtStart(), UString(u"Divide and Conquer"));
    ASSERT_TRUE(bench->stepUntil([&] { return plainwavetest::countLines(engine.logLines(), FORMATION) == 2; }, 20.0))
        << formationLines();
    // One draw for each filled seat: 34 in the 12 groups, times 4 tracks. The words that a
    // creature's construct takes are not in this count, though the replay has to step over them.
    EXPECT_EQ(buildDraws(), 136);
    // Replayed: a creature's construct takes two words, then its dance's phase the next one.
    NetRandom replay = builds().begin()->second.before;
    const std::vector<NavLissajous*> dances = all<NavLissajous>(Peer::SERVER);
    ASSERT_EQ(dances.size(), 136u);
    for (size_t d = 0; d < dances.size(); ++d) {
        // True for the 120 creatures and false for the 16 barriers, which take the phase alone.
        // The replay goes through 120 x 2 + 136 = 376 words in all, and one skip too many or too
        // few would shift the phases after it.
        if (dynamic_cast<Quoblin*>(dances[d]->getOwner())) {
            replay.next();
            replay.next();
        }
        float phase = 0.0f;
        bench->onServer([&] { drawShared(role(Peer::SERVER), [&] { phase = replay.getF(1.0f); }); });
        EXPECT_NEAR(dances[d]->startPhase, phase, 1e-3f) << d;
    }
    expectSamePlaces<Enemy>();
    expectJoinerAgrees(FORMATION);
}

TEST_F(Wave5Saucers4VendorsTest, FourTracksBetweenFiveSaucersFeedTheirGroupsByTheTable)
{
    startProbe(Wave5Saucers4VendorsProbe::staticClass(), 43, 0, FORMATION);
    // The wave's own table is checked first, because the members further down are held against
    // KINDS and not against memberAt.
    for (int32_t g = 0; g < 12; ++g)
        for (int32_t k = 0; k < 3; ++k)
            EXPECT_EQ(Wave5Saucers4Vendors::memberAt(g, k), KINDS[g][k]) << g << " " << k;
    for (Peer peer : bench->peers()) {
        SCOPED_TRACE(static_cast<int>(peer));
        // The saucers, left to right 90 units apart twice over, waiting 276 units up.
        const std::vector<UfoPilot*> saucers = all<UfoPilot>(peer);
        ASSERT_EQ(saucers.size(), 5u);
        for (int32_t s = 0; s < 5; ++s) {
            SCOPED_TRACE(s);
            const float x = -360.0f + 180.0f * float(s);
            Navigator* navigator = saucers[size_t(s)]->getNavigator();
            EXPECT_EQ(navigator->orientationMode, 0);
            // In this mode the script goes from the beam back to the warning and not to the entry:
            // the attack test below finds the next warning 3 s after the beam began, which leaves
            // no time for a second descent.
            EXPECT_EQ(navigator->loopMode, 4);
            EXPECT_EQ(navigator->getPreviousCommand()->position, V3(x, 276.0f, 0.0f));
            const std::vector<NavCommand*> script = queued<NavCommand>(navigator);
            ASSERT_EQ(script.size(), 4u);
            auto* entry = dynamic_cast<NavGoto*>(script[0]);
            ASSERT_NE(entry, nullptr);
            EXPECT_EQ(entry->to, V3(x, 168.0f, 0.0f));
            // Time based, so this is the share of the way covered in a second: 1 / 0.5 = 2 s for
            // the 108 units from 276 down to 168.
            EXPECT_EQ(entry->speed, 0.5f);
            EXPECT_TRUE(entry->bTimeBased);
            EXPECT_EQ(entry->curveEasing, 3);
            auto* pause = dynamic_cast<NavWait*>(script[1]);
            ASSERT_NE(pause, nullptr);
            // 0, 0.25, 0.5, 0.75 and 1 s. The scripts are otherwise timed alike, so this wait
            // alone gives the attacks their order from left to right.
            EXPECT_EQ(pause->duration, 0.25 * s);
            auto* warning = dynamic_cast<NavAttack*>(script[2]);
            auto* beam = dynamic_cast<NavAttack*>(script[3]);
            ASSERT_TRUE(warning && beam);
            EXPECT_EQ(warning->attackType, UfoPilot::ATTACK_WARNING);
            EXPECT_EQ(warning->duration, 1.0);
            EXPECT_EQ(beam->attackType, UfoPilot::ATTACK_BEAM);
            EXPECT_EQ(beam->duration, 3.0);
        }

        // The tracks between them, straight up from the middle height; a keep-three queue each.
        const std::vector<PathRunner*> tracks = all<PathRunner>(peer);
        ASSERT_EQ(tracks.size(), 4u);
        const std::vector<EnemyQueueKeepN*> queues = all<EnemyQueueKeepN>(peer);
        ASSERT_EQ(queues.size(), 4u);
        // Asks for the class itself, since an object of a subclass in this list would shift the
        // index used for the groups below.
        const std::vector<NavEnemy*> groups = exactly<NavEnemy>(peer);
        ASSERT_EQ(groups.size(), 48u);
        for (int32_t j = 0; j < 4; ++j) {
            SCOPED_TRACE(testing::Message() << "track " << j);
            // -270, -90, 90 and 270, each halfway between two saucers.
            const float x = -270.0f + 180.0f * float(j);
            PathRunner* track = tracks[size_t(j)];
            EXPECT_EQ(track->parent, backLayer(peer));
            // The track does not run by itself; a group moves along it only when its place in the
            // row changes.
            EXPECT_EQ(track->rate, 0.0f);
            std::vector<V3> tangents;
            EXPECT_EQ(pointsOf(track->path, &tangents), (std::vector<V3>{V3(x, 0.0f, 0.0f), V3(x, 276.0f, 0.0f)}));
            // 92 is a third of the 276 units. That handle length makes a straight cubic curve run
            // evenly, so a fifth of the path is also a fifth of its height, 55.2 units, as the
            // stacking test expects.
            EXPECT_EQ(tangents, (std::vector<V3>(2, V3(0.0f, 92.0f, 0.0f))));
            EXPECT_EQ(queues[size_t(j)]->numberN, 3);
            EXPECT_EQ(queues[size_t(j)]->parent, enemyLayer(peer));
            for (int32_t g = 0; g < 12; ++g) {
                SCOPED_TRACE(testing::Message() << "group " << g);
                // The groups come track by track, twelve to each: group 5 of track 2 is
                // groups[29].
                NavEnemy* group = groups[size_t(12 * j + g)];
                Navigator* navigator = group->getNavigator();
                EXPECT_EQ(navigator->loopMode, 2);
                EXPECT_EQ(navigator->orientationMode, 0);
                // Held groups wait 108 units above the track's upper end and 144 above the
                // screen's top edge at 240.
                EXPECT_EQ(navigator->getPreviousCommand()->position, V3(x, 384.0f, 0.0f));
                const std::vector<NavOnPathSpaced*> places = queued<NavOnPathSpaced>(navigator);
                ASSERT_EQ(places.size(), 2u);
                for (NavOnPathSpaced* place : places) {
                    EXPECT_EQ(place->getRunner(), track);
                    EXPECT_EQ(place->baseOffset, 0.0f);
                    // A fraction of the path for each place in the row, so three groups stand at
                    // 0, 0.2 and 0.4 of the track.
                    EXPECT_EQ(place->spacing, 0.2f);
                    EXPECT_EQ(place->influenceInterpolation, 6);
                    EXPECT_EQ(place->influenceRate, 1.0f);
                    EXPECT_EQ(place->duration, 1.0);
                }
                std::vector<Enemy*> members;
                group->forEachMember([&](Enemy* m) { members.push_back(m); });
                // Counts members, while k counts seats. They part where a seat is empty: in group
                // 4 the second member, members[1], belongs to seat 2.
                size_t next = 0;
                for (int32_t k = 0; k < 3; ++k) {
                    if (KINDS[g][k] == Member::NONE) continue;
                    SCOPED_TRACE(k);
                    ASSERT_LT(next, members.size());
                    Enemy* member = members[next++];
                    EXPECT_EQ(member->getClass(), classOf(KINDS[g][k]));
                    const NavCommand* seat = member->getNavigator()->getPreviousCommand();
                    // The seats lie at -50, 0 and 50 in the group's own frame, so an empty middle
                    // seat leaves a gap and the outer two do not move in.
                    EXPECT_EQ(seat->position, V3(-50.0f + 50.0f * float(k), 0.0f, 0.0f));
                    EXPECT_EQ(seat->angle, PI / 2.0f);
                    EXPECT_EQ(seat->getParentObject(), group);
                    NavLissajous* dance = current<NavLissajous>(member->getNavigator());
                    ASSERT_NE(dance, nullptr);
                    EXPECT_EQ(dance->size, 5.0f);
                    EXPECT_EQ(dance->phaseRate, 0.25f);
                    EXPECT_EQ(dance->fade.rate, 0.0f);
                    // The dance hangs on the group just as the seat does, so members are carried
                    // along when their group moves down the track.
                    EXPECT_EQ(dance->getParentObject(), group);
                    if (auto* creature = dynamic_cast<Quoblin*>(member)) {
                        const bool bHeavy = KINDS[g][k] == Member::HEAVY;
                        EXPECT_EQ(creature->bodyStyle, bHeavy ? Quoblin::BODY_PILOT : Quoblin::BODY_PLAIN);
                        EXPECT_EQ(creature->faceStyle, bHeavy ? 1 : 0);
                        // Depends on the group alone, so its creatures share one body frame: 0 in
                        // the first group, 66 in the last.
                        EXPECT_EQ(creature->bodyFrame, 6 * g);
                        EXPECT_EQ(creature->lookMode, Quoblin::LOOK_RANDOM);
                    } else if (auto* barrier = dynamic_cast<Barrier5*>(member)) {
                        // The barriers' introduction wave marks its barriers the same way, and it
                        // ends while they are still there.
                        EXPECT_TRUE(barrier->bOptional);
                        EXPECT_EQ(barrier->mount.bend, 0.0f);
                        EXPECT_NEAR(barrier->mount.rotationOffset, PI, 4e-3f);
                    }
                }
                // Catches members beyond those the table gives, which the loop over the seats
                // would not notice.
                EXPECT_EQ(next, members.size());
            }
        }
    }
}

TEST_F(Wave5Saucers4VendorsTest, SaucersReachTheirPostsInTwoSecondsThenWarnAndBeamByTurnsLeftToRight)
{
    startProbe(Wave5Saucers4VendorsProbe::staticClass(), 43, 0, FORMATION);
    addSaucerContent();
    const std::vector<UfoPilot*> saucers = all<UfoPilot>(Peer::SERVER);
    // Drops the calls sent during the build and start, so the counts at the end cover only the
    // steps below.
    bench->game->clearSentCalls();
    // When each saucer's warning and beam began, in seconds from the build's log.
    std::vector<std::vector<std::pair<double, int32_t>>> attacks(5);
    double seconds = 0.0;
    bool bPosted = false;
    // 72 steps of an eighth of a second make 9 s. The last saucer needs about 7 of them to reach
    // its second warning: 3 s to the first, then 1 s of warning and 3 s of beam.
    for (int32_t n = 0; n < 72; ++n) {
        bench->step(1);
        seconds += EnemyBench::STEP;
        for (size_t s = 0; s < 5; ++s) {
            // Null while the saucer is descending or pausing, as those commands are no NavAttack,
            // so nothing is noted then.
            auto* attack = dynamic_cast<NavAttack*>(saucers[s]->getNavigator()->getActiveCommand());
            // Only a change of attack type is noted, so an attack lasting many steps gives one
            // entry, stamped with the end of the step in which it was first seen.
            if (attack && (attacks[s].empty() || attacks[s].back().second != attack->attackType))
                attacks[s].push_back({seconds, attack->attackType});
        }
        // Looked at once, two steps after the 2 s descent should be over.
        if (!bPosted && seconds >= 2.25) {
            bPosted = true;
            for (Peer peer : bench->peers())
                for (UfoPilot* saucer : all<UfoPilot>(peer))
                    EXPECT_NEAR(saucer->position.y, 168.0f, 0.01f);
        }
    }
    for (size_t s = 0; s < 5; ++s) {
        SCOPED_TRACE(s);
        // The entries are indexed up to 2 below, so a saucer with fewer has to stop the test here.
        ASSERT_GE(attacks[s].size(), 3u);
        // The first warning 2 s after the build and a quarter second later than the left neighbour.
        EXPECT_GE(attacks[s][0].first, 2.0 + 0.25 * double(s) - EnemyBench::STEP);
        // Attacks are seen only at the ends of steps, hence the margin. For the last saucer the
        // window runs from 2.875 to 3.25 s.
        EXPECT_LE(attacks[s][0].first, 2.0 + 0.25 * double(s) + 2 * EnemyBench::STEP);
        // Measured against the first saucer, which takes out any delay they share. The tiny extra
        // term allows for rounding.
        EXPECT_NEAR(attacks[s][0].first - attacks[0][0].first, 0.25 * double(s), EnemyBench::STEP + 1e-9);
        // Then the beam for 3 s after a warning of 1 s, and the warning again.
        EXPECT_EQ(attacks[s][0].second, UfoPilot::ATTACK_WARNING);
        EXPECT_EQ(attacks[s][1].second, UfoPilot::ATTACK_BEAM);
        EXPECT_EQ(attacks[s][2].second, UfoPilot::ATTACK_WARNING);
        EXPECT_NEAR(attacks[s][1].first - attacks[s][0].first, 1.0, EnemyBench::STEP + 1e-9);
        EXPECT_NEAR(attacks[s][2].first - attacks[s][1].first, 3.0, EnemyBench::STEP + 1e-9);
    }
    // The attacks are the server's: it sends every saucer's fire call.
    EXPECT_GE(bench->game->sentCalls(Peer::SERVER, "RPCUfoPilotFire").size(), 10u);
    EXPECT_TRUE(bench->game->sentCalls(Peer::CLIENT, "RPCUfoPilotFire").empty());
}

TEST_F(Wave5Saucers4VendorsTest, ATrackHoldsThreeGroupsAtMostAndClosesUpWhenOneIsGone)
{
    startProbe(Wave5Saucers4VendorsProbe::staticClass(), 43, 0, FORMATION);
    addSaucerContent();
    const std::vector<EnemyQueueKeepN*> queues = all<EnemyQueueKeepN>(Peer::SERVER);
    // The groups a queue has let out, oldest first. Those still held are not visited, which is why
    // this list and countHeld add up to 12 as long as no group is gone.
    const auto out = [](EnemyQueueKeepN* queue) {
        std::vector<NavEnemy*> groups;
        queue->forEachMember([&](Enemy* e) {
            if (auto* g = dynamic_cast<NavEnemy*>(e)) groups.push_back(g);
        });
        return groups;
    };
    // Three seconds, enough for each queue to let out its three groups and for these to settle on
    // their places.
    bench->step(24);
    for (EnemyQueueKeepN* queue : queues) {
        EXPECT_EQ(out(queue).size(), 3u);
        EXPECT_EQ(queue->countHeld(), 9);
    }
    // Oldest lowest: at the middle height, then a fifth of the track (276 units) above each.
    const auto expectStacked = [&](const std::vector<NavEnemy*>& groups) {
        // With the oldest first, the heights are 0, 55.2 and 110.4, each within 2 units.
        for (size_t i = 0; i < groups.size(); ++i)
            EXPECT_NEAR(groups[i]->position.y, 0.2f * 276.0f * float(i), 2.0f) << i;
    };
    std::vector<NavEnemy*> first = out(queues[0]);
    expectStacked(first);
    // The first track's oldest group is shot down: the next group comes out, the two left close up.
    std::vector<Enemy*> members;
    // The members are gathered before any is hit, so that no kill happens while the group is still
    // walking its own list.
    first[0]->forEachMember([&](Enemy* m) { members.push_back(m); });
    for (Enemy* m : members)
        bench->damage(m, nullptr, 100000, m->position);
    // Time for the fourth group to come out and for the two left to move down by one place.
    bench->step(24);
    const std::vector<NavEnemy*> after = out(queues[0]);
    ASSERT_EQ(after.size(), 3u);
    // One fewer than the 9 before: a lost group is replaced by exactly one from the store.
    EXPECT_EQ(queues[0]->countHeld(), 8);
    // The survivors keep their order and each moves up one index, so the former second group is
    // now the lowest.
    EXPECT_EQ(after[0], first[1]);
    EXPECT_EQ(after[1], first[2]);
    // Only the two that closed up are checked for their exact places, now 0 and 55.2.
    expectStacked({after[0], after[1]});
    // The newcomer may still be on its way down from 384, so it only has to be no lower than its
    // place at 110.4, less the margin of 2.
    EXPECT_GT(after[2]->position.y, 0.4f * 276.0f - 2.0f);
    // Each queue counts its own groups, so a loss on the first track leaves the other three at
    // their limit.
    for (size_t j = 1; j < 4; ++j)
        EXPECT_EQ(out(queues[j]).size(), 3u);
    expectSamePlaces<NavEnemy>(Peer::CLIENT, 2.0f);
}

} // namespace wave5_saucers4_vendors_test
