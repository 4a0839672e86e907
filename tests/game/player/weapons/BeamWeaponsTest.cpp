// What the beam and hitscan weapons build when their level is set: the emitters by class, mount,
// angle, strength and cone, rebuilt under new ids on every peer at every call.
#include "game/player/weapons/LaserWeapon.h"
#include "game/player/weapons/LightningWeapon.h"
#include "game/player/weapons/PlasmaWeapon.h"
#include "game/player/weapons/PositronWeapon.h"
#include "game/player/weapons/UziWeapon.h"
#include "game/player/weapons/emitters/OutletContinuous.h"
#include "game/player/weapons/emitters/OutletLaser.h"
#include "game/player/weapons/emitters/OutletUzi.h"
#include "tests/game/player/weapons/WeaponTestBed.h"

#include "engine/core/object/ChildIterator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using testsupport::Peer;
using weapontest::WeaponPeerTest;

namespace
{

// Holds copies of the values rather than a pointer to the outlet, so a list taken before a level
// change can still be read once the rebuild has replaced the outlets it came from.
struct Emitter {
    std::string className;
    int32_t id;
    V3 mount;
    float angleOffset;
};

struct BeamWeaponsTest : WeaponPeerTest {
    BeamWeaponsTest() { mountShip(); }

    // Walks the children of the given peer's own copy of the weapon and keeps them in child order.
    // The tests below index into the result, so that order is part of what they check. Children
    // that are not outlets are skipped.
    std::vector<Emitter> emitters(Peer peer, Weapon* weapon) const
    {
        std::vector<Emitter> result;
        for (ChildIterator it(game->copyOn(peer, weapon)); !it.bDone; it.next()) {
            auto* outlet = dynamic_cast<Outlet*>(it.current);
            if (!outlet) continue;
            // The angle is read through three separate casts, one for each outlet class handled
            // here. An outlet that is none of the three is still listed, with an offset of 0.
            float offset = 0.0f;
            if (auto* laser = dynamic_cast<OutletLaser*>(outlet)) offset = laser->angleOffset;
            if (auto* uzi = dynamic_cast<OutletUzi*>(outlet)) offset = uzi->angleOffset;
            if (auto* beam = dynamic_cast<OutletContinuous*>(outlet)) offset = beam->angleOffset;
            result.push_back({N(outlet->getClass()->name), outlet->objectUID, outlet->position, offset});
        }
        return result;
    }

    // Like emitters(), but hands out pointers to the peer's live outlets of class T or derived
    // from it. Use them before the next setLevel(): that call rebuilds the emitters and the old
    // pointers no longer stand for the weapon's outlets.
    template <class T> std::vector<T*> typed(Peer peer, Weapon* weapon) const
    {
        std::vector<T*> result;
        for (ChildIterator it(game->copyOn(peer, weapon)); !it.bDone; it.next())
            if (auto* outlet = dynamic_cast<T*>(it.current)) result.push_back(outlet);
        return result;
    }

    // The level is set on the server alone. The frames run afterwards let the client's copy catch
    // up, so the tests must go through here, or run frames themselves, before they read the
    // client.
    void setLevel(Weapon* weapon, int32_t level)
    {
        game->on(Peer::SERVER, [&] { weapon->netSetPowerLevel(level); });
        game->frames(2);
    }

    // Both peers hold the same emitters under the same ids.
    void expectSameOnBothPeers(Weapon* weapon)
    {
        auto server = emitters(Peer::SERVER, weapon);
        auto client = emitters(Peer::CLIENT, weapon);
        // Equal sizes keep the indexing below in range. A failed ASSERT only leaves this helper,
        // so the calling test carries on with its next statement.
        ASSERT_EQ(server.size(), client.size());
        for (size_t i = 0; i < server.size(); ++i) {
            EXPECT_EQ(server[i].className, client[i].className);
            EXPECT_EQ(server[i].id, client[i].id);
            EXPECT_FLOAT_EQ(server[i].mount.x, client[i].mount.x);
            EXPECT_FLOAT_EQ(server[i].mount.y, client[i].mount.y);
        }
    }
};

// Pi divided by 128, 64 and 32, in radians: about 1.4, 2.8 and 5.6 degrees.
constexpr float PI_128 = 0.024543693f;
constexpr float PI_64 = 0.049087387f;
constexpr float PI_32 = 0.09817477f;

} // namespace

