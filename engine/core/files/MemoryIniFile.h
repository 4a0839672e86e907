// The engine's INI document: named sections of key and value lines, read whole into memory,
// queried and changed there, and written back whole. Every value is text; the typed getters
// and setters convert integers with "%d", reals with "%lf" and "%.8lf", booleans as "Yes"/"No".
//
// File: optional EF BB BF (UTF-8) or FF FE (UTF-16LE) mark, then lines ended by LF or CR LF:
//   [Section]        a line without "=": the name is the line without its first and last char
//   key=value        split at the first "="; the first occurrence of a key in a section wins
// Saved as EF BB BF, then per section "[name]" CR LF, "key=value" CR LF per key, CR LF.
#pragma once

#include "engine/core/text/UString.h"

#include <map>

class FileManager;
class MemoryBlock;

class MemoryIniFile
{
public:
    using Section = std::map<UString, UString>;

    // Reads the file through the engine's file manager when it exists; a missing file starts
    // an empty document.
    explicit MemoryIniFile(const UString& path);
    MemoryIniFile(FileManager& files, const UString& path);
    // A document parsed from bytes in memory, with no path.
    MemoryIniFile() = default;
    virtual ~MemoryIniFile();

    void constructFromMemory(const MemoryBlock& block);
    void parse(const MemoryBlock& block);
    // The file's bytes as `save` writes them.
    std::string serialize() const;
    // Replaces the file through a temporary file and a rename; false (logged) on failure.
    bool save();

    // The section's keys; a missing section is created empty and becomes part of the document.
    Section& getSection(const UString& section);
    bool hasKey(const UString& section, const UString& key);
    void removeKey(const UString& section, const UString& key);

    // A missing key is fatal: settings read through the getOrSet forms below.
    UString getString(const UString& section, const UString& key);
    int getInt(const UString& section, const UString& key);
    double getDouble(const UString& section, const UString& key);
    bool getBool(const UString& section, const UString& key);
    void setString(const UString& section, const UString& key, const UString& value);
    void setInt(const UString& section, const UString& key, int value);
    void setDouble(const UString& section, const UString& key, double value);
    void setBool(const UString& section, const UString& key, bool value);

    // A setting: a missing key is stored with the default first, so that the saved file lists
    // every setting the program reads, then the value is read back the way the getters read it.
    UString getOrSetString(const UString& section, const UString& key, const UString& defaultValue);
    int getOrSetInt(const UString& section, const UString& key, int defaultValue);
    double getOrSetDouble(const UString& section, const UString& key, double defaultValue);
    bool getOrSetBool(const UString& section, const UString& key, bool defaultValue);

    UString filename;
    // Ordered maps, so that a saved document is the same bytes on every run.
    std::map<UString, Section> sections;

private:
    void loadFrom(FileManager& files);
};
