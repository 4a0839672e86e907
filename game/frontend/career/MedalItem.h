// One medal on a page of the medals screen: while it was never earned, its picture greyed with a
// closed padlock under it, otherwise a small stack of up to three copies of its picture with the
// count when it was earned twice or more. Pointing at it enlarges it; in a page view, at full
// size, its name and what it is awarded for appear at the bottom of the page. Its own skin serves
// only for size and pointer tests: the copies, its children, are what is seen, and they follow its
// transform.
#pragma once

#include "game/frontend/gui/ContextMenu.h"

class MedalItem : public NavigationTarget
{
public:
    // The page is shown squeezed in y.
    static constexpr float PAGE_Y_SCALE = 0.8f;
    static constexpr int MAX_COPIES = 3;
    // Hover grows and shrinks at this rate per second.
    static constexpr double HOVER_RATE = 4.0;
    static constexpr double FADE_SECONDS = 0.5;
    // The texts show when the camera is closer than this many half screen widths.
    static constexpr float CLOSE_VIEW = 1.1f;
    static constexpr uint32_t DESCRIPTION_COLOUR = 0xffa0a0a0u;
    static constexpr char16_t COUNT_GLYPH = 12;
    // A medal never earned fades to this grey within FADE_SECONDS: dim beside the earned ones in
    // their colours, yet its shape still reads; a padlock (the medium font's glyph, large enough to
    // tell at a glance) stands where a count would.
    static constexpr uint32_t LOCKED_GREY = 0x78;
    static constexpr char16_t LOCK_GLYPH = 14;
    static constexpr uint32_t LOCK_COLOUR = 0xffc8c8c8u;

    MedalItem(int medal, int difficulty, const V3& pageOffset, const V3& position, int level);

    void tick(double time, double dt) override;
    void render() override;
    void updateXform() override;
    V3 getNavigationPoint(int index) override;
    // Whether the name and description are drawn: at full hover, with the camera of the current
    // context close enough for a page view.
    bool showsTexts() const;

    bool navigable = false;
    V3 pageOffset;
    UString title;
    UString description;
    int medal;
    double hover = 0.0;
    int level;
    // The bounding radius at full size, measured once the skin is set.
    float radius = 0.0f;
};
