// The profile slots: loading with range checks, saving, adding and deleting.
#include "game/session/ProfileManager.h"

#include "engine/core/system/AppIdentity.h"
#include "engine/core/system/Log.h"
#include "game/session/UserDataBlob.h"

#include <cstring>
#include <vector>

// Keeps the profile slots as one block of memory that is loaded and saved whole, with one slot
// current. Construction zeroes the block, reads the file over it and applies the current profile;
// destruction saves. Bytes from the file pass through readRecord, which puts current and each slot
// back in range before anything indexes with them.
ProfileManager::ProfileManager() : folder(getUserDataFolder())
{
    construct();
}

ProfileManager::ProfileManager(const UString& folder) : folder(folder)
{
    construct();
}

void ProfileManager::construct()
{
    // Only the ProfilesRecord base is cleared. folder and onProfileChanged lie outside it and must
    // not be overwritten, as they are live objects.
    std::memset(static_cast<void*>(static_cast<ProfilesRecord*>(this)), 0, RECORD_SIZE);
    current = 0;
    load();
    onCurrentProfileChanged();
}

ProfileManager::~ProfileManager()
{
    save();
}

void ProfileManager::load()
{
    std::vector<uint8_t> bytes;
    if (loadUserDataBlob(folder, ProfileData::getProfilesFileName(), RECORD_SIZE, bytes, u"profiles"))
        readRecord(bytes.data(), bytes.size());
}

bool ProfileManager::save() const
{
    return saveUserDataBlob(folder, ProfileData::getProfilesFileName(), recordBytes(), RECORD_SIZE);
}

UString ProfileManager::getProfilesFilePath() const
{
    return joinDataPath(folder, ProfileData::getProfilesFileName());
}

bool ProfileManager::readRecord(const uint8_t* bytes, size_t size)
{
    // The size must match exactly, and it is tested before the copy so that a refused record
    // changes nothing.
    if (!bytes || size != static_cast<size_t>(RECORD_SIZE)) return false;
    std::memcpy(static_cast<void*>(static_cast<ProfilesRecord*>(this)), bytes, RECORD_SIZE);
    if (current < 0 || current >= PROFILE_SLOT_COUNT) {
        zeqLog(u"%s: current profile %d is outside 0..%d, using 0.", ProfileData::getProfilesFileName().c_str(),
               current, PROFILE_SLOT_COUNT - 1);
        current = 0;
    }
    for (int i = 0; i < PROFILE_SLOT_COUNT; ++i)
        slots[i].sanitize(i);
    return true;
}

void ProfileManager::addProfile(const UString& name)
{
    for (int i = 0; i < PROFILE_SLOT_COUNT; ++i) {
        if (!slots[i].isFree()) continue;
        // The constructor clears the name and draws a new profileId, so setName has to follow it.
        slots[i] = ProfileData();
        slots[i].setName(name);
        current = i;
        onCurrentProfileChanged();
        return;
    }
}

void ProfileManager::deleteProfile(int index)
{
    if (index < 0 || index >= PROFILE_SLOT_COUNT) return;
    for (int k = index; k < PROFILE_SLOT_COUNT - 1; ++k)
        slots[k] = slots[k + 1];
    // After the shift the last two slots hold the same profile, so the last is freed.
    slots[PROFILE_SLOT_COUNT - 1].makeFree();
    // With slot 5 current, deleting slot 2 makes it 4, the same profile one place down. Deleting
    // slot 5 itself keeps 5 if a successor moved in, otherwise 0.
    if (index < current)
        --current;
    else if (index == current && slots[index].isFree())
        current = 0;
}

int ProfileManager::countProfiles() const
{
    int count = 0;
    for (const ProfileData& slot : slots)
        count += slot.isFree() ? 0 : 1;
    return count;
}

UString ProfileManager::getProfileName(int index) const
{
    if (index < 0 || index >= PROFILE_SLOT_COUNT) return UString();
    return slots[index].getName();
}

void ProfileManager::onCurrentProfileChanged()
{
    ProfileData& profile = slots[current];
    UString name = profile.getName();
    if (name.size() > static_cast<size_t>(PROFILE_NAME_MAX_CHARACTERS)) {
        // If unit 15 is the first half of a pair, 15 units are kept instead of 16.
        size_t keep = PROFILE_NAME_MAX_CHARACTERS;
        // A character outside the basic plane is two units: keep both or neither.
        if (name[keep - 1] >= 0xD800 && name[keep - 1] < 0xDC00) --keep;
        name.resize(keep);
        profile.setName(name);
    }
    ZEQ_LOG(u"Changing profile to '%s'...", name.c_str());
    if (onProfileChanged) onProfileChanged();
}
