// The start-up loader over the generated content beside this program, against reading the same
// data plainly: every entry of the four data archives read and inflated with zlib, its images
// decoded to pixels (and its sounds decoded, when the engine's audio decodes them too), and the
// music files beside the program read whole. The engine starts afresh for each pass, headless,
// in a data folder of its own; the loader's own clock of its steps is what is compared.
//
// Argument 1: files read and decoded as each step names them (the comparison; the goal is a
// ratio of at most 2). Argument 0: files only checked and read on first use, as the program
// runs by default. Counters: milliseconds per pass of each and their ratio.
#include "engine/core/files/WadArchive.h"
#include "engine/core/system/AppIdentity.h"
#include "engine/media/audio/ZeqAudio.h"
#include "engine/media/images/MemoryImageFile.h"
#include "engine/runtime/Zeq.h"
#include "game/shell/ContextManager.h"
#include "game/shell/Global.h"
#include "game/shell/Loader.h"
#include "game/shell/MyGlobal.h"
#include "platform/AudioLibrary.h"
#include "platform/Headless.h"
#include "platform/Window.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>
#include <zlib.h>

namespace
{

namespace fs = std::filesystem;

double wallSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::vector<uint8_t> readWhole(const fs::path& path)
{
    std::vector<uint8_t> bytes;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return bytes;
    std::fseek(f, 0, SEEK_END);
    const long size = std::ftell(f);
    std::fseek(f, 0, SEEK_SET);
    bytes.resize(size > 0 ? size_t(size) : 0);
    if (std::fread(bytes.data(), 1, bytes.size(), f) != bytes.size()) bytes.clear();
    std::fclose(f);
    return bytes;
}

bool endsWith(const UString& name, const UChar* suffix)
{
    const UString s(suffix);
    return name.size() >= s.size() && name.compare(name.size() - s.size(), s.size(), s) == 0;
}

// The plain reading of what the loader reads.
int64_t readPlainly(const fs::path& folder, bool bDecodeSounds)
{
    int64_t bytes = 0;
    for (const char* archive : {"KZ5.dat.hq2x", "KZ5.dat.language.hq2x", "KZ5.dat.levels.hq2x", "KZ5.dat.1252.hq2x"}) {
        const std::vector<uint8_t> whole = readWhole(folder / archive);
        WadArchive reader(utf8ToWide(archive));
        if (whole.empty() || !reader.parseDirectory(whole.data(), whole.size(), int64_t(whole.size()))) continue;
        std::vector<uint8_t> contents;
        for (const WadEntry& entry : reader.entries) {
            contents.resize(size_t(entry.size));
            if (entry.isCompressed()) {
                uLongf length = uLongf(entry.size);
                uncompress(contents.data(), &length, whole.data() + entry.offset, uLong(entry.storedSize));
            } else {
                std::copy_n(whole.data() + entry.offset, size_t(entry.size), contents.data());
            }
            bytes += entry.size;
            const auto kind = MemoryImageFile::kindOfName(entry.filename);
            if (kind != MemoryImageFile::IMAGE_UNKNOWN) {
                MemoryImageFile::DecodedImage image;
                MemoryImageFile::decode(kind, contents.data(), contents.size(), false, entry.filename, image);
                benchmark::DoNotOptimize(image.pixels.get());
            } else if (bDecodeSounds && endsWith(entry.filename, u".ogg")) {
                HSAMPLE sample = BASS_SampleLoad(true, contents.data(), 0, uint32_t(contents.size()), 1, 0);
                if (sample) BASS_SampleFree(sample);
            }
            benchmark::DoNotOptimize(contents.data());
        }
    }
    for (int n = 1; n <= Loader::STEP_COUNT; ++n) {
        const LoaderStep& step = Loader::stepEntry(n);
        if (step.kind != LoaderStep::MUSIC) continue;
        const std::vector<uint8_t> music = readWhole(folder / wideToUtf8(step.file));
        bytes += int64_t(music.size());
        benchmark::DoNotOptimize(music.data());
    }
    return bytes;
}

struct Pass {
    double loaderSeconds = -1.0;
    double plainSeconds = 0.0;
    int64_t plainBytes = 0;
};

// One engine start up to the end of the loader, then, while the engine (and its audio) still
// runs, the plain reading.
Pass runPass(bool bReadEverything, const fs::path& folder)
{
    Pass pass;
    platform::Window* window = platform::Window::create("loader bench", 0, 0, 100, 100, false);
    Zeq* engine = new Zeq(window);
    engine->bVerifyFiles = !bReadEverything;
    auto* game = new MyGlobal();
    global = game;
    game->initPreLoader();
    Loader* loader = dynamic_cast<Loader*>(static_cast<ZeqBase*>(game->contextManager->lastChild));
    if (loader) {
        // The loader stays below the screens its last step opens, so it can be watched to the end.
        for (int frame = 0; frame < 100000 && loader->step < Loader::STEP_COUNT; ++frame)
            engine->frame(game->contextManager);
        pass.loaderSeconds = loader->loadSeconds;
        // Sounds are decoded as they load only when the audio runs and files are read at once.
        const bool bDecodeSounds = bReadEverything && engine->pZeqAudio && !engine->pZeqAudio->bMuted;
        const double t0 = wallSeconds();
        pass.plainBytes = readPlainly(folder, bDecodeSounds);
        pass.plainSeconds = wallSeconds() - t0;
    }
    delete game;
    global = nullptr;
    delete engine;
    zeq = nullptr;
    delete window;
    return pass;
}

void BM_LoaderAgainstPlainReading(benchmark::State& state)
{
    const bool bReadEverything = state.range(0) != 0;
    setenv("KZ5_HEADLESS", "1", 0);
    platform::applyHeadlessEnvironment();
    const fs::path home = fs::temp_directory_path() / ("kz5-loader-bench-" + std::to_string(::getpid()));
    fs::create_directories(home);
    setenv("XDG_DATA_HOME", home.c_str(), 1);
    const fs::path folder = wideToUtf8(getProgramFolder());
    if (!fs::exists(folder / "KZ5.dat.hq2x")) {
        state.SkipWithError("no generated content beside the program");
        return;
    }

    double loading = 0, plain = 0;
    int64_t bytes = 0;
    for (auto _ : state) {
        const Pass pass = runPass(bReadEverything, folder);
        if (pass.loaderSeconds < 0) {
            state.SkipWithError("the loader did not start");
            break;
        }
        loading += pass.loaderSeconds;
        plain += pass.plainSeconds;
        bytes += pass.plainBytes;
    }
    fs::remove_all(home);
    const double passes = double(state.iterations());
    state.counters["loader_ms"] = loading * 1000.0 / passes;
    state.counters["plain_ms"] = plain * 1000.0 / passes;
    state.counters["ratio"] = plain > 0 ? loading / plain : 0.0;
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_LoaderAgainstPlainReading)->Arg(1)->Arg(0)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
