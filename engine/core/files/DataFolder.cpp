// The data folder path and its creation.
#include "engine/core/files/DataFolder.h"

#include "engine/core/system/AppIdentity.h"
#include "engine/core/system/PlatformUtils.h"
#include "platform/PrivateFile.h"

// Builds the path level by level, securing each folder on the way, and reports the most serious
// state found. The path comes back whole even when a folder was refused, so callers must look at
// the state before they write there.
UString createUserDataFolder(DataFolderState* state)
{
    UString path = getCommonAppDataFolder();
    DataFolderState worst = DataFolderState::PRIVATE;
    bool bStopped = false;
    for (const UChar* level : {MAKER_FOLDER, PRODUCT_TAG, GAME_VERSION}) {
        path += u"/";
        path += level;
        // Below a foreign folder the path still grows, but no further folder is created or
        // changed.
        if (bStopped) continue;
        switch (platform::securePrivateFolder(wideToUtf8(path))) {
        case platform::FolderState::PRIVATE:
            break;
        case platform::FolderState::TIGHTENED:
            // Recorded only while nothing worse has been found.
            if (worst == DataFolderState::PRIVATE) worst = DataFolderState::TIGHTENED;
            break;
        case platform::FolderState::FOREIGN:
            worst = DataFolderState::FOREIGN;
            bStopped = true;
            break;
        case platform::FolderState::READ_ONLY:
        case platform::FolderState::UNAVAILABLE:
            // Only the last level must be writable; a read-only level above an existing one is fine.
            if (level == GAME_VERSION) worst = DataFolderState::READ_ONLY;
            break;
        }
    }
    if (state) *state = worst;
    return path + u"/";
}
