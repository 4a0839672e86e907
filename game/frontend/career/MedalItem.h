// One medal on a page of the medals screen: while it was never earned, its picture greyed with a
// closed padlock under it, otherwise a small stack of up to three copies of its picture with the
// count when it was earned twice or more. In a page view its name stands under it. Pointing at it
// enlarges it; in a page view, at full size, its name and what it is awarded for appear at the
// bottom of the page too. Its own skin serves only for size and pointer tests: the copies, its
// children, are what is seen, and they follow its transform.
#pragma once

#include "game/frontend/gui/ContextMenu.h"

#include <memory>

class TextParagraph;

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
    // The texts are drawn this much larger than their fonts, so that their capitals stand 11
    // pixels or more on a screen of 1024 x 768 pixels: the small fonts' own are 9, the tiny one's 7.
    static constexpr float TEXT_SCALE = 1.3f;
    // The name under the medal: wrapped to this width, its first line hanging this far below the
    // middle of the padlock or count, in page units; white while the medal is pointed at.
    static constexpr float NAME_WIDTH = 150.0f;
    static constexpr float NAME_GAP = 14.0f;
    static constexpr uint32_t NAME_COLOUR = 0xffc8c8c8u;
    static constexpr char16_t COUNT_GLYPH = 12;
    // A medal never earned fades to this grey within FADE_SECONDS: dim beside the earned ones in
    // their colours, yet its shape still reads; a padlock (the medium font's glyph, large enough to
    // tell at a glance) stands where a count would.
    static constexpr uint32_t LOCKED_GREY = 0x78;
    static constexpr char16_t LOCK_GLYPH = 14;
    static constexpr uint32_t LOCK_COLOUR = 0xffc8c8c8u;

    MedalItem(int medal, int difficulty, const V3& pageOffset, const V3& position, int level);
    ~MedalItem() override;

    void tick(double time, double dt) override;
    void render() override;
    void updateXform() override;
    V3 getNavigationPoint(int index) override;
    bool isKeyTarget() override { return navigable; }
    // Whether the camera of the current context is close enough for a page view: the names show.
    bool isCloseUp() const;
    // Whether the name and description are drawn at the bottom of the page: at full hover, close up.
    bool showsTexts() const;
    // The y of the top of the name under the medal, in the page.
    float nameTop() const;

    // Whether the arrow keys stop at it: its page is the one in view. It can be pointed at anyway.
    bool navigable = false;
    int difficulty;
    V3 pageOffset;
    UString title;
    UString description;
    // The title wrapped into the lines under the medal; null without the small font.
    std::unique_ptr<TextParagraph> nameLines;
    int medal;
    double hover = 0.0;
    int level;
    // The bounding radius at full size, measured once the skin is set.
    float radius = 0.0f;
};
