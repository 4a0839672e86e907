// The campaign's busiest waves as four players meet them: a server and four autopiloted clients
// on the emulated local network in one process, the game started at the wave, every role ticked
// once a frame at 60 frames a second of game time and the first client drawn on the graphics
// device (800 × 480; on the software rasterizer, LP_NUM_THREADS sets its threads). Per wave:
//   server_tick_ms_*      main-thread CPU of the server role's tick (median, 99th percentile);
//                         server_net_tick_ms_p99 of the frames with a network tick (receive,
//                         commands out to every client), server_other_ms_p99 of the others
//   update_ms_*           CPU of a client role's tick: network, commands and the world (all clients),
//                         the autopilot included
//   pilot_ms_*            the autopilot's share of it (what its key feed takes; a player's client
//                         runs no pilot)
//   player_update_ms_*    a client's tick without the pilot: what a player's client pays
//   draw_ms_*             main-thread CPU of drawing the first client's view, GL included
//   draw_process_ms_med   CPU of the whole process while it draws (the rasterizer's threads too)
//   frame_ms_p99          update without the pilot + draw of the drawn client
//   gl_draws              GL draws per drawn frame
//   down_kbit_s, up_kbit_s         server → client and client → server, the busiest client, with
//                                  28 bytes of IP and UDP header per datagram
//   down_dgram_s, up_dgram_s       datagrams per second of that client each way
//   largest_dgram         payload bytes of the largest datagram any connection sent or received
//   peak_rss_mib          the process's peak resident memory during the wave (server, four clients
//                         and the bed together); bed_rss_mib what it held before the game started
//                         (the engine, the device and the stand-in pictures on it)
//   objects_peak          registered objects on the server at most
//   seconds               game seconds measured
//   scene_*               the moment reached at the end, drawn again as it stands: its GL draws
//                         and main-thread CPU per frame (scene_gl_draws, scene_cpu_ms_med), the
//                         draws the engine was asked for (scene_sprites), its blend states, render
//                         targets and repeating textures and their sum (scene_draw_budget), its
//                         texture sizes, the GL draws the device's rule needs (scene_least_draws)
//                         and why consecutive draws split (scene_breaks_<cause>: blend, stage,
//                         alpha_test, cull, sampler, viewport, pages (a ninth texture size), other
//                         (points and lines, each a draw of its own))
// The pictures are stand-ins of the content's sizes (soft shapes), the sounds silent.
//
//   KZ5_HEADLESS=1 LP_NUM_THREADS=2 build/bin/kz5_wave_bench [--waves=26,86,95] [--wave_seconds=5]
//
// --wave_seconds=0 plays each wave to its end (autoplay ends a wave after 180 s of game time);
// --draw=0 draws nothing (for profiling the ticks: the drawing counters are then 0).
#include "DrawListRecorder.h"
#include "engine/core/files/MemoryIniFile.h"
#include "engine/media/graphics/ZeqGraphics.h"
#include "engine/media/images/Texture.h"
#include "engine/net/NetConnection.h"
#include "engine/runtime/Zeq.h"
#include "game/player/PlayerInfo.h"
#include "game/session/Campaign.h"
#include "game/session/GameController.h"
#include "game/session/ProfileData.h"
#include "platform/GfxDevice.h"
#include "platform/Headless.h"
#include "platform/Window.h"
#include "support/BusyWave.h"
#include "support/TestGlobal.h"
#include "support/TestSupport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace
{

using namespace testsupport;

double busyWaveThreadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

double busyWaveProcessSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The value below which the fraction `q` of the samples lies.
double quantile(std::vector<double> samples, double q)
{
    if (samples.empty()) return 0.0;
    std::sort(samples.begin(), samples.end());
    const size_t at = std::min(samples.size() - 1, static_cast<size_t>(q * double(samples.size())));
    return samples[at];
}

// Resident memory in MiB: "VmRSS:" now, "VmHWM:" the peak since the last reset.
double residentMiB(const std::string& key)
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(key, 0) == 0) return std::atof(line.c_str() + key.size()) / 1024.0;
    return 0.0;
}

void resetPeakRss()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

// The engine, with a window and the graphics device, and the game's global object, made once.
struct Bed {
    NetTestEngine engine{"busy-wave-bench"};
    TestGlobal game;
    platform::Window* window = nullptr;
    ZeqGraphics* graphics = nullptr;

