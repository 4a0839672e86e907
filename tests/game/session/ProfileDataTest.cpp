// A profile's saved games: file names, the digest-sealed layout, and every way a saved game is
// refused (too short, a changed byte, not marked, unreadable by its consumer).
#include "game/session/ProfileData.h"
#include "engine/core/stream/ObjectPacket.h"
#include "engine/core/text/Md5.h"
#include "platform/FileSystem.h"
#include "tests/game/session/SessionTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

using sessiontest::CapturedLog;

namespace
{

// Runs ProfileData's save, load and read calls against real files in a temporary folder. The
// fixture owns the folder, the path of the profiles file and one profile; a saved game is found
// through that path, the profile's id and a mark the profile holds for each kind. Tests either
// save through the profile or put raw bytes in place and set the mark by hand, then check the
// packet, the mark, the file and the log. A load succeeds only when the mark is set and the file
// is intact.
struct SavegameFixture {
    std::string folder;
    UString profilesPath;
    std::unique_ptr<ProfileData> profile = std::make_unique<ProfileData>();

    explicit SavegameFixture(const char* name)
        : folder(testsupport::makeTempDir(name)), profilesPath(W(folder + "/KZ5.pro"))
    {
        profile->profileId = 0x1A2B3C4D;
    }
    std::string wavePath() const { return N(profile->getSavegameFile(SAVEGAME_WAVE, profilesPath)); }
    // Bypasses saveSavegamePacket, so it has to set the mark itself, or the load would ignore the
    // file. A failed assertion here leaves only this helper, not the test that called it.
    void writeWaveFile(const std::string& bytes) const
    {
        ASSERT_TRUE(platform::writeFileAtomically(wavePath(), bytes.data(), bytes.size()));
        profile->bSavedWave = true;
    }
    // Saves a wave game holding three values.
    void saveWaveGame() const
    {
        // The payload comes to seven bytes: four for the 32-bit word and three for the two
        // variable-length numbers. The offsets in RefusesShortAndChangedFiles depend on that size.
        ObjectPacket packet;
        int32_t a = 7, b = -300;
        uint32_t c = 0xDEADBEEF;
        packet.doVarInt(a);
        packet.doVarInt(b);
        packet.doInt32(c);
        ASSERT_TRUE(profile->saveSavegamePacket(SAVEGAME_WAVE, packet, profilesPath));
    }
};

} // namespace

TEST(ProfileDataTest, NamesItsSavedGamesAfterTheProfilesFileAndTheId)
{
    ProfileData profile;
    profile.profileId = 0x1A2B3C4D;
    EXPECT_EQ(profile.getSavegameFile(SAVEGAME_WAVE, u"/data/KZ5.pro"), u"/data/KZ5.pro.W1a2b3c4d");
    EXPECT_EQ(profile.getSavegameFile(SAVEGAME_PLANET, u"/data/KZ5.pro"), u"/data/KZ5.pro.P1a2b3c4d");
    // A small id is padded to eight lower-case hex digits, so 0xF ends the name as 0000000f.
    profile.profileId = 0xF;
    EXPECT_EQ(profile.getSavegameFile(SAVEGAME_PLANET, u"x"), u"x.P0000000f");
    // 2 is neither of the two kinds, and it ends in a fatal error rather than in a file name.
    EXPECT_FATAL(profile.getSavegameFile(2, u"x"), "Should not be here.");
    EXPECT_EQ(ProfileData::getProfilesFileName(), u"KZ5.pro");
}

TEST(ProfileDataTest, ANewProfileHasItsIdChecksumAndShip)
{
    auto profile = std::make_unique<ProfileData>();
    EXPECT_EQ(profile->tagChecksum, 0x9569CACEu);
    // Having an id does not make a profile taken: this one is still free.
    EXPECT_TRUE(profile->isFree());
    EXPECT_EQ(profile->specular, 2);
    EXPECT_EQ(profile->keyCount.counter.get(), 0);
    auto other = std::make_unique<ProfileData>();
    // The id is part of the saved game's file name, so two profiles with the same id beside one
    // profiles file would share their saved games.
    EXPECT_NE(profile->profileId, other->profileId);
}

