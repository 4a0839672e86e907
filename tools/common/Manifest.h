// The content manifest (tools/content/manifest.txt): one resource a line, "kind name file" and
// key=value settings; "#" starts a comment line. The drawing and sound steps read it to know
// what to make; the check after packing reads it to know what must exist.
#pragma once

#include <map>
#include <string>
#include <vector>

struct ManifestEntry {
    std::string kind; // "texture", "sound", "group", "music", "data"
    std::string name; // the resource name the game looks up
    std::string file; // the file inside its archive, or beside the program for music
    std::map<std::string, std::string> keys;
    int line = 0;

    std::string text(const std::string& key, const std::string& fallback = "") const;
    double number(const std::string& key, double fallback = 0.0) const;
    // "WxH" settings; false when the key is missing or malformed.
    bool pair(const std::string& key, int& a, int& b) const;
    // An RRGGBB setting.
    unsigned colour(const std::string& key, unsigned fallback = 0xFFFFFF) const;
};

// False with `error` (file and line) when the file cannot be read, a line has fewer than three
// words, or a setting has no "=".
bool readManifest(const std::string& path, std::vector<ManifestEntry>& entries, std::string& error);

// The part `index` of `count` of the entries of one kind: every count-th from the index, so that
// parallel steps share the work evenly and each entry belongs to exactly one part.
std::vector<const ManifestEntry*> manifestPart(const std::vector<ManifestEntry>& entries, const std::string& kind,
                                               int index, int count);