    Bed()
    {
        window = platform::Window::create("busy waves", 0, 0, 800, 480, false);
        engine.engine->hWindowHandle = window;
        engine.engine->bRelease = true;
        engine.engine->pConfig->setString(u"ZeqGraphics", u"bFullScreen", u"No");
        engine.engine->pConfig->setString(u"ZeqGraphics", u"videoModeWidth", u"800");
        // The bed's pictures are strips of their frames side by side, wider than the 512 texels
        // the simulated small-texture hardware takes: textures of their exact size.
        engine.engine->pConfig->setString(u"ZeqGraphics", u"bSimulate256x256TextureHW", u"No");
        graphics = new ZeqGraphics();
        engine.engine->pZeqGraphics = graphics;
    }

    // Made once and left to the end of the process: the device outlives every wave.
    static Bed& get()
    {
        static Bed* bed = new Bed();
        return *bed;
    }

    // A wave played here saves when it ends; the next must not resume it.
    void forgetSavedGames()
    {
        for (int kind : {SAVEGAME_WAVE, SAVEGAME_PLANET})
            std::filesystem::remove(wideToUtf8(
                game.profiles.getCurrentProfile().getSavegameFile(kind, game.profiles.getProfilesFilePath())));
    }
};

// The bed's pictures get device textures: a soft round shape per cell, of the cell's size.
void paintSprites(PeerGame& game)
{
    uint32_t hue = 0;
    for (const auto& texture : game.sprites) {
        const int32_t w = texture->requestedWidth, h = texture->requestedHeight;
        texture->createEmptyTexture(w, h, 0, true);
        texture->bHasAlpha = true;
        std::vector<uint32_t> pixels(size_t(w) * size_t(h));
        const int32_t cells = std::max<int32_t>(1, static_cast<int32_t>(texture->skins.size()));
        const int32_t cell = std::max(1, w / cells);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                const float dx = (float(x % cell) + 0.5f - float(cell) / 2) / (float(cell) / 2);
                const float dy = (float(y) + 0.5f - float(h) / 2) / (float(h) / 2);
                const float a = 1.0f - (dx * dx + dy * dy);
                const uint32_t alpha = a <= 0.0f ? 0u : uint32_t(a * 255.0f);
                pixels[size_t(y) * size_t(w) + size_t(x)] = (alpha << 24) | (0x60u << (8 * (hue % 3))) | 0x303030u;
            }
        ++hue;
        GfxSurface* level = nullptr;
        texture->dxTexture->getSurfaceLevel(0, &level);
        GfxRect r{0, 0, w, h};
        gfxLoadSurfaceFromMemory(level, nullptr, pixels.data(), GFXFMT_A8R8G8B8, uint32_t(w) * 4, &r);
        level->release();
    }
}

double gameSecondsPerWave = 5.0;
// Off (--draw=0): no client is drawn, for profiling the roles' ticks alone.
bool bDrawClient = true;
// Draws of the moment reached, for the scene counters.
constexpr int SCENE_FRAMES = 30;

