// The profile slots: the saved record's bytes, adding and deleting profiles, the current
// profile's name, and loading files with out-of-range values.
#include "game/session/ProfileManager.h"
#include "engine/core/files/FileManager.h"
#include "engine/core/files/SaveBlob.h"
#include "engine/core/files/UserFiles.h"
#include "engine/core/stream/ObjectPacket.h"
#include "platform/FileSystem.h"
#include "tests/game/session/SessionTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>

using sessiontest::CapturedLog;
using sessiontest::readU32;
using sessiontest::writeU32;

namespace
{

// Checks ProfileManager through three views of the same state: its slots, the fixed-size record it
// writes to KZ5.pro, and its log. The record is an 8-byte header, starting with the current
// profile's index, followed by ten equal slots: 8 + 10 * 112952 = 1129528 bytes. A manager loads
// the file when it is built and saves it when it is destroyed, so tests close a scope to force a
// save and build a second manager to read it back. Tests whose manager should not write over the
// file at the end change its folder first. The last test kills child processes in the middle of a
// save and checks that the old files survive.
constexpr size_t SLOT0 = 8;
constexpr size_t SLOT_SIZE = 112952;

// The key is built from the file name and a version text, and both must match what the manager
// used when saving. A failed read gives an empty vector, which the caller's size check turns into
// a test failure.
std::vector<uint8_t> readProfilePayload(const std::string& folder)
{
    SaveBlob blob;
    if (!blob.readFile(W(folder + "/KZ5.pro"), FileManager::makeBlobKey(u"KZ5.pro", u"0.01BETA"))) return {};
    return blob.bytes;
}

// A manager on a folder of its own with the named profiles, the given one current.
std::unique_ptr<ProfileManager> withProfiles(const std::string& folder, int count, int current)
{
    auto profiles = std::make_unique<ProfileManager>(W(folder));
    for (int i = 0; i < count; ++i)
        profiles->addProfile(formatString(u"P%d", i));
    // Set after the loop because addProfile makes the new profile current. The plain assignment
    // does not announce a change.
    profiles->current = current;
    return profiles;
}

} // namespace

TEST(ProfileManagerTest, SavesThe1129528ByteRecordWithANewProfilesValues)
{
    std::string folder = testsupport::makeTempDir("profiles-bytes");
    uint32_t id;
    {
        ProfileManager profiles(W(folder));
        EXPECT_EQ(profiles.countProfiles(), 0);
        EXPECT_EQ(profiles.current, 0);
        profiles.addProfile(u"Ada");
        profiles.addProfile(u"Bo");
        // The id differs from profile to profile, so it is noted before the manager goes away and
        // compared with the stored bytes later.
        id = profiles.slots[1].profileId;
    }
    std::vector<uint8_t> bytes = readProfilePayload(folder);
    ASSERT_EQ(bytes.size(), 1129528u);
    EXPECT_EQ(readU32(bytes.data(), 0), 1u);
    // The second slot is checked rather than the first, since its start at 8 + 112952 = 112960
    // also depends on the slot size.
    const size_t slot = SLOT0 + SLOT_SIZE;
    // The explicit length of 3 brings the terminating zero into the comparison. The name field
    // fills the slot's first 256 bytes, with the id straight after it.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data() + slot), 3), std::string("Bo\0", 3));
    EXPECT_EQ(readU32(bytes.data(), slot + 256), id);
    struct Field {
        size_t offset;
        uint32_t value;
    };
    // Offsets count from the start of the slot. The last one, 112948, plus its four bytes reaches
    // 112952, the end of the slot. These stored values are also the defaults that
    // OutOfRangeValuesFromTheFileFallBackToTheirDefaults expects.
    const Field fields[] = {
        {260, 0x9569CACE},    {112884, 0},          {112888, 0},          {112892, 0},          {112896, 0},
        {112900, 0xFF8A8883}, {112904, 0xFFD4B176}, {112908, 1},          {112912, 0xFF3474B2}, {112916, 0},
        {112920, 0xFF3474B2}, {112924, 2},          {112928, 0xFF3474B2}, {112932, 0xFF0000FF}, {112936, 0xFF007FFF},
        {112940, 2},          {112944, 3},          {112948, 0},
    };
    for (const Field& f : fields)
        EXPECT_EQ(readU32(bytes.data(), slot + f.offset), f.value) << "offset " << f.offset;
    // Slots after the last profile are all zero.
    const uint8_t* third = bytes.data() + SLOT0 + 2 * SLOT_SIZE;
    EXPECT_TRUE(std::all_of(third, third + SLOT_SIZE, [](uint8_t b) { return b == 0; }));
}

