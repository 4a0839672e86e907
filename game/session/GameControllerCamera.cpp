// The game controller's view: zoom, heading and shake of the cameras, the scroll along a level's
// camera rail (braking and waiting for the enemies at wave nodes), the music of the planet and
// the wave, and the planet's scenery level. Every change runs on every peer through a remote
// call, so all peers show the same view; the rail's decisions are the server's.
#include "game/session/GameController.h"

#include "engine/core/stream/RPC.h"
#include "engine/core/system/Log.h"
#include "engine/core/system/ZeqServices.h"
#include "engine/media/animation/Camera.h"
#include "engine/media/animation/Easing.h"
#include "engine/media/audio/SoundStream.h"
#include "engine/media/audio/ZeqAudio.h"
#include "engine/media/graphics/ZeqGraphics.h"
#include "engine/net/NetRole.h"
#include "game/level/LevelView.h"
#include "game/level/PlanetData.h"
#include "game/session/ContextBackgroundBlender.h"
#include "game/session/GameHelpers.h"
#include "game/shell/Global.h"

#include <algorithm>
#include <cmath>

namespace
{

// A change of zoom or heading lasts 1 / rate seconds; a rate that came from outside as zero,
// negative or no number takes this one.
constexpr float MIN_RATE = 0.01f;
// Gives callers a divisor for 1 / rate that is finite and at least 0.01, so the longest change a
// rate can ask for is 100 seconds.
float usableRate(float rate)
{
    // The finite test is needed beside the comparison: infinity would pass `rate > MIN_RATE` and
    // turn 1 / rate into zero seconds. A rate of 0 becomes 0.01, a change of 100 seconds; a rate
    // of 2 passes through and gives half a second.
    return std::isfinite(rate) && rate > MIN_RATE ? rate : MIN_RATE;
}

// Works in both directions. The packet call takes a double, so the float travels through a local
// of that type; the copy back at the end is what delivers the number when the packet is reading.
void doFloat(Packet& packet, float& value)
{
    double wide = value;
    packet.doFloat32(wide);
    value = static_cast<float>(wide);
}

// Appends a key camera at depth z that blends in over `seconds`; a camera that cannot blend
// takes the depth at once.
void moveCameraTo(Context* context, float z, double seconds)
{
    // A context that is missing or has no camera is skipped, so a zoom change can still reach the
    // other context.
    if (!context || !context->camera) return;
    if (auto* blender = dynamic_cast<BlenderCamera*>(context->camera)) {
        auto* key = new GameCamera(V3(0.0f, 0.0f, z));
        key->blendDuration = seconds;
        blender->addChild(key);
    } else {
        // Only the depth is written, so the eye keeps its x and y; `seconds` has no effect on this
        // path.
        context->camera->eye.z = z;
    }
}

} // namespace

