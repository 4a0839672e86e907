// A real engine with the game's global object started as the program starts it: the data archive
// mounted, the start-up screen run to its end (language, fonts, configuration) and the first
// screens open; `toMainMenu` goes on to the main menu. Frames run on the root screen manager; keys
// go through the system's event queue, pointer presses through the input service's synthesized
// clicks, as the program receives them. Time is scripted: it moves only as each frame waits out
// its period.
#pragma once

#include "engine/input/ZeqInput.h"
#include "engine/media/graphics/CapturedImage.h"
#include "engine/media/graphics/ZeqGraphics.h"
#include "engine/runtime/WMhooks.h"
#include "engine/runtime/Zeq.h"
#include "game/frontend/gui/ContextMenu.h"
#include "game/frontend/startup/ContextMainMenu.h"
#include "game/shell/ContextManager.h"
#include "game/shell/Loader.h"
#include "game/shell/MyGlobal.h"
#include "support/ManualTimeSource.h"
#include "support/SdlEvents.h"
#include "support/TestEngine.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace testsupport
{

class GameFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        engine = std::make_unique<TestEngine>(::testing::UnitTest::GetInstance()->current_test_info()->name(),
                                              settings(), &clock);
        menuNavigationMode = 1;
        menuNavigationModeFrame = -1;
        game = new MyGlobal();
        global = game;
        game->initPreLoader();
        for (int i = 0; i < 50 && dynamic_cast<Loader*>(top()); ++i)
            frame();
    }

    // The settings file found at the start (KZ5.cfg's bytes); none by default, as on a first start.
    virtual std::string settings() const { return ""; }
    // The settings of a full screen of 1024 x 768 pixels, the size players judge text at.
    static std::string fullScreen1024x768()
    {
        return "[ZeqGraphics]\nbFullScreen=Yes\nvideoModeWidth=1024\nvideoModeHeight=768\n";
    }

    // The start-up screens skipped and a player named, so that the main menu is the top screen and
    // stays there (it asks for a name while the current player has none).
    void toMainMenu()
    {
        if (game->profiles.getProfileName(game->profiles.current).empty()) game->profiles.addProfile(u"Tester");
        // All in one frame, so that none of them is shown (the intro would cover the screen with
        // its rings).
        for (Context* screen = top(); screen && !dynamic_cast<ContextMainMenu*>(screen);
             screen = static_cast<Context*>(static_cast<ZeqBase*>(screen->prev)))
            screen->bDone = true;
        frame();
    }

    void TearDown() override
    {
        delete game;
        global = nullptr;
        logAtShutdown = engine->shutdown();
    }

    void frame() { Zeq::get()->frame(game->contextManager); }
    void frames(int n)
    {
        for (int i = 0; i < n; ++i)
            frame();
    }
    // A key goes down and a frame sees it; then it goes up and another frame sees that.
    void tap(SDL_Scancode code)
    {
        pushKeyEvent(code, true);
        frame();
        pushKeyEvent(code, false);
        frame();
    }
    Context* top() const { return static_cast<Context*>(game->contextManager->lastChild); }
    // Leaves a drawn frame for a person to look at, as a TGA file: in the test's data folder (gone
    // with the test program's scratch folders) and, when KZ5_TEST_PICTURES names a folder, there.
    void keepPicture(const CapturedImage& image, const std::string& name)
    {
        image.saveImageTGA(utf8ToWide(engine->dataFolder + name));
        if (const char* folder = std::getenv("KZ5_TEST_PICTURES"))
            image.saveImageTGA(utf8ToWide(std::string(folder) + "/" + name));
    }
    // The screens drawn as the program draws a frame, over black, and read back.
    std::unique_ptr<CapturedImage> drawnFrame()
    {
        ZeqGraphics* g = zeq->pZeqGraphics;
        g->beginFrame();
        g->clear(0xff000000u);
        game->contextManager->renderEntry();
        return std::unique_ptr<CapturedImage>(g->captureBackBuffer());
    }
    // The same, without the starfield behind `screen`.
    std::unique_ptr<CapturedImage> drawnWithoutBackdrop(Context* screen)
    {
        ZeqBase* backdrop = screen->background;
        screen->background = nullptr;
        std::unique_ptr<CapturedImage> image = drawnFrame();
        screen->background = backdrop;
        return image;
    }
    ZeqInput* input() const { return zeq->pZeqInput; }
    // The pointer moved to a point of the logical screen (pointer coordinates), in mouse mode.
    void pointAt(const V3& pointer)
    {
        input()->setInputMode(INPUT_MODE_MOUSE);
        input()->setPointerPosition(pointer);
    }
    // A click at the pointer: down in the next frame, released in the one after.
    void click()
    {
        input()->synthesizeClick();
        frames(3);
    }

    // Scripted time: it moves only as the frames wait for their period.
    ManualTimeSource clock;
    // The mouse as the window reports it, at a point of the logical screen.
    void mouse(platform::WindowEvent::Type type, const V3& pointer)
    {
        const V3 client = input()->screenToWindow(pointer);
        platform::WindowEvent event;
        event.type = type;
        event.x = int(client.x);
        event.y = int(client.y);
        WMhooks::dispatch(event);
    }

    std::unique_ptr<TestEngine> engine;
    MyGlobal* game = nullptr;
    std::vector<std::string> logAtShutdown;
};

} // namespace testsupport