TEST_F(BeamWeaponsTest, LaserLayoutsByLevel)
{
    struct Row {
        int32_t level;
        std::vector<std::string> classes;
    };
    // The rows run on one weapon in this order. Level -1 comes last on purpose: it follows five
    // emitters, so an empty list there shows that a rebuild also clears what stood before. Levels
    // 10 and 19 mark the two ends of one layout, and 20 swaps only the outer pair's class.
    const std::vector<Row> rows = {
        {0, {"OutletLaser"}},
        {3, {"OutletLaser3"}},
        {4, {"OutletLaser", "OutletLaser", "OutletLaser3"}},
        {7, {"OutletLaser3", "OutletLaser3", "OutletLaser3"}},
        {8, {"OutletLaser", "OutletLaser", "OutletLaser3", "OutletLaser3", "OutletLaser3"}},
        {10, {"OutletLaser2", "OutletLaser2", "OutletLaser3", "OutletLaser3", "OutletLaser3"}},
        {19, {"OutletLaser2", "OutletLaser2", "OutletLaser3", "OutletLaser3", "OutletLaser3"}},
        {20, {"OutletLaser3", "OutletLaser3", "OutletLaser3", "OutletLaser3", "OutletLaser3"}},
        {-1, {}},
    };
    Weapon* weapon = arm(LaserWeapon::TYPE, 0);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.level);
        setLevel(weapon, row.level);
        std::vector<std::string> classes;
        // The class list is compared on the client only; expectSameOnBothPeers() then ties the
        // server to the same list.
        for (const Emitter& e : emitters(Peer::CLIENT, weapon))
            classes.push_back(e.className);
        EXPECT_EQ(classes, row.classes);
        expectSameOnBothPeers(weapon);
    }
    // The loop left the weapon at level -1 without emitters, so this also builds a layout up from
    // nothing.
    setLevel(weapon, 4);
    auto level4 = emitters(Peer::CLIENT, weapon);
    ASSERT_EQ(level4.size(), 3u);
    EXPECT_FLOAT_EQ(level4[0].mount.x, 5.0f);
    EXPECT_FLOAT_EQ(level4[0].mount.y, -10.0f);
    // The angle's sign follows the mount's: the emitter at y = -10 turns by -pi/128 and the one at
    // +10 by +pi/128, so the side beams lean away from the centre one, which sits 7 further
    // forward.
    EXPECT_NEAR(level4[0].angleOffset, -PI_128, 1e-3f);
    EXPECT_FLOAT_EQ(level4[1].mount.y, 10.0f);
    EXPECT_NEAR(level4[1].angleOffset, PI_128, 1e-3f);
    EXPECT_FLOAT_EQ(level4[2].mount.x, 12.0f);
    EXPECT_FLOAT_EQ(level4[2].mount.y, 0.0f);
    setLevel(weapon, 8);
    auto level8 = emitters(Peer::CLIENT, weapon);
    ASSERT_EQ(level8.size(), 5u);
    // Compared with level 4, the first emitter at level 8 stands twice as far out (-20 against
    // -10), 15 further back, and leans twice as much.
    EXPECT_FLOAT_EQ(level8[0].mount.x, -10.0f);
    EXPECT_FLOAT_EQ(level8[0].mount.y, -20.0f);
    EXPECT_NEAR(level8[0].angleOffset, -PI_64, 1e-3f);
}

TEST_F(BeamWeaponsTest, SettingTheLevelTwiceLeavesOnlyTheSecondCallsEmitters)
{
    Weapon* weapon = arm(LaserWeapon::TYPE, 4);
    // Only ids are kept, because the outlets themselves do not outlive the next setLevel().
    std::vector<int32_t> firstIds;
    for (const Emitter& e : emitters(Peer::SERVER, weapon))
        firstIds.push_back(e.id);
    // The same level again, on purpose: a rebuild must happen even when the number does not
    // change. A weapon that merely added emitters would show six here instead of three.
    setLevel(weapon, 4);
    auto second = emitters(Peer::SERVER, weapon);
    ASSERT_EQ(second.size(), 3u);
    for (const Emitter& e : second)
        for (int32_t old : firstIds)
            EXPECT_NE(e.id, old) << "new ids";
    // This searches the peer's objects rather than the weapon's children, so an old emitter that
    // was detached but never removed would still be found.
    for (Peer peer : {Peer::SERVER, Peer::CLIENT})
        for (OutletLaser* outlet : game->objectsOf<OutletLaser>(peer))
            for (int32_t old : firstIds)
                EXPECT_NE(outlet->objectUID, old) << "the old emitters are gone on every peer";
    expectSameOnBothPeers(weapon);
    game->expectSameObjects();
}