TEST(ProfileManagerTest, KeepsCountersStatisticsAndFlagsAcrossASave)
{
    std::string folder = testsupport::makeTempDir("profiles-roundtrip");
    {
        ProfileManager profiles(W(folder));
        profiles.addProfile(u"Ada");
        // The changes below are made in memory after addProfile, with no call to save; they reach
        // the file when the manager is destroyed at the end of this scope.
        ProfileData& p = profiles.getCurrentProfile();
        p.keyCount.counter = 17;
        // Medals and wave statistics are flat arrays addressed as row times row length plus
        // column. An index outside row 0 would show a row length that differs between saving and
        // loading.
        p.medals[2 * MEDAL_COUNT + 5].counter = 3;
        p.careerStatistics.enemiesKilled = 4321;
        p.waveStatistics[1 * STATISTICS_WAVE_COUNT + 120].wavesFlown = 9;
        p.unlocked[27] = true;
        p.unlockableOn[3] = 1;
        p.difficulty = 2;
        p.bSavedPlanet = true;
        p.powerLevel = 31;
    }
    ProfileManager profiles(W(folder));
    ASSERT_EQ(profiles.countProfiles(), 1);
    const ProfileData& p = profiles.slots[0];
    EXPECT_EQ(p.keyCount.counter.get(), 17);
    EXPECT_EQ(p.medals[2 * MEDAL_COUNT + 5].counter.get(), 3);
    EXPECT_EQ(p.careerStatistics.enemiesKilled.get(), 4321);
    EXPECT_EQ(p.waveStatistics[1 * STATISTICS_WAVE_COUNT + 120].wavesFlown.get(), 9);
    EXPECT_TRUE(p.unlocked[27]);
    EXPECT_EQ(p.unlockableOn[3], 1);
    EXPECT_EQ(p.difficulty, 2);
    EXPECT_TRUE(p.bSavedPlanet);
    // Only the planet mark was set, so this shows that the two marks are stored apart.
    EXPECT_FALSE(p.bSavedWave);
    EXPECT_EQ(p.powerLevel, 31);
}

TEST(ProfileManagerTest, AddsIntoTheFirstFreeSlotAndNotBeyondTen)
{
    std::string folder = testsupport::makeTempDir("profiles-add");
    auto profiles = withProfiles(folder, 10, 4);
    EXPECT_EQ(profiles->countProfiles(), 10);
    // With all ten slots taken the call changes nothing: no slot is overwritten and the current
    // index stays at 4.
    profiles->addProfile(u"Eleventh");
    EXPECT_EQ(profiles->countProfiles(), 10);
    EXPECT_EQ(profiles->current, 4);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(profiles->getProfileName(i), formatString(u"P%d", i));
    // Deleting moves the later profiles down one slot, so P3 to P9 now fill slots 2 to 8. The free
    // slot is therefore 9, not 2, and the new profile lands there and becomes current.
    profiles->deleteProfile(2);
    profiles->addProfile(u"New");
    EXPECT_EQ(profiles->getProfileName(9), u"New");
    EXPECT_EQ(profiles->current, 9);
    // The destructor saves into this folder, so changing it keeps that last save away from the
    // test's own KZ5.pro.
    profiles->folder = W(folder + "/nowhere");
}

