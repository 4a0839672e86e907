// The root context of everything on screen. Every screen is a context appended as its child; it
// shows and ticks only the last one (the top screen), removes screens that have finished, tells
// screens when they become or stop being the top one, and raises its quit flag when no screen is
// left, which makes the program close its window.
#pragma once

#include "engine/core/Context.h"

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
    // The top screen of the previous tick and of this one. Guarded: a screen that game code
    // deletes outright clears them instead of leaving them dangling.
    ObjectRef previousTop{this};
    ObjectRef currentTop{this};
    // Closed screens not deleted when done: whoever opened one may open it again or delete it;
    // those left here go with the manager, so no closed screen is ever lost.
    ZeqBase closedScreens;

private:
    Context* topScreen() const;
};