void busyWave(benchmark::State& state, int32_t wave)
{
    Bed& bed = Bed::get();
    bed.forgetSavedGames();
    BusyWaveOptions options;
    options.wave = wave;
    BusyWave run(bed.engine, options);
    paintSprites(*run.game);
    const double bedRss = residentMiB("VmRSS:");
    if (!run.start()) {
        state.SkipWithError(run.problem.c_str());
        bed.forgetSavedGames();
        return;
    }
    PeerGame& game = *run.game;
    const std::vector<PeerClient*> clients = run.clients();
    std::vector<Traffic> before;
    for (PeerClient* c : clients)
        before.push_back(Traffic::of(*c->connection));
    std::vector<double> serverTick, serverNetTick, serverOtherTick, update, pilot, playerUpdate, draw, drawProcess,
        frame;
    // The pilots fly through the players' key feed, asked from within the clients' ticks: their
    // CPU is added up here and taken out of the tick it ran in.
    double pilotSeconds = 0.0;
    const PlayerInfo::KeyFeed pilots = PlayerInfo::keyFeed;
    PlayerInfo::keyFeed = [pilots, &pilotSeconds](const PlayerInfo& player) {
        const double t0 = busyWaveThreadSeconds();
        const PlayerInfo::FedKeys keys = pilots(player);
        pilotSeconds += busyWaveThreadSeconds() - t0;
        return keys;
    };
    double draws = 0.0;
    int32_t objectsPeak = 0;
    double seconds = 0.0;
    GfxDevice* device = bed.graphics->dxDevice;
    resetPeakRss();
    for (auto _ : state) {
        const double limit = gameSecondsPerWave > 0.0 ? gameSecondsPerWave : 1e9;
        while (seconds < limit && !run.waveOver()) {
            // PeerGame::frame, with each role's tick timed.
            ++bed.engine.engine->frameCount;
            bed.engine.frame(PeerGame::FRAME);
            const double now = bed.engine.now();
            double c0 = busyWaveThreadSeconds();
            game.server->tick(now, PeerGame::FRAME);
            const double serverMs = (busyWaveThreadSeconds() - c0) * 1e3;
            serverTick.push_back(serverMs);
            (game.server->bNetTick ? serverNetTick : serverOtherTick).push_back(serverMs);
            double drawnUpdate = 0.0;
            for (PeerClient* c : clients) {
                const double pilot0 = pilotSeconds;
                c0 = busyWaveThreadSeconds();
                c->tick(now, PeerGame::FRAME);
                const double ms = (busyWaveThreadSeconds() - c0) * 1e3;
                const double pilotMs = (pilotSeconds - pilot0) * 1e3;
                update.push_back(ms);
                pilot.push_back(pilotMs);
                playerUpdate.push_back(ms - pilotMs);
                if (c == clients.front()) drawnUpdate = ms - pilotMs;
            }
            NetRoleBase::setCurrent(nullptr);
            if (!bDrawClient) {
                objectsPeak = std::max(objectsPeak, run.objectCount());
                seconds += PeerGame::FRAME;
                continue;
            }
            // The first client's view, as the engine's frame draws it.
            const uint32_t d0 = device->drawCallCount();
            c0 = busyWaveThreadSeconds();
            const double p0 = busyWaveProcessSeconds();
            device->beginScene();
            bed.graphics->beginFrame();
            clients.front()->render();
            device->endScene();
            device->finish();
            bed.graphics->flip();
            const double ms = (busyWaveThreadSeconds() - c0) * 1e3;
            draw.push_back(ms);
            drawProcess.push_back((busyWaveProcessSeconds() - p0) * 1e3);
            frame.push_back(drawnUpdate + ms);
            draws += double(device->drawCallCount() - d0);
            NetRoleBase::setCurrent(nullptr);
            objectsPeak = std::max(objectsPeak, run.objectCount());
            seconds += PeerGame::FRAME;
        }
    }
    // The moment reached, drawn again as it stands: its draw list taken once through a recorder,
    // then drawn SCENE_FRAMES times as the engine's frame draws it, for the GL draws and the
    // main-thread CPU of one view of a busy moment.
    if (bDrawClient && !draw.empty()) {
        DrawListRecorder recorder(device);
        bed.graphics->dxDevice = &recorder;
        device->beginScene();
        bed.graphics->beginFrame();
        clients.front()->render();
        device->endScene();
        bed.graphics->dxDevice = device;
        device->finish();
        NetRoleBase::setCurrent(nullptr);
        std::vector<double> sceneCpu;
        const uint32_t d0 = device->drawCallCount();
        for (int i = 0; i < SCENE_FRAMES; ++i) {
            const double c0 = busyWaveThreadSeconds();
            device->beginScene();
            bed.graphics->beginFrame();
            clients.front()->render();
            device->endScene();
            device->finish();
            sceneCpu.push_back((busyWaveThreadSeconds() - c0) * 1e3);
            NetRoleBase::setCurrent(nullptr);
        }
        const DrawListRecorder::Summary scene = recorder.summarize();
        state.counters["scene_gl_draws"] = double(device->drawCallCount() - d0) / SCENE_FRAMES;
        state.counters["scene_cpu_ms_med"] = quantile(sceneCpu, 0.5);
        state.counters["scene_sprites"] = scene.triangleDraws;
        state.counters["scene_texture_sizes"] = scene.textureSizes;
        state.counters["scene_blend_states"] = scene.blendStates;
        state.counters["scene_render_targets"] = scene.renderTargets;
        state.counters["scene_repeating_textures"] = scene.repeatingTextures;
        state.counters["scene_draw_budget"] = scene.blendStates + scene.renderTargets + scene.repeatingTextures;
        state.counters["scene_least_draws"] = scene.gatheredDraws;
        static const char* const causes[DrawListRecorder::BREAK_KINDS] = {"blend",   "stage",    "alpha_test", "cull",
                                                                          "sampler", "viewport", "pages",      "other"};
        for (int k = 0; k < DrawListRecorder::BREAK_KINDS; ++k)
            if (scene.breaks[size_t(k)])
                state.counters[std::string("scene_breaks_") + causes[k]] = scene.breaks[size_t(k)];
    }
    // The busiest client's traffic.
    double down = 0, up = 0, downDatagrams = 0, upDatagrams = 0;
    for (size_t i = 0; i < clients.size(); ++i) {
        const Traffic t = Traffic::of(*clients[i]->connection).since(before[i]);
        down = std::max(down, double(t.bytesIn));
        up = std::max(up, double(t.bytesOut));
        downDatagrams = std::max(downDatagrams, double(t.datagramsIn));
        upDatagrams = std::max(upDatagrams, double(t.datagramsOut));
    }
    const double s = std::max(seconds, PeerGame::FRAME);
    state.counters["server_tick_ms_med"] = quantile(serverTick, 0.5);
    state.counters["server_tick_ms_p99"] = quantile(serverTick, 0.99);
    state.counters["server_net_tick_ms_p99"] = quantile(serverNetTick, 0.99);
    state.counters["server_other_ms_p99"] = quantile(serverOtherTick, 0.99);
    state.counters["update_ms_med"] = quantile(update, 0.5);
    state.counters["update_ms_p99"] = quantile(update, 0.99);
    state.counters["pilot_ms_med"] = quantile(pilot, 0.5);
    state.counters["pilot_ms_p99"] = quantile(pilot, 0.99);
    state.counters["player_update_ms_med"] = quantile(playerUpdate, 0.5);
    state.counters["player_update_ms_p99"] = quantile(playerUpdate, 0.99);
    state.counters["draw_ms_med"] = quantile(draw, 0.5);
    state.counters["draw_ms_p99"] = quantile(draw, 0.99);
    state.counters["draw_process_ms_med"] = quantile(drawProcess, 0.5);
    state.counters["frame_ms_p99"] = quantile(frame, 0.99);
    state.counters["gl_draws"] = draws / double(std::max<size_t>(draw.size(), 1));
    state.counters["down_kbit_s"] = down * 8.0 / 1000.0 / s;
    state.counters["up_kbit_s"] = up * 8.0 / 1000.0 / s;
    state.counters["down_dgram_s"] = downDatagrams / s;
    state.counters["up_dgram_s"] = upDatagrams / s;
    state.counters["largest_dgram"] = run.largestDatagram();
    state.counters["peak_rss_mib"] = residentMiB("VmHWM:");
    state.counters["bed_rss_mib"] = bedRss;
    state.counters["objects_peak"] = objectsPeak;
    state.counters["seconds"] = seconds;
    if (run.gameLost()) state.SetLabel("game lost");
    // The timing feed holds this frame's counter: the run's own pilots go back before it ends.
    PlayerInfo::keyFeed = pilots;
    NetRoleBase::setCurrent(nullptr);
    bed.forgetSavedGames();
}

