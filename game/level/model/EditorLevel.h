// The level model: a scene holding four parallax layers of scenery and six lists of editor
// objects (terrain, trigger points, collision circles, camera-rail nodes, curves, everything
// else), the queries on its camera rail and the look-ups of editor objects by editorObjectUID.
// A level file is this object with everything it references (LevelFile.h reads and checks it).
// While a game controller holds it, it is that controller's LevelView.
#pragma once

#include "engine/core/text/V3.h"
#include "engine/media/graphics/Context.h"
#include "game/level/LevelView.h"

#include <cstdint>

class Camera;
class EditorLayer;
class EditorObject;
class EditorTriggerPoint;
class EditorCameraRailNode;
class Packet;

class EditorLevel : public Context, public LevelView
{
    ZEQ_DECLARE_CLASS();

public:
    enum Layer : int32_t {
        LAYER_REARPARALLAX = 0,
        LAYER_REAR = 1,
        LAYER_FRONT = 2,
        LAYER_FRONTPARALLAX = 3,
        LAYER_COUNT = 4,
    };
    static constexpr int32_t LIST_COUNT = 6;

    EditorLevel();
    ~EditorLevel() override;

    // After ZeqBase's: editor, the four layers, the six lists, the create-default-objects call.
    void addPropertiesTo(PropertyContainer* container) override;
    // postLoad.
    void netPostReplicate() override;

    // LevelView.
    ZeqBase* levelObject() override { return this; }
    ZeqBase* takeParallaxLayer(int32_t i) override;
    void setCameraPosition(const V3& position) override;
    void resetTriggers() override;
    // The pieces of terrainList that are used for collisions, in order (CollisionTerrain.h).
    bool isInsideCollisionTerrain(const V3& worldPoint) override;
    Camera* levelCamera() override { return camera; }

    // Sorts the triggers by activation length (equal lengths keep their file order) and measures
    // the rail, filling the rail view the game controller drives.
    void postLoad();
    // The level's layers and lists, made once for a new level (by the level editor).
    virtual void createLayers();
    // The level editor's starting objects; nothing in play.
    virtual void createDefaultObjects();
    // The level editor's part of those two, filled in by the editor where it is linked in (the
    // level model builds without it): a new editor context, and the starting objects.
    static ZeqBase* (*makeEditorContext)();
    static void (*makeDefaultObjects)(EditorLevel* level);

    // Camera rail (the live nodes of cameraRailNodeList, in order).
    V3 getCameraRailPosition(float distance) const;
    float getNearestRailDistance(const V3& point) const;
    EditorCameraRailNode* findWaveStartNode(int32_t waveNumber) const;

    // The first live direct child of the list with that UID, or none.
    static EditorObject* findEditorObjectByUID(ZeqBase* list, int32_t uid);
    // The same, and none unless the object is of class T.
    template <class T> static T* findEditorObjectByUID(ZeqBase* list, int32_t uid)
    {
        return dynamic_cast<T*>(findEditorObjectByUID(list, uid));
    }
    // A trigger or a piece of scenery by UID; a UID that names none is logged and gives none.
    EditorTriggerPoint* findTriggerPointByUID(int32_t uid);
    EditorObject* findSceneryByUID(int32_t uid);
    // The reference search: the layers, then the lists, in the file's order, direct children
    // only; none when no list holds the UID.
    EditorObject* findReferencedObject(int32_t uid) const;
    // An editor object as its UID in a packet. Writing needs an object with a UID; a UID read that
    // the search cannot reach is damaged data (logged, the read error set, the pointer null).
    void kz3SerializeEditorObject2(Packet& packet, EditorObject*& object);

    // The level that the current role's game controller holds, or none.
    static EditorLevel* current();

    ZeqBase* editor = nullptr;
    EditorLayer* layers[LAYER_COUNT] = {};
    ZeqBase* terrainList = nullptr;
    ZeqBase* triggerList = nullptr;
    ZeqBase* collisionList = nullptr;
    ZeqBase* cameraRailNodeList = nullptr;
    ZeqBase* bezierList = nullptr;
    ZeqBase* miscList = nullptr;

private:
    void measureRail();
};
