// Data folder start-up and the settings file.
#include "engine/core/files/UserFiles.h"

#include "engine/core/files/DataFolder.h"
#include "engine/core/files/FileStream.h"
#include "engine/core/files/MemoryBlock.h"
#include "engine/core/files/MemoryIniFile.h"
#include "engine/core/files/UserDataFile.h"
#include "engine/core/system/AppIdentity.h"
#include "engine/core/system/Log.h"
#include "platform/MessageBox.h"
#include "platform/PrivateFile.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <set>
#include <string_view>

namespace
{
// The folders already reported in this process: a restart of the engine says nothing new.
std::set<UString>& reportedFolders()
{
    static std::set<UString> folders;
    return folders;
}

// Well-formed UTF-8: every lead byte followed by as many continuation bytes as it announces.
bool isValidUtf8(std::string_view text)
{
    for (size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        size_t extra = 0;
        // C0 and C1 are left out because they could only begin overlong forms, and F5 and above
        // because they would pass the last Unicode code point. Those bytes, and a continuation
        // byte with no lead, end in the last branch.
        if (b >= 0xC2 && b <= 0xDF)
            extra = 1;
        else if ((b & 0xF0) == 0xE0)
            extra = 2;
        else if (b >= 0xF0 && b <= 0xF4)
            extra = 3;
        else if (b >= 0x80)
            return false;
        // Tested before the loop below so that it cannot read past the end. A text ending in E2 82
        // announces two more bytes but has one, and fails. As i is below the size, the subtraction
        // cannot wrap.
        if (extra > text.size() - i - 1) return false;
        for (size_t k = 1; k <= extra; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
        i += extra + 1;
    }
    return true;
}

bool cutPrefix(std::string_view& text, std::string_view prefix)
{
    // substr stops at the end of the text, so a text shorter than the prefix simply compares
    // unequal. The view is shortened only on a match.
    if (text.substr(0, prefix.size()) != prefix) return false;
    text.remove_prefix(prefix.size());
    return true;
}

bool cutSuffix(std::string_view& text, std::string_view suffix)
{
    // The length is tested first because the unsigned subtraction would wrap for a text shorter
    // than the suffix.
    if (text.size() < suffix.size() || text.substr(text.size() - suffix.size()) != suffix) return false;
    text.remove_suffix(suffix.size());
    return true;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// `shape` spells the text out, '9' standing for any one digit.
bool hasShape(std::string_view text, std::string_view shape)
{
    if (text.size() != shape.size()) return false;
    for (size_t i = 0; i < text.size(); ++i)
        if (shape[i] == '9' ? !isDigit(text[i]) : text[i] != shape[i]) return false;
    return true;
}

bool isNumber(std::string_view text, size_t minDigits)
{
    // all_of is true for an empty text, so it is a minDigits of 1 or more that rejects one.
    return text.size() >= minDigits && std::all_of(text.begin(), text.end(), isDigit);
}

bool isLowerHex(std::string_view text, size_t digits)
{
    return text.size() == digits &&
           std::all_of(text.begin(), text.end(), [](char c) { return isDigit(c) || (c >= 'a' && c <= 'f'); });
}

void warnOnce(const UString& folder, const UString& text)
{
    // insert reports false in `second` when the folder is already in the set, which makes this
    // both the test and the record.
    if (!reportedFolders().insert(folder).second) return;
    platform::showWarningMessage("Data folder", wideToUtf8(text));
}
} // namespace

UString prepareUserDataFolder()
{
    DataFolderState state = DataFolderState::PRIVATE;
    UString folder = createUserDataFolder(&state);
    // The first two cases return early, so tidyUserDataFolder removes nothing and changes no modes
    // in a folder the game does not use.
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
    int removed = tidyUserDataFolder(folder);
    UString note;
    if (state == DataFolderState::TIGHTENED)
        note = formatString(u"The data folder %s was open to other users; it is now private.", folder.c_str());
    if (removed > 0) {
        if (!note.empty()) note += u" ";
        note += formatString(u"Removed %d temporary file(s) of interrupted saves.", removed);
    }
    return note;
}

bool isSavedUserFileName(std::string_view name)
{
    const std::string game = wideToUtf8(getGameName());
    for (const std::string& fixed :
         {game + ".cfg", game + ".hst", game + ".pro", "crash." + game + ".log", "crash." + game + ".jpg"})
        if (name == fixed) return true;
    // A profile's saved games: "KZ5.pro.W0000abcd" (a wave) and "KZ5.pro.P0000abcd" (a planet).
    std::string_view rest = name;
    // "KZ5.pro.W0000abcd" leaves "0000abcd", which must be exactly eight lower-case hex digits. A
    // chain of cuts that fails halfway has already shortened `rest`, so it is set back to the full
    // name before each later pattern.
    if (cutPrefix(rest, game + ".pro.") && (cutPrefix(rest, "W") || cutPrefix(rest, "P"))) return isLowerHex(rest, 8);
    // Screenshots: "KZ5 2026-12-12 17.25.21 1.500.bmp" (".tga" with coverage), the last number
    // the engine's time in seconds.
    rest = name;
    if (cutPrefix(rest, game + " ") && (cutSuffix(rest, ".bmp") || cutSuffix(rest, ".tga"))) {
        // The date and time with their trailing blank take 20 characters, so the example above
        // splits into "2026-12-12 17.25.21 " and "1.500". The latter must end in a point and three
        // digits, with at least one digit before them. A shorter name gives a shorter stamp, which
        // fails hasShape by its length.
        const std::string_view stamp = rest.substr(0, std::min<size_t>(rest.size(), 20));
        rest.remove_prefix(stamp.size());
        // The size test must come before the substr calls, since size() - 4 would wrap on a
        // shorter rest.
        return hasShape(stamp, "9999-99-99 99.99.99 ") && rest.size() > 4 &&
               hasShape(rest.substr(rest.size() - 4), ".999") && isNumber(rest.substr(0, rest.size() - 4), 1);
    }
    // A beta comment's picture: "W007.KZ5.0.01BETA.betacomment.jpg".
    rest = name;
    // The example leaves "007". Three digits are the minimum, so "W1234" is accepted too.
    if (cutPrefix(rest, "W") && cutSuffix(rest, "." + game + "." + wideToUtf8(GAME_VERSION) + ".betacomment.jpg"))
        return isNumber(rest, 3);
    return false;
}

int tidyUserDataFolder(const UString& folder)
{
    // isSavedUserFileName is the test that tells the game's files from others, so a new kind of
    // saved file has to be added there before its leftovers can be cleared.
    return platform::tidyPrivateFolder(wideToUtf8(folder), isSavedUserFileName);
}

void reportFileRefusal(const UString& text)
{
    std::string line = wideToUtf8(getGameName() + u": " + text);
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
    // The text goes in as an argument and not as the format, so a '%' in a file name is printed as
    // it is.
    zeqLog(u"%s", text.c_str());
}

UString settingsTextDamage(const uint8_t* bytes, size_t size)
{
    if (size == 0) return u"the file is empty";
    // FF FE marks little-endian UTF-16, where plain Latin letters contain zero bytes, so both the
    // zero-byte and the UTF-8 test are skipped for it.
    const bool bUtf16 = size >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE;
    if (!bUtf16) {
        for (size_t i = 0; i < size; ++i)
            if (bytes[i] == 0) return formatString(u"a zero byte at offset %d", static_cast<int>(i));
        size_t start = size >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF ? 3 : 0;
        if (!isValidUtf8(std::string_view(reinterpret_cast<const char*>(bytes) + start, size - start)))
            return u"the text is not UTF-8";
    }
    int lineNumber = 0;
    bool bAnyLine = false;
    for (UString& line : splitLines(MemoryBlock(bytes, static_cast<int32_t>(size)).decodeText())) {
        // Counted before blank and comment lines are skipped, so the number in the message matches
        // what a text editor shows.
        ++lineNumber;
        trimWhitespace(line);
        if (line.empty() || line[0] == u';' || line[0] == u'#') continue;
        bAnyLine = true;
        const bool bSection = line.size() >= 2 && line.front() == u'[' && line.back() == u']';
        const size_t equals = line.find(u'=');
        // "=5" is refused because its key is empty, while "key=" passes with an empty value.
        if (!bSection && (equals == UString::npos || equals == 0))
            return formatString(u"line %d is neither a [section] nor a key=value line", lineNumber);
    }
    // Comment lines do not set bAnyLine, so a file of comments alone is reported as well.
    if (!bAnyLine) return u"the file holds no settings";
    return UString();
}

MemoryIniFile* openUserSettings(const UString& path)
{
    auto config = std::make_unique<MemoryIniFile>();
    UserFileLoad load = loadUserFile(path, MAX_SETTINGS_FILE_BYTES, u"settings");
    // The other results need nothing more, as loadUserFile has already reported whatever there was
    // to report and the document stays empty.
    if (load.result == UserFileResult::LOADED) {
        // The text is checked in full before parsing, so a file damaged halfway leaves no settings
        // from its first half in the document. The limit given to loadUserFile also keeps the size
        // within the int32_t casts.
        UString damage = settingsTextDamage(load.bytes.data(), load.bytes.size());
        if (damage.empty())
            config->parse(MemoryBlock(load.bytes.data(), static_cast<int32_t>(load.bytes.size())));
        else
            keepDamagedUserFile(path, u"settings", damage);
    }
    config->filename = path;
    // Ownership passes to the caller, who must delete the document.
    return config.release();
}
