// The configuration record: its bytes, the high-score table, key unbinding, loading damaged or
// out-of-range files, and a save interrupted by the death of the process.
#include "game/session/GameConfiguration.h"
#include "engine/core/files/FileManager.h"
#include "engine/core/files/SaveBlob.h"
#include "engine/core/files/UserFiles.h"
#include "engine/core/text/GameRandom.h"
#include "game/session/TextFields.h"
#include "platform/FileSystem.h"
#include "tests/game/session/SessionTestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <iterator>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>

using sessiontest::CapturedLog;
using sessiontest::readU32;
using sessiontest::writeU32;

namespace
{

// Opens the saved KZ5.hst with a key made from its name and the version text, and returns the
// bytes inside the seal. A file that cannot be read gives an empty vector, so the caller has to
// check the size before indexing.
std::vector<uint8_t> readSavedPayload(const std::string& folder)
{
    SaveBlob blob;
    if (!blob.readFile(W(folder + "/KZ5.hst"), FileManager::makeBlobKey(u"KZ5.hst", u"0.01BETA"))) return {};
    return blob.bytes;
}

} // namespace

TEST(GameConfigurationTest, SavesThe3288ByteRecordWithItsDefaultsAtTheirOffsets)
{
    std::string folder = testsupport::makeTempDir("config-bytes");
    {
        // No save() is called: the record is on disk once this scope has ended, so the read has to
        // stay below the closing brace.
        GameConfiguration config(W(folder));
    }
    std::vector<uint8_t> bytes = readSavedPayload(folder);
    // This must stop the test on failure, because the checks below read from fixed offsets up to
    // 3268.
    ASSERT_EQ(bytes.size(), 3288u);
    // The explicit length of 4 brings the terminating zero into the comparison; a plain C string
    // would end before it.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data()), 4), std::string("KZ5\0", 4));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data() + 32), 9), std::string("0.01BETA\0", 9));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data() + 84), 2), "--");
    // The size says how many bytes of the record belong to the field, so flags, 16-bit and 32-bit
    // values can share one table.
    struct Field {
        size_t offset;
        size_t size;
        uint32_t value;
    };
    // The ten high scores start at 88 and take 296 bytes each, with the score at 272 and the wave
    // at 276 inside an entry. The last score is thus at 88 + 2664 + 272 = 3024, and the table ends
    // at 3048, where the settings begin. Key slots start at 3184, two 4-byte slots per action, and
    // 0xBF800000 at 3180 is the bit pattern of the float -1.
    const Field fields[] = {
        {88 + 272, 4, 100000},
        {88 + 276, 4, 10},
        {88 + 9 * 296 + 272, 4, 10000},
        {88 + 9 * 296 + 276, 4, 1},
        {3048, 4, 1},
        {3052, 4, 100},
        {3056, 1, 1},
        {3057, 1, 1},
        {3058, 1, 1},
        {3059, 1, 0},
        {3060, 1, 0},
        {3064, 4, 1},
        {3068, 4, 24},
        {3072, 4, 15},
        {3076, 1, 1},
        {3077, 1, 0},
        {3080, 4, 2},
        {3084, 4, 1},
        {3088, 4, 1},
        {3092, 4, 0},
        {3096, 1, 0},
        {3097, 1, 1},
        {3098, 1, 1},
        {3099, 1, 1},
        {3132, 1, 0},
        {3136, 2, 2},
        {3138, 2, 0},
        {3140, 4, 0},
        {3152, 4, 2},
        {3156, 4, 4},
        {3160, 4, 2},
        {3164, 2, 0},
        {3168, 4, 0},
        {3172, 4, 0},
        {3180, 4, 0xBF800000},
        {3184, 4, 0xCB},
        {3188, 4, 0x1E},
        {3192, 4, 0xCD},
        {3200, 4, 0xC8},
        {3216, 4, 0x39},
        {3220, 4, 0x2A},
        {3224, 4, 0x32},
        {3228, 4, 0x1D},
        {3232, 4, 0x1C},
        {3236, 4, 0x38},
        {3240, 4, 0x14},
        {3244, 4, 0},
        {3248, 4, 2},
        {3252, 4, 1},
        {3256, 4, 0},
        {3260, 4, 0},
        {3268, 1, 1},
    };
    for (const Field& f : fields) {
        // Starting from zero matters for the short fields: the copy fills just the low bytes on a
        // little-endian machine, and the rest must not hold leftovers.
        uint32_t value = 0;
        std::memcpy(&value, bytes.data() + f.offset, f.size);
        EXPECT_EQ(value, f.value) << "offset " << f.offset;
    }
}

