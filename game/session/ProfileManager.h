// The ten profile slots and the index of the current one, saved whole as "KZ5.pro" in the data
// folder: a checked blob whose 1129528-byte payload is the record below as it is in memory.
//
//   offset  size     field
//   0       4        current (slot 0..9)
//   4       4        reserved
//   8       1129520  slots: 10 x ProfileData (112952 bytes each, see ProfileData.h)
#pragma once

#include "engine/core/text/UString.h"
#include "game/session/ProfileData.h"

#include <cstddef>
#include <cstdint>
#include <functional>

inline constexpr int32_t PROFILE_SLOT_COUNT = 10;
// A profile's name is cut to this many characters when it becomes current.
inline constexpr int32_t PROFILE_NAME_MAX_CHARACTERS = 16;

struct ProfilesRecord {
    int32_t current;
    uint8_t reserved[4];
    ProfileData slots[PROFILE_SLOT_COUNT];
};
static_assert(sizeof(ProfilesRecord) == 1129528);
static_assert(offsetof(ProfilesRecord, slots) == 8);

class ProfileManager : public ProfilesRecord
{
public:
    static constexpr int32_t RECORD_SIZE = sizeof(ProfilesRecord);

    // Every slot free, then the file in the data folder, then the current profile applied.
    ProfileManager();
    // The same with the file in `folder` (tests, tools).
    explicit ProfileManager(const UString& folder);
    // Saves.
    ~ProfileManager();
    ProfileManager(const ProfileManager&) = delete;
    ProfileManager& operator=(const ProfileManager&) = delete;

    // Replaces the record with the file's when it is valid and of the right size.
    void load();
    bool save() const;

    // Takes `size` bytes read from outside as the record: false (record unchanged) for another
    // size; otherwise every value that indexes a table is brought back into range.
    bool readRecord(const uint8_t* bytes, size_t size);
    const uint8_t* recordBytes() const
    {
        return reinterpret_cast<const uint8_t*>(static_cast<const ProfilesRecord*>(this));
    }

    // A new profile in the first free slot, made current; nothing when all ten are in use.
    void addProfile(const UString& name);
    // Closes the gap: later slots move down, the last becomes free. The profile that was
    // current stays current wherever it now is; when the current one itself was deleted its
    // successor takes its place, or slot 0 when there is none. The caller then calls
    // onCurrentProfileChanged.
    void deleteProfile(int index);
    int countProfiles() const;
    UString getProfileName(int index) const;
    ProfileData& getCurrentProfile() { return slots[current]; }
    // Cuts the current name to its first 16 characters, logs the change and tells the listener.
    void onCurrentProfileChanged();

    // The profiles file's path; saved games are named from it.
    UString getProfilesFilePath() const;

    UString folder;
    // Told after every change of the current profile (the shell clears its high-score
    // highlight).
    std::function<void()> onProfileChanged;

private:
    void construct();
};
