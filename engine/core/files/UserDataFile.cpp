// Damaged and refused files of the data folder: kept aside, reported, never overwritten.
#include "engine/core/files/UserDataFile.h"

#include "engine/core/files/UserFiles.h"
#include "engine/core/text/TimeStamp.h"
#include "platform/PrivateFile.h"

#include <ctime>
#include <set>
#include <string>

namespace
{
// Process-wide, as the data folder is: what the first screen has yet to show, and the files that
// must not be written over.
std::vector<UString>& notices()
{
    // A static inside a function is built on first use, so this list is ready even for a call made
    // during the start-up of other globals. heldFiles works the same way.
    static std::vector<UString> list;
    return list;
}

std::set<UString>& heldFiles()
{
    static std::set<UString> paths;
    return paths;
}

// Reports at once on stderr and in the log, and also queues the text, which stays in the list
// until takeUserFileNotices collects it.
void tell(const UString& text)
{
    reportFileRefusal(text);
    notices().push_back(text);
}

UString fileNameOf(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    // A path without a slash is already a bare name and is returned whole.
    return utf8ToWide(slash == std::string::npos ? path : path.substr(slash + 1));
}
} // namespace

UString damagedCopyStamp(int64_t secondsSinceEpoch)
{
    std::time_t t = static_cast<std::time_t>(secondsSinceEpoch);
    std::tm broken{};
    char text[32];
    // Either call can fail, gmtime_r on a year that does not fit and strftime on text that does
    // not. The fixed stamp then keeps the copy's name in the usual form. A time of 0 gives
    // "19700101T000000Z".
    if (!gmtime_r(&t, &broken) || std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &broken) == 0)
        return u"00000000T000000Z";
    return utf8ToWide(text);
}

UserFileLoad loadUserFile(const UString& path, int64_t maxBytes, const UString& what)
{
    UserFileLoad load;
    // Only READ fills load.bytes; in the other states they stay empty and the caller goes on with
    // its defaults.
    platform::FileContents contents = platform::readPrivateFile(wideToUtf8(path), maxBytes);
    switch (contents.state) {
    case platform::ReadState::READ:
        load.result = UserFileResult::LOADED;
        load.bytes = std::move(contents.bytes);
        break;
    case platform::ReadState::MISSING:
        load.result = UserFileResult::MISSING;
        break;
    case platform::ReadState::REFUSED:
        load.result = UserFileResult::REFUSED;
        tell(formatString(u"Ignoring the %s: %s; the defaults are in use.", what.c_str(),
                          utf8ToWide(contents.error).c_str()));
        break;
    case platform::ReadState::TOO_LARGE:
        load.result = UserFileResult::DAMAGED;
        // With a DAMAGED result the file has already been dealt with and reported here. A caller
        // that finds LOADED bytes unusable must call keepDamagedUserFile itself, as
        // openUserSettings does.
        keepDamagedUserFile(path, what,
                            utf8ToWide("it holds " + std::to_string(contents.size) + " bytes, more than the " +
                                       std::to_string(maxBytes) + " such a file can hold"));
        break;
    case platform::ReadState::UNREADABLE:
        load.result = UserFileResult::DAMAGED;
        keepDamagedUserFile(path, what, utf8ToWide(contents.error));
        break;
    }
    return load;
}

void keepDamagedUserFile(const UString& path, const UString& what, const UString& reason)
{
    std::string error;
    const std::string file = wideToUtf8(path);
    // An empty result means the file could not be moved, with the cause in `error`; otherwise it
    // is the path of the kept copy.
    const std::string kept =
        platform::keepDamagedFile(file, wideToUtf8(damagedCopyStamp(currentUtcTime())), KEPT_DAMAGED_COPIES, &error);
    if (kept.empty()) {
        // The path is held as text and stays held until the process ends, so isUserFileHeld must
        // be asked with the same spelling of the path.
        heldFiles().insert(path);
        tell(formatString(u"The %s in '%s' cannot be used (%s), and the file cannot be kept aside (%s): it stays as "
                          u"it is and is not saved over; the defaults are in use.",
                          what.c_str(), path.c_str(), reason.c_str(), utf8ToWide(error).c_str()));
        return;
    }
    tell(formatString(u"The %s in '%s' cannot be used (%s). The file is kept as '%s'; the defaults are in use.",
                      what.c_str(), path.c_str(), reason.c_str(), fileNameOf(kept).c_str()));
}

std::vector<UString> takeUserFileNotices()
{
    std::vector<UString> taken;
    // The swap hands the list over and leaves an empty one behind, so no message is taken twice.
    taken.swap(notices());
    return taken;
}

bool isUserFileHeld(const UString& path)
{
    return heldFiles().count(path) != 0;
}