TEST(GameConfigurationTest, FreshTableAndInsertions)
{
    std::string folder = testsupport::makeTempDir("config-scores");
    auto config = std::make_unique<GameConfiguration>(W(folder));
    // The scores fall by 10,000 and the waves by one, from 100,000 at wave 10 down to 10,000 at
    // wave 1.
    for (int i = 0; i < HIGHSCORE_COUNT; ++i) {
        EXPECT_EQ(config->highScores[i].score, 100000 - 10000 * i);
        EXPECT_EQ(config->highScores[i].wave, 10 - i);
        EXPECT_EQ(getTextField(config->highScores[i].name), u"");
    }
    // A score equal to the last entry ranks below it, which is past the end of the table, so -1
    // comes back and the table keeps its contents.
    EXPECT_EQ(config->insertHighScore(10000, 3, 0, true, u"Tie"), -1);
    EXPECT_EQ(config->highScores[9].score, 10000);
    // 95,000 falls between 100,000 and 90,000 and takes index 1. The entries below move down one
    // place and the old 10,000 drops out, which leaves 20,000 last.
    EXPECT_EQ(config->insertHighScore(95000, 12, 2, false, u"Ada"), 1);
    EXPECT_EQ(config->highScores[0].score, 100000);
    EXPECT_EQ(config->highScores[1].score, 95000);
    EXPECT_EQ(config->highScores[1].wave, 12);
    EXPECT_EQ(config->highScores[1].difficulty, 2);
    // The stored flag is the opposite of the fourth argument: false was passed for this entry, and
    // the true passed for the next one leaves bCheated false.
    EXPECT_TRUE(config->highScores[1].bCheated);
    EXPECT_EQ(getTextField(config->highScores[1].name), u"Ada");
    EXPECT_EQ(config->highScores[2].score, 90000);
    EXPECT_EQ(config->highScores[9].score, 20000);
    // One point above the last entry is enough to replace it, while 30,000 at index 8 stays where
    // it was.
    EXPECT_EQ(config->insertHighScore(20001, 1, 0, true, u"Bo"), 9);
    EXPECT_FALSE(config->highScores[9].bCheated);
    EXPECT_EQ(config->highScores[8].score, 30000);

    // Before the reset the last score is 20,001 and would keep 10,001 out. That it now gets place
    // 9 shows that the bottom entry is 10,000 again.
    config->resetHighScores();
    EXPECT_EQ(config->insertHighScore(10001, 1, 0, true, u"Cy"), 9);
}

TEST(GameConfigurationTest, TextFieldsNeverHoldACutCharacter)
{
    std::string folder = testsupport::makeTempDir("config-text");
    auto config = std::make_unique<GameConfiguration>(W(folder));
    // 253 + 2 bytes fill the 255 usable bytes exactly; one more letter pushes the "é" out whole.
    UString fits = UString(253, u'a') + u"é";
    config->insertHighScore(200000, 1, 0, true, fits);
    EXPECT_EQ(getTextField(config->highScores[0].name), fits);
    // The "é" is the two bytes 0xC3 0xA9 in UTF-8. After 253 letters they land at 253 and 254,
    // leaving 255 for the terminator.
    EXPECT_EQ(static_cast<uint8_t>(config->highScores[0].name[254]), 0xA9);
    UString tooLong = UString(254, u'a') + u"é";
    // The higher score puts this name at index 0 again, above the previous one.
    config->insertHighScore(300000, 1, 0, true, tooLong);
    EXPECT_EQ(getTextField(config->highScores[0].name), UString(254, u'a'));
    // A cut at the byte limit would have left a lone 0xC3 here, as 254 letters and two bytes make
    // 256, one more than fits.
    EXPECT_EQ(config->highScores[0].name[254], '\0');
    EXPECT_EQ(config->highScores[0].name[255], '\0');

    // The same rule in a 16-byte field: 15 bytes are usable, and 14 letters plus a two-byte
    // character need 16.
    char small[16];
    setTextField(small, u"0123456789abcdé");
    EXPECT_EQ(getTextField(small), u"0123456789abcd");
}

