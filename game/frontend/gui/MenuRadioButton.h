// A radio button: a small button that stores its own number into an int the screen owns when it is
// clicked (claimed on the press, acting on the release, as every button). It shows the mark while
// the int holds its number, and clicks even when it already does.
#pragma once

#include "game/frontend/gui/MenuItem.h"

class MenuRadioButton : public MenuButton
{
public:
    static constexpr int WIDTH = 50;

    MenuRadioButton(const V3& position, int* target, int value, const UString& caption, const UString& hint);

    void onClick() override;
    void render() override;

    int* target;
    int value;
};
