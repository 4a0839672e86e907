// What the level editor adds to a new level: its context among the level's layers and lists, and
// the starting objects of the level's create-default-objects button (a terrain with three waving
// decorations along it, a rail of three nodes and one placed object).
#include "engine/core/files/ResourceManager.h"
#include "engine/core/system/Log.h"
#include "engine/core/system/ZeqServices.h"
#include "engine/media/graphics/ZeqGraphics.h"
#include "engine/media/images/Quad.h"
#include "game/level/editor/EditorContext.h"
#include "game/level/model/A99Object.h"
#include "game/level/model/EditorCameraRailNode.h"
#include "game/level/model/EditorLayer.h"
#include "game/level/model/EditorLevel.h"
#include "game/level/model/LevelFile.h"
#include "game/level/scenery/EditorTerrain.h"
#include "game/level/scenery/SceneryTerrainDeco.h"

#include <algorithm>

namespace
{

static_assert(EditorContext::CLASS_ID == LevelFile::EDITOR_CONTEXT_CLASS_ID);

const UChar* const DECORATION_IMAGES[] = {u"seaweed:0", u"underwaterRockTrims:0", u"underwaterRock:0"};
const UChar* const PLACED_OBJECT_SKIN = u"velmorans:0";
// The rail's node types: the start, then two wave starts.
constexpr int32_t RAIL_NODE_TYPES[] = {0, 2, 2};

ZeqBase* findResource(const UString& name)
{
    ResourceManager* resources = zeq ? zeq->pResourceManager : nullptr;
    return resources ? resources->find(false, name) : nullptr;
}

void postReplicate(ZeqBase* object)
{
    object->netPostReplicate();
    object->netPostReplicateTree();
}

ZeqBase* newEditorContext()
{
    return new EditorContext;
}

void newLevelObjects(EditorLevel* level)
{
    if (!level->terrainList || !level->cameraRailNodeList || !level->layers[EditorLevel::LAYER_FRONT]) {
        ZEQ_LOG(u"The level has no layers or lists yet: no default objects.");
        return;
    }
    auto* terrain = new EditorTerrain;
    terrain->local_construct();
    postReplicate(terrain);
    level->terrainList->addChild(terrain);

    // The decorations follow the whole terrain.
    for (const UChar* image : DECORATION_IMAGES) {
        auto* quad = dynamic_cast<Quad*>(findResource(image));
        if (!quad) {
            ZEQ_LOG(u"No image %s: that decoration is left out.", image);
            continue;
        }
        auto* deco = new SceneryTerrainDecoWaving;
        deco->local_construct(terrain, quad, std::max(terrain->segments - 1, 1), 0);
        postReplicate(deco);
        level->layers[EditorLevel::LAYER_FRONT]->addChild(deco);
    }

    const float w = zeq && zeq->pZeqGraphics ? float(zeq->pZeqGraphics->screenWidth) : 800.0f;
    const float h = zeq && zeq->pZeqGraphics ? float(zeq->pZeqGraphics->screenHeight) : 480.0f;
    const int32_t wi = static_cast<int32_t>(w), hi = static_cast<int32_t>(h);
    for (int32_t i = 0; i < 3; ++i) {
        auto* node = new EditorCameraRailNode;
        node->setPosition(V3(float(i * wi - wi / 2), float(hi / 2), 0.0f));
        node->nodeType = RAIL_NODE_TYPES[i];
        node->updateXform();
        level->cameraRailNodeList->addChild(node);
    }

    auto* placed = new A99Object;
    placed->setSkin(dynamic_cast<Skin*>(findResource(PLACED_OBJECT_SKIN)));
    placed->updateXform();
    level->layers[EditorLevel::LAYER_FRONT]->addChild(placed);
}

// The level model calls these through its hooks wherever the editor is part of the program.
struct NewLevelPartsHooks {
    NewLevelPartsHooks()
    {
        EditorLevel::makeEditorContext = &newEditorContext;
        EditorLevel::makeDefaultObjects = &newLevelObjects;
    }
} newLevelPartsHooks;

} // namespace