TEST(GameConfigurationTest, UnbindKeyClearsOnlyTheSlotsHoldingTheCode)
{
    std::string folder = testsupport::makeTempDir("config-unbind");
    auto config = std::make_unique<GameConfiguration>(W(folder));
    // 0x39 is the default first key for firing. The second slot of the same action and the keys of
    // other actions must survive.
    config->unbindKey(0x39);
    EXPECT_EQ(config->keys[KEYACTION_FIRE][0], 0);
    EXPECT_EQ(config->keys[KEYACTION_FIRE][1], 0x2A);
    EXPECT_EQ(config->keys[KEYACTION_LEFT][0], 0xCB);
    EXPECT_EQ(config->keys[KEYACTION_MISSILE][1], 0x38);
    EXPECT_EQ(config->chatKey, 0x14);
    // The chat key is 0x14 by default. Binding the same code to a movement slot as well means that
    // one call has to clear both places.
    config->keys[KEYACTION_UP][1] = 0x14;
    config->unbindKey(0x14);
    EXPECT_EQ(config->keys[KEYACTION_UP][1], 0);
    EXPECT_EQ(config->chatKey, 0);
    EXPECT_EQ(config->mouseButtonAltFire, 2);
}

TEST(GameConfigurationTest, FirstStartDrawsAnInstallationIdAndKeepsIt)
{
    std::string folder = testsupport::makeTempDir("config-install");
    // Seeding the shared generator makes the id predictable. Any other draw from it between here
    // and the constructor would shift the sequence and break the comparison.
    gameRandom.seed(12345);
    GameRandom expected;
    expected.seed(12345);
    // The order of the draws counts: the first gives the low part of the id, the second is shifted
    // up by 16 bits.
    uint32_t low = expected.next();
    uint32_t high = expected.next();
    uint32_t id;
    {
        GameConfiguration config(W(folder));
        id = config.installationId;
        EXPECT_EQ(id, (high << 16) | low);
        EXPECT_NE(id, 0u);
        // A value other than the default of 24 shows below that the second object loaded the file,
        // and did not merely arrive at the same id.
        config.soundVolume = 7;
    }
    GameConfiguration again(W(folder));
    EXPECT_EQ(again.installationId, id);
    EXPECT_EQ(again.soundVolume, 7);
}

