// The data folder path and its creation.
#include "engine/core/files/DataFolder.h"

#include "engine/core/system/AppIdentity.h"
#include "engine/core/system/PlatformUtils.h"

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
