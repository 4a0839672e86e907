// Range-checked settings.
#include "engine/core/files/SettingsTable.h"

#include "engine/core/files/MemoryIniFile.h"
#include "engine/core/system/ErrorManager.h"
#include "engine/core/system/Log.h"
#include "engine/core/text/ReceivedText.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace
{

// Characters of a wrong value the log line quotes.
constexpr size_t MAX_QUOTED = 64;

// The whole text (blanks around it aside) is one number of the kind; settings written by the game
// always are, so anything else was edited by hand or damaged.
bool parseWhole(const UString& text, bool bInteger, double& value)
{
    std::string bytes = wideToUtf8(text);
    const char* begin = bytes.c_str();
    while (*begin == ' ' || *begin == '\t')
        ++begin;
    // Blank text must stop here: the conversions would find no digits and leave `end` at `begin`,
    // and the last test would accept the text as 0.
    if (*begin == '\0') return false;
    char* end = nullptr;
    if (bInteger) {
        // strtoll sets errno on overflow but does not clear it on success, so an error left by an
        // earlier call would reject a good number.
        errno = 0;
        long long n = std::strtoll(begin, &end, 10);
        // Keeping the number within int makes the cast in readInt exact.
        if (errno != 0 || n < INT_MIN || n > INT_MAX) return false;
        value = static_cast<double>(n);
    } else {
        value = std::strtod(begin, &end);
        // strtod also reads "inf" and "nan", and turns a number too large for a double, such as
        // 1e999, into infinity.
        if (!std::isfinite(value)) return false;
    }
    while (*end == ' ' || *end == '\t')
        ++end;
    // Whatever stopped the conversion must be the end of the text: "12 " passes, "12px" fails at
    // the 'p', and "1.5" read as an integer fails at the point.
    return *end == '\0';
}

// Both ends belong to the range.
bool inRange(const SettingRange& row, double value)
{
    return value >= row.minimum && value <= row.maximum;
}
} // namespace

const SettingRange& SettingsReader::findRow(const SettingRange* table, size_t count, const UChar* key)
{
    for (size_t i = 0; i < count; ++i)
        if (UString(table[i].key) == key) return table[i];
    // No return follows, so this function relies on ZEQ_ERROR not coming back.
    ZEQ_ERROR(u"Setting '%s' is not in its table.", key);
}

UString SettingsReader::stored(const SettingRange& row)
{
    // The default is stored through the setter of the row's kind and then read back as text, so a
    // missing key takes the same path through the callers as one that was in the file.
    if (!config.hasKey(section, row.key)) {
        switch (row.kind) {
        case SettingRange::INT:
            config.setInt(section, row.key, static_cast<int>(row.defaultValue));
            break;
        case SettingRange::REAL:
            config.setDouble(section, row.key, row.defaultValue);
            break;
        case SettingRange::BOOL:
            config.setBool(section, row.key, row.defaultValue != 0.0);
            break;
        case SettingRange::TEXT:
            config.setString(section, row.key, row.defaultText ? row.defaultText : u"");
            break;
        }
    }
    return config.getString(section, row.key);
}

// Called by readInt and readReal alone, which is why two kinds are enough here. The default is
// read back after storing so that the log shows it as the document holds it.
void SettingsReader::replace(const SettingRange& row, const UString& found)
{
    UString value;
    if (row.kind == SettingRange::INT) {
        config.setInt(section, row.key, static_cast<int>(row.defaultValue));
    } else {
        config.setDouble(section, row.key, row.defaultValue);
    }
    value = config.getString(section, row.key);
    // The value is the file's, quoted as plain text and short.
    const UString quoted = cutForLine(stripControlCharacters(found), MAX_QUOTED);
    // Integer limits use %.0lf because %g would print 1000000 as 1e+06.
    zeqLog(u"Setting [%s] %s=%s is not a number from %s to %s; using %s.", section, row.key, quoted.c_str(),
           formatString(row.kind == SettingRange::INT ? u"%.0lf" : u"%g", row.minimum).c_str(),
           formatString(row.kind == SettingRange::INT ? u"%.0lf" : u"%g", row.maximum).c_str(), value.c_str());
}

int SettingsReader::readInt(const SettingRange& row)
{
    UString text = stored(row);
    double value = 0.0;
    // The order matters, as parseWhole fills in `value` for inRange. A number outside the range is
    // not clamped: 50 in a row from 0 to 10 with default 5 reads as 5, not 10.
    if (!parseWhole(text, true, value) || !inRange(row, value)) {
        replace(row, text);
        return static_cast<int>(row.defaultValue);
    }
    return static_cast<int>(value);
}

double SettingsReader::readReal(const SettingRange& row)
{
    UString text = stored(row);
    double value = 0.0;
    if (!parseWhole(text, false, value) || !inRange(row, value)) {
        replace(row, text);
        return row.defaultValue;
    }
    return value;
}

bool SettingsReader::readBool(const SettingRange& row)
{
    // Any text is a valid answer: "Yes" and whatever starts with Y is true, the rest false.
    UString text = stored(row);
    // Case counts, so "yes" and "true" both read as false.
    return !text.empty() && text[0] == u'Y';
}

UString SettingsReader::readText(const SettingRange& row)
{
    return stored(row);
}
