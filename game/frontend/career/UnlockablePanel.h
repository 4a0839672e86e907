// One unlockable feature on the unlockables screen: a framed panel with the feature's name, its
// picture and its description and, below them, its price in keys with an UNLOCK button once the
// player can afford it, or the Off/On choice once it is bought. The texts and the action item are the panel's
// children, rebuilt whenever its state changes; they stand in the coordinates of the panel row.
#pragma once

#include "game/frontend/gui/ContextMenu.h"

class MenuButton;

class UnlockablePanel : public NavigationTarget
{
public:
    enum State { TOO_EXPENSIVE = 1, AFFORDABLE = 2, BOUGHT = 3 };

    static constexpr float WIDTH = 240.0f;
    static constexpr float HEIGHT = 280.0f;
    // Offsets from the panel's centre, in screen units.
    static constexpr float CAPTION_Y = 120.0f;
    static constexpr float HINT_Y = 5.0f;
    // The picture fills the room between the caption and the description, keeping this margin to
    // both, at most PICTURE_SIZE square.
    static constexpr float PICTURE_MARGIN = 6.0f;
    static constexpr float PICTURE_SIZE = 64.0f;
    static constexpr int HINT_WIDTH = 220;
    static constexpr float COST_Y = -70.0f;
    static constexpr float ACTION_Y = -100.0f;
    static constexpr int ACTION_WIDTH = 200;
    // The ends of the action row, where key navigation stops while the row holds the UNLOCK button
    // or the Off/On choice.
    static constexpr float ACTION_ENDS_X = 76.0f;
    // The name and the description in a pale blue that stands at 7:1 or more on the panel's navy,
    // drawn TEXT_SCALE times their fonts' size so that their capitals stand 11 pixels or more on a
    // screen of 1024 x 768 pixels.
    static constexpr uint32_t TEXT_COLOUR = 0xff9ad8ffu;
    static constexpr float TEXT_SCALE = 1.3f;
    static constexpr char16_t KEY_GLYPH = 15;

    UnlockablePanel(const V3& position, int unlockableIndex, int cost, const UString& caption, const UString& hint);

    void tick(double time, double dt) override;
    void render() override;
    void onStateChange() override;
    V3 getNavigationPoint(int index) override;

    // The state the current profile asks for: bought, affordable or too expensive.
    int wantedState() const;

    MenuButton* actionButton = nullptr;
    // The unlockable's frame of "unlockablePictures", a child like the texts; null without it.
    Renderable* picture = nullptr;
    UString caption;
    UString hint;
    int unlockableIndex;
    int cost;
};
