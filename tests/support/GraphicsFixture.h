// A bare engine with a log, a settings document, a window and a graphics service started on a
// scripted adapter, for the graphics tests.
#pragma once

#include "engine/core/files/MemoryIniFile.h"
#include "engine/core/system/Logger.h"
#include "engine/media/graphics/ZeqGraphics.h"
#include "engine/runtime/Zeq.h"
#include "platform/Window.h"
#include "support/TestSupport.h"

#include <fstream>
#include <sstream>

namespace graphicstest
{

// Each pair becomes one display mode, and the modes and the desktop share 60 and X8R8G8B8. The
// work area does not follow desktopW and desktopH, so a test with another desktop size passes its
// own.
inline GfxAdapterScript adapter(std::initializer_list<std::pair<int, int>> sizes, int desktopW = 1920,
                                int desktopH = 1080, GfxRect workArea = {0, 0, 1920, 1040})
{
    GfxAdapterScript s;
    for (auto [w, h] : sizes)
        s.modes.push_back({static_cast<uint32_t>(w), static_cast<uint32_t>(h), 60, GFXFMT_X8R8G8B8});
    s.desktop = {static_cast<uint32_t>(desktopW), static_cast<uint32_t>(desktopH), 60, GFXFMT_X8R8G8B8};
    s.workArea = workArea;
    return s;
}

class GraphicsFixture : public ::testing::Test
{
protected:
    // No graphics service runs yet after this: a test first calls configure if it needs settings,
    // which go into the document made here, then start.
    void SetUp() override
    {
        dir = testsupport::makeTempDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
        window = platform::Window::create("graphics test", 0, 0, 100, 100, false);
        ASSERT_TRUE(window);
        engine = new Zeq(Zeq::Bare{});
        engine->hWindowHandle = window;
        engine->pConfig = new MemoryIniFile();
        logPath = dir + "/test.log";
        engine->pLogger = new Logger(utf8ToWide(logPath));
    }

    void TearDown() override
    {
        // The service goes first, while the settings, log, window and engine still exist.
        stop();
        // The script is set through a static call and would otherwise carry over into the next
        // test.
        GfxSystem::setAdapterScript(std::nullopt);
        delete engine->pConfig;
        engine->pConfig = nullptr;
        delete engine->pLogger;
        engine->pLogger = nullptr;
        delete engine;
        delete window;
    }

    // Settings as "key=value" pairs of the ZeqGraphics section.
    void configure(std::initializer_list<std::pair<const char16_t*, const char16_t*>> keys)
    {
        for (auto [k, v] : keys)
            engine->pConfig->setString(u"ZeqGraphics", k, v);
    }

    // Replaces the graphics pointer without deleting what it held, so a test that starts a second
    // service calls stop in between.
    ZeqGraphics* start(const GfxAdapterScript& script)
    {
        GfxSystem::setAdapterScript(script);
        graphics = new ZeqGraphics();
        engine->pZeqGraphics = graphics;
        return graphics;
    }

    // May run twice, by the test and again in TearDown: the pointer is null by then and deleting
    // null does nothing.
    void stop()
    {
        delete graphics;
        graphics = nullptr;
        if (engine) engine->pZeqGraphics = nullptr;
    }

    std::string log() const { return testsupport::readBytes(logPath); }

    std::vector<uint8_t> readFile(const std::string& path) const { return testsupport::readByteVector(path); }

    std::string dir;
    std::string logPath;
    platform::Window* window = nullptr;
    Zeq* engine = nullptr;
    ZeqGraphics* graphics = nullptr;
};

} // namespace graphicstest
