// Standalone fuzz driver: runs every registered target over its seeds and over mutations of them
// for a bounded number of runs and seconds, from a fixed random seed so that a CI failure repeats.
// A crashing input is saved as "crash-<target>.bin" in the working folder; run it again with
//     kz5_fuzz --target <name> crash-<name>.bin
// Options: --target NAME (only that one), --shard I/N (every Nth target from the Ith, counting
// from 0, so that N runs share the targets), --seconds S and --runs N (per target, defaults 10 and
// 200000; the environment's KZ5_FUZZ_SECONDS overrides the default), --seed N, --write-seeds DIR
// (the seed inputs as files, a corpus for libFuzzer), and input files to run once each.
#include "FuzzTarget.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define KZ5_FUZZ_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KZ5_FUZZ_ASAN 1
#endif
#endif

#ifdef KZ5_FUZZ_ASAN
// Inputs must never make a reader ask for huge blocks: a request above this is reported as an error.
extern "C" const char* __asan_default_options()
{
    return "max_allocation_size_mb=64:allocator_may_return_null=0:abort_on_error=1";
}
extern "C" void __sanitizer_set_death_callback(void (*callback)(void));
#endif

namespace
{

// The input being run, kept where a crash handler can reach it without allocating.
const fuzz::Target* currentTarget = nullptr;
const uint8_t* currentData = nullptr;
size_t currentSize = 0;

void saveCurrentInput()
{
    static bool saved = false;
    if (saved || !currentTarget) return;
    saved = true;
    char name[128] = "crash-";
    std::strncat(name, currentTarget->name, 100);
    std::strcat(name, ".bin");
    int fd = ::open(name, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
        size_t done = 0;
        while (done < currentSize) {
            ssize_t n = ::write(fd, currentData + done, currentSize - done);
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
        ::close(fd);
    }
    const char note[] = "\nfuzz: the failing input was saved in the working folder as ";
    [[maybe_unused]] ssize_t r = ::write(2, note, sizeof(note) - 1);
    r = ::write(2, name, std::strlen(name));
    r = ::write(2, "\n", 1);
}

void onSignal(int sig)
{
    saveCurrentInput();
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

void runOne(const fuzz::Target& target, const fuzz::Input& input)
{
    currentTarget = &target;
    currentData = input.data();
    currentSize = input.size();
    target.run(input.data(), input.size());
    currentData = nullptr;
    currentSize = 0;
}

const uint8_t INTERESTING[] = {0x00, 0x01, 0x3F, 0x40, 0x41, 0x7F, 0x80, 0x81, 0xBF, 0xC0, 0xFE, 0xFF};
constexpr size_t MAX_INPUT = 1 << 16;
constexpr size_t MAX_MUTATED_SEED = 4096;

fuzz::Input mutate(fuzz::Choices& rnd, const std::vector<fuzz::Input>& pool)
{
    if (pool.empty() || rnd.below(16) == 0) {
        fuzz::Input fresh(rnd.below(512));
        for (auto& b : fresh)
            b = static_cast<uint8_t>(rnd.next());
        return fresh;
    }
    fuzz::Input in = pool[rnd.below(static_cast<uint32_t>(pool.size()))];
    int steps = 1 + static_cast<int>(rnd.below(4));
    for (int s = 0; s < steps; ++s) {
        uint32_t n = static_cast<uint32_t>(in.size());
        switch (rnd.below(8)) {
        case 0: // flip a bit
            if (n) in[rnd.below(n)] ^= static_cast<uint8_t>(1u << rnd.below(8));
            break;
        case 1: // an interesting byte
            if (n) in[rnd.below(n)] = INTERESTING[rnd.below(sizeof(INTERESTING))];
            break;
        case 2: { // insert random bytes
            uint32_t at = rnd.below(n + 1), count = 1 + rnd.below(8);
            for (uint32_t i = 0; i < count; ++i)
                in.insert(in.begin() + at, static_cast<uint8_t>(rnd.next()));
            break;
        }
        case 3: { // erase a range
            if (!n) break;
            uint32_t at = rnd.below(n), count = 1 + rnd.below(std::min<uint32_t>(16, n - at));
            in.erase(in.begin() + at, in.begin() + at + count);
            break;
        }
        case 4: // truncate
            in.resize(rnd.below(n + 1));
            break;
        case 5: { // copy a chunk elsewhere
            if (n < 2) break;
            uint32_t from = rnd.below(n), count = 1 + rnd.below(std::min<uint32_t>(32, n - from));
            fuzz::Input chunk(in.begin() + from, in.begin() + from + count);
            uint32_t to = rnd.below(n + 1);
            in.insert(in.begin() + to, chunk.begin(), chunk.end());
            break;
        }
        case 6: { // splice with another input
            const auto& other = pool[rnd.below(static_cast<uint32_t>(pool.size()))];
            uint32_t cut = rnd.below(n + 1), from = rnd.below(static_cast<uint32_t>(other.size()) + 1);
            in.resize(cut);
            in.insert(in.end(), other.begin() + from, other.end());
            break;
        }
        default: { // a random 32-bit word
            if (n < 4) break;
            uint32_t at = rnd.below(n - 3), w = rnd.next();
            std::memcpy(in.data() + at, &w, 4);
            break;
        }
        }
        if (in.size() > MAX_INPUT) in.resize(MAX_INPUT);
    }
    return in;
}

int usage()
{
    std::fprintf(stderr, "usage: kz5_fuzz [--target NAME] [--shard I/N] [--seconds S] [--runs N] [--seed N] "
                         "[--write-seeds DIR] [input files...]\n");
    return 2;
}

struct Options {
    const char* only = nullptr;
    unsigned shard = 0;
    unsigned shards = 1;
    double seconds = 10.0;
    long runs = 200000;
    uint64_t seed = 0x4B5A35;
    const char* seedDir = nullptr;
    std::vector<std::string> files;
};

// False on an unknown option.
bool parseOptions(int argc, char** argv, Options& o)
{
    const char* env = std::getenv("KZ5_FUZZ_SECONDS");
    o.seconds = env ? std::atof(env) : 10.0;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        bool hasValue = i + 1 < argc;
        if (a == "--target" && hasValue)
            o.only = argv[++i];
        else if (a == "--shard" && hasValue) {
            unsigned index = 0, count = 0;
            char end = 0;
            if (std::sscanf(argv[++i], "%u/%u%c", &index, &count, &end) != 2 || count == 0 || index >= count)
                return false;
            o.shard = index;
            o.shards = count;
        } else if (a == "--seconds" && hasValue)
            o.seconds = std::atof(argv[++i]);
        else if (a == "--runs" && hasValue)
            o.runs = std::atol(argv[++i]);
        else if (a == "--seed" && hasValue)
            o.seed = std::strtoull(argv[++i], nullptr, 0);
        else if (a == "--write-seeds" && hasValue)
            o.seedDir = argv[++i];
        else if (a.rfind("--", 0) == 0)
            return false;
        else
            o.files.push_back(a);
    }
    return true;
}

void writeSeeds(const fuzz::Target& target, const std::vector<fuzz::Input>& pool, const char* seedDir)
{
    std::filesystem::create_directories(std::filesystem::path(seedDir) / target.name);
    for (size_t i = 0; i < pool.size(); ++i) {
        auto path = std::filesystem::path(seedDir) / target.name / ("seed-" + std::to_string(i) + ".bin");
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(pool[i].data()), static_cast<std::streamsize>(pool[i].size()));
    }
}

void runFiles(const fuzz::Target& target, const std::vector<std::string>& files)
{
    for (const auto& f : files) {
        std::ifstream in(f, std::ios::binary);
        fuzz::Input bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        runOne(target, bytes);
    }
    std::printf("%s: ran %zu files\n", target.name, files.size());
}

// The seeds once each, then mutations of them until the run count or the time is used up.
void runMutated(const fuzz::Target& target, std::vector<fuzz::Input>& pool, const Options& o)
{
    auto start = std::chrono::steady_clock::now();
    fuzz::Choices rnd(o.seed ^ std::hash<std::string>()(target.name));
    long done = 0;
    for (const auto& s : pool) {
        runOne(target, s);
        ++done;
    }
    // Large seeds (deep or long regressions) run once; mutating them would cost most of the time.
    std::erase_if(pool, [](const fuzz::Input& s) { return s.size() > MAX_MUTATED_SEED; });
    while (done < o.runs) {
        fuzz::Input in = mutate(rnd, pool);
        runOne(target, in);
        ++done;
        if ((done & 63) == 0 &&
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() >= o.seconds)
            break;
    }
    double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%s: %ld inputs in %.1f s, %zu seeds\n", target.name, done, took, pool.size());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    Options o;
    if (!parseOptions(argc, argv, o)) return usage();

    fuzz::setUp();
    std::signal(SIGSEGV, onSignal);
    std::signal(SIGABRT, onSignal);
    std::signal(SIGFPE, onSignal);
    std::signal(SIGBUS, onSignal);
#ifdef KZ5_FUZZ_ASAN
    __sanitizer_set_death_callback(saveCurrentInput);
#endif

    std::vector<const fuzz::Target*> chosen;
    unsigned index = 0;
    for (const auto& t : fuzz::targets())
        if ((!o.only || std::strcmp(t.name, o.only) == 0) && index++ % o.shards == o.shard) chosen.push_back(&t);
    if (chosen.empty()) {
        std::fprintf(stderr, "kz5_fuzz: no target named '%s'\n", o.only ? o.only : "");
        return 2;
    }

    for (const fuzz::Target* target : chosen) {
        std::vector<fuzz::Input> pool;
        if (target->seeds) target->seeds(pool);
        if (o.seedDir)
            writeSeeds(*target, pool, o.seedDir);
        else if (!o.files.empty())
            runFiles(*target, o.files);
        else
            runMutated(*target, pool, o);
    }
    return 0;
}
