// One generated image of the game's data: its file name inside the archive, its size, its skin
// sheet and the code that draws it.
#pragma once

#include "Canvas.h"

#include "engine/media/images/SkinSheet.h"

#include <functional>
#include <string>
#include <vector>

struct ContentImage {
    std::string name; // "gfx/flarebig.tga"
    int width = 0;
    int height = 0;
    // The sheet's skins; none: the image has no ".ini" and is one skin.
    std::vector<SkinRecord> skins;
    std::function<void(cairo_t*)> draw;
};

// The images the engine itself loads: the start-up's progress bar and pointer and the stock effects.
void addEngineImages(std::vector<ContentImage>& images);
