// The modal message box of the menus: a panel in the middle of the screen with an optional title
// (wrapped in its lines where it is longer than three quarters of the screen), a word-wrapped text
// (colour codes allowed) and one button (a message) or two (a question). The opener owns an int
// and passes its address as `result`: -1 nothing chosen (also after Escape), 0 the first button,
// 1 the second. It draws the screen below it behind itself.
//
// One button is the default, the first unless the opener says otherwise: Enter with the pointer on
// no button answers it, an arrow key from there starts at it, keyboard navigation puts the pointer
// on it, and it is drawn highlighted from the first frame for as long as the pointer is not on the
// other button.
#pragma once

#include "game/frontend/gui/ContextMenu.h"

class MenuButton;

class ContextPopup : public ContextMenu
{
public:
    ContextPopup();

    // Builds the panel, the texts and the buttons from the fields; once.
    void buildLayout();
    void onActivate(bool bFirstTime) override;
    void tickContents(double time, double dt) override;
    void renderContents() override;

    V3 panelPosition;
    UString title;
    UString text;
    UString okCaption;
    UString cancelCaption;
    int* result = nullptr;
    // 0 the first button is the default, 1 the second (the safe answer of a question whose first
    // answer cannot be taken back).
    int defaultChoice = 0;
    MenuButton* okButton = nullptr;
    MenuButton* cancelButton = nullptr;

    // The button of defaultChoice, or the only one; null without buttons.
    MenuButton* defaultButton() const;

    // The panel's size as the layout chose it (frame included).
    float panelWidth = 0.0f;
    float panelHeight = 0.0f;

private:
    bool isOnButton(const V3& world) const;
};
