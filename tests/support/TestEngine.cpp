// A real engine object for one test.
#include "support/TestEngine.h"

#include "engine/core/system/Logger.h"
#include "platform/GfxDevice.h"
#include "support/TestSupport.h"

#include <cstdlib>

namespace testsupport
{

TestEngine::TestEngine(const std::string& name, const std::string& settings, TimeSource* clock,
                       const std::function<void(const std::string& home)>& prepare)
{
    std::string home = makeTempDir(name);
    // The engine is built further down, so the variable has to point at the fresh folder by then.
    // It replaces the data home set for the whole program and stays set after this object is gone.
    setenv("XDG_DATA_HOME", home.c_str(), 1);
    dataFolder = home + "/Velmoran/KZ5/0.01BETA/";
    if (!settings.empty()) writeBytes(dataFolder + "KZ5.cfg", settings);
    if (prepare) prepare(home);
    GfxAdapterScript adapter;
    for (auto [w, h] : {std::pair{800, 600}, std::pair{1024, 768}, std::pair{1280, 720}})
        adapter.modes.push_back({static_cast<uint32_t>(w), static_cast<uint32_t>(h), 60, GFXFMT_X8R8G8B8});
    adapter.desktop = {1280, 720, 60, GFXFMT_X8R8G8B8};
    adapter.workArea = GfxRect{0, 0, 1280, 720};
    // The script is in place before the window and the engine are created, and shutdown() clears
    // it again.
    GfxSystem::setAdapterScript(adapter);
    window = platform::Window::create("test engine", 0, 0, 100, 100, false);
    engine = new Zeq(window, clock);
    // Kept as a copy because logLines() reads the file after the engine and its logger are
    // deleted.
    logPath = N(engine->pLogger->fileName);
}

TestEngine::~TestEngine()
{
    // A test that called shutdown() itself left `engine` null, so nothing is torn down twice.
    if (engine) shutdown();
}

std::vector<std::string> TestEngine::shutdown()
{
    // The engine goes before the window it was given, and the log is read last so that it holds
    // the shut-down entries.
    delete engine;
    engine = nullptr;
    zeq = nullptr;
    delete window;
    window = nullptr;
    GfxSystem::setAdapterScript(std::nullopt);
    return logLines();
}

std::vector<std::string> TestEngine::logLines() const
{
    return logEntries(readBytes(logPath));
}

std::string TestEngine::settingsFile() const
{
    return readBytes(dataFolder + "KZ5.cfg");
}

} // namespace testsupport
