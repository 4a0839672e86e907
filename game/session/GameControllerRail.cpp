// The game controller's level planets: loading the planet's scenery level, the scroll along its
// camera rail (braking before a wave node and waiting there while the wave's enemies live),
// placing the camera ahead of a wave's first node, and the view's part of the replicated state.
#include "game/session/GameController.h"

#include "engine/core/files/FileManager.h"
#include "engine/core/files/MemoryBlock.h"
#include "engine/core/stream/ObjectPacket.h"
#include "engine/core/system/Log.h"
#include "engine/core/system/ZeqServices.h"
#include "engine/media/animation/Camera.h"
#include "engine/media/audio/SoundStream.h"
#include "engine/media/audio/ZeqAudio.h"
#include "engine/media/graphics/ZeqGraphics.h"
#include "engine/net/NetRole.h"
#include "game/level/LevelView.h"
#include "game/level/PlanetData.h"
#include "game/level/PolypSpawner.h"
#include "game/level/model/EditorLevel.h"
#include "game/level/model/EditorObject.h"
#include "game/level/model/LevelFile.h"
#include "game/session/ContextBackgroundBlender.h"
#include "game/session/GameHelpers.h"
#include "game/waves/Wave.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace
{

// The camera is moved back only when it is behind the wave's place, or this far ahead of it.
constexpr float MAX_AHEAD_OF_WAVE = 200.0f;
// The camera never runs more than this past a node before the server moves it on.
constexpr float MAX_OVERRUN = 1.0f;
// The controller's layers that take the level's four parallax layers.
constexpr int32_t PARALLAX_TARGET_LAYERS[LevelView::PARALLAX_LAYER_COUNT] = {1, 2, 15, 16};
// Emptied, in this order, before a new level loads.
constexpr int32_t SCENERY_LAYERS[] = {1, 2, 15, 16, 3};

// Replaces NaN and infinities. Callers apply it before clamping, because std::max and std::clamp
// can let a NaN through: comparisons with it are false.
float finiteOr(float value, float fallback)
{
    return std::isfinite(value) ? value : fallback;
}

} // namespace

// Turns the file's bytes into a level, or logs the loader's reason and returns null. Null is a
// normal result for the callers: adoptLevel accepts it and the planet is played without scenery.
LevelView* GameController::readLevel(const uint8_t* bytes, int32_t size)
{
    UString reason;
    EditorLevel* level = LevelFile::load(bytes, size, reason);
    if (!level) {
        ZEQ_LOG(u"Level file '%s' is damaged (%s); the planet plays without its level.", GameController::LEVEL_FILE,
                reason.c_str());
        return nullptr;
    }
    return level;
}

// Shows a zone that lies in the level's space as a warning strip in the play space, so that it
// appears at the matching place on the screen. It needs both cameras, the strip layer and the
// strip factory, and does nothing without any one of them.
void GameController::showLevelZoneStrip(const V3& zone, float radius, bool bSafe)
{
    ZeqBase* strips = layer(4);
    if (!levelCamera || !worldContext || !worldContext->camera || !strips || !Wave::warningStripFactory) return;
    // Through the level camera onto the screen, and back into the play camera at the zone's depth.
    const float halfWidth = static_cast<float>(gameScreenWidth()) / 2.0f;
    auto corner = [](const Camera& c) {
        const float d = c.target.z - c.eye.z;
        return V3(c.target.x - d, c.target.y - c.aspect * d, 0.0f);
    };
    const Camera& from = *levelCamera;
    const Camera& to = *worldContext->camera;
    // World units covered by one pixel at the zone's depth, for each camera: a depth of 500 over a
    // half width of 400 gives 1.25. Dividing by the first and multiplying by the second converts
    // between the two spaces.
    const float kFrom = (zone.z - from.eye.z) / halfWidth;
    const float kTo = (zone.z - to.eye.z) / halfWidth;
    // A zone level with the level camera's eye has no scale to divide by.
    if (kFrom == 0.0f) return;
    const V3 a = corner(from), b = corner(to);
    const float x = (zone.x - a.x) / kFrom * kTo + b.x;
    const float y = (zone.y - a.y) / kFrom * kTo + b.y;
    if (!std::isfinite(x) || !std::isfinite(y)) return;
    // The position is cut to whole units towards zero, 12.7 to 12 and -12.7 to -12.
    if (ZeqBase* strip = Wave::warningStripFactory(V3(std::trunc(x), std::trunc(y), 0.0f), radius, bSafe))
        strips->addChild(strip);
}

