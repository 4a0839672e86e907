// What the game controller needs of a planet's loaded level: the object it is in the world, the
// planet it was loaded for, its camera rail, its four parallax layers, the cameras that follow
// the rail, its trigger points and the settings of its grid objects. The level model implements
// it; the level file names the object, and the controller accepts only an object that offers this
// view.
#pragma once

#include "engine/core/text/V3.h"
#include "game/level/CameraRail.h"
#include "game/level/EditorGridSettings.h"

#include <cstdint>
#include <map>

class Camera;
class ZeqBase;

class LevelView
{
public:
    static constexpr int32_t PARALLAX_LAYER_COUNT = 4;

    LevelView() = default;
    virtual ~LevelView() = default;
    LevelView(const LevelView&) = delete;
    LevelView& operator=(const LevelView&) = delete;

    // The level as an object of the world: what the controller deletes when the planet changes.
    virtual ZeqBase* levelObject() = 0;
    // Takes parallax layer i (0 to 3) out of the level for the controller's layers; null when
    // the level has no such layer.
    virtual ZeqBase* takeParallaxLayer(int32_t /*i*/) { return nullptr; }
    // Moves the level's camera and its layers' cameras (scaled by each layer's parallax).
    virtual void setCameraPosition(const V3& /*position*/) {}
    // The camera that follows the rail, which level-space navigation reads; none by default.
    virtual Camera* levelCamera() { return nullptr; }
    // Re-arms every trigger point.
    virtual void resetTriggers() {}
    // Whether a point of the game's world, taken into the level's space, lies inside a piece of
    // terrain that is used for collisions (the pieces in order, the first that holds it).
    virtual bool isInsideCollisionTerrain(const V3& /*worldPoint*/) { return false; }
    // The settings of the grid object with that editor UID, or null when the level has none.
    const EditorGridSettings* findEditorGrid(int32_t uid) const
    {
        auto it = editorGrids.find(uid);
        return it == editorGrids.end() ? nullptr : &it->second;
    }

    int32_t planet = -1;
    CameraRail cameraRail;
    // The level's grid objects by editor UID, as the level model reads them.
    std::map<int32_t, EditorGridSettings> editorGrids;
};
