// Every image the effects look up by name is made by the content build and loaded by the
// resource loader, with at least the frames the effects index.
#include "tools/content/ContentManifest.h"

#include "game/shell/Loader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace
{

struct Art {
    const char* name;
    int minimumFrames;
};

const Art EFFECT_ART[] = {
    {"debrisNut", 1},      {"debrisScrew", 1},   {"debrisPanel", 1},  {"debrisGlass", 1},     {"debrisGlass2", 1},
    {"debrisEggshell", 1}, {"debrisCrystal", 1}, {"particleVent", 1}, {"particleExhaust", 1}, {"smoke", 1},
    {"explosion", 1},      {"flareBig", 1},      {"flareSmall", 1},   {"spark", 2},           {"feather", 1},
    {"energyPull5", 2},    {"hud", 4},           {"sun", 1},          {"airBubble", 3},       {"cavePlant", 6},
    {"eggBreak", 2},       {"waterCaustics", 1}, {"stormFG", 1},
};

int framesOf(const contentmanifest::Line& line)
{
    std::string skins = line.key("skins");
    if (!skins.empty()) return 1 + static_cast<int>(std::count(skins.begin(), skins.end(), ';'));
    return std::stoi(line.key("count", "1"));
}

TEST(EffectArtTest, EveryImageTheEffectsUseIsMadeAndLoaded)
{
    std::map<std::string, contentmanifest::Line> textures;
    for (const contentmanifest::Line& line : contentmanifest::read())
        if (line.kind == "texture") textures[line.name] = line;
    ASSERT_FALSE(textures.empty());
    std::set<std::string> loaded;
    for (int step = 1; step <= Loader::STEP_COUNT; ++step) {
        const LoaderStep& entry = Loader::stepEntry(step);
        if (entry.kind == LoaderStep::TEXTURE && entry.name) loaded.insert(wideToUtf8(entry.name));
    }
    for (const Art& art : EFFECT_ART) {
        auto it = textures.find(art.name);
        ASSERT_NE(it, textures.end()) << art.name;
        EXPECT_TRUE(loaded.count(art.name)) << art.name;
        // The engine's own art is drawn by its own step with the frames the stock effects use.
        if (it->second.key("family") != "engine") {
            EXPECT_GE(framesOf(it->second), art.minimumFrames) << art.name;
        }
    }
}

} // namespace
