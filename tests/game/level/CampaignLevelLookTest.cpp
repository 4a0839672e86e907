// The campaign's level as a player sees it, drawn from the level file the game reads: the walls as
// a planet opens at each section (eight seconds of rail before the section, zoomed out three times
// as a new planet begins), the trims laid along the walls' edges, in a game of the jellyfish arena
// the boss drawn over them, and the frames of games started on the level planets as the camera
// comes in.
#include "engine/core/files/FileManager.h"
#include "engine/core/files/ResourceManager.h"
#include "engine/media/animation/Camera.h"
#include "engine/media/graphics/CapturedImage.h"
#include "engine/media/graphics/ZeqGraphics.h"
#include "engine/net/NetRole.h"
#include "game/enemies/bosses/jellyfish/BossJellyfishScripted.h"
#include "game/level/model/EditorLayer.h"
#include "game/level/model/EditorLevel.h"
#include "game/level/model/LevelFile.h"
#include "game/level/scenery/SceneryTerrainDeco.h"
#include "game/online/ContextNetManager.h"
#include "game/session/GameController.h"
#include "game/session/MyRootObject.h"
#include "platform/GfxDevice.h"
#include "support/GameFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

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

class CampaignLevelLookTest : public testsupport::GameFixture
{
protected:
    // Hides (or shows again) everything of the level's layers but the rock of the walls: the
    // decorations that draw the cave-wall pictures across each band and on beyond it.
    static void setHidden(EditorLevel& level, bool bHidden)
    {
        ResourceManager* resources = zeq->pResourceManager;
        for (EditorLayer* layer : level.layers)
            for (ZeqBase* c = layer ? layer->getFirstChild() : nullptr; c; c = static_cast<ZeqBase*>(c->next)) {
                auto* deco = dynamic_cast<SceneryTerrainDeco*>(c);
                if (deco && resources->findName(deco->pSkinRefQuad).find(u"caveWall") == 0) continue;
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

TEST_F(CampaignLevelLookTest, EverySectionOpensBetweenWallsThatRunThroughTheWholeView)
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
        int bare = 0, steps = 0, beside = 0, beyond = 0;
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
                // The rock reaches out to the view's edge: no wall stands as a pillar in the
                // water, with water beyond it.
                if (outer > 2) note(beyond, "water beyond the wall", y, side);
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
        EXPECT_EQ(beyond, 0) << where;
    }
}

TEST_F(CampaignLevelLookTest, EveryTrimIsLaidAlongTheEdgeOfAWall)
{
    // A trim is a picture of rock that lies along a wall's edge: as a picture of its own it would
    // stand out of the wall like a plank.
    std::unique_ptr<EditorLevel> level = loadLevel();
    ASSERT_NE(level, nullptr);
    ResourceManager* resources = zeq->pResourceManager;
    int trims = 0;
    std::string planks;
    for (EditorLayer* layer : level->layers)
        for (ZeqBase* c = layer ? layer->getFirstChild() : nullptr; c; c = static_cast<ZeqBase*>(c->next)) {
            auto* deco = dynamic_cast<SceneryTerrainDeco*>(c);
            auto* picture = dynamic_cast<Renderable*>(c);
            ZeqBase* image = deco ? deco->pSkinRefQuad : picture ? picture->pSkin : nullptr;
            if (!image || resources->findName(image).find(u"Trims:") == UString::npos) continue;
            ++trims;
            if (deco && deco->terrain()) continue;
            auto* object = dynamic_cast<EditorObject*>(c);
            planks += " " + std::to_string(object ? object->editorObjectUID : 0);
        }
    EXPECT_GT(trims, 0);
    EXPECT_EQ(planks, "") << "trims standing on their own";
}

// A solo game of the jellyfish arena (wave 37) as the program plays it; once the boss has come
// up, the level's trims (the pictures of rock along the walls' edges) are found on the drawn
// frame, and the boss's bell is put on them in turn: it must show over each.
class CampaignLevelPlayLook : public CampaignLevelLookTest
{
protected:
    bool runUntil(const std::function<bool()>& done, int maxFrames)
    {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            frame();
        }
        return done();
    }
    static GameController* controllerOf(NetRole* role)
    {
        auto* root = role ? dynamic_cast<MyRootObject*>(role->root) : nullptr;
        return root ? root->gameController : nullptr;
    }
    template <class T> static T* findIn(ZeqBase* parent)
    {
        for (ZeqBase* c = parent ? parent->getFirstChild() : nullptr; c; c = static_cast<ZeqBase*>(c->next)) {
            if (auto* t = dynamic_cast<T*>(c); t && !t->bDead) return t;
            if (T* inner = findIn<T>(c)) return inner;
        }
        return nullptr;
    }
    // Every picture of a trim in the controller's scenery layers: decorations and plain pictures.
    void collectTrims(ZeqBase* parent, std::vector<Renderable*>& found)
    {
        ResourceManager* resources = zeq->pResourceManager;
        for (ZeqBase* c = parent ? parent->getFirstChild() : nullptr; c; c = static_cast<ZeqBase*>(c->next)) {
            auto* r = dynamic_cast<Renderable*>(c);
            const UString name = resources ? resources->findName(trimImageOf(c)) : UString();
            if (r && name.find(u"Trims:") != UString::npos) found.push_back(r);
            collectTrims(c, found);
        }
    }
    static ZeqBase* trimImageOf(ZeqBase* object)
    {
        if (auto* deco = dynamic_cast<SceneryTerrainDeco*>(object)) return deco->pSkinRefQuad;
        if (auto* r = dynamic_cast<Renderable*>(object)) return r->pSkin;
        return nullptr;
    }
};