TEST(ProfileManagerTest, DeletingKeepsTheCurrentProfileCurrent)
{
    struct Case {
        const char* name;
        int count;
        int current;
        int deleted;
        int expectedCurrent;
        const char16_t* expectedCurrentName;
    };
    // The current index follows its profile: deleting slot 1 while slot 3 is current moves P3 to
    // slot 2, and the index becomes 2. If the current profile itself goes, the index stays and now
    // means the successor, unless there is none, as with slot 4 of five; then it falls back to 0.
    const Case cases[] = {
        {"the current one, a successor takes its place", 5, 3, 3, 3, u"P4"},
        {"the current last one", 5, 4, 4, 0, u"P0"},
        {"one before the current one", 5, 3, 1, 2, u"P3"},
        {"one after the current one", 5, 1, 3, 1, u"P1"},
        {"the first of ten", 10, 9, 0, 8, u"P9"},
    };
    for (const Case& c : cases) {
        std::string folder = testsupport::makeTempDir("profiles-delete");
        auto profiles = withProfiles(folder, c.count, c.current);
        // Read before the deletion, while the successor still has its old slot. 0 means that the
        // deleted profile was the last one, and the check on the moved id is skipped.
        uint32_t idAfter = c.deleted + 1 < c.count ? profiles->slots[c.deleted + 1].profileId : 0;
        profiles->deleteProfile(c.deleted);
        EXPECT_EQ(profiles->countProfiles(), c.count - 1) << c.name;
        EXPECT_EQ(profiles->current, c.expectedCurrent) << c.name;
        EXPECT_EQ(profiles->getProfileName(profiles->current), c.expectedCurrentName) << c.name;
        if (idAfter) {
            // The id has to move along with the profile, because its saved games are named after
            // it.
            EXPECT_EQ(profiles->slots[c.deleted].profileId, idAfter) << c.name;
        }
        EXPECT_TRUE(profiles->slots[c.count - 1].isFree()) << c.name;
        // An unused slot holds id 0. In the case with ten profiles, slot 9 was in use, so this
        // also shows that the vacated slot is cleared.
        EXPECT_EQ(profiles->slots[9].profileId, 0u) << c.name;
        profiles->folder = W(folder + "/nowhere");
    }
}

TEST(ProfileManagerTest, CurrentNameIsCutTo16CharactersAndTheChangeIsAnnounced)
{
    std::string folder = testsupport::makeTempDir("profiles-name");
    CapturedLog log(folder);
    auto profiles = std::make_unique<ProfileManager>(W(folder));
    int announced = 0;
    // Set before the first addProfile, because adding a profile already announces a change and is
    // counted below.
    profiles->onProfileChanged = [&] { ++announced; };
    profiles->addProfile(u"ABCDEFGHIJKLMNOPQRST");
    EXPECT_EQ(profiles->getProfileName(0), u"ABCDEFGHIJKLMNOP");
    EXPECT_EQ(announced, 1);
    EXPECT_TRUE(log.has("ProfileManager::onCurrentProfileChanged(): Changing profile to 'ABCDEFGHIJKLMNOP'..."));
    // A character made of two units is kept whole or not at all.
    profiles->slots[0].setName(UString(15, u'x') + u"\U0001F600yz");
    // The name is 15 letters, a character of two units, then "yz". The limit of 16 falls between
    // those two units, so the cut moves back to 15, and the letters after the character do not
    // fill the gap.
    profiles->onCurrentProfileChanged();
    EXPECT_EQ(profiles->getProfileName(0), UString(15, u'x'));
    EXPECT_EQ(announced, 2);
    // Damaged bytes read as U+FFFD, one for each stray byte, cut like any name; the slot stays
    // taken when it is written back.
    std::memset(profiles->slots[0].name, 0, 256);
    // 0x80 cannot start a character in UTF-8, so these 20 bytes read as 20 replacement characters,
    // of which the cut leaves 16. The zeros written first end the name after them.
    std::memset(profiles->slots[0].name, 0x80, 20);
    profiles->onCurrentProfileChanged();
    EXPECT_EQ(profiles->countProfiles(), 1);
    EXPECT_EQ(profiles->getProfileName(0), UString(16, u'\uFFFD'));
    profiles->folder = W(folder + "/nowhere");
}

TEST(ProfileManagerTest, ANameFromTheFileIsShownAndLoggedAsPlainText)
{
    std::string folder = testsupport::makeTempDir("profiles-controls");
    CapturedLog log(folder);
    auto profiles = std::make_unique<ProfileManager>(W(folder));
    profiles->addProfile(u"Ann");
    // What the name entry cannot type: a line break that forges a log line, the terminal's escape,
    // a colour code and a reversal of the text that follows.
    profiles->slots[0].setName(u"A\r\nfake\u009B2J\u001E{ff0000}\u202En");
    // The five control and direction characters are removed while the printable text around them
    // stays, so "{ff0000}" remains as plain letters. Removal has to come before the cut: the raw
    // name has 21 units and the cleaned one exactly 16, so cutting first would lose the final "n".
    profiles->onCurrentProfileChanged();
    EXPECT_EQ(profiles->getProfileName(0), u"Afake2J{ff0000}n");
    EXPECT_TRUE(log.has("ProfileManager::onCurrentProfileChanged(): Changing profile to 'Afake2J{ff0000}n'..."));
    profiles->folder = W(folder + "/nowhere");
}

