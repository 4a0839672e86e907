// Reading the content manifest.
#include "Manifest.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

std::string ManifestEntry::text(const std::string& key, const std::string& fallback) const
{
    auto it = keys.find(key);
    return it == keys.end() ? fallback : it->second;
}

double ManifestEntry::number(const std::string& key, double fallback) const
{
    auto it = keys.find(key);
    if (it == keys.end()) return fallback;
    char* end = nullptr;
    const double value = std::strtod(it->second.c_str(), &end);
    return end && *end == 0 ? value : fallback;
}

bool ManifestEntry::pair(const std::string& key, int& a, int& b) const
{
    auto it = keys.find(key);
    return it != keys.end() && std::sscanf(it->second.c_str(), "%dx%d", &a, &b) == 2 && a > 0 && b > 0;
}

unsigned ManifestEntry::colour(const std::string& key, unsigned fallback) const
{
    auto it = keys.find(key);
    return it == keys.end() ? fallback : unsigned(std::strtoul(it->second.c_str(), nullptr, 16));
}

bool readManifest(const std::string& path, std::vector<ManifestEntry>& entries, std::string& error)
{
    std::ifstream in(path);
    if (!in) {
        error = path + ": cannot be read";
        return false;
    }
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        std::istringstream words(line);
        ManifestEntry entry;
        if (!(words >> entry.kind) || entry.kind[0] == '#') continue;
        if (!(words >> entry.name >> entry.file)) {
            error = path + ":" + std::to_string(number) + ": needs a kind, a name and a file";
            return false;
        }
        for (std::string word; words >> word;) {
            const size_t eq = word.find('=');
            if (eq == std::string::npos) {
                error = path + ":" + std::to_string(number) + ": '" + word + "' is not key=value";
                return false;
            }
            entry.keys[word.substr(0, eq)] = word.substr(eq + 1);
        }
        entry.line = number;
        entries.push_back(std::move(entry));
    }
    return true;
}

std::vector<const ManifestEntry*> manifestPart(const std::vector<ManifestEntry>& entries, const std::string& kind,
                                               int index, int count)
{
    std::vector<const ManifestEntry*> part;
    int n = 0;
    for (const ManifestEntry& e : entries) {
        if (e.kind != kind) continue;
        if (count <= 1 || n % count == index) part.push_back(&e);
        ++n;
    }
    return part;
}