TEST_F(BeamWeaponsTest, LightningEmittersByLevel)
{
    Weapon* weapon = arm(LightningWeapon::TYPE, 5);
    auto five = typed<LightningOutlet>(Peer::CLIENT, weapon);
    ASSERT_EQ(five.size(), 1u);
    // One emitter at 390 gives way to two at 245 from level 6, which is 490 together; the three at
    // level 20 deal 500 each.
    EXPECT_EQ(five[0]->damage, 390);
    setLevel(weapon, 6);
    auto six = typed<LightningOutlet>(Peer::CLIENT, weapon);
    ASSERT_EQ(six.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        // Index 0 is the emitter on the negative side. Mount and angle share this sign, so the
        // pair fans outwards.
        const float side = i == 0 ? -1.0f : 1.0f;
        EXPECT_EQ(six[i]->damage, 245);
        EXPECT_FLOAT_EQ(six[i]->position.x, 10.0f);
        EXPECT_FLOAT_EQ(six[i]->position.y, 10.0f * side);
        EXPECT_NEAR(six[i]->angleOffset, PI_32 * side, 1e-3f);
        // The cone is pi/16. Like the angle, it is read from the client's copy and compared with a
        // tolerance.
        EXPECT_NEAR(six[i]->aperture, 0.19634955f, 1e-3f);
    }
    setLevel(weapon, 20);
    auto twenty = typed<LightningOutlet>(Peer::CLIENT, weapon);
    ASSERT_EQ(twenty.size(), 3u);
    for (LightningOutlet* outlet : twenty)
        EXPECT_EQ(outlet->damage, 500);
    expectSameOnBothPeers(weapon);
}

TEST_F(BeamWeaponsTest, PositronAndPlasmaKeepOneEmitterThatGrowsWithTheLevel)
{
    struct Case {
        int32_t type;
        int32_t level;
        int32_t damage;
        float intensity;
    };
    // The pairs 10 and 19 for the positron and 20 and 25 for the plasma expect equal values, so
    // they pin the stretches where a higher level changes nothing. Level 20 still lifts the
    // positron from 600 to 650.
    const Case cases[] = {
        {PositronWeapon::TYPE, 0, 200, 0.3f},  {PositronWeapon::TYPE, 10, 600, 1.0f},
        {PositronWeapon::TYPE, 19, 600, 1.0f}, {PositronWeapon::TYPE, 20, 650, 1.1f},
        {PlasmaWeapon::TYPE, 5, 900, 0.75f},   {PlasmaWeapon::TYPE, 20, 1600, 1.25f},
        {PlasmaWeapon::TYPE, 25, 1600, 1.25f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " level " << c.level);
        Weapon* weapon = arm(c.type, c.level);
        for (Peer peer : {Peer::SERVER, Peer::CLIENT}) {
            // Reading both weapons through OutletContinuous lets one loop body check damage,
            // intensity, mount and cone. The concrete class is settled after the loop.
            auto found = typed<OutletContinuous>(peer, weapon);
            ASSERT_EQ(found.size(), 1u);
            EXPECT_EQ(found[0]->damage, c.damage);
            EXPECT_NEAR(found[0]->intensity, c.intensity, 1e-3f);
            EXPECT_FLOAT_EQ(found[0]->position.x, 20.0f);
            // A cone of pi/8, the same for both weapons at the levels tested.
            EXPECT_NEAR(found[0]->aperture, 0.39269909f, 1e-3f);
        }
        const bool bPositron = c.type == PositronWeapon::TYPE;
        // Both classes are counted for both weapons, so the wrong class fails twice: once as
        // missing and once as present where none belongs.
        EXPECT_EQ(typed<CrazyBeamOutlet>(Peer::CLIENT, weapon).size(), bPositron ? 1u : 0u);
        EXPECT_EQ(typed<PlasmaOutlet>(Peer::CLIENT, weapon).size(), bPositron ? 0u : 1u);
    }
}

