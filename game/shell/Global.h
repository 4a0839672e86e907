// The game's global object: the game-wide state that outlives every screen, and the two start-up
// steps around the resource loader. The engine's start-up creates the concrete `MyGlobal` right
// after the engine object and deletes it before the engine; everything reaches it through `global`.
#pragma once

#include "engine/core/text/UString.h"

class ContextManager;
class Texture;
class ZeqBase;

class Global
{
public:
    Global();
    virtual ~Global();
    Global(const Global&) = delete;
    Global& operator=(const Global&) = delete;

    // The game's first start-up step: numbers the classes, mounts the data archive, loads the
    // progress bar's and the pointer's textures, creates the root screen manager and opens the
    // first screens.
    void initPreLoader();
    // Takes the texture into resourceHolder and registers it under the name, and each of its skins
    // under the name, a colon and the skin's index ("mousePointer:0").
    void addTextureResource(Texture* texture, const UString& name);
    // Appends the game's first screens to contextManager.
    virtual void createFirstScreens() = 0;

    // Root context of all screens; the engine frame ticks and renders it every idle step. Its quit
    // flag closes the program.
    ContextManager* contextManager = nullptr;
    // Parent of every resource the start-up and the loader create; deleting it deletes them all.
    ZeqBase* resourceHolder = nullptr;
    // A web address the game leaves to be opened after the program has shut down (empty: none).
    UString exitUrl;
};

extern Global* global;
