// Pictures, sounds and sound groups given to the two-peer bed as the content build makes them:
// each from its line of the content manifest (a picture's cell size and frame count, or its skin
// rectangles; a group's numbered members). A name the running game already holds is left alone.
#pragma once

#include "game/shell/ResourceLookup.h"
#include "support/PeerGame.h"
#include "tests/tools/content/ContentManifest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace testsupport
{

// `framesFor` may give a picture another frame count than the manifest's (0: the manifest's).
inline void addManifestResources(PeerGame& game, const std::vector<std::string>& names,
                                 const std::function<int32_t(const std::string&)>& framesFor = {})
{
    const std::vector<contentmanifest::Line> lines = contentmanifest::read();
    auto line = [&](const std::string& name) -> const contentmanifest::Line* {
        for (const auto& l : lines)
            if (l.name == name) return &l;
        return nullptr;
    };
    for (const std::string& name : names) {
        const contentmanifest::Line* l = line(name);
        ASSERT_NE(l, nullptr) << name << " is not made by the content build";
        const std::u16string wide(name.begin(), name.end());
        if (findOptionalResource(wide)) continue;
        if (l->kind == "sound") {
            game.addSound(wide);
        } else if (l->kind == "group") {
            int32_t members = 0;
            while (line(l->file + std::to_string(members + 1)))
                ++members;
            game.addSoundGroup(wide, std::u16string(l->file.begin(), l->file.end()), members);
        } else {
            // Frames as wide and high as the content draws them.
            int32_t w = 64, h = 64, frames = 1;
            const std::string cells = l->key("cells", l->key("size"));
            if (!cells.empty()) std::sscanf(cells.c_str(), "%dx%d", &w, &h);
            if (!l->key("count").empty()) frames = std::atoi(l->key("count").c_str());
            const std::string skins = l->key("skins");
            if (!skins.empty()) {
                int32_t x = 0, y = 0;
                std::sscanf(skins.c_str(), "%d,%d,%d,%d", &x, &y, &w, &h);
                frames = static_cast<int32_t>(std::count(skins.begin(), skins.end(), ';') + 1);
            }
            if (framesFor && framesFor(name) > 0) frames = framesFor(name);
            game.addSprite(wide, w * frames, h, frames);
        }
    }
}

} // namespace testsupport