TEST(ProfileManagerTest, OutOfRangeValuesFromTheFileFallBackToTheirDefaults)
{
    std::string folder = testsupport::makeTempDir("profiles-range");
    CapturedLog log(folder);
    auto profiles = withProfiles(folder, 2, 1);
    // A copy, because the test edits the bytes and then has the same manager read them back over
    // its own record.
    std::vector<uint8_t> bytes(profiles->recordBytes(), profiles->recordBytes() + ProfileManager::RECORD_SIZE);
    writeU32(bytes.data(), 0, 12);
    const size_t slot = SLOT0 + SLOT_SIZE;
    struct Case {
        size_t offset;
        uint32_t stored;
        int32_t expected;
        // A member pointer, so that one loop can compare seven different fields.
        int32_t ProfileData::*field;
    };
    // The stored words are read as signed: 0xFFFFFFFF is -1 and 0x80000000 the lowest 32-bit
    // number, so the lower bound is tested as well as the upper. A bad value goes back to its
    // field's default and is not clamped: specular 5 becomes 2, not 4.
    const Case cases[] = {
        {112884, 3, 0, &ProfileData::difficulty},
        {112896, 0xFFFFFFFF, 0, &ProfileData::powerLevel},
        {112908, 4, 1, &ProfileData::fuselagePaintJob},
        {112916, 3, 0, &ProfileData::podsPaintJob},
        {112924, 0x80000000, 2, &ProfileData::wingPaintJob},
        {112940, 5, 2, &ProfileData::specular},
        {112944, 7, 3, &ProfileData::paintOpacity},
    };
    for (const Case& c : cases)
        writeU32(bytes.data(), slot + c.offset, c.stored);
    bytes[slot + 112744 + 5] = 9; // an unlockable's byte
    bytes[slot + 112888] = 0xFF;  // bSavedWave
    std::memset(bytes.data() + slot, 'n', 256);

    // Bad values do not make the record fail as a whole; they are replaced one by one and the call
    // still returns true.
    ASSERT_TRUE(profiles->readRecord(bytes.data(), bytes.size()));
    EXPECT_EQ(profiles->current, 0);
    for (const Case& c : cases)
        EXPECT_EQ(profiles->slots[1].*c.field, c.expected) << "offset " << c.offset;
    const uint8_t* record = profiles->recordBytes();
    // Flag bytes come back as exactly 0 or 1: the stored 9 and 0xFF both read as set and are
    // written as 1.
    EXPECT_EQ(record[slot + 112744 + 5], 1);
    EXPECT_EQ(record[slot + 112888], 1);
    // All 256 bytes of the name field were filled, leaving no terminator. The last byte is given
    // up for one, which leaves 255 letters. The cut to 16 does not apply, as this slot is not the
    // current one.
    EXPECT_EQ(profiles->getProfileName(1), UString(255, u'n'));
    EXPECT_TRUE(log.has("KZ5.pro: current profile 12 is outside 0..9, using 0."));
    EXPECT_TRUE(log.has("KZ5.pro: profile 1's specular 5 is outside 0..4, using 2."));
    // A record of the wrong length is refused outright, even when it is a single byte short.
    EXPECT_FALSE(profiles->readRecord(bytes.data(), bytes.size() - 1));
    profiles->folder = W(folder + "/nowhere");
}

