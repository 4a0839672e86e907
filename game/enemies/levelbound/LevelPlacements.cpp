// The look-up of a hazard's placement in the loaded level, its refusal lines, and the curve view.
#include "game/enemies/levelbound/LevelPlacements.h"

#include "engine/core/system/Log.h"
#include "game/enemies/navigation/NavLevelCommands.h"
#include "game/level/BezierPath.h"
#include "game/level/model/EditorLevel.h"
#include "game/level/model/EditorObject.h"

namespace levelbound
{

// With no level loaded, nothing is found and the miss is logged. An object that has the UID but is
// refused by `fits` is logged in the same way, so the line can also mean the wrong kind of object.
EditorObject* findPlacement(PlacementList list, int32_t uid, const std::function<bool(EditorObject*)>& fits)
{
    EditorLevel* level = EditorLevel::current();
    EditorObject* found = nullptr;
    if (level) {
        switch (list) {
        case PlacementList::MISC:
            found = EditorLevel::findEditorObjectByUID(level->miscList, uid);
            break;
        case PlacementList::COLLISION:
            found = EditorLevel::findEditorObjectByUID(level->collisionList, uid);
            break;
        case PlacementList::SCENERY:
            // Its own search logs a UID it cannot find.
            found = level->findSceneryByUID(uid);
            // Leaves early so that one miss is not logged twice. A scenery object that exists but
            // does not fit still reaches the log line below.
            if (!found) return nullptr;
            break;
        }
    }
    if (found && fits(found)) return found;
    ZEQ_LOG(u"Cannot find editor UID %d", uid);
    return nullptr;
}

void logLevelError(const char16_t* what, int32_t uid, const UString& reason)
{
    ZEQ_LOG(u"Level error: %s %d: %s", what, uid, reason.c_str());
}

// Subtracts the camera on each axis, z included: (900, 300, 0) seen from a camera at (700, 50, 0)
// becomes (200, 250, 0).
V3 inPlay(const V3& levelPoint)
{
    const V3 camera = levelCameraPosition();
    return V3(levelPoint.x - camera.x, levelPoint.y - camera.y, levelPoint.z - camera.z);
}

V3 CurveOnMesh::pointAt(float distance, float& heading) const
{
    return path.evaluate(distance, &heading, true, true);
}

float CurveOnMesh::length() const
{
    return path.totalLength;
}

} // namespace levelbound
