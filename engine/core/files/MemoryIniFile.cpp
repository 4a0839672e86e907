// INI documents in memory.
#include "engine/core/files/MemoryIniFile.h"

#include "engine/core/files/FileManager.h"
#include "engine/core/files/MemoryBlock.h"
#include "engine/core/files/MemoryFile.h"
#include "engine/core/system/ErrorManager.h"
#include "engine/core/system/PlatformUtils.h"
#include "engine/core/system/ZeqServices.h"

// Parses INI text into ordered maps of sections and keys, and writes those maps back as UTF-8.
// Construction reads the file if there is one; after that, getters and setters work on the maps
// alone, and changes reach the disk only through a save. Typed values pass through the string
// getter and setter, so text is the single stored form.
MemoryIniFile::MemoryIniFile(const UString& path) : filename(path)
{
    ZEQ_ASSERT(zeq && zeq->pFileManager);
    loadFrom(*zeq->pFileManager);
}

MemoryIniFile::MemoryIniFile(FileManager& files, const UString& path) : filename(path)
{
    loadFrom(files);
}

MemoryIniFile::~MemoryIniFile() = default;

void MemoryIniFile::loadFrom(FileManager& files)
{
    if (!files.fileExists(filename)) return;
    MemoryFile file(files, 0, filename);
    parse(file.data);
}

void MemoryIniFile::constructFromMemory(const MemoryBlock& block)
{
    // Without a path, save returns false until a filename is set.
    filename.clear();
    sections.clear();
    parse(block);
}

// Adds to the sections already present instead of replacing them, so a key that exists beforehand
// keeps its value.
void MemoryIniFile::parse(const MemoryBlock& block)
{
    // Keys ahead of the first section line land in the section with the empty name. It is saved as
    // "[]", which parses back to the empty name.
    UString current;
    for (UString& line : splitLines(block.decodeText())) {
        trimWhitespace(line);
        if (line.empty()) continue;
        size_t equals = line.find(u'=');
        if (equals == UString::npos) {
            // The first and last characters are the brackets; a character of two units goes whole,
            // so that no half of it is left in the name.
            const std::u16string_view view(line);
            const size_t first = wideCharacterAt(view, 0).units;
            // "[Video]" has 7 units; one goes at each end and the 5 of "Video" remain. A line of a
            // single character is shorter than the two ends together and gives the empty name.
            const size_t last = line.size() >= 2 ? wideCharacterAt(view, line.size() - 2).units : 1;
            current = line.size() >= first + last ? line.substr(first, line.size() - first - last) : UString();
            continue;
        }
        // "a=b=c" stores "b=c" under "a". Only the whole line was trimmed, so spaces around the
        // "=" stay in the key and value. A section named twice in the text gathers its keys in one
        // map.
        sections[current].emplace(line.substr(0, equals), line.substr(equals + 1));
    }
}

std::string MemoryIniFile::serialize() const
{
    std::string out = "\xEF\xBB\xBF";
    for (const auto& [name, keys] : sections) {
        out += "[" + wideToUtf8(name) + "]\r\n";
        for (const auto& [key, value] : keys)
            out += wideToUtf8(key) + "=" + wideToUtf8(value) + "\r\n";
        out += "\r\n";
    }
    return out;
}

bool MemoryIniFile::save()
{
    if (filename.empty()) return false;
    std::string bytes = serialize();
    return writeUserFile(filename, bytes.data(), bytes.size());
}

MemoryIniFile::Section& MemoryIniFile::getSection(const UString& section)
{
    return sections[section];
}

bool MemoryIniFile::hasKey(const UString& section, const UString& key)
{
    // Asking creates a missing section too, so a mere query can add an empty one to the saved
    // document.
    return getSection(section).count(key) != 0;
}

void MemoryIniFile::removeKey(const UString& section, const UString& key)
{
    getSection(section).erase(key);
}

UString MemoryIniFile::getString(const UString& section, const UString& key)
{
    Section& keys = getSection(section);
    auto it = keys.find(key);
    // The error must not return here, since the iterator below would point at no entry.
    if (it == keys.end()) ZEQ_ERROR(u"Key '%s' could not be found in section '%s'.", key.c_str(), section.c_str());
    return it->second;
}

int MemoryIniFile::getInt(const UString& section, const UString& key)
{
    return parseInt(getString(section, key));
}

double MemoryIniFile::getDouble(const UString& section, const UString& key)
{
    return parseDouble(getString(section, key));
}

bool MemoryIniFile::getBool(const UString& section, const UString& key)
{
    UString value = getString(section, key);
    // Only the first character counts, and only as a capital: "Yes" and "Y" are true; "yes", "1"
    // and an empty value are false.
    return !value.empty() && value[0] == u'Y';
}

void MemoryIniFile::setString(const UString& section, const UString& key, const UString& value)
{
    Section& keys = getSection(section);
    // emplace leaves an existing key alone, so the old value has to go first.
    keys.erase(key);
    keys.emplace(key, value);
}

void MemoryIniFile::setInt(const UString& section, const UString& key, int value)
{
    setString(section, key, formatString(u"%d", value));
}

void MemoryIniFile::setDouble(const UString& section, const UString& key, double value)
{
    // Eight decimals are kept: 0.123456789 is stored as "0.12345679".
    setString(section, key, formatString(u"%.8lf", value));
}

void MemoryIniFile::setBool(const UString& section, const UString& key, bool value)
{
    setString(section, key, value ? u"Yes" : u"No");
}

UString MemoryIniFile::getOrSetString(const UString& section, const UString& key, const UString& defaultValue)
{
    if (!hasKey(section, key)) setString(section, key, defaultValue);
    return getString(section, key);
}

int MemoryIniFile::getOrSetInt(const UString& section, const UString& key, int defaultValue)
{
    if (!hasKey(section, key)) setInt(section, key, defaultValue);
    return getInt(section, key);
}

double MemoryIniFile::getOrSetDouble(const UString& section, const UString& key, double defaultValue)
{
    if (!hasKey(section, key)) setDouble(section, key, defaultValue);
    // Read back from the text, so a default with more than eight decimals returns rounded on the
    // first call just as it will after a reload.
    return getDouble(section, key);
}

bool MemoryIniFile::getOrSetBool(const UString& section, const UString& key, bool defaultValue)
{
    if (!hasKey(section, key)) setBool(section, key, defaultValue);
    return getBool(section, key);
}
