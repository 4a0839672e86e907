// The data folder path and its creation.
#include "engine/core/DataFolder.h"

#include "engine/core/AppIdentity.h"
#include "engine/core/PlatformUtils.h"

// Works from the outermost level inwards, so each parent folder is requested before its child, and
// returns the path with a trailing slash.
UString createUserDataFolder()
{
    UString path = getCommonAppDataFolder();
    for (const UChar* level : {MAKER_FOLDER, PRODUCT_TAG, GAME_VERSION}) {
        path += u"/";
        path += level;
        createFolderForAllUsers(path);
    }
    return path + u"/";
}
