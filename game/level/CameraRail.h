// The camera rail of a level planet: the ordered nodes the view scrolls along, each with the
// speed, braking, zoom and heading the camera takes from it, the wave it belongs to, and the
// segment length and rail distance the rail keeps for it. The level fills the nodes from its
// file; the values come from outside and are brought into range as they are added.
#pragma once

#include "engine/core/text/V3.h"

#include <cstdint>
#include <vector>

struct CameraRailNode {
    // Node types that make the camera wait at the node until the wave's enemies are gone.
    static constexpr int32_t TYPE_WAIT = 1;
    static constexpr int32_t TYPE_WAIT_2 = 2;
    // A direction of travel below this follows the rail.
    static constexpr float FOLLOW_RAIL_BELOW = -9.0f;

    V3 position;
    int32_t nodeType = 0;
    float cameraSpeed = 25.0f;
    float cameraAcceleration = 25.0f;
    float cameraZoomFactor = 1.0f;
    float cameraZoomTimeFactor = 1.0f;
    float directionOfTravel = -999.0f;
    // Kept by the rail.
    int32_t index = 0;
    int32_t waveInPlanet = 0;
    float segmentLength = 0.0f;
    float distanceFromStart = 0.0f;

    bool makesCameraWait() const { return nodeType == TYPE_WAIT || nodeType == TYPE_WAIT_2; }
};

class CameraRail
{
public:
    // The smallest acceleration and zoom time factor a node keeps: braking divides by the one and
    // a zoom lasts the inverse of the other, so zero or less would give no number or no motion.
    static constexpr float MIN_ACCELERATION = 0.01f;
    static constexpr float MIN_ZOOM_TIME_FACTOR = 0.01f;
    // A node's speed is at most this (units per second) and never negative.
    static constexpr float MAX_SPEED = 100000.0f;
    // What a level may hold: a speed of at least MIN_SPEED (below it the rail creeps, and a tiny
    // step vanishes in the float distance, so the wave waits for good; the campaign goes 40 to 65),
    // and a zoom (the view's width over the screen's) within MIN_ZOOM to MAX_ZOOM (the game uses 1 to
    // 2; far outside, the view is a speck or the level beyond the camera's depth range).
    static constexpr float MIN_SPEED = 10.0f;
    static constexpr float MIN_ZOOM = 0.25f;
    static constexpr float MAX_ZOOM = 4.0f;
    // And an acceleration (units per second each second) of at least MIN_LEVEL_ACCELERATION: the
    // camera gains its speed at that rate, so a crawl such as the rail's own floor would take it
    // minutes to reach the slowest speed (the campaign uses 50).
    static constexpr float MIN_LEVEL_ACCELERATION = 1.0f;
    static constexpr float MAX_LEVEL_ACCELERATION = 100000.0f;

    // Appends a node, bringing its values into range, and recomputes the indices, segment lengths
    // and rail distances.
    void addNode(const CameraRailNode& node);
    // Replaces the nodes at once, each brought into range as addNode does.
    void setNodes(const std::vector<CameraRailNode>& newNodes);
    void clear() { nodes.clear(); }

    int32_t count() const { return static_cast<int32_t>(nodes.size()); }
    bool empty() const { return nodes.empty(); }
    // Null for an index outside the rail.
    const CameraRailNode* node(int32_t index) const;
    // The first node of the wave, else the last node; null on an empty rail.
    const CameraRailNode* findWaveStartNode(int32_t waveInPlanet) const;
    // The angle of the rail at the node: toward the next node, or from the previous one at the end.
    float railAngle(int32_t index) const;
    // The heading the camera takes at the node: its own direction, or the rail's.
    float headingAt(int32_t index) const;

    // The distance a camera at `speed` needs to stop at `acceleration`: v^2 / 2a.
    static double stopDistance(double speed, double acceleration);
    // A node as the rail keeps it: finite values, a positive acceleration and zoom time, a speed
    // within 0 to MAX_SPEED.
    static CameraRailNode sanitized(const CameraRailNode& node);

    std::vector<CameraRailNode> nodes;

private:
    void append(const CameraRailNode& node);
    void measure();
};