TEST(ProfileManagerTest, IgnoresADamagedFile)
{
    std::string folder = testsupport::makeTempDir("profiles-damaged");
    {
        ProfileManager profiles(W(folder));
        profiles.addProfile(u"Ada");
    }
    std::string path = folder + "/KZ5.pro";
    std::string file = testsupport::readBytes(path);
    // One flipped bit in the middle is enough for the whole file to be rejected; the manager then
    // starts with no profiles instead of keeping the slots that might still be readable.
    file[file.size() / 2] ^= 1;
    ASSERT_TRUE(platform::writeFileAtomically(path, file.data(), file.size()));
    auto profiles = std::make_unique<ProfileManager>(W(folder));
    EXPECT_EQ(profiles->countProfiles(), 0);
    EXPECT_EQ(profiles->current, 0);
    profiles->folder = W(folder + "/nowhere");
}

namespace
{

void dieMidProfileWrite(const std::string&)
{
    // SIGKILL cannot be caught, so no destructor or cleanup runs and the half-written file stays
    // as it is.
    std::raise(SIGKILL);
}

// Runs the save in a child process that is killed half-way through writing its file.
void killedDuring(const std::function<void()>& save)
{
    // The child works on a copy of the process's memory, so whatever the save changes there never
    // reaches the parent's objects.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Installed in the child only, so the parent's own writes go through.
        platform::setWriteFaultHook(dieMidProfileWrite);
        save();
        // Reached only if the save finishes without being killed. The parent then sees a normal
        // exit and fails the WIFSIGNALED check. _exit keeps the child from running on into the
        // rest of the tests or their exit handlers.
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGKILL);
}

} // namespace

TEST(ProfileManagerTest, ProcessKilledMidSaveLeavesTheProfilesAndSavedGameIntact)
{
    std::string folder = testsupport::makeTempDir("profiles-kill");
    ObjectPacket packet;
    uint32_t word = 0x11111111;
    packet.doInt32(word);
    {
        ProfileManager profiles(W(folder));
        profiles.addProfile(u"Ada");
        ASSERT_TRUE(
            profiles.getCurrentProfile().saveSavegamePacket(SAVEGAME_WAVE, packet, profiles.getProfilesFilePath()));
    }
    // Taken after the first manager is gone, so the bytes include its final save and the mark for
    // the saved wave game.
    std::string profilesBefore = testsupport::readBytes(folder + "/KZ5.pro");
    auto profiles = std::make_unique<ProfileManager>(W(folder));
    std::string savePath =
        N(profiles->getCurrentProfile().getSavegameFile(SAVEGAME_WAVE, profiles->getProfilesFilePath()));
    std::string saveBefore = testsupport::readBytes(savePath);
    ASSERT_FALSE(profilesBefore.empty());
    ASSERT_FALSE(saveBefore.empty());

    killedDuring([&] {
        // Bo exists only in the child. The parent's manager still holds Ada alone when the second
        // child is forked from it.
        profiles->addProfile(u"Bo");
        profiles->save();
    });
    killedDuring([&] {
        ObjectPacket other;
        uint32_t value = 0x22222222;
        other.doInt32(value);
        profiles->getCurrentProfile().saveSavegamePacket(SAVEGAME_WAVE, other, profiles->getProfilesFilePath());
    });

    EXPECT_EQ(testsupport::readBytes(folder + "/KZ5.pro"), profilesBefore);
    EXPECT_EQ(testsupport::readBytes(savePath), saveBefore);
    // Each killed save left its temporary beside its file; the next start's tidying knows both names.
    EXPECT_EQ(tidyUserDataFolder(W(folder)), 2);
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        left.push_back(entry.path().filename().string());
    // Directory entries come in no fixed order. After sorting, KZ5.pro is first because the saved
    // game's name is the same text with more behind it.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"KZ5.pro", std::filesystem::path(savePath).filename().string()}));
    auto reloaded = std::make_unique<ProfileManager>(W(folder + "/"));
    EXPECT_EQ(reloaded->countProfiles(), 1);
    std::unique_ptr<ObjectPacket> saved =
        reloaded->getCurrentProfile().loadSavegamePacket(SAVEGAME_WAVE, reloaded->getProfilesFilePath());
    ASSERT_TRUE(saved);
    uint32_t read = 0;
    saved->doInt32(read);
    // The word from before the killed save, not the 0x22222222 that the child tried to store.
    EXPECT_EQ(read, 0x11111111u);
    // Two managers are open on the same folder here, and both would save on destruction, so both
    // are pointed elsewhere.
    profiles->folder = W(folder + "/nowhere");
    reloaded->folder = W(folder + "/nowhere");
}