namespace controllercalls
{

// Shared base of the controller's view calls. The cast in controller() is unchecked and the
// execute() bodies use its result without a test, so such a call must be aimed at a
// GameController; serializeTarget<GameController> names the same type for the packet.
class RPCGameControllerViewCall : public RPC
{
public:
    using RPC::RPC;
    GameController* controller() const { return static_cast<GameController*>(target); }
};

class RPCGameControllerLoadPlanetScenery : public RPCGameControllerViewCall
{
    ZEQ_DECLARE_CLASS();

public:
    explicit RPCGameControllerLoadPlanetScenery(ZeqBase* gc = nullptr)
        : RPCGameControllerViewCall(true, true, false, gc)
    {
    }
    void serialize(Packet& packet) override { serializeTarget<GameController>(packet); }
    void execute() override { controller()->local_loadPlanetScenery(); }
};

class RPCGameControllerSetMusic : public RPCGameControllerViewCall
{
    ZEQ_DECLARE_CLASS();

public:
    explicit RPCGameControllerSetMusic(ZeqBase* gc = nullptr, int32_t m = 0)
        : RPCGameControllerViewCall(true, true, false, gc), music(m)
    {
    }
    // The same body writes and reads the packet, so the order of these statements is the wire
    // format: the target first, then the number. Both ends must agree on it, here and in the other
    // calls.
    void serialize(Packet& packet) override
    {
        serializeTarget<GameController>(packet);
        packet.doVarInt(music);
    }
    void execute() override { controller()->local_setMusic(music); }
    int32_t music;
};

class RPCGameControllerFadeOutMusic : public RPCGameControllerViewCall
{
    ZEQ_DECLARE_CLASS();

public:
    explicit RPCGameControllerFadeOutMusic(ZeqBase* gc = nullptr, float s = 0.0f)
        : RPCGameControllerViewCall(true, true, false, gc), seconds(s)
    {
    }
    void serialize(Packet& packet) override
    {
        serializeTarget<GameController>(packet);
        doFloat(packet, seconds);
    }
    void execute() override { controller()->local_fadeOutMusic(seconds); }
    float seconds;
};

// Two floats: zoom and rate, heading and rate, or amplitude and duration.
class RPCGameControllerTwoFloats : public RPCGameControllerViewCall
{
public:
    // `onServer` is left to the derived class because the calls differ in it: the shake passes
    // false, zoom and heading pass true.
    RPCGameControllerTwoFloats(bool onServer, ZeqBase* gc, float a, float b)
        : RPCGameControllerViewCall(onServer, true, false, gc), first(a), second(b)
    {
    }
    void serialize(Packet& packet) override
    {
        serializeTarget<GameController>(packet);
        doFloat(packet, first);
        doFloat(packet, second);
    }
    float first;
    float second;
};

class RPCGameControllerShakeCamera : public RPCGameControllerTwoFloats
{
    ZEQ_DECLARE_CLASS();

public:
    explicit RPCGameControllerShakeCamera(ZeqBase* gc = nullptr, float amplitude = 0.0f, float duration = 0.0f)
        : RPCGameControllerTwoFloats(false, gc, amplitude, duration)
    {
    }
    void execute() override { controller()->local_shakeCamera(first, second); }
};

class RPCGameControllerSetCameraZoom : public RPCGameControllerTwoFloats
{
    ZEQ_DECLARE_CLASS();

public:
    explicit RPCGameControllerSetCameraZoom(ZeqBase* gc = nullptr, float zoom = 1.0f, float rate = 1.0f)
        : RPCGameControllerTwoFloats(true, gc, zoom, rate)
    {
    }
    void execute() override { controller()->local_setCameraZoom(first, second); }
};

class RPCGameControllerSetCameraHeading : public RPCGameControllerTwoFloats
{
    ZEQ_DECLARE_CLASS();

public:
    explicit RPCGameControllerSetCameraHeading(ZeqBase* gc = nullptr, float angle = 0.0f, float rate = 1.0f)
        : RPCGameControllerTwoFloats(true, gc, angle, rate)
    {
    }
    void execute() override { controller()->local_setCameraHeading(first, second); }
};

// Carries the state of the camera rail as one unit, so the receiver gets node, distances, speed
// and waiting flag from the same moment and not in separate calls.
class RPCGameControllerSyncCameraRail : public RPCGameControllerViewCall
{
    ZEQ_DECLARE_CLASS();

public:
    RPCGameControllerSyncCameraRail(ZeqBase* gc = nullptr, bool arrived = false, int32_t index = 0,
                                    float segment = 0.0f, float total = 0.0f, float speed = 0.0f, bool waiting = false)
        : RPCGameControllerViewCall(true, true, false, gc), bArrived(arrived), nodeIndex(index),
          segmentDistance(segment), totalDistance(total), cameraSpeed(speed), bWaiting(waiting)
    {
    }
    // Six values follow the target. A field added to the class must also be added here, in the
    // constructor and in the arguments of execute(), or the receiver keeps its default.
    void serialize(Packet& packet) override
    {
        serializeTarget<GameController>(packet);
        packet.doBool(bArrived);
        packet.doVarInt(nodeIndex);
        doFloat(packet, segmentDistance);
        doFloat(packet, totalDistance);
        doFloat(packet, cameraSpeed);
        packet.doBool(bWaiting);
    }
    void execute() override
    {
        controller()->local_syncCameraRail(bArrived, nodeIndex, segmentDistance, totalDistance, cameraSpeed, bWaiting);
    }
    bool bArrived;
    int32_t nodeIndex;
    float segmentDistance;
    float totalDistance;
    float cameraSpeed;
    bool bWaiting;
};

class RPCGameControllerPlaceCameraForWave : public RPCGameControllerViewCall
{
    ZEQ_DECLARE_CLASS();

public:
    explicit RPCGameControllerPlaceCameraForWave(ZeqBase* gc = nullptr, int32_t w = 0, double lead = 0.0)
        : RPCGameControllerViewCall(true, true, false, gc), waveNumber(w), leadTime(lead)
    {
    }
    void serialize(Packet& packet) override
    {
        serializeTarget<GameController>(packet);
        packet.doVarInt(waveNumber);
        // leadTime is already a double, so it goes to the packet directly, without the detour
        // through doFloat.
        packet.doFloat32(leadTime);
    }
    void execute() override { controller()->local_placeCameraForWave(waveNumber, leadTime); }
    int32_t waveNumber;
    double leadTime;
};

class RPCGameControllerResetTriggers : public RPCGameControllerViewCall
{
    ZEQ_DECLARE_CLASS();

public:
    explicit RPCGameControllerResetTriggers(ZeqBase* gc = nullptr) : RPCGameControllerViewCall(true, true, false, gc) {}
    void serialize(Packet& packet) override { serializeTarget<GameController>(packet); }
    void execute() override { controller()->local_resetTriggers(); }
};

} // namespace controllercalls