void GameController::local_loadPlanetScenery()
{
    // A planet entered in the normal course starts its rail from the beginning; netPostReplicate
    // passes true to keep the received position.
    loadScenery(false);
}

// Swaps the current level for the one of the present planet. The old scenery goes first, then what
// is bound to the level, then the level itself, and a new one is read just if the planet has a
// scenery file.
void GameController::loadScenery(bool bKeepRail)
{
    // adoptLevel stamps the planet on the level, so a repeated request for the same planet costs
    // nothing and leaves the rail where it is.
    if (currentLevel && currentLevel->planet == planet) return;
    const double started = gamePhysicalTime();
    for (int32_t n : SCENERY_LAYERS) {
        if (ZeqBase* l = layer(n)) l->deleteChildren();
    }
    emptyLevelLists();
    if (currentLevel) {
        ZeqBase* old = currentLevel->levelObject();
        // The pointers are cleared before the deletion, so code that runs during it cannot reach
        // the dying level through the controller.
        currentLevel = nullptr;
        levelCamera = nullptr;
        if (old) old->netDelete();
    }
    if (PlanetData::getSceneryFile(planet).empty()) return;

    FileManager* files = zeq ? zeq->pFileManager : nullptr;
    if (!files || !files->fileExists(LEVEL_FILE)) {
        ZEQ_LOG(u"No level file '%s'; the planet plays without its level.", LEVEL_FILE);
        return;
    }
    MemoryBlock bytes = files->readWhole(LEVEL_FILE);
    adoptLevel(readLevel(bytes.data, bytes.size), bKeepRail);
    if (currentLevel) ZEQ_LOG(u"Level loaded in %.1lf msec.", (gamePhysicalTime() - started) * 1000.0);
}

// Makes a loaded level the current one: it takes over the level's camera, hangs its parallax
// layers into the controller's layers and sets the rail's start. Null is allowed and leaves the
// controller without a level.
void GameController::adoptLevel(LevelView* level, bool bKeepRail)
{
    currentLevel = level;
    levelCamera = level ? level->levelCamera() : nullptr;
    if (!level) return;
    // Placements bound to the level find their objects in the level of the current role's world.
    if (dynamic_cast<EditorLevel*>(level)) {
        // The lambda captures nothing and asks for the current level at each lookup, so it stays
        // valid after this level has been replaced, and gives null when there is none.
        PolypSpawner::findLevelObject = [](int32_t uid) -> ZeqBase* {
            EditorLevel* current = EditorLevel::current();
            return current ? current->findReferencedObject(uid) : nullptr;
        };
    }
    level->planet = planet;
    for (int32_t i = 0; i < LevelView::PARALLAX_LAYER_COUNT; ++i) {
        // Each of the level's layers is taken out and becomes a child of the controller layer at
        // the same index of the table; loadScenery empties those same layers before the next
        // level.
        ZeqBase* parallax = level->takeParallaxLayer(i);
        ZeqBase* target = layer(PARALLAX_TARGET_LAYERS[i]);
        if (parallax && target) target->addChild(parallax);
    }
    // A joining peer keeps the rail position it received.
    if (bKeepRail) return;
    // A new rail starts at its first node with that node's speeds; until a node is reached or the
    // server places the camera, the rail has no other speeds to move by.
    cameraRailCurrentNodeIndex = 0;
    cameraRailDistanceTravelledSegment = cameraRailDistanceTravelledTotal = 0.0f;
    cameraRailSpeed = 0.0f;
    bCameraRailWaitingForEnemies = false;
    const CameraRailNode* first = level->cameraRail.node(0);
    // The camera begins at rest and speeds up towards the first node's speed. With no node the
    // target is zero and the smallest acceleration applies.
    cameraRailTargetSpeed = first ? first->cameraSpeed : 0.0f;
    cameraRailAcceleration = first ? first->cameraAcceleration : CameraRail::MIN_ACCELERATION;
}

bool GameController::isCurrentWaveFinished() const
{
    // A test, when set, overrides the wave's own answer for the camera's waiting. endWaveWhenDone
    // asks the wave directly and is not affected.
    if (waveFinishedTest) return waveFinishedTest();
    return !currentWave || currentWave->isFinished();
}

bool GameController::cameraRailPastWave() const
{
    if (!currentLevel) return true;
    const CameraRailNode* node = currentLevel->cameraRail.node(cameraRailCurrentNodeIndex);
    // Compares the current node's wave with the one being played: during wave 2 a node of wave 2
    // gives false and one of wave 3 gives true. An index with no node counts as not past.
    return node && node->waveInPlanet > waveInPlanet;
}

