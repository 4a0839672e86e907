// A bare engine for the input tests: a settings document, a log file, the input service and the
// pointer dispatcher, and a frame step that does what the engine frame does for input (count the
// frame, update the input, let the dispatcher run on a tree, clear the typed characters). Keys and
// controllers come from SDL events and SDL's virtual joysticks; there is no graphics device, so
// the window's pixels are the virtual screen's (y turned upwards).
#pragma once

#include "engine/core/files/MemoryIniFile.h"
#include "engine/core/system/Logger.h"
#include "engine/input/PointerDispatcher.h"
#include "engine/input/TouchPoint.h"
#include "engine/input/ZeqInput.h"
#include "engine/runtime/Zeq.h"
#include "support/SdlEvents.h"
#include "support/TestSupport.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace inputtest
{

class InputEngine : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dir = testsupport::makeTempDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
        engine = new Zeq(Zeq::Bare{});
        engine->pConfig = new MemoryIniFile();
        logPath = dir + "/test.log";
        engine->pLogger = new Logger(utf8ToWide(logPath));
        // SDL's virtual joysticks need the controller system running before they are attached.
        SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
    }

    void TearDown() override
    {
        stop();
        held.clear();
        while (!virtualDevices.empty())
            unplug(0);
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        // Nothing reads the queue in these tests; leave it empty for the next.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        delete engine->pConfig;
        engine->pConfig = nullptr;
        delete engine->pLogger;
        engine->pLogger = nullptr;
        delete engine;
    }

    // Settings of the ZeqInput section, as text.
    void configure(std::initializer_list<std::pair<const char16_t*, const char16_t*>> keys)
    {
        for (auto [k, v] : keys)
            engine->pConfig->setString(u"ZeqInput", k, v);
    }

    ZeqInput* start()
    {
        dispatcher = new PointerDispatcher();
        engine->pPointerDispatcher = dispatcher;
        input = new ZeqInput();
        engine->pZeqInput = input;
        return input;
    }

    void stop()
    {
        delete input;
        input = nullptr;
        delete dispatcher;
        dispatcher = nullptr;
        if (engine) {
            engine->pZeqInput = nullptr;
            engine->pPointerDispatcher = nullptr;
        }
    }

    // One frame as the engine runs it for input; `root` is the tree the dispatcher picks in.
    void frame(ZeqBase* root = nullptr, double seconds = 0.02)
    {
        engine->timer.previousTime = engine->timer.lastTime;
        engine->timer.lastTime += seconds;
        ++engine->frameCount;
        input->update();
        if (root) dispatcher->update(root);
        input->lastChar = 0;
        input->typedText.clear();
    }

    void key(SDL_Scancode code, bool down)
    {
        testsupport::pushKeyEvent(code, down);
        if (down)
            held.push_back(code);
        else
            std::erase(held, code);
    }

    void releaseKeys()
    {
        while (!held.empty())
            key(held.back(), false);
    }

    // A gamepad SDL maps for itself: buttons a b x y back guide start leftstick rightstick
    // leftshoulder rightshoulder dpup dpdown dpleft dpright; axes leftx lefty rightx righty
    // lefttrigger righttrigger.
    SDL_Joystick* plugPad()
    {
        int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 15, 1);
        EXPECT_GE(index, 0) << SDL_GetError();
        SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(index);
        virtualDevices.push_back(id);
        // A handle of our own to set its values through; the service opens its own.
        SDL_Joystick* j = SDL_JoystickOpen(index);
        handles.push_back(j);
        return j;
    }

    // Pulls out the n-th plugged pad (in plugging order).
    void unplug(size_t n)
    {
        SDL_JoystickClose(handles[n]);
        handles.erase(handles.begin() + static_cast<long>(n));
        SDL_JoystickID id = virtualDevices[n];
        virtualDevices.erase(virtualDevices.begin() + static_cast<long>(n));
        for (int i = 0; i < SDL_NumJoysticks(); ++i) {
            if (SDL_JoystickGetDeviceInstanceID(i) == id) {
                SDL_JoystickDetachVirtual(i);
                return;
            }
        }
    }

    std::string log() const { return testsupport::readBytes(logPath); }

    size_t count(const std::string& text) const
    {
        std::string all = log();
        size_t n = 0;
        for (size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1))
            ++n;
        return n;
    }

    bool down(int32_t code) const { return (input->keyState[code] & 0x80) != 0; }

    std::string dir;
    std::string logPath;
    Zeq* engine = nullptr;
    ZeqInput* input = nullptr;
    PointerDispatcher* dispatcher = nullptr;
    std::vector<SDL_Scancode> held;
    std::vector<SDL_JoystickID> virtualDevices;
    std::vector<SDL_Joystick*> handles;
};

} // namespace inputtest
