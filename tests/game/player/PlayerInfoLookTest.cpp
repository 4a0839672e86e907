// The ship's look: the colours and paint job chosen from a rare paint job or the profile's words,
// the look a new or stored profile gives as the next start reads it from disk, and each player's
// look on every peer of a network game, whenever the player sent it and whenever the peer joined.
#include "game/player/PlayerInfo.h"

#include "game/player/PlayerObject.h"
#include "game/session/ProfileManager.h"
#include "support/NetHarness.h"
#include "support/PeerGame.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace testsupport;

namespace
{

TEST(PlayerInfoLookTest, ShipColoursComeFromARarePaintJobOrTheProfilesWords)
{
    const uint32_t words[12] = {0xff111111u, 0xff222222u, 3,           0x00333333u, 2, 0x12444444u,
                                1,           0xff555555u, 0xff666666u, 0xff777777u, 4, 2};
    PlayerInfo::ShipLook look = PlayerInfo::chooseShipLook(false, false, false, words);
    EXPECT_EQ(look.colours[0], 0xff111111u);
    EXPECT_EQ(look.colours[2], 0x8f333333u);
    EXPECT_EQ(look.colours[3], 0x8f444444u);
    EXPECT_EQ(look.colours[4], 0x8f555555u);
    EXPECT_EQ(look.colours[5], 0xbfffffffu);
    EXPECT_EQ(look.colours[6], 0xbfffffffu);
    EXPECT_EQ(look.colours[8], 0xff777777u);
    EXPECT_EQ(look.paintJob[0], 3);
    EXPECT_EQ(look.paintJob[1], 2);
    EXPECT_EQ(look.paintJob[2], 1);
    // The opacity steps 0 to 4, and a damaged word reads as the last step.
    const uint32_t alphas[6][2] = {{0, 32}, {1, 87}, {2, 143}, {3, 199}, {4, 255}, {900000000u, 255}};
    for (const auto& a : alphas) {
        uint32_t w[12] = {};
        w[11] = a[0];
        EXPECT_EQ(PlayerInfo::chooseShipLook(false, false, false, w).colours[2] >> 24, a[1]) << a[0];
    }
    // Black wins over the others; gold is the last choice.
    EXPECT_EQ(PlayerInfo::chooseShipLook(true, true, true, words).colours[1], 0xff800000u);
    EXPECT_EQ(PlayerInfo::chooseShipLook(false, true, true, words).paintJob[1], 2);
    EXPECT_EQ(PlayerInfo::chooseShipLook(false, false, true, words).colours[6], 0xffffe479u);
    PlayerInfo record;
    record.setColours(look.colours);
    EXPECT_EQ(record.colourKey, look.colours[7]);
}

TEST(PlayerInfoLookTest, ALookNeverChosenIsTheNewProfilesAndAStoredLookStays)
{
    struct Case {
        const char* name;
        // Changes the current profile before it is saved; null keeps the first start's free slot.
        void (*prepare)(ProfileManager&);
        uint32_t hull;
        uint32_t fuselagePaint;
        uint32_t exhaust;
        int32_t fuselagePattern;
    } cases[] = {
        // The new-profile look: paint opacity 3 gives the paint the alpha 0xc7.
        {"first start, no profile", nullptr, 0xff8a8883u, 0xc73474b2u, 0xff0000ffu, 1},
        {"new profile", [](ProfileManager& m) { m.addProfile(u"Ada"); }, 0xff8a8883u, 0xc73474b2u, 0xff0000ffu, 1},
        {"customised profile",
         [](ProfileManager& m) {
             m.addProfile(u"Ada");
             m.getCurrentProfile().bodyColour = 0xff102030u;
             m.getCurrentProfile().exhaustColour1 = 0xff00ff00u;
             m.getCurrentProfile().fuselagePaintJob = 0;
         },
         0xff102030u, 0xc73474b2u, 0xff00ff00u, 0},
        {"named profile with a zero look",
         [](ProfileManager& m) {
             m.addProfile(u"Ada");
             ProfileData& p = m.getCurrentProfile();
             p.bodyColour = p.cockpitColour = p.fuselageColour = p.podsColour = p.wingColour = 0;
             p.exhaustColour1 = p.exhaustColour2 = 0;
             p.fuselagePaintJob = p.podsPaintJob = p.wingPaintJob = p.specular = p.paintOpacity = 0;
         },
         0xff8a8883u, 0xc73474b2u, 0xff0000ffu, 1},
        {"one word chosen, the rest zero",
         [](ProfileManager& m) {
             ProfileData& p = m.getCurrentProfile();
             p.cockpitColour = 0xff445566u;
         },
         0, 0x20000000u, 0, 0},
    };
    for (const Case& c : cases) {
        const std::string folder = makeTempDir("ship-look");
        {
            ProfileManager saved(W(folder));
            if (c.prepare) c.prepare(saved);
        }
        // As the next start finds it on disk.
        ProfileManager loaded(W(folder));
        const PlayerInfo::ShipLook look = PlayerInfo::profileShipLook(loaded.getCurrentProfile());
        EXPECT_EQ(look.colours[0], c.hull) << c.name;
        EXPECT_EQ(look.colours[2], c.fuselagePaint) << c.name;
        EXPECT_EQ(look.colours[7], c.exhaust) << c.name;
        EXPECT_EQ(look.paintJob[0], c.fuselagePattern) << c.name;
    }
}

// Whatever peer a player's ship is drawn on, it shows the look the player's client sent: on the
// server, on the client's own peer and on the other player's, whether that one was playing when
// the look was sent or joined after it.
TEST(PlayerInfoLookTest, EveryPeerShowsEachPlayersShipInTheLookHeSent)
{
    struct Row {
        const char* what;
        Peer sender;
        bool bSentBeforeTheJoiner;
    };
    const Row rows[] = {
        {"the first player's look, sent before the second joined", Peer::CLIENT, true},
        {"the first player's look, sent once the second plays", Peer::CLIENT, false},
        {"the second player's look, sent once he plays", Peer::JOINER, false},
    };
    // Two looks, so that one player's cannot pass for the other's.
    const PlayerInfo::ShipLook looks[2] = {
        {{0xff102030u, 0xff405060u, 0xc7708090u, 0xc7a0b0c0u, 0xc7d0e0f0u, 0xbfffffffu, 0xbf808080u, 0xff00ff00u,
          0xffff00ffu},
         {2, 3, 4}},
        {{0xff332211u, 0xff665544u, 0x8f998877u, 0x8fccbbaau, 0x8fffeeddu, 0xbf404040u, 0xbfc0c0c0u, 0xffff8000u,
          0xff0080ffu},
         {4, 1, 2}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        NetTestEngine engine("ship-look");
        PeerGameOptions options;
        options.gameType = NetRole::GAME_LAN;
        PeerGame game(engine, true, options);
        const PlayerInfo::ShipLook& look = looks[row.sender == Peer::CLIENT ? 0 : 1];
        const auto send = [&] {
            game.on(row.sender, [&] {
                PlayerInfo* own = game.player(row.sender, row.sender);
                own->setColours(look.colours);
                own->setPaintJob(look.paintJob[0], look.paintJob[1], look.paintJob[2]);
            });
        };
        if (row.bSentBeforeTheJoiner) {
            send();
            game.frames(30);
        }
        ASSERT_TRUE(game.join());
        // The joiner's first state of the world has come in and play goes on for both.
        game.frames(30);
        if (!row.bSentBeforeTheJoiner) send();
        game.frames(60);
        for (Peer peer : {Peer::SERVER, Peer::CLIENT, Peer::JOINER}) {
            SCOPED_TRACE(peer == Peer::SERVER   ? "on the server"
                         : peer == Peer::CLIENT ? "on the first player's peer"
                                                : "on the second player's peer");
            const PlayerInfo* record = game.player(peer, row.sender);
            ASSERT_NE(record, nullptr);
            const auto* ship = dynamic_cast<const PlayerObject*>(record->ship.get());
            ASSERT_NE(ship, nullptr);
            const SpaceshipModel& model = ship->model;
            for (int i = 0; i < SpaceshipModel::PARTS; ++i)
                EXPECT_EQ(model.parts[i].color, look.colours[i]) << "part " << i;
            EXPECT_EQ(model.exhaust.flameMain.color, look.colours[7]);
            EXPECT_EQ(model.exhaust.flameGlow.color, look.colours[8]);
            EXPECT_EQ(model.fuselagePaint, look.paintJob[0]);
            EXPECT_EQ(model.podsPaint, look.paintJob[1]);
            EXPECT_EQ(model.wingPaint, look.paintJob[2]);
            EXPECT_EQ(record->colourKey, look.colours[7]);
        }
    }
}

} // namespace
