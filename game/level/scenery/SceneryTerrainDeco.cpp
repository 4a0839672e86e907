// Terrain decorations: their record and construct call, the strip's start on the terrain, the
// decoration's death with its terrain, and the waving kind's sway.
#include "game/level/scenery/SceneryTerrainDeco.h"

#include "engine/core/object/ObjectEvent.h"
#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/object/StateBase.h"
#include "engine/core/properties/PropertyBitflag.h"
#include "engine/core/properties/PropertyContainer.h"
#include "engine/core/properties/PropertyFloat.h"
#include "engine/core/properties/PropertyInt.h"
#include "engine/core/properties/PropertyPointer.h"
#include "engine/core/properties/PropertyRPC.h"
#include "engine/core/properties/PropertyReference.h"
#include "engine/core/stream/Packet.h"
#include "engine/core/system/ErrorManager.h"
#include "engine/media/images/Quad.h"
#include "game/level/model/LevelEditing.h"
#include "game/level/scenery/EditorTerrain.h"
#include "game/projectiles/Bullet.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{

constexpr float PI = std::numbers::pi_v<float>;
// The sway's wavelength along the terrain and its reach.
constexpr float WAVE_LENGTH = 768.0f;
constexpr float WAVE_AMPLITUDE = 10.0f;

void addPair(V3& value, PropertyContainer* container, const UChar* name)
{
    auto* group = new PropertyContainer(name, 0);
    PropertyContainer::addFloat(value.x, group, u"x");
    PropertyContainer::addFloat(value.y, group, u"y");
    container->addChild(group);
}

} // namespace

ZEQ_REGISTER_CLASS_ID(RPCSceneryTerrainDecoConstruct, RPC, 0x33e47771);
ZEQ_REGISTER_CLASS_ID(SceneryTerrainDeco, Scenery, 0x67c6c1c9);
ZEQ_REGISTER_CLASS_ID(SceneryTerrainDecoWaving, SceneryTerrainDeco, 0x8da5df7c);

RPCSceneryTerrainDecoConstruct::RPCSceneryTerrainDecoConstruct(SceneryTerrainDeco* deco, EditorTerrain* t, Quad* q,
                                                               int32_t n, int32_t f)
    : RPC(true, true, false, deco), terrain(deco), image(q), segments(n), flags(f)
{
    terrain.set(t);
}

void RPCSceneryTerrainDecoConstruct::serialize(Packet& packet)
{
    RPC::serialize(packet);
    if (packet.isReading()) packet.setReadError();
}

void RPCSceneryTerrainDecoConstruct::addArgumentsTo(PropertyContainer* container)
{
    container->addChild(new PropertyReference<EditorTerrain>(u"", EditorObject::PROP_EDITOR_REFERENCE, terrain));
    container->addChild(new PropertyPointer(u"", PROP_RESOURCE, image, Quad::staticClass()));
    container->addChild(new PropertyInt(u"", 0, segments));
    container->addChild(new PropertyInt(u"", 0, flags));
}

void RPCSceneryTerrainDecoConstruct::execute()
{
    if (auto* deco = dynamic_cast<SceneryTerrainDeco*>(target))
        deco->local_construct(dynamic_cast<EditorTerrain*>(terrain.get()), image, segments, flags);
}

SceneryTerrainDeco::SceneryTerrainDeco() : constructCall(this) {}

void SceneryTerrainDeco::addPropertiesTo(PropertyContainer* container)
{
    EditorObject::addPropertiesTo(container);
    container->addChild(new PropertyReference<EditorTerrain>(u"pTerrain", PROP_EDITOR_REFERENCE, pTerrain));
    container->addChild(new PropertyPointer(u"pSkinRefQuad", PROP_RESOURCE, pSkinRefQuad, Quad::staticClass()));
    addPair(skinNudge, container, u"skinNudge");
    addPair(skinNudgeAbs, container, u"skinNudgeAbs");
    addPair(skinTexScale, container, u"skinTexScale");
    PropertyContainer::addFloat(zSlantLeaf, container, u"zSlantLeaf");
    PropertyContainer::addFloat(zSlantRoot, container, u"zSlantRoot");
    container->addChild(new PropertyBitflag(u"skinFlags", 0, skinFlags, 0x1fffu));
    PropertyContainer::addInt(skinStartingSegmentX, container, u"skinStartingSegmentX");
    PropertyContainer::addInt(skinSegmentsX, container, u"skinSegmentsX");
    PropertyContainer::addInt(skinSegmentsY, container, u"skinSegmentsY");
    addPair(anchorPosition, container, u"anchorPosition");
    container->addChild(
        new PropertyHeldRPC<RPCSceneryTerrainDecoConstruct>(u"construct", PROP_CONSTRUCTOR, constructCall, this));
}

EditorTerrain* SceneryTerrainDeco::terrain() const
{
    return dynamic_cast<EditorTerrain*>(pTerrain.get());
}

TerrainDecoSkin* SceneryTerrainDeco::strip() const
{
    return dynamic_cast<TerrainDecoSkin*>(madeSkin);
}

void SceneryTerrainDeco::local_construct(EditorTerrain* t, Quad* image, int32_t segments, int32_t flags)
{
    pTerrain.set(t);
    ZEQ_ASSERT_TEXT(image != nullptr, "pSkinRefQuad!=NULL");
    pSkinRefQuad = image;
    skinSegmentsX = segments;
    skinSegmentsY = 2;
    ZEQ_ASSERT_TEXT(segments > 0, "skinSegmentsX>0");
    skinFlags = flags;
}