// Moves the camera along the segment from the current node to the next. The server alone decides
// on waiting and on passing a node and tells the others through syncCameraRail; the motion between
// these calls is computed by each peer from the same speeds.
void GameController::updateCameraRail(double dt)
{
    if (!currentLevel) return;
    const CameraRail& rail = currentLevel->cameraRail;
    const CameraRailNode* p = rail.node(cameraRailCurrentNodeIndex);
    if (!p) return;
    const CameraRailNode* q = rail.node(cameraRailCurrentNodeIndex + 1);
    // At the last node there is no segment ahead, and the camera rests on the node.
    V3 position = p->position;
    if (q) {
        const float dx = q->position.x - p->position.x;
        const float dy = q->position.y - p->position.y;
        const float dz = q->position.z - p->position.z;
        const float len = std::sqrt(dx * dx + dy * dy + dz * dz);
        // Two nodes at the same place would give a division by zero; the zero direction keeps the
        // camera on the node instead.
        const V3 dir = len > 0.0f ? V3(dx / len, dy / len, dz / len) : V3();

        if (ServerScope scope; scope.runs()) {
            // The camera is held while the wave still has work to do, including objects in the
            // queue that have not yet entered the enemy layer.
            const bool waiting = p->makesCameraWait() && state == STATE_PLAYING && currentWave &&
                                 (!isCurrentWaveFinished() || (pendingObjects && pendingObjects->getFirstChild()));
            const double stop = CameraRail::stopDistance(p->cameraSpeed, p->cameraAcceleration);
            // The decision is taken once the braking distance reaches the next node. With a
            // segment of 400 and a stop distance of 50 that is beyond 350. The call goes out just
            // when the waiting state changes, not in each frame.
            if (cameraRailDistanceTravelledSegment > len - stop) {
                if (waiting != bCameraRailWaitingForEnemies)
                    syncCameraRail(false, cameraRailCurrentNodeIndex, cameraRailDistanceTravelledSegment,
                                   cameraRailDistanceTravelledTotal, cameraRailTargetSpeed, waiting);
            }
            // Passing needs a distance strictly beyond the segment's length, which is why the
            // clamp below allows MAX_OVERRUN past the node: clamped to the exact length, the
            // camera could not get to the next segment.
            if (cameraRailDistanceTravelledSegment > len && !waiting) {
                syncCameraRail(true, cameraRailCurrentNodeIndex + 1, 0.0f, cameraRailDistanceTravelledTotal,
                               cameraRailTargetSpeed, false);
                // The rest of this frame runs from the new node along the old direction.
                p = q;
            }
        }

        const float step = static_cast<float>(cameraRailAcceleration * dt);
        // The speed changes by at most one step and stops at its goal: from 90 towards 100 with a
        // step of 15 it becomes 100, not 105. Waiting brakes to zero by the same step.
        if (bCameraRailWaitingForEnemies)
            cameraRailSpeed = std::max(cameraRailSpeed - step, 0.0f);
        else if (cameraRailSpeed < cameraRailTargetSpeed)
            cameraRailSpeed = std::min(cameraRailSpeed + step, cameraRailTargetSpeed);
        else
            cameraRailSpeed = std::max(cameraRailSpeed - step, cameraRailTargetSpeed);

        const float advance = static_cast<float>(cameraRailSpeed * dt);
        cameraRailDistanceTravelledSegment += advance;
        cameraRailDistanceTravelledTotal += advance;
        // On a segment of 400 a distance of 403 has an excess of 2 and is set back to 401. The
        // total is reduced by the same amount, so both distances keep matching while a client
        // waits for the server's next call.
        const float excess = cameraRailDistanceTravelledSegment - (len + MAX_OVERRUN);
        if (excess > 0.0f) {
            cameraRailDistanceTravelledSegment -= excess;
            cameraRailDistanceTravelledTotal -= excess;
        }
        position = V3(p->position.x + dir.x * cameraRailDistanceTravelledSegment,
                      p->position.y + dir.y * cameraRailDistanceTravelledSegment, 0.0f);
    }
    // The height of the rail's own nodes is not used: the level is seen from the play camera's
    // depth, so zooming affects both alike.
    position.z = worldContext && worldContext->camera ? worldContext->camera->eye.z : 0.0f;
    cameraRailPosition = position;
    currentLevel->setCameraPosition(position);
}