TEST(ProfileDataTest, SavesDigestThenPayloadAndReadsItBack)
{
    SavegameFixture f("savegame-roundtrip");
    CapturedLog log(f.folder);
    f.saveWaveGame();
    EXPECT_TRUE(f.profile->bSavedWave);
    EXPECT_FALSE(f.profile->bSavedPlanet);

    std::string file = testsupport::readBytes(f.wavePath());
    ASSERT_EQ(file.size(), 16u + 7u);
    std::vector<uint8_t> payload(file.begin() + 16, file.end());
    // Sealing the payload again must reproduce the whole file, which checks the digest and its
    // place in front without a digest written into the test.
    EXPECT_EQ(ProfileData::sealSavegame(payload.data(), payload.size()),
              std::vector<uint8_t>(file.begin(), file.end()));

    std::unique_ptr<ObjectPacket> packet = f.profile->loadSavegamePacket(SAVEGAME_WAVE, f.profilesPath);
    ASSERT_TRUE(packet);
    int32_t a = 0, b = 0;
    uint32_t c = 0;
    // The values have to be read with the same calls in the same order as saveWaveGame wrote them;
    // here the calls fill the variables instead of storing them.
    packet->doVarInt(a);
    packet->doVarInt(b);
    packet->doInt32(c);
    EXPECT_FALSE(packet->hasReadError());
    EXPECT_EQ(a, 7);
    EXPECT_EQ(b, -300);
    EXPECT_EQ(c, 0xDEADBEEFu);
    EXPECT_EQ(packet->remaining(), 0);
    std::vector<std::string> entries = log.entries();
    EXPECT_NE(testsupport::readBytes(log.path).find("ProfileData::loadSavegamePacket(): Found saved game. Loading..."),
              std::string::npos);
    EXPECT_TRUE(log.has("ProfileData::loadSavegamePacket(): Done."));
}

TEST(ProfileDataTest, RefusesShortAndChangedFiles)
{
    struct Case {
        const char* name;
        // An offset into the 23-byte file: 0 to 15 lie in the digest, 16 to 22 in the payload.
        size_t changedByte; // SIZE_MAX: the file is cut to 15 bytes instead
        const char* message;
    };
    // The changed bytes are the first and last of each part, so a comparison or digest that left
    // out an edge byte would fail a case. The cut file is one byte short of a digest, which is
    // reported as invalid rather than corrupted.
    const Case cases[] = {
        {"15 bytes", SIZE_MAX, "ProfileData::loadSavegamePacket(): Invalid saved game. Discarding."},
        {"first digest byte", 0, "ProfileData::loadSavegamePacket(): Corrupted saved game. Discarding."},
        {"last digest byte", 15, "ProfileData::loadSavegamePacket(): Corrupted saved game. Discarding."},
        {"first payload byte", 16, "ProfileData::loadSavegamePacket(): Corrupted saved game. Discarding."},
        {"last payload byte", 22, "ProfileData::loadSavegamePacket(): Corrupted saved game. Discarding."},
    };
    for (const Case& c : cases) {
        // Each case starts from a fixture of its own, because a refused file is moved aside and
        // exactly one kept copy is expected below.
        SavegameFixture f("savegame-refused");
        CapturedLog log(f.folder);
        f.saveWaveGame();
        std::string file = testsupport::readBytes(f.wavePath());
        if (c.changedByte == SIZE_MAX)
            file.resize(15);
        else
            file[c.changedByte] ^= 0x01;
        f.writeWaveFile(file);
        EXPECT_EQ(f.profile->loadSavegamePacket(SAVEGAME_WAVE, f.profilesPath), nullptr) << c.name;
        EXPECT_TRUE(log.has(c.message)) << c.name;
        EXPECT_FALSE(log.has("Done.")) << c.name;
        // The damaged file is kept aside with its bytes before the next save replaces it; the
        // mark stays for that save.
        EXPECT_TRUE(f.profile->bSavedWave) << c.name;
        EXPECT_FALSE(std::filesystem::exists(f.wavePath())) << c.name;
        const std::vector<std::string> kept = testsupport::keptDamagedCopies(f.wavePath());
        ASSERT_EQ(kept.size(), 1u) << c.name;
        EXPECT_EQ(testsupport::readBytes(kept[0]), file) << c.name;
        EXPECT_TRUE(log.has("The saved game in '" + f.wavePath() + "' cannot be used")) << c.name;
    }
}

