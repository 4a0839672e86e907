// The content build's sound step: synthesises the sound effects and the music of the content
// manifest into Ogg Vorbis files. Same bytes on every run.
//
//   kz5sounds --out <folder> --kind effects|music [--part K/N] [--manifest <file>] [--stamp <file>]
// Effects go under the folder by their file names (the data archive's staging folder); music
// files likewise (the program folder, where the game reads them from disk). --part K/N makes the
// K-th of N shares of about equal playing time (the build runs them side by side). The stamp is
// written when all is done.
// Exit status: 0 done, 1 the manifest is wrong or a file could not be written, 2 wrong usage.
#include "Effects.h"
#include "Music.h"

#include "platform/FileSystem.h"
#include "platform/OggVorbis.h"
#include "tools/common/Manifest.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>

namespace fs = std::filesystem;

namespace
{

constexpr int EFFECT_RATE = 22050;
constexpr int MUSIC_RATE = 44100;

int usage()
{
    std::fprintf(stderr, "usage: kz5sounds --out <folder> --kind effects|music [--part K/N] [--manifest <file>] "
                         "[--stamp <file>]\n");
    return 2;
}

uint32_t hashName(const std::string& s)
{
    uint32_t h = 2166136261u;
    for (unsigned char c : s)
        h = (h ^ c) * 16777619u;
    return h;
}

bool writeOgg(const std::string& path, const std::vector<float>& samples, int channels, int rate, float quality,
              uint32_t serial)
{
    std::vector<int16_t> pcm(samples.size());
    for (size_t i = 0; i < samples.size(); ++i)
        pcm[i] = int16_t(std::lround(std::clamp(samples[i], -1.0f, 1.0f) * 32767.0f));
    const std::vector<uint8_t> ogg = platform::encodeOggVorbis(pcm.data(), pcm.size() / size_t(channels), channels,
                                                               rate, quality, int(serial & 0x7FFFFFFF));
    if (ogg.empty()) {
        std::fprintf(stderr, "kz5sounds: %s: encoding failed\n", path.c_str());
        return false;
    }
    std::error_code ec;
    fs::create_directories(fs::path(path).parent_path(), ec);
    std::string error;
    if (!platform::writeFileAtomically(path, ogg.data(), ogg.size(), &error)) {
        std::fprintf(stderr, "kz5sounds: %s\n", error.c_str());
        return false;
    }
    // Music lies beside the program for everyone who runs the game: not a private file.
    fs::permissions(
        path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read, ec);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    std::string out, kind, part, manifestPath = KZ5_CONTENT_MANIFEST, stamp;
    for (int i = 1; i < argc; ++i) {
        std::string* target = nullptr;
        if (std::strcmp(argv[i], "--out") == 0) target = &out;
        if (std::strcmp(argv[i], "--kind") == 0) target = &kind;
        if (std::strcmp(argv[i], "--part") == 0) target = &part;
        if (std::strcmp(argv[i], "--manifest") == 0) target = &manifestPath;
        if (std::strcmp(argv[i], "--stamp") == 0) target = &stamp;
        if (!target || ++i >= argc) return usage();
        *target = argv[i];
    }
    int index = 0, count = 1;
    if (out.empty() || (kind != "effects" && kind != "music") ||
        (!part.empty() &&
         (std::sscanf(part.c_str(), "%d/%d", &index, &count) != 2 || count < 1 || index < 0 || index >= count)))
        return usage();

    std::vector<ManifestEntry> manifest;
    std::string error;
    if (!readManifest(manifestPath, manifest, error)) {
        std::fprintf(stderr, "kz5sounds: %s\n", error.c_str());
        return 1;
    }
    // Each file once (two music names share the theme), shared out over the parts by the seconds
    // they play, which the synthesis and the encoding take time by: the longest first, each to the
    // part with the fewest seconds so far.
    std::set<std::string> files;
    std::vector<const ManifestEntry*> entries;
    for (const ManifestEntry& e : manifest)
        if (e.kind == (kind == "effects" ? "sound" : "music") && files.insert(e.file).second) entries.push_back(&e);
    auto seconds = [&](const ManifestEntry& e) {
        const double s =
            kind == "effects" ? e.number("length", 0.3) : e.number("bars", 8) * 240 / e.number("tempo", 120);
        return std::isfinite(s) && s > 0 ? s : 0.0;
    };
    std::vector<const ManifestEntry*> longestFirst = entries;
    std::stable_sort(longestFirst.begin(), longestFirst.end(),
                     [&](const ManifestEntry* a, const ManifestEntry* b) { return seconds(*a) > seconds(*b); });
    std::vector<double> load(size_t(count), 0.0);
    std::set<const ManifestEntry*> mine;
    for (const ManifestEntry* e : longestFirst) {
        const size_t part = size_t(std::min_element(load.begin(), load.end()) - load.begin());
        load[part] += seconds(*e);
        if (part == size_t(index)) mine.insert(e);
    }
    const size_t n = entries.size();
    for (const ManifestEntry* entry : entries) {
        if (!mine.count(entry)) continue;
        const ManifestEntry& e = *entry;
        const std::string path = out + "/" + e.file;
        if (kind == "effects") {
            const std::string effect = e.text("kind");
            if (!isEffectKind(effect)) {
                std::fprintf(stderr, "kz5sounds: line %d: unknown sound kind '%s'\n", e.line, effect.c_str());
                return 1;
            }
            const uint32_t seed = uint32_t(e.number("seed", 1)) * 7919u + hashName(e.name);
            const std::vector<float> samples =
                synthesiseEffect(effect, e.number("length", 0.3), seed, EFFECT_RATE, e.text("loop") == "1");
            if (samples.empty()) {
                std::fprintf(stderr, "kz5sounds: line %d: length out of range\n", e.line);
                return 1;
            }
            if (!writeOgg(path, samples, 1, EFFECT_RATE, 0.3f, seed)) return 1;
        } else {
            MusicPiece piece{e.text("mood"), e.number("tempo", 120), int(e.number("bars", 8)), e.text("loop") == "1",
                             hashName(e.file)};
            if (!isMusicMood(piece.mood)) {
                std::fprintf(stderr, "kz5sounds: line %d: unknown mood '%s'\n", e.line, piece.mood.c_str());
                return 1;
            }
            const std::vector<float> samples = composeMusic(piece, MUSIC_RATE);
            if (samples.empty()) {
                std::fprintf(stderr, "kz5sounds: line %d: tempo or bars out of range\n", e.line);
                return 1;
            }
            if (!writeOgg(path, samples, 2, MUSIC_RATE, 0.2f, piece.seed)) return 1;
        }
    }
    if (!stamp.empty()) {
        std::string text = std::to_string(n) + " files\n";
        if (!platform::writeFileAtomically(stamp, text.data(), text.size(), &error)) {
            std::fprintf(stderr, "kz5sounds: %s\n", error.c_str());
            return 1;
        }
    }
    return 0;
}
