// The planets' tables, their tips and the scenery file's packet.
#include "game/level/PlanetData.h"
#include "engine/core/system/ZeqServices.h"
#include "engine/language/Language.h"
#include "engine/language/LanguageStringId.h"
#include "game/level/SavePacket.h"
#include "support/NetHarness.h"
#include "support/TestGlobal.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

// The table checks call static PlanetData functions with a planet index and compare them with
// values written out here, including the first index each function refuses. That limit differs:
// enterHyperspace and getPlanetMusic stop at 12, while getStarfieldStyle accepts 12 and stops at
// 13. The text tests need an engine, and the language must be chosen before key names are read.
// They use two forms of getPlanetText, one given the missile button and key, the other taking them
// from the configuration.
TEST(PlanetDataTest, SceneryHyperspaceAndMusicByPlanet)
{
    const int32_t music[12] = {1, 2, 3, 7, 1, 2, 4, 7, 1, 2, 3, 8};
    for (int32_t planet = 0; planet < 12; ++planet) {
        bool bScenery = planet == 3 || planet == 5 || planet == 7 || planet == 10;
        EXPECT_EQ(PlanetData::getSceneryFile(planet), bScenery ? u"./levels/editorstate.dat" : u"") << planet;
        // Planet 11 has no scenery and is still not left through hyperspace.
        EXPECT_EQ(PlanetData::enterHyperspace(planet), !bScenery && planet != 11) << planet;
        EXPECT_EQ(PlanetData::getPlanetMusic(planet), music[planet]) << planet;
        EXPECT_EQ(PlanetData::getStarfieldStyle(planet), 0);
    }
    EXPECT_EQ(PlanetData::getStarfieldStyle(12), 0);
    EXPECT_FATAL(PlanetData::enterHyperspace(12), "planet<12");
    EXPECT_FATAL(PlanetData::getPlanetMusic(12), "Should not be here");
    EXPECT_FATAL(PlanetData::getStarfieldStyle(13), "Should not be here");
}

// 0 means no music, with an empty name and a null stream. 5 and 6 share a name, so a name cannot
// be turned back into one number. 9 is the first value refused.
TEST(PlanetDataTest, MusicNumbersNameTheirStreams)
{
    EXPECT_EQ(PlanetData::musicName(0), u"");
    EXPECT_EQ(PlanetData::musicEnum2SoundStream(0), nullptr);
    EXPECT_EQ(PlanetData::musicName(5), PlanetData::musicName(6));
    EXPECT_EQ(PlanetData::musicName(4), u"musicGameRetro");
    EXPECT_EQ(PlanetData::musicName(8), u"musicTheme");
    EXPECT_FATAL(PlanetData::musicName(9), "Should not be here.");
}

// The arguments are planet, wave and input mode, and 0 means no tip. Planet 7 shows the
// dependence: wave 8 gives nothing, wave 9 a tip, and wave 0 in mode 5 another.
TEST(PlanetDataTest, TipsByPlanetWaveAndInputMode)
{
    EXPECT_EQ(PlanetData::getTipId(7, 8, 0), 0);
    EXPECT_EQ(PlanetData::getTipId(7, 9, 0), STR_TIPAPPLECORE);
    EXPECT_EQ(PlanetData::getTipId(7, 0, 5), STR_TIPSUPERNOVA3);
    EXPECT_EQ(PlanetData::getTipId(4, 9, 2), STR_TIPCRAB1);
    EXPECT_EQ(PlanetData::getTipId(1, 9, 3), STR_TIPCRAB2);
    EXPECT_EQ(PlanetData::getTipId(9, 9, 1), STR_TIPCHEF2);
    EXPECT_EQ(PlanetData::getTipId(2, 9, 0), 0);
    EXPECT_EQ(PlanetData::getPlanetTextId(0, true), STR_IOS_TIPAUTOFIRE);
    EXPECT_EQ(PlanetData::getPlanetTextId(3, true), STR_CONTROLMETHODCHANGE);
    // The second argument can remove a tip as well as swap it: planet 8 has none with true and the
    // pause tip with false.
    EXPECT_EQ(PlanetData::getPlanetTextId(8, true), 0);
    EXPECT_EQ(PlanetData::getPlanetTextId(8, false), STR_TIPPAUSE);
    EXPECT_EQ(PlanetData::getPlanetTextId(10, false), 0);
}

TEST(PlanetDataTest, TheSceneryPacketIsInFileFormWithReferences)
{
    SavePacket packet(64);
    EXPECT_TRUE(packet.isWriting());
    EXPECT_TRUE(packet.bFromFile);
    // Compared with both bits together; a test for nonzero would pass with just one of the two
    // flags set.
    EXPECT_EQ(packet.flags & (PACKET_OBJECTS | PACKET_FILEFORM), PACKET_OBJECTS | PACKET_FILEFORM);
}

TEST(PlanetDataTest, TheMissileTipNamesTheMouseButtonThenTheKey)
{
    testsupport::NetTestEngine engine("planet-texts");
    testsupport::HeldKeys keys(engine);
    zeq->pLanguage->setCurrentLanguage(0); // names the keys
    // Planet 1 with mouse button 2, which the text calls Middle-click, and key 45, an index into
    // pKeyNames.
    UString tip = PlanetData::getPlanetText(1, 2, 45);
    std::string text = N(tip);
    size_t button = text.find("Middle-click");
    ASSERT_NE(button, std::string::npos) << text;
    ASSERT_NE(zeq->pKeyNames, nullptr);
    std::string keyName = N(zeq->pKeyNames[45]);
    ASSERT_FALSE(keyName.empty());
    // 12 is the length of "Middle-click", so the search starts behind the button and the key has
    // to follow it.
    size_t key = text.find(keyName, button + 12);
    EXPECT_NE(key, std::string::npos) << text;
    // Both placeholders must have been filled.
    EXPECT_EQ(text.find("%s"), std::string::npos);
    // The pause tip names the escape key; unknown tips are empty.
    EXPECT_NE(N(PlanetData::getPlanetText(8, 0, 0)).find(N(zeq->pKeyNames[1])), std::string::npos);
    EXPECT_TRUE(PlanetData::getPlanetText(10, 0, 0).empty());
}

// The one-argument form must give the same text as the explicit form with the configured values.
// Changing the button to 0 must then change the text, which shows that the configuration is read
// on each call.
TEST(PlanetDataTest, TheMissileTipReadsTheConfiguredBindings)
{
    testsupport::NetTestEngine engine("planet-texts-configured");
    testsupport::HeldKeys keys(engine);
    zeq->pLanguage->setCurrentLanguage(0);
    testsupport::TestGlobal game;
    game.configuration.mouseButtonMissile = 2;
    game.configuration.keys[KEYACTION_MISSILE][0] = 45;
    EXPECT_EQ(PlanetData::getPlanetText(1), PlanetData::getPlanetText(1, 2, 45));
    game.configuration.mouseButtonMissile = 0;
    EXPECT_NE(PlanetData::getPlanetText(1), PlanetData::getPlanetText(1, 2, 45));
}