// 16 bytes is the smallest file that loads, one more than the refused 15. The result is a packet
// of length 0, which callers can tell from the null of a refusal.
TEST(ProfileDataTest, ADigestAloneIsAnEmptySavedGame)
{
    SavegameFixture f("savegame-empty");
    std::vector<uint8_t> sealed = ProfileData::sealSavegame(nullptr, 0);
    f.writeWaveFile(std::string(sealed.begin(), sealed.end()));
    std::unique_ptr<ObjectPacket> packet = f.profile->loadSavegamePacket(SAVEGAME_WAVE, f.profilesPath);
    ASSERT_TRUE(packet);
    EXPECT_EQ(packet->getLength(), 0);
}

TEST(ProfileDataTest, IgnoresAFileItsMarkDoesNotClaim)
{
    SavegameFixture f("savegame-unmarked");
    CapturedLog log(f.folder);
    f.saveWaveGame();
    f.profile->bSavedWave = false;
    EXPECT_EQ(f.profile->loadSavegamePacket(SAVEGAME_WAVE, f.profilesPath), nullptr);
    // The opposite mismatch: the mark is set but no planet file was ever written, and that also
    // gives null.
    f.profile->bSavedPlanet = true;
    EXPECT_EQ(f.profile->loadSavegamePacket(SAVEGAME_PLANET, f.profilesPath), nullptr);
    EXPECT_FALSE(log.has("Found saved game"));
}

TEST(ProfileDataTest, AnUnreadableSavedGameIsDiscardedForANewGame)
{
    SavegameFixture f("savegame-reader");
    CapturedLog log(f.folder);
    f.saveWaveGame();
    // This consumer leaves the last four bytes unread and still succeeds, so unread data is no
    // reason to refuse a saved game.
    bool bReadAll = f.profile->readSavegame(
        SAVEGAME_WAVE,
        [](ObjectPacket& packet) {
            int32_t a = 0, b = 0;
            packet.doVarInt(a);
            packet.doVarInt(b);
            return a == 7 && b == -300;
        },
        f.profilesPath);
    EXPECT_TRUE(bReadAll);
    EXPECT_FALSE(log.has("Corrupted"));

    // A consumer that reads past the end, and one whose values do not add up.
    const std::function<bool(ObjectPacket&)> readers[] = {
        [](ObjectPacket& packet) {
            // Three words need 12 bytes and the payload has 7, so the second read already runs
            // out. The consumer returns true all the same, so the refusal has to come from the
            // failed read and not from its answer.
            uint32_t words[3];
            for (uint32_t& w : words)
                packet.doInt32(w);
            return true;
        },
        [](ObjectPacket& packet) {
            int32_t wave = 0;
            packet.doVarInt(wave);
            // The first stored value is 7, so this is false although the read itself succeeds.
            return wave > 100;
        },
    };
    for (const auto& reader : readers) {
        EXPECT_FALSE(f.profile->readSavegame(SAVEGAME_WAVE, reader, f.profilesPath));
        EXPECT_TRUE(log.has("ProfileData::readSavegame(): Corrupted saved game. Discarding."));
    }
}

TEST(ProfileDataTest, AnUnwritableSavedGameLeavesItsMarkClear)
{
    SavegameFixture f("savegame-unwritable");
    CapturedLog log(f.folder);
    ObjectPacket packet;
    uint32_t word = 1;
    packet.doInt32(word);
    // The folder "missing" does not exist, so the write fails. A mark set anyway would claim a
    // saved game that is not on disk.
    EXPECT_FALSE(f.profile->saveSavegamePacket(SAVEGAME_PLANET, packet, W(f.folder + "/missing/KZ5.pro")));
    EXPECT_FALSE(f.profile->bSavedPlanet);
}