// Takes over the rail state sent by the server. The values are brought into range first, since
// they may come from a packet. The speed is set outright, so that all peers go on from the same
// one.
void GameController::local_syncCameraRail(bool /*arrived*/, int32_t nodeIndex, float segmentDistance,
                                          float totalDistance, float speed, bool waiting)
{
    cameraRailCurrentNodeIndex = std::max(nodeIndex, 0);
    cameraRailDistanceTravelledSegment = finiteOr(segmentDistance, 0.0f);
    cameraRailDistanceTravelledTotal = finiteOr(totalDistance, 0.0f);
    cameraRailSpeed = std::clamp(finiteOr(speed, 0.0f), 0.0f, CameraRail::MAX_SPEED);
    bCameraRailWaitingForEnemies = waiting;
    ZEQ_LOG(u"syncCameraRail cameraRailCurrentNodeIndex=%d, cameraRailDistanceTravelledSegment=%.0lf, "
            u"cameraRailDistanceTravelledTotal=%.0lf, bCameraRailWaitingForEnemies=%d",
            cameraRailCurrentNodeIndex, static_cast<double>(cameraRailDistanceTravelledSegment),
            static_cast<double>(cameraRailDistanceTravelledTotal), bCameraRailWaitingForEnemies ? 1 : 0);
    const CameraRailNode* node = currentLevel ? currentLevel->cameraRail.node(cameraRailCurrentNodeIndex) : nullptr;
    // Without a level or with an index beyond the rail, the position is still stored, but the
    // target speed, acceleration, heading and zoom stay as they were.
    if (!node) return;
    cameraRailTargetSpeed = node->cameraSpeed;
    cameraRailAcceleration = node->cameraAcceleration;
    setCameraHeading(currentLevel->cameraRail.headingAt(node->index), 1.0f);
    setCameraZoom(node->cameraZoomFactor, node->cameraZoomTimeFactor);
}

// Finds the place on the rail from which the camera needs leadTime seconds to reach the wave's
// first node. It walks back segment by segment and subtracts each crossing time. segmentNode
// receives the node that starts the segment found, or -1 when there is none; the result is then no
// place to jump to.
float GameController::cameraTargetForWave(int32_t waveNumber, double leadTime, int32_t* segmentNode) const
{
    *segmentNode = -1;
    if (!currentLevel) return cameraRailDistanceTravelledTotal;
    const CameraRail& rail = currentLevel->cameraRail;
    const CameraRailNode* node = rail.findWaveStartNode(waveNumber);
    if (!node) return cameraRailDistanceTravelledTotal;
    double t = std::isfinite(leadTime) ? std::max(leadTime, 0.0) : 0.0;
    while (const CameraRailNode* previous = rail.node(node->index - 1)) {
        // A segment with no speed counts as endless, so the walk stops there and does not divide
        // by zero.
        const double crossing = previous->cameraSpeed > 0.0f
                                    ? static_cast<double>(previous->segmentLength) / previous->cameraSpeed
                                    : std::numeric_limits<double>::infinity();
        if (crossing > t) {
            *segmentNode = previous->index;
            // Example: the wave starts at 1000 and the lead is 5 s. The segment before it is 300
            // long at speed 100 and takes 3 s, leaving 2 s from 700. The one before that is 400
            // long at speed 50 and takes 8 s, so the camera belongs at 700 - 50 * 2 = 600.
            return static_cast<float>(node->distanceFromStart - previous->cameraSpeed * t);
        }
        t -= crossing;
        node = previous;
    }
    return node->distanceFromStart;
}

void GameController::local_placeCameraForWave(int32_t waveNumber, double leadTime)
{
    if (!currentLevel) return;
    int32_t segmentNode = -1;
    const float target = cameraTargetForWave(waveNumber, leadTime, &segmentNode);
    ServerScope scope;
    if (!scope.runs()) return;
    // A camera behind the target is moved up to it at once; one that is ahead is left alone up to
    // 200 units. At 900 it stays for a target of 800 but goes back for one of 650.
    const bool jump = target > cameraRailDistanceTravelledTotal ||
                      std::fabs(target - cameraRailDistanceTravelledTotal) > MAX_AHEAD_OF_WAVE;
    resetTriggers();
    const CameraRailNode* p = currentLevel->cameraRail.node(segmentNode);
    // The triggers are reset even when the camera stays. The node test also covers the -1 from
    // cameraTargetForWave, in which case the camera is not moved.
    if (p && jump) syncCameraRail(false, p->index, target - p->distanceFromStart, target, cameraRailTargetSpeed, false);
}

void GameController::local_resetTriggers()
{
    if (currentLevel) currentLevel->resetTriggers();
}

