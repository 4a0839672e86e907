// The pictures and sounds the creatures (and what they drop, and the bonus popup it gives) look
// up, given to the two-peer bed, each made after its line of the content manifest (frames and group
// members as the generated archives hold them), for the tests of the creatures and of the waves
// they fly in.
#pragma once

#include "support/PeerGame.h"
#include "tests/tools/content/ContentManifest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace testsupport
{

// The names the creatures and their drops look up.
inline const std::vector<std::string>& creatureResources()
{
    static const std::vector<std::string> names = {
        // the grown creature
        "quoblinBodyZigzag", "quoblinBodyUnderwear", "quoblinBodyPilot", "quoblinBodyMetal", "quoblinFace",
        "quoblinFacePilotHelmet", "quoblinFaceDiveHelmet", "quoblinFaceElmo", "quoblinWings", "quoblinPlucks",
        "quoblinDies", "ricochets", "zap3", "bulletBolt4",
        // the young
        "quobling", "quoblingScuba", "quoblingDies", "bulletDroppings", "droppingsSound",
        // eggs
        "egg", "eggBreak", "eggDrop", "eggBreakSound",
        // death
        "smoke", "explosion", "feather",
        // drops and the key carrier's glow
        "coin", "coinSound", "food", "giftbox", "giftbow", "atom", "key", "godcorona2", "debugGroup", "eatSmalls",
        "eatLarges", "eatHuge", "powerupWeaponSound", "switchWeaponSound", "keyCollect", "circleBlur",
        // the HUD's popup for the bonus a drop gives
        "hud"};
    return names;
}

// Adds every one of them to the bed; `bodyFrames` other than 0 gives the body sheets that many
// frames instead of the manifest's.
inline void addCreatureResources(PeerGame& game, int32_t bodyFrames = 0)
{
    const std::vector<contentmanifest::Line> lines = contentmanifest::read();
    auto line = [&](const std::string& name) -> const contentmanifest::Line* {
        for (const auto& l : lines)
            if (l.name == name) return &l;
        return nullptr;
    };
    for (const std::string& name : creatureResources()) {
        const contentmanifest::Line* l = line(name);
        ASSERT_NE(l, nullptr) << name << " is not made by the content build";
        const std::u16string wide(name.begin(), name.end());
        if (l->kind == "sound") {
            game.addSound(wide);
        } else if (l->kind == "group") {
            int32_t members = 0;
            while (line(l->file + std::to_string(members + 1)))
                ++members;
            ASSERT_GT(members, 0) << name;
            const std::u16string base(l->file.begin(), l->file.end());
            game.addSoundGroup(wide, base, members);
        } else {
            int32_t frames = 1;
            if (!l->key("count").empty()) frames = std::atoi(l->key("count").c_str());
            const std::string skins = l->key("skins");
            if (!skins.empty()) frames = static_cast<int32_t>(std::count(skins.begin(), skins.end(), ';') + 1);
            if (bodyFrames > 0 && name.rfind("quoblinBody", 0) == 0) frames = bodyFrames;
            game.addSprite(wide, 64 * frames, 64, frames);
        }
    }
}

} // namespace testsupport