TEST(GameConfigurationTest, RejectsDamagedForeignAndMissizedFiles)
{
    std::string folder = testsupport::makeTempDir("config-damaged");
    CapturedLog log(folder);
    // Supplies a default record to copy from. Its folder is a different one, so its own file stays
    // clear of the KZ5.hst under test.
    GameConfiguration reference(W(folder + "/nowhere"));
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
    };
    std::vector<uint8_t> edited(3288, 0);
    std::memcpy(edited.data(), reference.recordBytes(), 3288);
    // Offset 3068 is the sound volume. With 3 in place of the default 24, a file that was wrongly
    // accepted would show in the check below.
    edited[3068] = 3;
    SaveBlob valid;
    ASSERT_TRUE(valid.build(edited.data(), 3288, FileManager::makeBlobKey(u"KZ5.hst", u"0.01BETA")));
    std::vector<uint8_t> flipped = valid.bytes;
    // Changes a single bit near the end of an otherwise valid file.
    flipped[flipped.size() - 3] ^= 0x40;
    SaveBlob shorter;
    // Sealed with the right key, so the record length of 3284 instead of 3288 is the one thing
    // wrong with it.
    ASSERT_TRUE(shorter.build(edited.data(), 3284, FileManager::makeBlobKey(u"KZ5.hst", u"0.01BETA")));
    SaveBlob renamed;
    // Right length and intact bytes, but a key made from another file name.
    ASSERT_TRUE(renamed.build(edited.data(), 3288, FileManager::makeBlobKey(u"KZ5.pro", u"0.01BETA")));
    const Case cases[] = {
        {"garbage", std::vector<uint8_t>(200, 0x5A)},
        {"flipped byte", flipped},
        {"4 bytes short", shorter.bytes},
        {"sealed under another name", renamed.bytes},
        {"empty", {}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(platform::writeFileAtomically(folder + "/KZ5.hst", c.file.data(), c.file.size()));
        auto config = std::make_unique<GameConfiguration>(W(folder));
        EXPECT_EQ(config->soundVolume, 24) << c.name;
        EXPECT_EQ(config->highScores[0].score, 100000) << c.name;
        // Kept aside with its bytes, the newest of the copies.
        const std::vector<std::string> kept = testsupport::keptDamagedCopies(folder + "/KZ5.hst");
        ASSERT_FALSE(kept.empty()) << c.name;
        EXPECT_EQ(testsupport::readByteVector(kept.back()), c.file) << c.name;
        // Sends this object's closing save elsewhere; otherwise it would put a default record at
        // the path under test when the pointer is released.
        config->folder = W(folder + "/nowhere");
    }
    EXPECT_TRUE(log.has("The high scores and game settings in '" + folder + "/KZ5.hst' cannot be used"));
    // Five refused files went through the loop, so the two oldest copies have been removed.
    EXPECT_EQ(testsupport::keptDamagedCopies(folder + "/KZ5.hst").size(), 3u) << "only the newest three stay";
    // The same bytes sealed properly are taken.
    ASSERT_TRUE(valid.writeFile(W(folder + "/KZ5.hst")));
    auto config = std::make_unique<GameConfiguration>(W(folder));
    EXPECT_EQ(config->soundVolume, 3);
}

