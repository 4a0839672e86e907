// A scene: an object whose children are drawn through its own camera and ticked in its own time.
// Every screen, every layer of the game world and the debug console is a context. It measures its
// own step from the engine's frame clock, may run slower or faster than real time, may end itself
// after a lifetime, keeps the pointer in its own camera space and runs hook objects around itself.
#pragma once

#include "engine/core/object/ZeqBase.h"
#include "engine/core/text/V3.h"

#include <cstdint>

class Camera;

class Context : public ZeqBase
{
    ZEQ_DECLARE_CLASS();

public:
    Context();
    // Deletes the camera; the hooks, the pointer object and the background belong to others.
    ~Context() override;

    // Advances the context's time by the engine's frame step (scaled, capped) and ticks the hooks,
    // the camera and the contents. The arguments are not used: a context keeps its own time.
    void tick(double time, double dt) override;
    void render() override;

    // What the engine frame and the screen manager call to tick and draw a context.
    virtual void tickEntry(double time, double dt);
    virtual void renderEntry();
    // The screen manager made this the top screen; `bFirstTime` only the first time.
    virtual void onActivate(bool bFirstTime) {}
    // The context stopped being the top screen; `bClosing` when it is being closed.
    virtual void onDeactivate(bool bClosing) {}
    // The context's own work; the base ticks and draws the children.
    virtual void tickContents(double time, double dt);
    virtual void renderContents();

    // Opens a screen: clears its done flag and appends it as the last child (on the screen manager
    // it becomes the top screen on the next tick).
    void addChildContext(Context* child);

    // The input service's pointer in this context's camera space, and its motion since the last
    // update (part of every tick with a camera).
    void updatePointerPosition();
    // The point of this context at depth z shown at the same screen position as (x, y) at depth z
    // of `other`.
    V3 convertPositionFrom(const Context* other, float x, float y, float z) const;

    // The view of a camera as the two operations above use it: eye, target and aspect (height
    // over width), on a virtual screen SCREEN_WIDTH units wide.
    struct View {
        V3 eye;
        V3 target;
        float aspect = 0.6f;
    };
    static constexpr float SCREEN_WIDTH = 800.0f;
    // The point at depth 0 under the virtual-screen position (px, py), counted from the
    // bottom-left as the input service counts it: (0, 0) is the lower left corner.
    static V3 pointerInView(const View& view, float px, float py, float width = SCREEN_WIDTH);
    // The point of view `to` at depth z shown where (x, y) at depth z of view `from` is shown.
    static V3 convertBetweenViews(const View& from, const View& to, float x, float y, float z,
                                  float width = SCREEN_WIDTH);

    bool bDone = false;               // finished; the screen manager closes a finished screen
    bool bDeleteWhenDone = false;     // the screen manager deletes it when it closes it
    bool bEscapeCloses = true;        // Escape closes the screen (or asks first, bConfirmEscape)
    bool bCloseOnInput = false;       // the game's fire keys or any pointer press close it too
    bool bConfirmEscape = false;      // Escape asks for confirmation instead of closing at once
    bool bShowBackground = true;      // the screen manager draws its background behind it
    bool bHideFrameRate = false;      // the screen manager draws no frame-rate text over it
    bool bShowPointer = true;         // the screen manager draws the pointer over it
    double lifetime = 0.0;            // seconds; when not 0 the context is done once its time passes it
    uint32_t clearColour = 0;         // ARGB; when not 0 the target is cleared to it before drawing
    ZeqBase* preHook = nullptr;       // ticked and drawn before the context
    ZeqBase* postHook = nullptr;      // ticked and drawn after it
    ZeqBase* background = nullptr;    // ticked and drawn by the screen manager instead of its own
    ZeqBase* pointerObject = nullptr; // drawn by the screen manager instead of its shared pointer
    double time = 0.0;                // the sum of the scaled frame steps
    double dt = 0.0;                  // the last scaled frame step
    double timeScale = 1.0;
    V3 pointerPosition;
    V3 previousPointerPosition;
    V3 pointerMotion;
    // Owned; created with the context.
    Camera* camera = nullptr;
    bool bFirstActivation = true;
};
