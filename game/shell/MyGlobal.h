// The game's concrete global object: decides which screens the game opens first.
#pragma once

#include "game/shell/Global.h"

class MyGlobal : public Global
{
public:
    MyGlobal();
    ~MyGlobal() override;

    void createFirstScreens() override;

    // The level editor's screen; this program has no editor, so it stays null.
    Context* editorContext = nullptr;
};