using namespace controllercalls;

// Each concrete call has a line here and ZEQ_DECLARE_CLASS in its body; the two shared bases,
// which are not sent themselves, have neither.
ZEQ_REGISTER_CLASS(RPCGameControllerLoadPlanetScenery, RPC);
ZEQ_REGISTER_CLASS(RPCGameControllerSetMusic, RPC);
ZEQ_REGISTER_CLASS(RPCGameControllerFadeOutMusic, RPC);
ZEQ_REGISTER_CLASS(RPCGameControllerShakeCamera, RPC);
ZEQ_REGISTER_CLASS(RPCGameControllerSetCameraZoom, RPC);
ZEQ_REGISTER_CLASS(RPCGameControllerSetCameraHeading, RPC);
ZEQ_REGISTER_CLASS(RPCGameControllerSyncCameraRail, RPC);
ZEQ_REGISTER_CLASS(RPCGameControllerPlaceCameraForWave, RPC);
ZEQ_REGISTER_CLASS(RPCGameControllerResetTriggers, RPC);

const UChar* const GameController::LEVEL_FILE = u"./levels/editorstate.lev";

GameController::CameraHeading::CameraHeading() : InterpolatedValue(1.0f, INTERPOLATE_LINEAR, true)
{
    // The view starts at a quarter turn, pi / 2 radians, before the first heading change arrives.
    setValue(HALF_PI_FLOAT);
}

// The depth is negative and grows in proportion to the zoom: at a width of 1280, zoom 1 gives -640
// and zoom 2 gives -1280.
float GameController::worldCameraDepth(float newZoom, int32_t width)
{
    return static_cast<float>(width) * newZoom * -0.5f;
}

// The background follows at half the zoom's distance from 1, so it seems farther away than the
// world. At a width of 1280, zoom 1 gives -640, the same as the world camera, but zoom 2 gives
// -960 where the world gets -1280.
float GameController::backgroundCameraDepth(float newZoom, int32_t width)
{
    return static_cast<float>(width) * ((newZoom - 1.0f) * 0.5f + 1.0f) * -0.5f;
}

int32_t GameController::backgroundMode(int32_t planetNumber)
{
    // Indexed from zero: planet 3 gives mode 2, planet 10 gives mode 5. If NUMPLANETS grows
    // without new entries here, the added planets silently get mode 0, not the fallback 1 used for
    // numbers out of range.
    static const int32_t modes[NUMPLANETS] = {1, 1, 1, 2, 1, 3, 1, 4, 1, 1, 5, 1};
    return planetNumber >= 0 && planetNumber < NUMPLANETS ? modes[planetNumber] : 1;
}

// ---- senders ----

void GameController::setCameraZoom(float newZoom, float rate)
{
    // The senders check nothing. The tests for unusable numbers sit in the local_ bodies, so they
    // also cover values that arrive in a packet.
    RPCGameControllerSetCameraZoom(this, newZoom, rate).call();
}

void GameController::setCameraHeading(float angle, float rate)
{
    RPCGameControllerSetCameraHeading(this, angle, rate).call();
}

void GameController::shakeCamera(float amplitude, float duration)
{
    RPCGameControllerShakeCamera(this, amplitude, duration).call();
}

void GameController::setMusic(int32_t newMusic)
{
    RPCGameControllerSetMusic(this, newMusic).call();
}

void GameController::fadeOutMusic(float seconds)
{
    RPCGameControllerFadeOutMusic(this, seconds).call();
}

// The scenery goes through the remote call, while the starfield style and the mode are set on the
// blender from here. Both are looked up from `planet`, which must already hold the new number.
void GameController::loadPlanetScenery()
{
    RPCGameControllerLoadPlanetScenery(this).call();
    if (ContextBackgroundBlender* b = background()) {
        b->setStarfieldStyle(PlanetData::getStarfieldStyle(planet));
        b->setMode(backgroundMode(planet));
    }
}

void GameController::setStarfieldSpeed(float speed, bool bLayerBlend)
{
    if (ContextBackgroundBlender* b = background()) b->setStarfieldSpeed(speed, bLayerBlend);
}

ContextBackgroundBlender* GameController::background() const
{
    // Null when there is no background context or it is of another type, so users of background()
    // test the result.
    return dynamic_cast<ContextBackgroundBlender*>(backgroundContext);
}

float GameController::backgroundBlendLevel() const
{
    ContextBackgroundBlender* b = background();
    return b ? b->blendLevel() : 0.0f;
}

float GameController::playCameraRoll() const
{
    return worldContext && worldContext->camera ? worldContext->camera->roll : 0.0f;
}