TEST(GameConfigurationTest, OutOfRangeValuesFallBackToTheirDefaults)
{
    std::string folder = testsupport::makeTempDir("config-range");
    CapturedLog log(folder);
    auto config = std::make_unique<GameConfiguration>(W(folder));
    std::vector<uint8_t> bytes(config->recordBytes(), config->recordBytes() + 3288);
    // The member pointer lets one loop compare different fields of the record after loading.
    struct Case {
        size_t offset;
        uint32_t stored;
        int32_t expected;
        int32_t GameConfigurationRecord::*field;
    };
    // Several values sit one step past the limit, such as volume 25 and chat key 456. 0xFFFFFFFF
    // is -1 once read as a signed number, which tests the lower end.
    const Case cases[] = {
        {3048, 5, 1, &GameConfigurationRecord::detail},
        {3052, 0, 100, &GameConfigurationRecord::maximumFps},
        {3064, 0xFFFFFFFF, 1, &GameConfigurationRecord::soundQuality},
        {3068, 25, 24, &GameConfigurationRecord::soundVolume},
        {3080, 9, 2, &GameConfigurationRecord::sensitivity},
        {3092, 4, 0, &GameConfigurationRecord::firingMethod},
        {3152, 4, 2, &GameConfigurationRecord::connectionType},
        {3156, 1, 4, &GameConfigurationRecord::maxPlayers},
        {3168, 241, 0, &GameConfigurationRecord::countryIndex},
        {3240, 456, 0x14, &GameConfigurationRecord::chatKey},
        {3248, 3, 2, &GameConfigurationRecord::mouseButtonAltFire},
    };
    for (const Case& c : cases)
        writeU32(bytes.data(), c.offset, c.stored);
    // Action 4, first slot: 3184 + 32 = 3216. The stored bits are the most negative 32-bit
    // integer.
    writeU32(bytes.data(), 3184 + 4 * 4 * 2, 0x80000000u); // player 1 fire key
    writeU32(bytes.data(), 3184 + 1 * 4, 455);             // player 2 left: the last input code is valid
    writeU32(bytes.data(), 88 + 3 * 296 + 280, 3);         // difficulty of the fourth high score
    bytes[3097] = 0x7F;                                    // bTutorial
    bytes[88 + 296] = 2;                                   // bCheated of the second high score
    // Fills the 256 name bytes at offset 16 of the first entry up to its score at 272. Loading has
    // to put the terminator back, which leaves 255 letters.
    std::memset(bytes.data() + 88 + 16, 'x', 256);         // an unterminated name
    std::memset(bytes.data() + 3100, 'y', 32);             // an unterminated network text
    // The simulated network: 101 % loss and 60,000 ms of lag are refused, the others taken.
    const uint8_t network[6] = {101, 25, 0x60, 0xEA, 0x20, 0x03};
    // The last four bytes are two little-endian 16-bit numbers: 0xEA60 is 60,000 for the lag and
    // 0x0320 is 800 for its spread.
    std::memcpy(bytes.data() + 3256, network, sizeof network);

    // Bad values do not fail the load: each is replaced on its own and its valid neighbours are
    // kept. A wrong length, as in the 3287-byte call below, refuses the record.
    ASSERT_TRUE(config->readRecord(bytes.data(), bytes.size()));
    for (const Case& c : cases)
        EXPECT_EQ((*config).*c.field, c.expected) << "offset " << c.offset;
    EXPECT_EQ(config->keys[KEYACTION_FIRE][0], 0x39);
    EXPECT_EQ(config->keys[KEYACTION_LEFT][1], 455);
    EXPECT_EQ(config->highScores[3].difficulty, 0);
    EXPECT_TRUE(config->bTutorial);
    // The raw byte is compared because a flag that reads as true does not tell whether 0x7F was
    // turned into 1.
    EXPECT_EQ(config->recordBytes()[3097], 1);
    EXPECT_EQ(config->recordBytes()[88 + 296], 1);
    EXPECT_EQ(getTextField(config->highScores[0].name), UString(255, u'x'));
    EXPECT_EQ(getTextField(config->networkText), UString(31, u'y'));
    EXPECT_EQ(config->simulatedLossPercent, 0);
    EXPECT_EQ(config->simulatedDuplicationPercent, 25);
    EXPECT_EQ(config->simulatedLagMs, 0);
    EXPECT_EQ(config->simulatedLagSpreadMs, 800);
    EXPECT_TRUE(log.has("KZ5.hst: simulatedLagMs 60000 is outside 0..10000, using 0."));
    EXPECT_TRUE(log.has("KZ5.hst: chatKey 456 is outside 0..455, using 20."));
    EXPECT_TRUE(log.has("KZ5.hst: maximumFps 0 is outside 25..125, using 100."));
    EXPECT_FALSE(config->readRecord(bytes.data(), 3287));
    config->folder = W(folder + "/nowhere");
}

namespace
{

void dieMidWrite(const std::string&)
{
    // SIGKILL cannot be caught, so no destructor or cleanup code gets a chance to finish or undo
    // the write.
    std::raise(SIGKILL);
}

} // namespace

TEST(GameConfigurationTest, ProcessKilledMidSaveLeavesThePreviousFileIntact)
{
    std::string folder = testsupport::makeTempDir("config-kill");
    {
        GameConfiguration config(W(folder));
        config.musicVolume = 3;
    }
    std::string before = testsupport::readBytes(folder + "/KZ5.hst");
    ASSERT_FALSE(before.empty());

    // The kill has to hit a separate process. The child has its own copy of memory, so the hook it
    // installs does not affect the parent's later saves.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        platform::setWriteFaultHook(dieMidWrite);
        GameConfiguration config(W(folder));
        config.musicVolume = 20;
        config.save();
        // Reached if the write did not kill the child. The normal exit then fails the signal check
        // in the parent, and _exit keeps the child from running on into the rest of the test
        // program.
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGKILL);

    EXPECT_EQ(testsupport::readBytes(folder + "/KZ5.hst"), before);
    // The killed save left its temporary beside the file; the next start's tidying knows its name.
    EXPECT_EQ(tidyUserDataFolder(W(folder)), 1);
    // One entry is left in the folder, the settings file itself.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1);
    GameConfiguration after(W(folder));
    EXPECT_EQ(after.musicVolume, 3);
}
