// The level: its record, its layers and lists, its cameras and the look-ups by editor UID.
#include "game/level/model/EditorLevel.h"

#include "engine/core/object/NetRoleBase.h"
#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/properties/PropertyContainer.h"
#include "engine/core/properties/PropertyPointer.h"
#include "engine/core/properties/PropertyRPC.h"
#include "engine/core/stream/Packet.h"
#include "engine/core/stream/RPC.h"
#include "engine/core/system/ErrorManager.h"
#include "engine/core/system/Log.h"
#include "engine/core/system/ZeqServices.h"
#include "engine/input/ZeqInput.h"
#include "engine/media/animation/Camera.h"
#include "game/level/GameControllerView.h"
#include "game/level/model/CollisionTerrain.h"
#include "game/level/model/EditorCameraRailNode.h"
#include "game/level/model/EditorLayer.h"
#include "game/level/model/EditorTriggerPoint.h"
#include "game/level/model/LevelEditing.h"
#include "platform/KeyCodes.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace editorlevelcalls
{

// The level editor's calls on a level. No peer sends them: one that arrives is damaged data.
template <void (EditorLevel::*Body)()> class RPCEditorLevelCall : public RPC
{
public:
    RPCEditorLevelCall() : RPC(true, true, false, nullptr) {}
    void serialize(Packet& packet) override
    {
        RPC::serialize(packet);
        if (packet.isReading()) packet.setReadError();
    }
    void execute() override
    {
        // Body names a virtual method, so a class derived from EditorLevel gets its own override
        // called. A target that is no level is passed over.
        if (auto* level = dynamic_cast<EditorLevel*>(target)) (level->*Body)();
    }
};

class RPCEditorLevelCreateLayers : public RPCEditorLevelCall<&EditorLevel::createLayers>
{
    ZEQ_DECLARE_CLASS();
};

class RPCEditorLevelCreateDefaultObjects : public RPCEditorLevelCall<&EditorLevel::createDefaultObjects>
{
    ZEQ_DECLARE_CLASS();
};

// RPC is given as the parent because the template between has no class registration of its own.
ZEQ_REGISTER_CLASS_ID(RPCEditorLevelCreateLayers, RPC, 0x0390b7c7);
ZEQ_REGISTER_CLASS_ID(RPCEditorLevelCreateDefaultObjects, RPC, 0x9f4a1385);

} // namespace editorlevelcalls

using namespace editorlevelcalls;

ZEQ_REGISTER_CLASS_ID(EditorLevel, Context, 0xcb01761f);