// Without a loaded level or a world context the point comes back unchanged, and the caller cannot
// tell this from a real conversion. worldToLevel, the opposite direction, does the same.
V3 GameController::levelToWorld(const V3& p) const
{
    auto* level = currentLevel ? dynamic_cast<Context*>(currentLevel->levelObject()) : nullptr;
    if (!level || !worldContext) return p;
    return worldContext->convertPositionFrom(level, p.x, p.y, p.z);
}

V3 GameController::worldToLevel(const V3& p) const
{
    auto* level = currentLevel ? dynamic_cast<Context*>(currentLevel->levelObject()) : nullptr;
    if (!level || !worldContext) return p;
    return level->convertPositionFrom(worldContext, p.x, p.y, p.z);
}

void GameController::syncCameraRail(bool arrived, int32_t nodeIndex, float segmentDistance, float totalDistance,
                                    float speed, bool waiting)
{
    RPCGameControllerSyncCameraRail(this, arrived, nodeIndex, segmentDistance, totalDistance, speed, waiting).call();
}

void GameController::placeCameraForWave(int32_t waveNumber, double leadTime)
{
    RPCGameControllerPlaceCameraForWave(this, waveNumber, leadTime).call();
}

void GameController::resetTriggers()
{
    RPCGameControllerResetTriggers(this).call();
}

// ---- bodies ----

void GameController::local_setCameraZoom(float newZoom, float rate)
{
    // A zoom that is no finite number is dropped whole: the stored zoom and both cameras stay as
    // they were.
    if (!std::isfinite(newZoom)) return;
    // The field takes the target at once, while the cameras are still blending towards it.
    zoom = newZoom;
    const int32_t w = gameScreenWidth();
    // Both cameras get the same duration, so the layers arrive together; a rate of 0.5 takes two
    // seconds.
    const double seconds = 1.0 / usableRate(rate);
    moveCameraTo(backgroundContext, backgroundCameraDepth(zoom, w), seconds);
    moveCameraTo(worldContext, worldCameraDepth(zoom, w), seconds);
}

void GameController::local_setCameraHeading(float angle, float rate)
{
    if (!std::isfinite(angle)) return;
    // The heading turns gradually, but the starfield below is handed the final angle straight
    // away.
    heading.moveTo(angle, usableRate(rate));
    // The starfield turns with the view.
    if (ContextBackgroundBlender* b = background()) b->local_setStarfieldDirection(angle);
}

void GameController::local_shakeCamera(float amplitude, float duration)
{
    if (!std::isfinite(amplitude) || !std::isfinite(duration)) return;
    // Both layers shake with the same values. A context whose camera is not a BlenderCamera stays
    // still, and a negative duration counts as zero.
    for (Context* context : {backgroundContext, worldContext}) {
        if (auto* blender = context ? dynamic_cast<BlenderCamera*>(context->camera) : nullptr)
            blender->shake(amplitude, std::max(duration, 0.0f));
    }
}

void GameController::local_setMusic(int32_t newMusic)
{
    // A number outside the range is ignored, and the music already chosen goes on.
    if (newMusic < PlanetData::MUSIC_NONE || newMusic > PlanetData::MUSIC_THEME) return;
    // Stored before the tests that follow, so a peer that plays nothing, because it has no client
    // role or music is switched off, still knows which music is set.
    music = newMusic;
    ClientScope scope;
    if (!scope.runs()) return;
    if (!global || !global->configuration.bInGameMusic) return;
    NetRole* role = THEROLE;
    if (role && role->bSecondaryClient) return;
    if (!zeq || !zeq->pZeqAudio) return;
    // The audio restarts only a different stream; music 0 leaves none playing.
    zeq->pZeqAudio->playMusic(PlanetData::musicEnum2SoundStream(music));
}

void GameController::local_fadeOutMusic(float seconds)
{
    if (ClientScope scope; scope.runs()) {
        if (zeq && zeq->pZeqAudio && zeq->pZeqAudio->pCurrentMusic) {
            // A negative or non-finite time becomes zero. The pointer is cleared once the fade has
            // been started, so a second fade finds no current stream and leaves this one alone.
            zeq->pZeqAudio->pCurrentMusic->setVolume(0.0f, std::isfinite(seconds) ? std::max(seconds, 0.0f) : 0.0);
            zeq->pZeqAudio->pCurrentMusic = nullptr;
        }
    }
    // Outside the client block, so peers without a client role also record that no music is set.
    music = PlanetData::MUSIC_NONE;
}

void GameController::tickCameraHeading(double time, double dt)
{
    // moveTo in local_setCameraHeading only sets the goal; the heading advances here, so this has
    // to be called regularly for a turn to progress.
    heading.tick(time, dt);
}
