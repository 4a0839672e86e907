// Reading every entry of a data archive whole, as loading a level does: through the file
// manager (MemoryFile) and, on the same entries, the plain way (one open file, the stored bytes
// read and inflated with zlib into a new buffer). Counters: milliseconds per pass of each and
// their ratio.
#include "engine/core/files/FileManager.h"
#include "engine/core/files/MemoryFile.h"
#include "engine/core/files/WadArchive.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>
#include <zlib.h>

namespace
{

constexpr int ENTRIES = 240;

double wallSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Entries like the shipped ones: sheets of pixels that deflate somewhat, settings text that
// deflates well, and small files kept raw.
std::vector<uint8_t> entryContents(int i)
{
    uint32_t seed = 0x9E3779B9u * uint32_t(i + 1);
    auto next = [&seed] {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        return seed;
    };
    std::vector<uint8_t> bytes;
    switch (i % 3) {
    case 0: // a 128 × 128 sheet with runs of equal pixels
        bytes.resize(128 * 128 * 4);
        for (size_t p = 0; p < bytes.size(); p += 4) {
            uint32_t px = (p / 4) % 7 == 0 ? next() : 0xFF204060u;
            std::memcpy(&bytes[p], &px, 4);
        }
        break;
    case 1: // a settings text
        for (int line = 0; bytes.size() < 24000; ++line) {
            std::string text = "frame" + std::to_string(line) + "=" + std::to_string(next() % 1000) + "," +
                               std::to_string(next() % 1000) + "\r\n";
            bytes.insert(bytes.end(), text.begin(), text.end());
        }
        break;
    default: // noise that does not deflate: stored raw
        bytes.resize(2048);
        for (uint8_t& b : bytes)
            b = uint8_t(next());
        break;
    }
    return bytes;
}

struct ArchiveFixture {
    std::filesystem::path dir;
    std::string path;
    std::vector<UString> names;
    std::vector<WadEntry> entries;

    ArchiveFixture()
    {
        dir = std::filesystem::temp_directory_path() / ("kz5-archive-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        path = (dir / "bench.hq2x").string();
        WadWriter writer;
        for (int i = 0; i < ENTRIES; ++i) {
            names.push_back(formatString(u"data/entry%03d.bin", i));
            writer.add(names.back(), entryContents(i));
        }
        std::vector<uint8_t> archive;
        writer.build(true, archive);
        std::FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(archive.data(), 1, archive.size(), f);
        std::fclose(f);
        WadArchive reader(utf8ToWide(path));
        reader.parseDirectory(archive.data(), archive.size(), int64_t(archive.size()));
        entries = reader.entries;
    }

    ~ArchiveFixture() { std::filesystem::remove_all(dir); }
};

void BM_ArchiveReadFileManagerAgainstZlib(benchmark::State& state)
{
    ArchiveFixture fixture;
    FileManager files;
    files.rootFolder = utf8ToWide(fixture.dir.string() + "/");
    files.useWad(u"bench");
    std::FILE* archive = std::fopen(fixture.path.c_str(), "rb");
    std::vector<uint8_t> stored;

    double engine = 0, plain = 0;
    int64_t bytes = 0;
    for (auto _ : state) {
        double t0 = wallSeconds();
        for (const UString& name : fixture.names) {
            MemoryFile file(files, 0, name);
            benchmark::DoNotOptimize(file.data.data);
            bytes += file.data.size;
        }
        double t1 = wallSeconds();
        for (const WadEntry& entry : fixture.entries) {
            stored.resize(size_t(entry.storedSize));
            std::fseek(archive, entry.offset, SEEK_SET);
            if (std::fread(stored.data(), 1, stored.size(), archive) != stored.size()) state.SkipWithError("read");
            auto* out = static_cast<uint8_t*>(std::malloc(size_t(entry.size) + 1));
            if (entry.isCompressed()) {
                uLongf length = uLongf(entry.size);
                uncompress(out, &length, stored.data(), uLong(stored.size()));
            } else {
                std::memcpy(out, stored.data(), stored.size());
            }
            benchmark::DoNotOptimize(out);
            std::free(out);
        }
        double t2 = wallSeconds();
        engine += t1 - t0;
        plain += t2 - t1;
    }
    std::fclose(archive);
    const double passes = double(state.iterations());
    state.counters["file_manager_ms"] = engine * 1000.0 / passes;
    state.counters["zlib_ms"] = plain * 1000.0 / passes;
    state.counters["ratio"] = engine / plain;
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_ArchiveReadFileManagerAgainstZlib)->Unit(benchmark::kMillisecond);

} // namespace
