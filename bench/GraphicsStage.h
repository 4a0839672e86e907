// The engine with a window and a graphics service on an 800 × 480 windowed back buffer, made
// once per benchmark run for the benchmarks that draw.
#pragma once

#include "engine/core/files/MemoryIniFile.h"
#include "engine/core/system/Logger.h"
#include "engine/media/graphics/ZeqGraphics.h"
#include "engine/runtime/Zeq.h"
#include "platform/Window.h"

#include <cstdlib>

struct GraphicsStage {
    platform::Window* window = nullptr;
    Zeq* engine = nullptr;
    ZeqGraphics* graphics = nullptr;

    GraphicsStage()
    {
        setenv("KZ5_HEADLESS", "1", 0);
        window = platform::Window::create("bench", 0, 0, 800, 480, false);
        engine = new Zeq(Zeq::Bare{});
        engine->hWindowHandle = window;
        engine->bRelease = true;
        engine->pConfig = new MemoryIniFile();
        engine->pLogger = new Logger(u"/dev/null");
        engine->pConfig->setString(u"ZeqGraphics", u"bFullScreen", u"No");
        engine->pConfig->setString(u"ZeqGraphics", u"videoModeWidth", u"800");
        graphics = new ZeqGraphics();
        engine->pZeqGraphics = graphics;
        engine->frameCount = 1;
    }

    static GraphicsStage& get()
    {
        static GraphicsStage stage;
        return stage;
    }
};
