// Reading a level file and checking what it holds, for the game and for the level tool alike.
// The file is outside data: a reader takes only the level model's classes and no registered
// object, and a level is used only once it passes every check:
//   - the first object is an EditorLevel whose four layers and six lists are distinct objects,
//     each a child of the level, the lists plain object lists; its editor, if any, is the level
//     editor's context and a child of the level;
//   - every editor object has a UID >= 0 that no other holds, and is a direct child of a layer or
//     a list, where the game's search by UID reaches it;
//   - every enumeration lies within its count;
//   - the rail has at least two live nodes;
//   - every trigger slot names an object that spawns;
//   - every number is finite; positions, rail lengths and radii lie within MAX_COORDINATE (lengths
//     and radii not below 0); a rail node's cameraSpeed lies within CameraRail::MIN_SPEED to
//     MAX_SPEED and its cameraZoomFactor within CameraRail::MIN_ZOOM to MAX_ZOOM; a layer's
//     parallaxScaling within EditorLayer::MIN_PARALLAX to MAX_PARALLAX; an editor object's scale
//     within MIN_SCALE to MAX_SCALE either way (a negative scale mirrors);
//   - each class's own checks of its data (EditorObject::checkLevelData).
//   - curves hold only their vertices and segments, each segment with both vertices
//     (CurveCheck.h, which also warns of curves the game works round).
// Each failure is one line naming the object ("@12 (EditorTriggerPoint)") and the property, or,
// for damaged bytes, the byte offset, the object and its class, and the property.
#pragma once

#include "engine/core/text/UString.h"

#include <cstdint>
#include <vector>

class ClassRecord;
class EditorLevel;
class ObjectPacket;
class ZeqBase;

class LevelFile
{
public:
    // The level editor's context, which a level may hold as its `editor` (a child of the level).
    static constexpr uint32_t EDITOR_CONTEXT_CLASS_ID = 0xa84115c7u;
    // The extent of a level: no position, rail length or radius lies further out.
    static constexpr double MAX_COORDINATE = 1000000.0;
    // The size of a placed object's scale, each of x, y and z, with either sign: the campaign uses
    // 0.35 to 8; at 0 the object's place cannot be undone (the editor's picking and the terrain's
    // inside test invert it).
    static constexpr float MIN_SCALE = 0.01f;
    static constexpr float MAX_SCALE = 100.0f;

    // The classes a level file may hold: the level, its layers, plain lists, rail activations,
    // curve vertices and segments, every editor object and the editor's context.
    static bool isLevelClass(const ClassRecord* record);

    // Reads the one reference of a level file from a reading packet of the file form, taking only
    // level classes and no registered object. Null with the reason when the bytes are damaged
    // (whatever was read is then deleted again). The caller owns what was read.
    static ZeqBase* readGraph(ObjectPacket& packet, UString& reason);
    // The checks above on what a packet read; one line per error, warnings apart.
    static std::vector<UString> check(ZeqBase* root, const std::vector<ZeqBase*>& objects,
                                      std::vector<UString>* warnings = nullptr);
    // The game's reader: read, check, then the level's post-load steps. Null with the reason
    // (the first error) when the file cannot be used; nothing read is left behind.
    static EditorLevel* load(const uint8_t* bytes, int32_t size, UString& reason);

    // "@12 (EditorTriggerPoint)" for an editor object, "object 3 (EditorLayer)" for another, the
    // number being the object's place in `objects` from 1, as the file numbers them.
    static UString describe(const ZeqBase* object, const std::vector<ZeqBase*>& objects);
};
