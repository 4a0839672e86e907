// Data folder start-up and the settings file.
#include "engine/core/files/UserFiles.h"

#include "engine/core/files/DataFolder.h"
#include "engine/core/files/FileStream.h"
#include "engine/core/files/MemoryBlock.h"
#include "engine/core/files/MemoryIniFile.h"
#include "engine/core/system/AppIdentity.h"
#include "engine/core/system/Log.h"
#include "platform/MessageBox.h"
#include "platform/PrivateFile.h"

#include <cstdio>
#include <memory>
#include <set>

namespace
{
// The folders already reported in this process: a restart of the engine says nothing new.
std::set<UString>& reportedFolders()
{
    static std::set<UString> folders;
    return folders;
}

void warnOnce(const UString& folder, const UString& text)
{
    if (!reportedFolders().insert(folder).second) return;
    platform::showWarningMessage("Data folder", wideToUtf8(text));
}
} // namespace

UString prepareUserDataFolder()
{
    DataFolderState state = DataFolderState::PRIVATE;
    UString folder = createUserDataFolder(&state);
    switch (state) {
    case DataFolderState::FOREIGN:
        warnOnce(folder, formatString(u"The data folder %s can be changed by other users and does not belong to "
                                      u"you, so the game does not use it: it keeps no log and saves nothing. Remove "
                                      u"it or make it yours (mode 0700), then start the game again.",
                                      folder.c_str()));
        return formatString(u"Not using the data folder %s: other users may write into it.", folder.c_str());
    case DataFolderState::READ_ONLY:
        warnOnce(folder, formatString(u"The data folder %s cannot be written. The game runs, but it keeps no log and "
                                      u"saves no settings, profiles or games.",
                                      folder.c_str()));
        return formatString(u"The data folder %s cannot be written.", folder.c_str());
    case DataFolderState::TIGHTENED:
    case DataFolderState::PRIVATE:
        break;
    }
    int removed = platform::tidyPrivateFolder(wideToUtf8(folder));
    UString note;
    if (state == DataFolderState::TIGHTENED)
        note = formatString(u"The data folder %s was open to other users; it is now private.", folder.c_str());
    if (removed > 0) {
        if (!note.empty()) note += u" ";
        note += formatString(u"Removed %d temporary file(s) of interrupted saves.", removed);
    }
    return note;
}

void reportFileRefusal(const UString& text)
{
    std::string line = wideToUtf8(getGameName() + u": " + text);
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
    zeqLog(u"%s", text.c_str());
}

MemoryIniFile* openUserSettings(const UString& path)
{
    auto config = std::make_unique<MemoryIniFile>();
    DiskFile file(path, DiskFile::READ | DiskFile::PRIVATE);
    if (file.bRefused) {
        reportFileRefusal(formatString(u"Ignoring the settings: %s.", file.refusal.c_str()));
    } else if (file.bOpen && file.size > MAX_SETTINGS_FILE_BYTES) {
        reportFileRefusal(formatString(u"Ignoring the settings: '%s' holds %d bytes, more than settings can be.",
                                       path.c_str(), file.size));
    } else if (file.bOpen) {
        auto bytes = std::make_unique<uint8_t[]>(static_cast<size_t>(file.size) + 1);
        int32_t got = file.size > 0 ? file.read(bytes.get(), file.size) : 0;
        if (got == file.size) {
            config->parse(MemoryBlock(bytes.get(), got));
        } else {
            reportFileRefusal(formatString(u"Ignoring the settings: '%s' cannot be read.", path.c_str()));
        }
    }
    config->filename = path;
    return config.release();
}