TEST_F(CampaignLevelPlayLook, TheJellyfishBossShowsOverTheTrimsOfTheWalls)
{
    game->testSwitches.startWave = 37;
    game->testSwitches.bStartWaveNamed = true;
    // The game's start is not looked at: one frame in a hundred reaches the rasterizer.
    Zeq::get()->drawOneFrameIn = 100;
    auto* screen = new ContextNetManager(NetRole::GAME_LOCAL, false, false);
    game->contextManager->addChildContext(screen);
    ASSERT_TRUE(runUntil([&] { return screen->state == ContextNetManager::STATE_PLAYING; }, 3000));
    // The star map of the planet is skipped with the fire key, as a player may.
    int frames = 0;
    ASSERT_TRUE(runUntil(
        [&] {
            if (++frames % 120 == 0) tap(SDL_SCANCODE_SPACE);
            GameController* gc = controllerOf(screen->client);
            return gc && findIn<BossJellyfishScripted>(gc->layer(GameController::ENEMY_LAYER));
        },
        6000));
    Zeq::get()->drawOneFrameIn = 1;
    frame();
    GameController* gc = controllerOf(screen->client);
    auto* boss = findIn<BossJellyfishScripted>(gc->layer(GameController::ENEMY_LAYER));
    std::vector<Renderable*> trims;
    for (int32_t n = 1; n <= GameController::LAYER_COUNT; ++n)
        collectTrims(gc->layer(n), trims);
    ASSERT_FALSE(trims.empty());

    // Where the trims show: what changes when they are hidden.
    boss->bHidden = boss->body.bHidden = true;
    auto withTrims = drawnFrame();
    for (Renderable* r : trims)
        r->bHidden = true;
    auto withoutTrims = drawnFrame();
    for (Renderable* r : trims)
        r->bHidden = false;
    keepPicture(*withTrims, "arena-trims.tga");
    std::vector<std::pair<int, int>> spots;
    const int w = withTrims->width, h = withTrims->height;
    for (int y = h / 8; y < h - h / 8; y += h / 16)
        for (int x = 0; x < w; ++x)
            if (withTrims->at(x, y) != withoutTrims->at(x, y) &&
                withTrims->at(x, y - 2) != withoutTrims->at(x, y - 2) &&
                withTrims->at(x, y + 2) != withoutTrims->at(x, y + 2)) {
                spots.emplace_back(x, y);
                x += w / 16;
            }
    ASSERT_GE(spots.size(), 2u) << "no trim in view";

    // The bell's middle on the frame, from the boss's place: where drawing it changes the frame.
    const FloatRect area = gc->visibleArea;
    auto toFrame = [&](const V3& p) {
        return V3((p.x - area.left) / (area.right - area.left) * float(w),
                  (area.top - p.y) / (area.top - area.bottom) * float(h), 0.0f);
    };
    auto toPlay = [&](float x, float y) {
        return V3(area.left + x / float(w) * (area.right - area.left),
                  area.top - y / float(h) * (area.top - area.bottom), boss->position.z);
    };
    auto drawnWithBell = [&](bool bShown) {
        boss->bHidden = boss->body.bHidden = !bShown;
        auto image = drawnFrame();
        boss->bHidden = boss->body.bHidden = true;
        return image;
    };
    auto moveBoss = [&](const V3& p) {
        boss->position = p;
        boss->updateXform();
        boss->body.setPostMatrix(boss->xform);
        boss->body.updateXform();
    };
    moveBoss(V3(0.0f, 0.0f, boss->position.z));
    auto bell = drawnWithBell(true);
    auto none = drawnWithBell(false);
    double sumX = 0.0, sumY = 0.0;
    int count = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (bell->at(x, y) != none->at(x, y)) sumX += x, sumY += y, ++count;
    ASSERT_GT(count, 1000) << "the bell is not drawn";
    const V3 origin = toFrame(boss->position);
    const float dx = float(sumX / count) - origin.x, dy = float(sumY / count) - origin.y;

    // The bell's middle on each spot of a trim: the bell must show there.
    int hidden = 0;
    std::string where;
    for (const auto& [x, y] : spots) {
        moveBoss(toPlay(float(x) + 0.5f - dx, float(y) + 0.5f - dy));
        auto shown = drawnWithBell(true);
        auto gone = drawnWithBell(false);
        if (shown->at(x, y) == gone->at(x, y)) {
            ++hidden;
            where += " (" + std::to_string(x) + ", " + std::to_string(y) + ")";
        }
    }
    EXPECT_EQ(hidden, 0) << "the boss is hidden behind a trim at" << where;
}