// Rebuilds what a joining peer does not get from the packet but can derive from it: camera depths,
// music, the level and the backdrop.
void GameController::netPostReplicate()
{
    const int32_t w = gameScreenWidth();
    // The depth depends on the zoom received and on this machine's own screen width, so each peer
    // works it out for itself. A blender camera keeps a separate base position, which has to
    // change along with the eye.
    for (auto [context, z] : {std::pair{backgroundContext, backgroundCameraDepth(zoom, w)},
                              std::pair{worldContext, worldCameraDepth(zoom, w)}}) {
        if (!context || !context->camera) continue;
        context->camera->eye.z = z;
        if (auto* blender = dynamic_cast<BlenderCamera*>(context->camera)) blender->baseEye.z = z;
    }
    if (ClientScope scope; scope.runs()) local_setMusic(music);
    // The level is new to a joining peer, but the camera stands where the state says on the rail,
    // not at its start.
    loadScenery(true);
    // A joining peer takes the planet's backdrop from the planet.
    if (ContextBackgroundBlender* b = background()) {
        b->local_setStarfieldStyle(PlanetData::getStarfieldStyle(planet));
        b->local_setMode(backgroundMode(planet));
    }
}

// Reading and writing share this code, so the zoom must stay ahead of the heading. A zoom that is
// not finite becomes 1 on reading, as it enters all later size calculations.
void GameController::netSerializeCameraState(Packet& packet)
{
    packet.doBytes(&zoom, 4);
    heading.netSerializeState(packet);
    if (packet.isReading()) zoom = finiteOr(zoom, 1.0f);
}

// The order of these calls is the format of the stream and must be the same on both ends.
void GameController::netSerializeViewState(Packet& packet)
{
    packet.doVarInt(music);
    cheatCount.netSerialize(packet);
    waveStatistics.destructionRemaining.netSerialize(packet);
    waveStatistics.destructionCounter.netSerialize(packet);
    packet.doVarInt(cameraRailCurrentNodeIndex);
    packet.doFloat16(cameraRailDistanceTravelledSegment);
    packet.doFloat16(cameraRailDistanceTravelledTotal);
    packet.doBytes(&cameraRailSpeed, 4);
    packet.doBytes(&cameraRailTargetSpeed, 4);
    packet.doBytes(&cameraRailAcceleration, 4);
    packet.doBool(bCameraRailWaitingForEnemies);
    // Received values are brought into range before use; a writer's own values are left alone. An
    // unknown music number means no music, and a negative node index becomes the first node.
    if (packet.isReading()) {
        if (music < PlanetData::MUSIC_NONE || music > PlanetData::MUSIC_THEME) music = PlanetData::MUSIC_NONE;
        if (cheatCount < 0) cheatCount = 0;
        cameraRailCurrentNodeIndex = std::max(cameraRailCurrentNodeIndex, 0);
        cameraRailSpeed = std::clamp(finiteOr(cameraRailSpeed, 0.0f), 0.0f, CameraRail::MAX_SPEED);
        cameraRailTargetSpeed = std::clamp(finiteOr(cameraRailTargetSpeed, 0.0f), 0.0f, CameraRail::MAX_SPEED);
        // Kept at or above the minimum, because with an acceleration of zero the camera could
        // neither start nor brake.
        cameraRailAcceleration = std::max(finiteOr(cameraRailAcceleration, 0.0f), CameraRail::MIN_ACCELERATION);
    }
}

// Deletes the contents but keeps the lists themselves, so they can be filled again for the next
// level.
void GameController::emptyLevelLists()
{
    for (ZeqBase* list : {polypSpawnerList, cavePlantList})
        if (list) list->deleteChildren();
}

// Takes down the level and the sound when the controller's view ends. What is bound to the level
// is removed before the level, the same order as in loadScenery.
void GameController::releaseView()
{
    // What is bound to the level goes before it; a role that is being destroyed deletes its
    // registered objects itself.
    if (NetRoleBase::current()) emptyLevelLists();
    if (currentLevel) {
        ZeqBase* old = currentLevel->levelObject();
        currentLevel = nullptr;
        levelCamera = nullptr;
        // A role that is being destroyed deletes its registered objects itself.
        if (old && (old->objectUID <= 0 || NetRoleBase::current())) old->netDelete();
    }
    // The game's sounds end with it: every channel stops, the music with them.
    if (zeq && zeq->pZeqAudio) {
        if (zeq->pZeqAudio->pCurrentMusic) zeq->pZeqAudio->pCurrentMusic->stop();
        zeq->pZeqAudio->stopAllChannels();
    }
}
