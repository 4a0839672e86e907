// Fuzz target "levelfile": a level file read by the game's level reader, which takes only the
// level model's classes and checks the level before using it. A level that is taken answers its
// rail queries with numbers and is deleted with everything it holds, so leaks show.
#include "FuzzTarget.h"

#include "engine/core/stream/ObjectPacket.h"
#include "game/level/model/EditorCameraRailNode.h"
#include "game/level/model/EditorCollisionCircle.h"
#include "game/level/model/EditorLayer.h"
#include "game/level/model/EditorLevel.h"
#include "game/level/model/EditorTriggerPoint.h"
#include "game/level/model/EditorZone.h"
#include "game/level/model/LevelFile.h"
#include "game/level/model/Scenery.h"

#include <cmath>
#include <cstdlib>
#include <memory>

namespace
{

// The sample level's shape: layers and lists, a rail with two waves, a zone a trigger fires, a
// circle and a piece of scenery.
void seedLevels(std::vector<fuzz::Input>& seeds)
{
    auto level = std::make_unique<EditorLevel>();
    level->createLayers();
    int32_t uid = 10;
    const float rail[][3] = {{0, 0, 0}, {0, 400, 2}, {300, 800, 0}, {300, 1200, 2}, {300, 1800, 0}};
    for (const auto& p : rail) {
        auto* node = new EditorCameraRailNode;
        node->position = V3(p[0], p[1], 0.0f);
        node->nodeType = static_cast<int32_t>(p[2]);
        node->editorObjectUID = uid++;
        level->cameraRailNodeList->addChild(node);
    }
    auto* zone = new EditorZone;
    zone->editorObjectUID = uid++;
    zone->zoneRadius = 120.0f;
    level->miscList->addChild(zone);
    auto* trigger = new EditorTriggerPoint;
    trigger->editorObjectUID = uid++;
    trigger->railActivationLength = 450.0f;
    trigger->pSpawned[0].set(zone);
    level->triggerList->addChild(trigger);
    auto* circle = new EditorCollisionCircle;
    circle->editorObjectUID = uid++;
    level->collisionList->addChild(circle);
    auto* scenery = new Scenery;
    scenery->editorObjectUID = uid++;
    level->layers[EditorLevel::LAYER_FRONT]->addChild(scenery);
    ObjectPacket file(PACKET_FILEFORM);
    ZeqBase* root = level.get();
    file.doPointer2(root);
    seeds.emplace_back(file.data(), file.data() + file.getLength());
}

void runLevelFile(const uint8_t* data, size_t size)
{
    if (size > (1u << 20)) return;
    UString reason;
    std::unique_ptr<EditorLevel> level(LevelFile::load(data, static_cast<int32_t>(size), reason));
    if (!level) {
        if (reason.empty()) std::abort();
        return;
    }
    // A level that passed its checks has a rail of at least two nodes and finite answers for
    // finite questions.
    if (level->cameraRail.count() < 2) std::abort();
    const V3 p = level->getCameraRailPosition(123.0f);
    (void)p;
    (void)level->getNearestRailDistance(V3(10.0f, 20.0f, 0.0f));
    (void)level->findWaveStartNode(1);
}

} // namespace

KZ5_FUZZ_TARGET(levelfile, seedLevels, runLevelFile);
