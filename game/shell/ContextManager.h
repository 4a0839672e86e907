// The root context of everything on screen. Every screen is a context appended as its child; it
// shows and ticks only the last one (the top screen), removes screens that have finished, tells
// screens when they become or stop being the top one, turns Escape into closing the top screen or
// into an "Are you sure?" question, lets skippable screens be skipped with a fire key or a
// pointer press, and draws the pointer, the ring transition and the frame-rate counter over the
// top screen. When no screen is left it raises its quit flag, which closes the program.
#pragma once

#include "engine/media/graphics/Context.h"

class MousePointerSprite;
class TransitionRings;

class ContextManager : public Context
{
    ZEQ_DECLARE_CLASS();

public:
    ContextManager();
    ~ContextManager() override;

    void tickContents(double time, double dt) override;
    void renderContents() override;
    // Picking goes to the top screen only.
    ZeqBase* pickObject(int& skip) override;
    // A closed screen opened again leaves the closed ones first.
    ZeqBase* addChild(ZeqBase* child) override;

    // Set when no screen is left; the program then closes its window.
    bool bQuit = false;
    Context* pointerLayer = nullptr;
    MousePointerSprite* pointerSprite = nullptr;
    Context* overlayLayer = nullptr;
    TransitionRings* transitionRings = nullptr;
    // The top screen of the previous tick and of this one. Guarded: a screen that game code
    // deletes outright clears them instead of leaving them dangling.
    ObjectRef previousTop{this};
    ObjectRef currentTop{this};
    float fpsShown = 0.0f;
    double nextFpsSample = 0.0;
    // The quit question's answer: 0 yes, 1 no, -1 none yet.
    int confirmResult = -1;
    // Closed screens not deleted when done: whoever opened one may open it again or delete it;
    // those left here go with the manager, so no closed screen is ever lost.
    ZeqBase closedScreens;

private:
    Context* topScreen() const;
    void handleKeys(Context* top);
    void drawFrameRate();
};
