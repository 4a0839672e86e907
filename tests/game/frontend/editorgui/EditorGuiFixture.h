// The real game started (fonts, themes and the tool-style frames loaded) with a screen of its own
// that plays the level editor: it hosts a property inspector and records what the rows ask of it.
// Keys go through the system's event queue and the pointer dispatcher, as the program gets them;
// the screen's world origin is the middle of the 800 x 480 logical screen.
#pragma once

#include "engine/core/properties/PropertyPointer.h"
#include "engine/input/PointerDispatcher.h"
#include "engine/media/graphics/CapturedImage.h"
#include "engine/media/graphics/Context.h"
#include "engine/media/graphics/ZeqGraphics.h"
#include "engine/runtime/WMhooks.h"
#include "game/frontend/editorgui/EditorHost.h"
#include "game/frontend/editorgui/PropertyPanel.h"
#include "support/GameFixture.h"

#include <memory>
#include <vector>

namespace editorgui_fixture
{

// The editor's stand-in: a screen that implements what the rows need and logs the requests.
class HostScreen : public Context, public EditorHost
{
public:
    HostScreen()
    {
        bDeleteWhenDone = true;
        bEscapeCloses = false;
        bShowBackground = false;
        inspector = new PropertyInspector();
        inspector->start = V3(290, 230, 0);
        addChild(inspector);
    }
    void editObject(ZeqBase* object) override
    {
        edits.push_back(object);
        inspector->show(object);
    }
    ZeqBase* editedObject() override { return inspector->editedObject(); }
    void openResourcePicker(ZeqBase* owner, PropertyPointer* pointer) override
    {
        pickerOwner = owner;
        pickerSlot = pointer;
    }
    bool placeObject(ZeqBase* object) override
    {
        placed.push_back(object);
        placeList.addChild(object);
        return true;
    }
    void onPropertiesChanged() override { ++changes; }

    PropertyInspector* inspector = nullptr;
    std::vector<ZeqBase*> edits;
    ZeqBase* pickerOwner = nullptr;
    PropertyPointer* pickerSlot = nullptr;
    std::vector<ZeqBase*> placed;
    ZeqBase placeList;
    int changes = 0;
};

class EditorGuiFixture : public testsupport::GameFixture
{
protected:
    void SetUp() override
    {
        GameFixture::SetUp();
        host = new HostScreen();
        game->contextManager->addChildContext(host);
        frames(2);
    }

    PointerDispatcher* dispatcher() const { return zeq->pPointerDispatcher; }
    // A world point of the host screen as a pointer position (origin at the bottom left).
    static V3 pointerAt(const V3& world) { return V3(world.x + 400.0f, world.y + 240.0f, 0.0f); }
    // A press and release on the world point, seen by the dispatcher as a click.
    void clickAt(const V3& world)
    {
        pointAt(pointerAt(world));
        frame();
        click();
    }
    // Characters typed, one a frame.
    void type(const UString& text)
    {
        for (char16_t c : text) {
            WMhooks::keyChar(c);
            frame();
        }
    }
    // A key tapped with Ctrl held.
    void ctrlTap(SDL_Scancode code)
    {
        testsupport::pushKeyEvent(SDL_SCANCODE_LCTRL, true);
        frame();
        tap(code);
        testsupport::pushKeyEvent(SDL_SCANCODE_LCTRL, false);
        frame();
    }
    // The screens as the manager draws them.
    std::unique_ptr<CapturedImage> picture()
    {
        ZeqGraphics* g = zeq->pZeqGraphics;
        g->beginFrame();
        g->clear(0xff000000u);
        game->contextManager->renderEntry();
        return std::unique_ptr<CapturedImage>(g->captureBackBuffer());
    }
    // The pixel under a world point of the host screen (the capture's rows run from the top).
    static uint32_t pixelAt(const CapturedImage& image, const V3& world)
    {
        const float sx = float(image.width) / 800.0f, sy = float(image.height) / 480.0f;
        const int x = int((world.x + 400.0f) * sx), y = int((240.0f - world.y) * sy);
        return image.pixels[size_t(y) * size_t(image.width) + size_t(x)];
    }
    static int brightness(uint32_t p) { return int(p & 0xFF) + int((p >> 8) & 0xFF) + int((p >> 16) & 0xFF); }

    HostScreen* host = nullptr;
};

} // namespace editorgui_fixture
