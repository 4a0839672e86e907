// The camera rail's nodes, their measurement and the look-ups the game controller makes.
#include "game/level/CameraRail.h"

#include "engine/core/system/Log.h"

#include <algorithm>
#include <cmath>

namespace
{

float finiteOr(float value, float fallback)
{
    return std::isfinite(value) ? value : fallback;
}

} // namespace

// Non-finite values are replaced before the range checks, because a NaN would pass through clamp
// and max unchanged. Example: an acceleration of -5 is kept as 0.01, a speed of -3 as 0, and a NaN
// direction becomes the default that follows the rail.
CameraRailNode CameraRail::sanitized(const CameraRailNode& in)
{
    const CameraRailNode defaults;
    CameraRailNode node = in;
    node.position = V3(finiteOr(in.position.x, 0.0f), finiteOr(in.position.y, 0.0f), finiteOr(in.position.z, 0.0f));
    node.cameraSpeed = std::clamp(finiteOr(in.cameraSpeed, defaults.cameraSpeed), 0.0f, MAX_SPEED);
    node.cameraAcceleration = std::max(finiteOr(in.cameraAcceleration, defaults.cameraAcceleration), MIN_ACCELERATION);
    node.cameraZoomFactor = finiteOr(in.cameraZoomFactor, defaults.cameraZoomFactor);
    node.cameraZoomTimeFactor =
        std::max(finiteOr(in.cameraZoomTimeFactor, defaults.cameraZoomTimeFactor), MIN_ZOOM_TIME_FACTOR);
    node.directionOfTravel = finiteOr(in.directionOfTravel, defaults.directionOfTravel);
    return node;
}

void CameraRail::addNode(const CameraRailNode& in)
{
    append(in);
    measure();
}

// Measures once after the last node instead of after each one. The list passed in must not be the
// rail's own nodes, which are emptied first.
void CameraRail::setNodes(const std::vector<CameraRailNode>& newNodes)
{
    nodes.clear();
    nodes.reserve(newNodes.size());
    for (const CameraRailNode& node : newNodes)
        append(node);
    measure();
}

void CameraRail::append(const CameraRailNode& in)
{
    CameraRailNode node = sanitized(in);
    // A NaN input differs from any value, so it is reported too. The count is taken before the
    // node is added and is therefore the node's index.
    if (node.cameraAcceleration != in.cameraAcceleration || node.cameraZoomTimeFactor != in.cameraZoomTimeFactor ||
        node.cameraSpeed != in.cameraSpeed)
        ZEQ_LOG(u"Camera rail node %d: speed %g, acceleration %g, zoom time %g brought into range.", count(),
                static_cast<double>(in.cameraSpeed), static_cast<double>(in.cameraAcceleration),
                static_cast<double>(in.cameraZoomTimeFactor));
    nodes.push_back(node);
}

// Example: nodes at (0, 0), (3, 4) and (3, 14) get the segment lengths 5, 10 and 0 and the
// distances 0, 5 and 15. The last node's distance is thus the length of the rail.
void CameraRail::measure()
{
    float distance = 0.0f;
    for (size_t i = 0; i < nodes.size(); ++i) {
        CameraRailNode& n = nodes[i];
        n.index = static_cast<int32_t>(i);
        n.distanceFromStart = distance;
        n.segmentLength = 0.0f;
        if (i + 1 < nodes.size()) {
            const V3& a = n.position;
            const V3& b = nodes[i + 1].position;
            const float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
            n.segmentLength = std::sqrt(dx * dx + dy * dy + dz * dz);
        }
        distance += n.segmentLength;
    }
}

// The pointer leads into the vector, so it must not be kept across addNode, setNodes or clear.
const CameraRailNode* CameraRail::node(int32_t index) const
{
    return index >= 0 && index < count() ? &nodes[static_cast<size_t>(index)] : nullptr;
}

const CameraRailNode* CameraRail::findWaveStartNode(int32_t waveInPlanet) const
{
    for (const CameraRailNode& n : nodes) {
        if (n.waveInPlanet == waveInPlanet) return &n;
    }
    return nodes.empty() ? nullptr : &nodes.back();
}

// An index outside the rail, or a rail of a single node, has no direction and gives 0.
float CameraRail::railAngle(int32_t index) const
{
    const CameraRailNode* n = node(index);
    if (!n) return 0.0f;
    const CameraRailNode* next = node(index + 1);
    const CameraRailNode* previous = node(index - 1);
    if (next) return std::atan2(next->position.y - n->position.y, next->position.x - n->position.x);
    if (previous) return std::atan2(n->position.y - previous->position.y, n->position.x - previous->position.x);
    return 0.0f;
}

float CameraRail::headingAt(int32_t index) const
{
    const CameraRailNode* n = node(index);
    if (!n) return 0.0f;
    // The default direction of -999 lies below the limit and follows the rail, while a real
    // heading such as -3.1 radians is used as it is.
    return n->directionOfTravel < CameraRailNode::FOLLOW_RAIL_BELOW ? railAngle(index) : n->directionOfTravel;
}

// The acceleration must not be 0; nodes kept by the rail have at least MIN_ACCELERATION. Example:
// speed 50 and acceleration 50 give t = 1 and a distance of 50 - 25 = 25.
double CameraRail::stopDistance(double v, double a)
{
    // Written as the distance covered while slowing from v to rest, which is v^2 / 2a.
    const double t = v / a;
    return t * v - 0.5 * a * t * t;
}
