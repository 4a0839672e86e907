// A point of the level's camera rail, which runs through the nodes of the level's rail list in
// order, with the speed, acceleration, zoom and heading the camera takes on from it. Wave nodes
// (type 2) start the planet's waves. The four measured members are derived after loading.
#pragma once

#include "game/level/model/A99Object.h"

#include <cstdint>

class EditorCameraRailNode : public A99Object
{
    ZEQ_DECLARE_CLASS();

public:
    // The editing view files the class in the level's cameraRailNodeList.
    void setHomeList(EditorLevel* level) override;
    static constexpr int32_t NODE_TYPE_COUNT = 3;

    EditorCameraRailNode();
    // Drawn in play only with the engine's editor-view debug bit: the view rectangle and the
    // direction to the next node.
    void render() override;
    // After EditorObject's: nodeType, cameraSpeed, cameraAcceleration, cameraZoomFactor,
    // cameraZoomTimeFactor, directionOfTravel.
    void addPropertiesTo(PropertyContainer* container) override;

    int32_t nodeType = 0;
    float cameraSpeed = 25.0f;
    float cameraAcceleration = 25.0f;
    float cameraZoomFactor = 1.0f;
    float cameraZoomTimeFactor = 1.0f;
    float directionOfTravel = -999.0f;
    // Measured after loading.
    int32_t index = -1;
    int32_t waveIndex = -1;
    float lengthToNext = 0.0f;
    float distanceFromStart = 0.0f;
};

// The rail distance at which an object of the level comes into play or leaves it; 0 = not set.
class RailActivation : public ZeqBase
{
    ZEQ_DECLARE_CLASS();

public:
    void addPropertiesTo(PropertyContainer* container) override;
    // In the editing view, when set: a red line from `owner` to the rail point; while this record
    // is the edited object also the view the player sees there.
    void drawEditorLink(const EditorObject* owner);

    float activationLength = 0.0f;
};