void SceneryTerrainDeco::netPostReplicate()
{
    Scenery::netPostReplicate();
    adoptMadeSkin(new TerrainDecoSkin(&source));
}

void SceneryTerrainDeco::netPostReplicateTree()
{
    Scenery::netPostReplicateTree();
    refresh();
}

void SceneryTerrainDeco::updateSource()
{
    source.pTerrain = terrain();
    source.pSkinRefQuad = pSkinRefQuad;
    source.skinFlags = static_cast<uint32_t>(skinFlags);
    source.skinStartingSegmentX = skinStartingSegmentX;
    // The grid needs two knots each way; the level check warns of fewer, and refuses a count no
    // mesh should have.
    source.skinSegmentsX = std::clamp(skinSegmentsX, MIN_SEGMENTS, MAX_SEGMENTS);
    source.skinSegmentsY = std::clamp(skinSegmentsY, MIN_SEGMENTS, MAX_SEGMENTS);
    source.skinNudge = skinNudge;
    source.skinNudgeAbs = skinNudgeAbs;
    source.skinTexScale = skinTexScale;
    source.zSlantLeaf = zSlantLeaf;
    source.zSlantRoot = zSlantRoot;
    // In the level editor with its animation off the strip shows its plain depths.
    const LevelEditing* editing = LevelEditing::active();
    source.bEditing = editing && !editing->animate();
}

void SceneryTerrainDeco::refresh()
{
    if (bDead) return;
    EditorTerrain* t = terrain();
    if (!t) {
        updateSource();
        updateXform();
        return;
    }
    const V3 anchor = t->worldToLocal(anchorPosition);
    const float w = t->totalWidth;
    const float along = w > 0.0f ? (anchor.x + w / 2.0f) / w : 0.0f;
    // An anchor that is no number starts at the first point.
    const float fraction = std::isfinite(along) ? std::clamp(along, 0.0f, 1.0f) : 0.0f;
    skinStartingSegmentX = static_cast<int32_t>(static_cast<float>(std::max(t->segments - 1, 0)) * fraction);
    updateSource();
    if (TerrainDecoSkin* s = strip()) s->rebuild();
    postMatrix = t->xform;
    const int32_t edge =
        (skinFlags & TerrainDecoSource::SECOND_EDGE) ? EditorTerrain::EDGE_BOTTOM : EditorTerrain::EDGE_TOP;
    position = t->getPoint(edge, skinStartingSegmentX);
    updateXform();
}

void SceneryTerrainDeco::moveBy(float dx, float dy, float dz)
{
    anchorPosition = V3(anchorPosition.x + dx, anchorPosition.y + dy, anchorPosition.z + dz);
    refresh();
}

bool SceneryTerrainDeco::onEvent(ObjectEvent* event)
{
    // Its terrain is gone: so is the decoration.
    if (event && event->type == EVENT_REFERENCE_CLEARED && event->reference == &pTerrain) bDead = true;
    if (event && event->type == EVENT_KEY && LevelEditing::active() && onDecorationKey()) return true;
    return Scenery::onEvent(event);
}

void SceneryTerrainDeco::checkLevelData(const std::vector<ZeqBase*>& /*objects*/, std::vector<UString>& errors,
                                        std::vector<UString>& warnings) const
{
    if (!pTerrain.isSet()) errors.push_back(u"pTerrain names no terrain");
    for (auto [name, value] :
         {std::pair{u"skinSegmentsX", skinSegmentsX}, std::pair{u"skinSegmentsY", skinSegmentsY}}) {
        if (value > MAX_SEGMENTS)
            errors.push_back(formatString(u"%s is %d, above %d", name, value, MAX_SEGMENTS));
        else if (value < MIN_SEGMENTS)
            warnings.push_back(formatString(u"%s is %d; the strip takes %d", name, value, MIN_SEGMENTS));
    }
}

// ---- the waving decoration ----

void SceneryTerrainDecoWaving::netPostReplicateTree()
{
    SceneryTerrainDeco::netPostReplicateTree();
    if (TerrainDecoSkin* s = strip(); s && !s->knots.empty()) s->freezeGrid();
}

void SceneryTerrainDecoWaving::refresh()
{
    SceneryTerrainDeco::refresh();
    if (TerrainDecoSkin* s = strip(); s && !s->knots.empty()) s->freezeGrid();
}

void SceneryTerrainDecoWaving::tick(double time, double dt)
{
    SceneryTerrainDeco::tick(time, dt);
    // The editing view waves only with its animation switch on.
    if (LevelEditing* editing = LevelEditing::active(); editing && !editing->animate()) return;
    if (ClientScope scope; scope.runs()) {
        if (gameDetailLevel() > 0 && bVisible) wave(time);
    }
}

void SceneryTerrainDecoWaving::wave(double time)
{
    TerrainDecoSkin* s = strip();
    EditorTerrain* t = terrain();
    if (!s || !t || s->frozenGrid.empty() || s->frozenGrid.size() != s->knots.size()) return;
    s->unfreezeGrid();
    const float spacing = static_cast<float>(t->segmentWidth);
    const float length = static_cast<float>(source.skinSegmentsX - 1) * spacing;
    const float phase =
        2.0f * PI * static_cast<float>(skinStartingSegmentX) * spacing / WAVE_LENGTH + static_cast<float>(time);
    s->applyWave(phase, WAVE_AMPLITUDE, 2.0f * PI * length / WAVE_LENGTH, PI, 1.0f, 0.1f, 1.0f, 0.1f, 0.0f, 0.0f, 0.0f,
                 0.0f);
    s->updateVertexBuffer();
    updateXform();
}