namespace
{

// Indexed by Layer: addPropertiesTo pairs entry i with layers[i], so the order must follow the
// enum.
const UChar* const LAYER_PROPERTY_NAMES[EditorLevel::LAYER_COUNT] = {
    u"layers[LAYER_REARPARALLAX]", u"layers[LAYER_REAR]", u"layers[LAYER_FRONT]", u"layers[LAYER_FRONTPARALLAX]"};

// The parallax factors of a new level's layers, back to front.
constexpr float DEFAULT_PARALLAX[EditorLevel::LAYER_COUNT] = {0.5f, 1.0f, 1.0f, 2.0f};

float distance3(const V3& a, const V3& b)
{
    const float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// A dead object can still be linked in its list, so the walks that must not find it ask here. The
// pointer must not be null.
bool isLive(const ZeqBase* object)
{
    return !object->bDead;
}

// The live rail nodes in order.
std::vector<EditorCameraRailNode*> railNodes(ZeqBase* list)
{
    // A missing list gives an empty result, and children of other classes are passed over. The
    // vector is a snapshot: nodes linked in later are not in it.
    std::vector<EditorCameraRailNode*> nodes;
    if (!list) return nodes;
    for (ZeqBase* c = list->getFirstChild(); c; c = static_cast<ZeqBase*>(c->next))
        if (auto* node = dynamic_cast<EditorCameraRailNode*>(c); node && isLive(node)) nodes.push_back(node);
    return nodes;
}

} // namespace

ZeqBase* (*EditorLevel::makeEditorContext)() = nullptr;
void (*EditorLevel::makeDefaultObjects)(EditorLevel* level) = nullptr;

EditorLevel::EditorLevel()
{
    camera->bSnapToPixels = false;
}

EditorLevel::~EditorLevel() = default;

void EditorLevel::addPropertiesTo(PropertyContainer* container)
{
    ZeqBase::addPropertiesTo(container);
    PropertyContainer::addPointer(editor, container, u"editor");
    for (int32_t i = 0; i < LAYER_COUNT; ++i)
        container->addChild(new PropertyPointer(LAYER_PROPERTY_NAMES[i], 0, layers[i], EditorLayer::staticClass()));
    PropertyContainer::addPointer(terrainList, container, u"terrainList");
    PropertyContainer::addPointer(triggerList, container, u"triggerList");
    PropertyContainer::addPointer(collisionList, container, u"collisionList");
    PropertyContainer::addPointer(cameraRailNodeList, container, u"cameraRailNodeList");
    PropertyContainer::addPointer(bezierList, container, u"bezierList");
    PropertyContainer::addPointer(miscList, container, u"miscList");
    container->addChild(new PropertyRPC<RPCEditorLevelCreateDefaultObjects>(u"createDefaultObjects", 0, this));
}

void EditorLevel::netPostReplicate()
{
    // Trigger order, node measurements and the rail view are not among the replicated properties,
    // so they are worked out again from what arrived.
    postLoad();
}

void EditorLevel::postLoad()
{
    // With fewer than two triggers there is nothing to sort.
    if (triggerList && triggerList->firstChild && triggerList->firstChild->next) {
        std::vector<ZeqBase*> triggers;
        // The children are gathered first because relinking them below changes the next pointers
        // this walk follows.
        for (ZeqBase* c = triggerList->getFirstChild(); c; c = static_cast<ZeqBase*>(c->next))
            triggers.push_back(c);
        // Ascending by activation length, equal lengths in file order; a length that is not a
        // number sorts last.
        auto key = [](const ZeqBase* object) {
            // A child that is not a trigger point counts as length 0.
            auto* t = dynamic_cast<const EditorTriggerPoint*>(object);
            const float v = t ? t->railActivationLength : 0.0f;
            // NaN compares false with every number, which would break the consistent ordering that
            // stable_sort requires.
            return std::isnan(v) ? INFINITY : v;
        };
        // Lengths 300, 0, 300, 100 become 0, 100, 300, 300, with the two 300s in their earlier
        // order.
        std::stable_sort(triggers.begin(), triggers.end(),
                         [&](const ZeqBase* a, const ZeqBase* b) { return key(a) < key(b); });
        // All are unlinked before any is linked again, so the list is rebuilt purely in sorted
        // order. The qualified calls go straight to BasicLink's versions and change only the
        // links, past any override in a derived class.
        for (ZeqBase* t : triggers)
            triggerList->BasicLink::removeChild(t);
        for (ZeqBase* t : triggers)
            triggerList->BasicLink::addChild(t);
    }
    measureRail();
}

void EditorLevel::measureRail()
{
    std::vector<CameraRailNode> rail;
    int32_t i = 0, wave = -1;
    float d = 0.0f;
    for (EditorCameraRailNode* node : railNodes(cameraRailNodeList)) {
        node->index = i++;
        // Counted before it is stored, so a wave node belongs to the wave it starts. Node types 0,
        // 2, 0, 2 get wave indices -1, 0, 0, 1; -1 means that no wave has started yet.
        if (node->nodeType == 2) ++wave;
        node->waveIndex = wave;
        if (ZeqBase* next = static_cast<ZeqBase*>(node->next)) {
            auto* placed = dynamic_cast<Renderable*>(next);
            node->lengthToNext = placed ? distance3(node->position, placed->position) : 0.0f;
        }
        // Stored before this node's own length is added: nodes at x = 0, 100 and 250 get 0, 100
        // and 250.
        node->distanceFromStart = d;
        d += node->lengthToNext;

        // The rail view gets plain copies of the values, so a later edit to a node does not reach
        // cameraRail until the rail is measured again.
        CameraRailNode view;
        view.position = node->position;
        view.nodeType = node->nodeType;
        view.cameraSpeed = node->cameraSpeed;
        view.cameraAcceleration = node->cameraAcceleration;
        view.cameraZoomFactor = node->cameraZoomFactor;
        view.cameraZoomTimeFactor = node->cameraZoomTimeFactor;
        view.directionOfTravel = node->directionOfTravel;
        view.waveInPlanet = node->waveIndex;
        rail.push_back(view);
    }
    cameraRail.setNodes(rail);
}

ZeqBase* EditorLevel::takeParallaxLayer(int32_t i)
{
    // An index out of range or a layer that was never set gives null.
    if (i < 0 || i >= LAYER_COUNT || !layers[i]) return nullptr;
    EditorLayer* layer = layers[i];
    // Only the child link is cut; layers[i] keeps pointing at the layer, so setCameraPosition goes
    // on moving its camera and the UID searches still reach it. The layer must therefore outlive
    // the level's use of it. The parent test lets a second call return the same layer without
    // removing it again.
    if (layer->parent == this) removeChild(layer);
    return layer;
}

void EditorLevel::setCameraPosition(const V3& p)
{
    // In the editing view left Shift holds the view still and lines the layers up without parallax.
    ZeqInput* input = zeq ? zeq->pZeqInput : nullptr;
    const bool bAligned = LevelEditing::active() && input && input->isKeyDown(DIK_LSHIFT);
    camera->eye = p;
    // The target takes the eye's x and y, so the camera looks straight along z; the target's own
    // depth is kept.
    if (!bAligned) camera->target = V3(p.x, p.y, camera->target.z);
    // The scenery shakes with the play view of the current role's world.
    GameControllerView* gc = NetRoleBase::current() ? GameControllerView::current() : nullptr;
    for (EditorLayer* layer : layers) {
        if (!layer) continue;
        if (bAligned) {
            // Only the eye moves here. The targets stay where they were, for the layers as for the
            // level's camera above.
            layer->camera->eye = p;
        } else {
            // With factor 0.5 a camera at (200, 100) puts the layer's at (100, 50). Depth is not
            // scaled, so every layer keeps the level camera's distance.
            const float x = p.x * layer->parallaxScaling.x, y = p.y * layer->parallaxScaling.y;
            layer->camera->eye = V3(x, y, p.z);
            layer->camera->target = V3(x, y, layer->camera->target.z);
        }
        // Applies with and without parallax. The level camera's own roll is not set here.
        if (gc) layer->camera->roll = gc->playCameraRoll();
    }
}

void EditorLevel::resetTriggers()
{
    if (!triggerList) return;
    // Dead triggers are reset too; order and activation lengths stay as postLoad left them.
    for (ZeqBase* c = triggerList->getFirstChild(); c; c = static_cast<ZeqBase*>(c->next))
        if (auto* t = dynamic_cast<EditorTriggerPoint*>(c)) t->bFired = false;
}

bool EditorLevel::isInsideCollisionTerrain(const V3& worldPoint)
{
    if (!terrainList) return false;
    // The point as the controller holding this level sees it in the level's space.
    GameControllerView* gc = GameControllerView::current();
    // Only the controller that holds this very level can convert the point. Otherwise it is taken
    // to be in level space already.
    const V3 p = gc && gc->loadedLevel() == this ? gc->worldToLevel(worldPoint) : worldPoint;
    for (ZeqBase* c = terrainList->getFirstChild(); c; c = static_cast<ZeqBase*>(c->next)) {
        auto* terrain = dynamic_cast<CollisionTerrain*>(c);
        if (terrain && isLive(c) && terrain->blocksPoint(p)) return true;
    }
    return false;
}

void EditorLevel::createLayers()
{
    // Children are added back to front, since a scene's children are in drawing order: terrain
    // first, then the layers from rear to front. Call this once per level: a second call would
    // replace the pointers while the earlier children stay attached.
    terrainList = addChild(new ZeqBase);
    for (int32_t i = 0; i < LAYER_COUNT; ++i) {
        layers[i] = new EditorLayer;
        layers[i]->parallaxScaling = V3(DEFAULT_PARALLAX[i], DEFAULT_PARALLAX[i], 1.0f);
        addChild(layers[i]);
    }
    cameraRailNodeList = addChild(new ZeqBase);
    miscList = addChild(new ZeqBase);
    collisionList = addChild(new ZeqBase);
    triggerList = addChild(new ZeqBase);
    bezierList = addChild(new ZeqBase);
    // Where no editor is linked in, `editor` stays null.
    if (makeEditorContext) editor = addChild(makeEditorContext());
}

void EditorLevel::createDefaultObjects()
{
    if (makeDefaultObjects) makeDefaultObjects(this);
}

V3 EditorLevel::getCameraRailPosition(float s) const
{
    // Walks the rail and takes each passed segment's length off s. On a rail (0,0), (100,0),
    // (100,50), s = 130 leaves 30 for the second segment and gives (100,30). Lengths come from the
    // current positions, not from lengthToNext, so moved nodes count at once.
    for (EditorCameraRailNode* p : railNodes(cameraRailNodeList)) {
        auto* q = dynamic_cast<Renderable*>(static_cast<ZeqBase*>(p->next));
        // A node with no placed neighbour after it ends the rail, so a distance past the end gives
        // that node's position.
        if (!q) return p->position;
        const float length = distance3(p->position, q->position);
        // Can only hold on the first segment, because s is reduced only when it exceeds the
        // length: a negative distance gives the rail's start.
        if (s < 0.0f) return p->position;
        if (s <= length) {
            // Two nodes at the same place have no direction, and the division below would be by
            // zero.
            if (length <= 0.0f) return p->position;
            const V3 u((q->position.x - p->position.x) / length, (q->position.y - p->position.y) / length,
                       (q->position.z - p->position.z) / length);
            return V3(p->position.x + u.x * s, p->position.y + u.y * s, p->position.z + u.z * s);
        }
        s -= length;
    }
    // A rail without live nodes has no points: the origin stands in.
    return V3();
}

float EditorLevel::getNearestRailDistance(const V3& point) const
{
    // d is the rail distance at the start of the current segment. The result stays 0 when the rail
    // has no segment or none comes within 999999 of the point.
    float best = 999999.0f, result = 0.0f, d = 0.0f;
    for (EditorCameraRailNode* p : railNodes(cameraRailNodeList)) {
        auto* q = dynamic_cast<Renderable*>(static_cast<ZeqBase*>(p->next));
        if (!q) continue;
        const float length = distance3(p->position, q->position);
        V3 u;
        if (length > 0.0f)
            u = V3((q->position.x - p->position.x) / length, (q->position.y - p->position.y) / length,
                   (q->position.z - p->position.z) / length);
        const V3 rel(point.x - p->position.x, point.y - p->position.y, point.z - p->position.z);
        // The point's place along the segment, measured from p in rail units. Below 0 the nearest
        // point is p, beyond the length it is q.
        const float t = rel.x * u.x + rel.y * u.y + rel.z * u.z;
        float candidate, at;
        if (t < 0.0f) {
            candidate = distance3(point, p->position);
            at = d;
        } else if (t > length) {
            candidate = distance3(point, q->position);
            at = d + length;
        } else {
            // The sideways distance, from x and y only. On the rail (0,0), (100,0), (100,50) the
            // point (60,10) lies 10 from the first segment at distance 60 and 40 from the second
            // at distance 110, so the result is 60.
            candidate = std::fabs(rel.x * -u.y + rel.y * u.x);
            at = d + t;
        }
        // With equal distances the later segment wins.
        if (candidate <= best) {
            best = candidate;
            result = at;
        }
        d += length;
    }
    return result;
}

EditorCameraRailNode* EditorLevel::findWaveStartNode(int32_t waveNumber) const
{
    for (EditorCameraRailNode* node : railNodes(cameraRailNodeList))
        if (node->waveIndex == waveNumber) return node;
    if (!cameraRailNodeList) return nullptr;
    // An unknown wave number falls back to the list's last child, which gives null if it is not a
    // rail node.
    return dynamic_cast<EditorCameraRailNode*>(cameraRailNodeList->getLastChild());
}

EditorObject* EditorLevel::findEditorObjectByUID(ZeqBase* list, int32_t uid)
{
    if (!list) return nullptr;
    for (ZeqBase* c = list->getFirstChild(); c; c = static_cast<ZeqBase*>(c->next)) {
        auto* object = dynamic_cast<EditorObject*>(c);
        if (object && isLive(object) && object->editorObjectUID == uid) return object;
    }
    return nullptr;
}

EditorTriggerPoint* EditorLevel::findTriggerPointByUID(int32_t uid)
{
    // The class is checked after the search: if the first object with this UID is no trigger, the
    // result is null and the search does not go on.
    auto* trigger = findEditorObjectByUID<EditorTriggerPoint>(triggerList, uid);
    if (!trigger) ZEQ_LOG(u"Cannot find editor UID %d", uid);
    return trigger;
}

EditorObject* EditorLevel::findSceneryByUID(int32_t uid)
{
    for (EditorLayer* layer : layers)
        if (EditorObject* found = findEditorObjectByUID(layer, uid)) return found;
    ZEQ_LOG(u"Cannot find editor UID %d", uid);
    return nullptr;
}

EditorObject* EditorLevel::findReferencedObject(int32_t uid) const
{
    // The order decides which object is found should two lists hold the same UID.
    ZeqBase* const lists[] = {layers[0],   layers[1],     layers[2],          layers[3],  terrainList,
                              triggerList, collisionList, cameraRailNodeList, bezierList, miscList};
    for (ZeqBase* list : lists) {
        if (!list) break;
        if (EditorObject* found = findEditorObjectByUID(list, uid)) return found;
    }
    return nullptr;
}

void EditorLevel::kz3SerializeEditorObject2(Packet& packet, EditorObject*& object)
{
    int32_t uid = -1;
    if (packet.isWriting()) {
        // Only the UID travels, so the reading side must hold a level in which the same UID names
        // the same object.
        ZEQ_ASSERT_TEXT(object != nullptr, "obj!=NULL");
        ZEQ_ASSERT_TEXT(object->editorObjectUID >= 0, "obj->editorObjectUID>=0");
        uid = object->editorObjectUID;
        packet.doVarInt(uid);
        return;
    }
    packet.doVarInt(uid);
    // After a failed read the UID means nothing, so it is not looked up. The caller's pointer is
    // overwritten either way and keeps no earlier object.
    object = packet.hasReadError() ? nullptr : findReferencedObject(uid);
    // A packet that had already failed is not logged as a missing UID.
    if (!object && !packet.hasReadError()) {
        ZEQ_LOG(u"Cannot find editor UID %d", uid);
        packet.setReadError();
    }
}

EditorLevel* EditorLevel::current()
{
    GameControllerView* gc = GameControllerView::current();
    // The controller may hold a LevelView of another class, which gives null just as having no
    // controller does.
    return gc ? dynamic_cast<EditorLevel*>(gc->loadedLevel()) : nullptr;
}