// The rows of a frame in which the backdrop (the water, the storm sky or space, whatever the planet
// shows behind its level) shows between the view's edge and a wall: a wall seen so stands as a
// pillar. `bare` is the same frame without the level's scenery: where the two agree, the level
// draws nothing. A strip of backdrop a 64th of the frame wide counts (a sliver where a trim leaves
// the rock at a steep bend does not); rows without a wall on a side (the wall beyond the view) are
// none. `rows` counts them; `where` names the first few.
struct PillarRows {
    int rows = 0;
    std::string where;
};

PillarRows pillarRows(CapturedImage& frame, CapturedImage& bare, int firstRow, int lastRow)
{
    PillarRows found;
    const int w = frame.width;
    const int run = w / 32;
    for (int y = firstRow; y < lastRow; ++y)
        for (int side = 0; side < 2; ++side) {
            auto column = [&](int i) { return side == 0 ? i : w - 1 - i; };
            auto wall = [&](int i) { return rock(frame.at(column(i), y)); };
            // The wall's body: a run of rock a 32nd of the frame wide, mostly unbroken (a fleck of
            // brown in the weed is none).
            int outer = -1;
            for (int i = 0; i + run < w / 2 && outer < 0; ++i) {
                if (!wall(i)) continue;
                int body = 0;
                for (int k = i; k < i + run; ++k)
                    body += wall(k) ? 1 : 0;
                if (body * 4 >= run * 3) outer = i;
            }
            int backdrop = 0;
            while (backdrop < outer && frame.at(column(backdrop), y) == bare.at(column(backdrop), y))
                ++backdrop;
            if (backdrop < w / 64) continue;
            if (++found.rows <= 2)
                found.where += " row " + std::to_string(y) + (side ? " right" : " left") + " (" +
                               std::to_string(backdrop) + " px of backdrop beyond the wall)";
        }
    return found;
}

