// The campaign's level as a player sees it, drawn from the level file the game reads: the walls as
// a planet opens at each section (eight seconds of rail before the section, zoomed out three times
// as a new planet begins).
#include "engine/core/files/FileManager.h"
#include "engine/media/animation/Camera.h"
#include "engine/media/graphics/CapturedImage.h"
#include "engine/media/graphics/ZeqGraphics.h"
#include "game/level/model/EditorLayer.h"
#include "game/level/model/EditorLevel.h"
#include "game/level/model/LevelFile.h"
#include "game/level/scenery/SceneryTerrainDeco.h"
#include "support/GameFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace campaign_level_look_test
{

// The zoom a new planet begins at, and the rail a planet opens on before its first section.
constexpr float OPENING_ZOOM = 3.0f;
constexpr double OPENING_LEAD_SECONDS = 8.0;

// The rock that fills the walls: brown, red above blue.
bool rock(uint32_t p)
{
    const int r = int((p >> 16) & 0xffu), b = int(p & 0xffu);
    return r >= 32 && r > b + 12;
}

// Open water drawn over black, or weed: green above red and blue.
bool waterOrWeed(uint32_t p)
{
    const int r = int((p >> 16) & 0xffu), g = int((p >> 8) & 0xffu), b = int(p & 0xffu);
    return std::max({r, g, b}) < 16 || (g >= r && g >= b);
}

class CampaignLevelLook : public testsupport::GameFixture
{
protected:
    // Hides (or shows again) everything of the level's layers but the rock that fills its bands.
    static void setHidden(EditorLevel& level, bool bHidden)
    {
        for (EditorLayer* layer : level.layers)
            for (ZeqBase* c = layer ? layer->getFirstChild() : nullptr; c; c = static_cast<ZeqBase*>(c->next)) {
                auto* deco = dynamic_cast<SceneryTerrainDeco*>(c);
                if (deco && (deco->skinFlags & TerrainDecoSource::TERRAIN_THICKNESS)) continue;
                if (auto* r = dynamic_cast<Renderable*>(c)) r->bHidden = bHidden;
            }
    }
    std::unique_ptr<EditorLevel> loadLevel()
    {
        MemoryBlock bytes = zeq->pFileManager->readWhole(u"./levels/editorstate.lev");
        UString reason;
        std::unique_ptr<EditorLevel> level(LevelFile::load(bytes.data, bytes.size, reason));
        EXPECT_NE(level, nullptr) << wideToUtf8(reason.c_str());
        return level;
    }
    // Where the camera stands `lead` seconds of rail before the section's first node.
    static V3 railBefore(const CameraRail& rail, int32_t section, double lead)
    {
        const CameraRailNode* node = rail.findWaveStartNode(section);
        double t = lead;
        while (const CameraRailNode* previous = rail.node(node->index - 1)) {
            const double crossing = double(previous->segmentLength) / double(previous->cameraSpeed);
            if (crossing > t) {
                const V3 d(node->position.x - previous->position.x, node->position.y - previous->position.y, 0.0f);
                const float back = float(double(previous->cameraSpeed) * t) / previous->segmentLength;
                return V3(node->position.x - d.x * back, node->position.y - d.y * back, 0.0f);
            }
            t -= crossing;
            node = previous;
        }
        return node->position;
    }
    // The level's four layers alone over black, their cameras where the rail puts them.
    std::unique_ptr<CapturedImage> draw(EditorLevel& level, const V3& at, float zoom)
    {
        const float depth = float(zeq->pZeqGraphics->screenWidth) * zoom * -0.5f;
        level.setCameraPosition(V3(at.x, at.y, depth));
        for (EditorLayer* layer : level.layers)
            if (layer) layer->camera->tick(0.0, 0.0);
        ZeqGraphics* g = zeq->pZeqGraphics;
        g->beginFrame();
        g->clear(0xff000000u);
        for (EditorLayer* layer : level.layers)
            if (layer) layer->render();
        return std::unique_ptr<CapturedImage>(g->captureBackBuffer());
    }
};

TEST_F(CampaignLevelLook, EverySectionOpensBetweenWallsThatRunThroughTheWholeView)
{
    std::unique_ptr<EditorLevel> level = loadLevel();
    ASSERT_NE(level, nullptr);
    for (int32_t section = 0; section < 10; ++section) {
        SCOPED_TRACE("section " + std::to_string(section));
        const V3 at = railBefore(level->cameraRail, section, OPENING_LEAD_SECONDS);
        auto all = draw(*level, at, OPENING_ZOOM);
        keepPicture(*all, "opening-" + std::to_string(section) + ".tga");
        // The rock that fills the bands alone.
        setHidden(*level, true);
        auto walls = draw(*level, at, OPENING_ZOOM);
        setHidden(*level, false);
        const int w = walls->width, h = walls->height;
        const int jump = w / 128;
        int bare = 0, steps = 0, beside = 0;
        int lastInner[2] = {-1, -1};
        std::string where;
        auto note = [&](int& count, const char* what, int y, int side) {
            if (++count <= 3)
                where += std::string(" ") + what + " at row " + std::to_string(y) + (side ? " right" : " left");
        };
        for (int y = 0; y < h; ++y)
            for (int side = 0; side < 2; ++side) {
                auto column = [&](int i) { return side == 0 ? i : w - 1 - i; };
                int outer = -1, inner = -1, count = 0;
                for (int i = 0; i < w / 2; ++i) {
                    if (!rock(walls->at(column(i), y))) continue;
                    ++count;
                    outer = outer < 0 ? i : outer;
                    inner = i;
                }
                // Rock in every row: no end of a wall in view.
                if (count < w / 20) {
                    note(bare, "no wall", y, side);
                    lastInner[side] = -1;
                    continue;
                }
                // Its inner edge moves on smoothly: no band's straight end stands out of the wall
                // where two sections meet.
                if (lastInner[side] >= 0 && std::abs(inner - lastInner[side]) > jump) note(steps, "a step", y, side);
                lastInner[side] = inner;
                // Beyond the wall only water and the close weed: nothing that stood behind the rock
                // shows beside it.
                for (int i = 0; i + 2 < outer; ++i)
                    if (!waterOrWeed(all->at(column(i), y))) {
                        note(beside, "a picture beside the wall", y, side);
                        break;
                    }
            }
        EXPECT_EQ(bare, 0) << where;
        EXPECT_EQ(steps, 0) << where;
        EXPECT_EQ(beside, 0) << where;
    }
}

} // namespace campaign_level_look_test
