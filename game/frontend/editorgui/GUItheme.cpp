// The two themes of the tool-style interface and their style tables.
#include "game/frontend/editorgui/GUItheme.h"

#include "engine/core/files/ResourceManager.h"
#include "engine/core/system/ErrorManager.h"
#include "engine/core/system/ZeqServices.h"
#include "engine/media/images/Quad.h"
#include "game/frontend/editorgui/GUIitem.h"
#include "game/shell/Global.h"

// Holds the measures and font that items copy when they are made, and turns a style number into a
// set of three frames. An item's constructor calls setStyle(), which may first adjust the item's
// frame width or insets and then has applySkinSet() find the frames and give them to the item. The
// font is read from the global object when the theme is made; if it is null then, the items draw
// no captions.
GUItheme::GUItheme(int32_t rowHeight_, int32_t spacing_, int32_t frameWidth_, int32_t inset, FontQuad* font_)
    : rowHeight(rowHeight_), spacing(spacing_), frameWidth(frameWidth_), insets{inset, inset, inset, inset}, font(font_)
{
}

void GUItheme::applySkinSet(GUIitem* item, const char16_t* name)
{
    ResourceManager* resources = zeq ? zeq->pResourceManager : nullptr;
    ZEQ_ASSERT(resources != nullptr);
    Quad* frames[GUIitem::FRAME_COUNT] = {};
    for (int i = 0; i < GUIitem::FRAME_COUNT; ++i) {
        // The frame number is joined to the set's name: "gui-standard-button:1" is the button's
        // normal look.
        const UString frameName = formatString(u"%s:%d", name, i);
        frames[i] = dynamic_cast<Quad*>(resources->find(true, frameName));
        // A missing resource and one of another type both end up null here, so both are reported.
        if (!frames[i]) ZEQ_ERROR(u"Skin %s is not a quad.", frameName.c_str());
    }
    item->setSkin(frames);
}

GUIthemeStandard::GUIthemeStandard()
    : GUItheme(ROW_HEIGHT, SPACING, FRAME_WIDTH, INSET, global ? global->fontSmall : nullptr)
{
}

void GUIthemeStandard::setStyle(GUIitem* item, int32_t style)
{
    // Indexed by the style number, so the order must follow GUIstyle; a new style needs its entry
    // at the same place and the range check below extended.
    static const char16_t* const SETS[] = {nullptr,
                                           u"gui-invisible",
                                           u"gui-standard-generic",
                                           u"gui-standard-thickframe",
                                           u"gui-standard-thinframe",
                                           u"gui-standard-groove",
                                           u"gui-standard-panel-bevelinner",
                                           u"gui-standard-editbox",
                                           u"gui-standard-button",
                                           u"gui-standard-button-nogroove",
                                           u"gui-standard-tab",
                                           u"gui-standard-tab-selected"};
    if (style < 0 || style > GUI_STYLE_TAB_SELECTED) ZEQ_ERROR(u"Unhandled style");
    // Returns before the table is read, as entry 0 has no name. The item's skins stay as they are.
    if (style == GUI_STYLE_KEEP) return;
    if (style == GUI_STYLE_THICKFRAME) {
        // Items made after a thick frame copy the wider frame as well.
        frameWidth = THICK_FRAME_WIDTH;
        item->frameWidth = THICK_FRAME_WIDTH;
    }
    if (style == GUI_STYLE_TAB || style == GUI_STYLE_TAB_SELECTED) {
        // Tabs get 10 at left and right and 5 at top and bottom. This changes only the item, not
        // the theme, and must come before applySkinSet(), because setSkin() passes the insets to
        // the new nine-patches.
        item->insets[0] = 10;
        item->insets[1] = 5;
        item->insets[2] = 5;
        item->insets[3] = 10;
    }
    applySkinSet(item, SETS[style]);
}

GUIthemeMinimal::GUIthemeMinimal()
    : GUItheme(ROW_HEIGHT, SPACING, FRAME_WIDTH, INSET, global ? global->fontTiny : nullptr)
{
}

void GUIthemeMinimal::setStyle(GUIitem* item, int32_t style)
{
    if (style < 0 || style > GUI_STYLE_TAB_SELECTED) ZEQ_ERROR(u"Unhandled style");
    if (style == GUI_STYLE_KEEP) return;
    // All visible styles share one look here, and neither insets nor frame width change with the
    // style.
    applySkinSet(item, style == GUI_STYLE_INVISIBLE ? u"gui-invisible" : u"gui-minimal-generic");
}
