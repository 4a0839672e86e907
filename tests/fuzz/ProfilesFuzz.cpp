// Fuzz target "profiles": the ten profile slots read back from the data folder. The input is
// spread over the parts of the 1129528-byte record that carry meaning (the current index, each
// slot's name, id, career statistics, key counter and its tail of flags, choices and colours);
// the rest stays zero. After reading, every value that indexes a table must be in range, and
// the slot operations must run on whatever was read.
#include "FuzzTarget.h"

#include "game/session/ProfileManager.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace
{

void fail(const char* what)
{
    std::fprintf(stderr, "profiles fuzz: %s\n", what);
    std::abort();
}

// One manager for every run: its folder does not exist, so it neither reads nor writes a file.
ProfileManager& profiles()
{
    static ProfileManager* manager = new ProfileManager(u"/nonexistent-kz5-fuzz");
    return *manager;
}

struct Window {
    size_t offset;
    size_t size;
};

// The meaningful windows of one slot, relative to its start.
const Window SLOT_WINDOWS[] = {
    {0, 264},                                       // name, id, tag checksum
    {offsetof(ProfileData, careerStatistics), 280}, // career statistics
    {offsetof(ProfileData, keyCount), 8},           // key counter words
    {offsetof(ProfileData, unlocked), sizeof(ProfileData) - offsetof(ProfileData, unlocked)},
};

// The windows of the whole record, in the order the input fills them.
std::vector<Window> recordWindows()
{
    std::vector<Window> windows{{0, 8}};
    for (int slot = 0; slot < PROFILE_SLOT_COUNT; ++slot) {
        for (const Window& w : SLOT_WINDOWS)
            windows.push_back({offsetof(ProfilesRecord, slots) + slot * sizeof(ProfileData) + w.offset, w.size});
    }
    return windows;
}

std::vector<uint8_t>& recordBuffer()
{
    static std::vector<uint8_t> record(ProfileManager::RECORD_SIZE, 0);
    return record;
}

void seedProfiles(std::vector<fuzz::Input>& seeds)
{
    ProfileManager& manager = profiles();
    for (int i = 0; i < 3; ++i)
        manager.addProfile(u"Seed");
    manager.slots[1].difficulty = 2;
    manager.slots[1].bSavedWave = true;
    // The header and the first two slots: small enough to be mutated; the input repeats over
    // the other slots.
    fuzz::Input seed;
    std::vector<Window> windows = recordWindows();
    windows.resize(1 + 2 * std::size(SLOT_WINDOWS));
    for (const Window& w : windows)
        seed.insert(seed.end(), manager.recordBytes() + w.offset, manager.recordBytes() + w.offset + w.size);
    seeds.push_back(seed);
}

void checkRange(int32_t value, int32_t minimum, int32_t maximum, const char* what)
{
    if (value < minimum || value > maximum) fail(what);
}

void runProfiles(const uint8_t* data, size_t size)
{
    static const std::vector<Window> windows = recordWindows();
    std::vector<uint8_t>& record = recordBuffer();
    size_t used = 0;
    for (const Window& w : windows) {
        for (size_t i = 0; i < w.size; ++i, ++used)
            record[w.offset + i] = size ? data[used % size] : 0;
    }
    ProfileManager& manager = profiles();
    if (!manager.readRecord(record.data(), record.size())) fail("a record of the right size was refused");

    checkRange(manager.current, 0, PROFILE_SLOT_COUNT - 1, "current");
    int set = 0;
    for (ProfileData& slot : manager.slots) {
        checkRange(slot.difficulty, 0, DIFFICULTY_COUNT - 1, "difficulty");
        checkRange(slot.powerLevel, 0, 0x7fffffff, "powerLevel");
        checkRange(slot.fuselagePaintJob, 0, 3, "fuselagePaintJob");
        checkRange(slot.podsPaintJob, 0, 2, "podsPaintJob");
        checkRange(slot.wingPaintJob, 0, 3, "wingPaintJob");
        checkRange(slot.specular, 0, 4, "specular");
        checkRange(slot.paintOpacity, 0, 4, "paintOpacity");
        // Loading each bool as a bool lets the sanitizer see a value other than 0 or 1.
        for (bool flag : slot.unlocked)
            set += flag;
        set += slot.bSavedWave + slot.bSavedPlanet;
        if (slot.getName().size() > 255) fail("a name runs past its field");
        slot.careerStatistics.add(slot.careerStatistics);
    }
    if (set < 0) fail("unreachable");

    int before = manager.countProfiles();
    manager.onCurrentProfileChanged();
    if (manager.getCurrentProfile().getName().size() > static_cast<size_t>(PROFILE_NAME_MAX_CHARACTERS))
        fail("the current name was not cut");
    int victim = size ? data[size - 1] % PROFILE_SLOT_COUNT : 0;
    bool bVictimInUse = !manager.slots[victim].isFree();
    manager.deleteProfile(victim);
    checkRange(manager.current, 0, PROFILE_SLOT_COUNT - 1, "current after a deletion");
    if (bVictimInUse && manager.countProfiles() != before - 1) fail("a deletion did not remove one profile");
    manager.addProfile(u"Fuzz");
    checkRange(manager.current, 0, PROFILE_SLOT_COUNT - 1, "current after an addition");
}

} // namespace

KZ5_FUZZ_TARGET(profiles, seedProfiles, runProfiles);
