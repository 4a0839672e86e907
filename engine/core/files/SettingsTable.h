// Settings read against their table: each service lists its keys with a default, a minimum and
// a maximum, and reads every key through that row. A missing key is stored with its default
// first (so a saved file lists every setting); a value that is not a number of the row's kind or
// lies outside its range is replaced by the default with one log line, and the document then
// holds the corrected value, which is what the next save writes.
#pragma once

#include "engine/core/text/UString.h"

#include <climits>

class MemoryIniFile;

struct SettingRange {
    enum Kind { INT, REAL, BOOL, TEXT };
    const UChar* key;
    Kind kind;
    double defaultValue; // INT, REAL; BOOL: 0 or 1
    double minimum;
    double maximum;
    const UChar* defaultText = nullptr; // TEXT only
};

// Row builders, so that a table reads as one line per key.
constexpr SettingRange intSetting(const UChar* key, int defaultValue, int minimum, int maximum)
{
    return {key, SettingRange::INT, double(defaultValue), double(minimum), double(maximum)};
}
constexpr SettingRange realSetting(const UChar* key, double defaultValue, double minimum, double maximum)
{
    return {key, SettingRange::REAL, defaultValue, minimum, maximum};
}
constexpr SettingRange boolSetting(const UChar* key, bool defaultValue)
{
    return {key, SettingRange::BOOL, defaultValue ? 1.0 : 0.0, 0.0, 1.0};
}
constexpr SettingRange textSetting(const UChar* key, const UChar* defaultValue)
{
    return {key, SettingRange::TEXT, 0.0, 0.0, 0.0, defaultValue};
}

// Reads one section of the settings through its table.
class SettingsReader
{
public:
    SettingsReader(MemoryIniFile& config, const UChar* section) : config(config), section(section) {}

    int readInt(const SettingRange& row);
    double readReal(const SettingRange& row);
    bool readBool(const SettingRange& row);
    UString readText(const SettingRange& row);

    // The row of `key` in the table; fatal when the table has none (a programming error).
    template <size_t N> static const SettingRange& row(const SettingRange (&table)[N], const UChar* key)
    {
        return findRow(table, N, key);
    }

private:
    static const SettingRange& findRow(const SettingRange* table, size_t count, const UChar* key);
    // The stored text, after storing the default when the key is missing.
    UString stored(const SettingRange& row);
    void replace(const SettingRange& row, const UString& found);

    MemoryIniFile& config;
    const UChar* section;
};