// "--name=value" taken out of the arguments; null when absent.
const char* takeFlag(int& argc, char** argv, const char* name)
{
    const size_t n = std::strlen(name);
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], name, n) == 0 && argv[i][n] == '=') {
            const char* value = argv[i] + n + 1;
            for (int j = i; j + 1 < argc; ++j)
                argv[j] = argv[j + 1];
            --argc;
            return value;
        }
    return nullptr;
}

} // namespace

int main(int argc, char** argv)
{
    setenv("KZ5_HEADLESS", "1", 0);
    platform::applyHeadlessEnvironment();
    // The content manifest names the pictures and sounds the bed stands in for.
    setenv("KZ5_TEST_SOURCE_DIR", KZ5_SOURCE_DIR, 0);
    // Profiles and saves go to a scratch folder, never the user's.
    const std::string dataHome = testsupport::makeTempDir("busy-wave-data");
    setenv("XDG_DATA_HOME", dataHome.c_str(), 1);

    std::vector<int32_t> waves{26, 86, 95};
    if (const char* list = takeFlag(argc, argv, "--waves")) {
        waves.clear();
        std::istringstream in(list);
        for (std::string item; std::getline(in, item, ',');)
            if (item == "all") {
                for (int32_t w = 0; w < Campaign::WAVE_COUNT; ++w)
                    if (Campaign::findWaveClass(w)) waves.push_back(w);
            } else {
                waves.push_back(std::atoi(item.c_str()));
            }
    }
    if (const char* s = takeFlag(argc, argv, "--wave_seconds")) gameSecondsPerWave = std::atof(s);
    if (const char* d = takeFlag(argc, argv, "--draw")) bDrawClient = std::atoi(d) != 0;
    for (int32_t wave : waves)
        benchmark::RegisterBenchmark(("BusyWave/" + std::to_string(wave)).c_str(), busyWave, wave)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ignored;
    std::filesystem::remove_all(std::filesystem::temp_directory_path() / ("kz5-test-" + std::to_string(getpid())),
                                ignored);
    return 0;
}