TEST_F(BeamWeaponsTest, UziEmittersAndSpreadByLevel)
{
    struct Row {
        int32_t level;
        size_t count;
        float spread;
    };
    // The spread falls in a straight line from pi/2 at level 0 to pi/16 at level 10, about 0.13744
    // a level: level 4 gives 1.5708 - 4 * 0.13744 = 1.0210. The count peaks at 9 on level 20
    // alone; level 21 is back to 7.
    const Row rows[] = {
        {0, 2, 1.5707964f}, {1, 2, 1.4333516f},  {2, 3, 1.2959070f},  {4, 4, 1.0210176f},  {6, 5, 0.7461282f},
        {8, 6, 0.4712389f}, {10, 7, 0.1963495f}, {19, 7, 0.1963495f}, {20, 9, 0.1963495f}, {21, 7, 0.1963495f},
    };
    Weapon* weapon = arm(UziWeapon::TYPE, 0);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.level);
        setLevel(weapon, row.level);
        // spreadFor() is computed locally, so it can be held to float equality, while the client's
        // outlets below need a tolerance.
        EXPECT_FLOAT_EQ(UziWeapon::spreadFor(row.level), row.spread);
        auto found = typed<OutletUzi>(Peer::CLIENT, weapon);
        ASSERT_EQ(found.size(), row.count);
        for (OutletUzi* outlet : found)
            EXPECT_NEAR(outlet->spread, row.spread, 1e-3f) << "16-bit on the wire";
        // Interval and heat stay the same in all rows: for this weapon the level acts on emitters
        // and spread, not on the rhythm.
        EXPECT_DOUBLE_EQ(weapon->fireInterval, 0.095);
        EXPECT_FLOAT_EQ(weapon->heatPerShot, 0.055f);
        expectSameOnBothPeers(weapon);
    }
}

TEST_F(BeamWeaponsTest, LaserAndUziShotsTestOnTheServerAndRecoil)
{
    struct Case {
        int32_t type;
        int32_t level;
        size_t rays;
        std::pair<float, float> recoil;
        const char* flashCall;
    };
    // The ray counts are the emitter counts of the layouts tested above: five for the laser at
    // level 8, nine for the uzi at level 20.
    const Case cases[] = {
        {LaserWeapon::TYPE, 8, 5, {-8.0f, 4.0f}, "RPCOutletLaserShowBeam"},
        {UziWeapon::TYPE, 20, 9, {-32.0f, 1.0f}, "RPCOutletUziShowTracer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flashCall);
        Weapon* weapon = arm(c.type, c.level);
        // The ship and the list of sent calls are shared by both cases, so they are emptied after
        // arming and just before the shot. Otherwise the first case's entries would be counted in
        // the second.
        ship.recoils.clear();
        game->clearSentCalls();
        // shoot() is called directly, past the fire cycle in tick(), so neither the interval nor
        // the trigger decides how many volleys go out.
        game->on(Peer::SERVER, [&] { weapon->shoot(); });
        game->frame();
        EXPECT_EQ(game->sentCalls(Peer::SERVER, "RPCWeaponFire").size(), 1u);
        EXPECT_EQ(game->sentCalls(Peer::SERVER, c.flashCall).size(), c.rays);
        // One recoil for the whole volley, however many rays it has; the vector comparison fails
        // on a second entry as well as on wrong values.
        EXPECT_EQ(ship.recoils, (std::vector<std::pair<float, float>>{c.recoil}));
    }
}

TEST_F(BeamWeaponsTest, TheUziFlashFlaresUpAtEachShotAndIsGoneATenthLater)
{
    auto* weapon = dynamic_cast<UziWeapon*>(arm(UziWeapon::TYPE, 0));
    ASSERT_NE(weapon, nullptr);
    game->on(Peer::SERVER, [&] { weapon->fire(V3(), 0.0f); });
    game->frame();
    auto* client = game->copyOn(Peer::CLIENT, static_cast<UziWeapon*>(weapon));
    EXPECT_FLOAT_EQ(game->copyOn(Peer::SERVER, weapon)->flashLevel.value, 0.0f) << "no flash on the server";
    EXPECT_FLOAT_EQ(client->flashLevel.value, 1.0f);
    // A tick of zero length lets no time pass, so the flash stays at full strength while its
    // colour and place are brought up to date for the checks below.
    game->on(Peer::CLIENT, [&] { client->tick(0.0, 0.0); });
    EXPECT_EQ(client->muzzleFlash.color >> 24, 255u);
    EXPECT_FLOAT_EQ(client->muzzleFlash.position.x, 15.0f);
    game->on(Peer::CLIENT, [&] {
        // Seven steps of 1/60 s make about 0.117 s. Six would land on 0.1 s itself, where rounding
        // could leave a trace of the flash.
        for (int i = 0; i < 7; ++i)
            client->tick(i / 60.0, 1.0 / 60.0);
    });
    EXPECT_FLOAT_EQ(client->flashLevel.value, 0.0f);
}