// A solo game started at a wave of a level planet, as the start-wave switch or a resumed mission
// starts it: the camera of a new game comes in from three times the view as the planet opens.
class LevelPlanetStartLook : public CampaignLevelPlayLook, public ::testing::WithParamInterface<int32_t>
{
protected:
    // A small window: the walls are wide, and the frames many.
    std::string settings() const override
    {
        return "[ZeqGraphics]\nbFullScreen=No\nvideoModeWidth=640\nvideoModeHeight=384\n";
    }
    // Hides (or shows again) everything the level's layers draw.
    static void setAllHidden(EditorLevel& level, bool bHidden)
    {
        for (EditorLayer* layer : level.layers)
            for (ZeqBase* c = layer ? layer->getFirstChild() : nullptr; c; c = static_cast<ZeqBase*>(c->next))
                if (auto* r = dynamic_cast<Renderable*>(c)) r->bHidden = bHidden;
    }
};

TEST_P(LevelPlanetStartLook, TheWallsNeverStandAsPillarsAsTheCameraComesIn)
{
    game->testSwitches.startWave = GetParam();
    game->testSwitches.bStartWaveNamed = true;
    Zeq::get()->drawOneFrameIn = 100;
    auto* screen = new ContextNetManager(NetRole::GAME_LOCAL, false, false);
    game->contextManager->addChildContext(screen);
    auto rootOf = [&] { return dynamic_cast<MyRootObject*>(screen->client ? screen->client->root : nullptr); };
    ASSERT_TRUE(runUntil([&] { return rootOf() && rootOf()->contextOverlay && controllerOf(screen->client); }, 3000));
    // The star map is skipped with the fire key, as a player may.
    int waited = 0;
    ASSERT_TRUE(runUntil(
        [&] {
            if (++waited % 20 == 0) tap(SDL_SCANCODE_SPACE);
            return rootOf()->contextOverlay == nullptr;
        },
        3000));
    GameController* gc = controllerOf(screen->client);
    Camera* camera = gc->worldContext ? gc->worldContext->camera : nullptr;
    ASSERT_NE(camera, nullptr);
    const float unitDepth = GameController::worldCameraDepth(1.0f, zeq->pZeqGraphics->screenWidth);
    const float firstZoom = camera->eye.z / unitDepth;
    // From the star map's end until the wave plays, drawn as the program draws it: every 20th of
    // a second while the camera comes in, then every second. The HUD's plates at the top and
    // the bottom are left out.
    GfxDevice* device = zeq->pZeqGraphics->dxDevice;
    auto* level = dynamic_cast<EditorLevel*>(gc->loadedLevel());
    ASSERT_NE(level, nullptr);
    int drawn = 0, pillars = 0;
    std::string where;
    for (int step = 0; step < 200 && gc->state < GameController::STATE_PLAYING; ++step) {
        frame();
        device->setDrawingDiscarded(false);
        auto image = drawnFrame();
        setAllHidden(*level, true);
        auto bare = drawnFrame();
        setAllHidden(*level, false);
        ++drawn;
        if (step == 1) keepPicture(*image, "level-start-" + std::to_string(GetParam()) + ".tga");
        const PillarRows found = pillarRows(*image, *bare, image->height / 8, image->height - image->height / 8);
        if (found.rows > 0 && ++pillars <= 3)
            where += " frame " + std::to_string(step) + " (zoom " + std::to_string(camera->eye.z / unitDepth) +
                     "):" + found.where;
        frames(step < 30 ? 4 : 99);
    }
    // The camera came in from far out, and the frames went on until the wave played.
    EXPECT_GT(firstZoom, 2.5f);
    EXPECT_GT(drawn, 30);
    EXPECT_EQ(gc->state, GameController::STATE_PLAYING);
    EXPECT_EQ(pillars, 0) << where;
}

// The four planets that play the level open at its first section, each over its own backdrop; 37
// opens at the jellyfish arena, in the middle of the rail.
INSTANTIATE_TEST_SUITE_P(StartWaves, LevelPlanetStartLook, ::testing::Values(30, 37, 50, 70, 100));

} // namespace campaign_level_look_test
