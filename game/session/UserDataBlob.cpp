// Checked blobs of the data folder, keyed the way the engine's file manager keys them.
#include "game/session/UserDataBlob.h"

#include "engine/core/files/FileManager.h"
#include "engine/core/files/SaveBlob.h"
#include "engine/core/files/UserDataFile.h"
#include "engine/core/system/AppIdentity.h"
#include "engine/core/system/Log.h"
#include "engine/core/system/PlatformUtils.h"

// Loads and saves fixed-size records as sealed blobs. Both directions build the path with
// joinDataPath and the key from the file name and GAME_VERSION, so the two must stay in step or
// saved records no longer verify. Loading hands over bytes only after every check has passed.
UString joinDataPath(const UString& folder, const UString& fileName)
{
    if (folder.empty()) return fileName;
    if (folder.back() == u'/') return folder + fileName;
    return folder + u"/" + fileName;
}

bool loadUserDataBlob(const UString& folder, const UString& fileName, int32_t size, std::vector<uint8_t>& bytes,
                      const UString& what)
{
    UString path = joinDataPath(folder, fileName);
    UserFileLoad load = loadUserFile(path, SaveBlob::maxFileBytes(size), what);
    if (load.result != UserFileResult::LOADED) return false;
    SaveBlob blob;
    // The length is compared as well, since callers rely on exactly size bytes.
    if (!blob.verify(load.bytes.data(), load.bytes.size(), FileManager::makeBlobKey(fileName, GAME_VERSION), size) ||
        blob.bytes.size() != static_cast<size_t>(size)) {
        // blob.error is empty when verify passed and only the length was wrong, so that case gets
        // its own text.
        keepDamagedUserFile(path, what, blob.error.empty() ? UString(u"the record has the wrong length") : blob.error);
        return false;
    }
    bytes = std::move(blob.bytes);
    return true;
}

bool saveUserDataBlob(const UString& folder, const UString& fileName, const void* data, int32_t size)
{
    SaveBlob blob;
    if (!blob.build(data, size, FileManager::makeBlobKey(fileName, GAME_VERSION))) {
        zeqLog(u"Could not save %s: compression failed.", fileName.c_str());
        return false;
    }
    return blob.writeFile(joinDataPath(folder, fileName));
}
