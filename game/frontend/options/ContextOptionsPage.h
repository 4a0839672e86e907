// The standard options page: a menu screen over the menus' starfield with its title at the top,
// the page's items, and BACK in the bottom-left corner. Pages are made when their button is
// pressed and deleted when they close (BACK or Escape); they edit the configuration in place, and
// the main menu saves it when it is on top again.
#pragma once

#include "game/frontend/gui/ContextMenu.h"

class MenuButton;
class MenuItem;

class ContextOptionsPage : public ContextMenu
{
public:
    static constexpr float BACK_INSET = 80.0f;
    static constexpr int BACK_WIDTH = 160;

    explicit ContextOptionsPage(const UString& titleText);

protected:
    // Adds the item and returns it, so that a page can keep it in a field as it builds.
    template <class T> T* add(T* item)
    {
        addItem(item);
        return item;
    }
    // The last item of every page.
    MenuButton* addBackButton();
    // Opens a page above this one.
    static void open(ContextMenu* page);
    // Reads and clears a button's click.
    static bool takeClick(MenuItem* item);
    float row(float rows) const { return rows * float(itemSpacing); }
};
