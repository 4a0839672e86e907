// What the play area is drawn over: the scrolling starfield with the hyperspace starfield blended
// in, the underwater backdrop tinted by depth, a black screen, or the storm sky with its thunder,
// as the planet asks. The game controller makes it first of its contexts on the server; its four
// calls bring the settings to every peer. Only drawing peers tick it.
#pragma once

#include "engine/media/animation/ContextBlender.h"
#include "engine/media/animation/InterpolatedValue.h"
#include "engine/media/graphics/Renderable.h"

#include <cstdint>
#include <memory>

class Camera;
class Packet;
class Starfield;

class ContextBackgroundBlender : public ContextBlender
{
    ZEQ_DECLARE_CLASS();

public:
    enum Mode : int32_t {
        MODE_NONE = 0,
        MODE_STARFIELD = 1,
        MODE_UNDERWATER = 2,
        MODE_BLACK = 3,
        MODE_STORM = 4,
    };
    static constexpr double FIRST_THUNDER_TIME = 10.0;
    // The backdrops' scale at the game's normal zoom; a farther camera scales them up to cover
    // its whole view.
    static constexpr float BACKDROP_SCALE = 4.0f;

    ContextBackgroundBlender();
    ~ContextBackgroundBlender() override;

    void netSerializeState(Packet& packet) override;
    void netPostReplicate() override;
    void tickContents(double time, double dt) override;
    void renderContents() override;

    // Senders: each runs on every peer; the server sends it.
    void setMode(int32_t newMode);
    void setStarfieldSpeed(float speed, bool bBlend);
    void setStarfieldDirection(float direction);
    void setStarfieldStyle(int32_t style);

    // Bodies.
    // A new mode replaces the effects in the controller's foreground context: drawing peers with
    // detail 1 or more get the water caustics under water and the storm foreground in a storm.
    void local_setMode(int32_t newMode);
    // The starfields ease to the speed; the hyperspace starfield fades in over 4 s with the blend
    // and out without it.
    void local_setStarfieldSpeed(float speed, bool bBlend);
    void local_setStarfieldDirection(float direction);
    void local_setStarfieldStyle(int32_t style);

    // The scale at which a backdrop of this size, centred on the origin, covers the whole view of
    // the camera, whatever its roll: BACKDROP_SCALE or more.
    static float coverScale(const Camera& view, float backdropWidth, float backdropHeight);
    // Scales the underwater and storm backdrops to cover this context's current view.
    void coverView();

    // The underwater backdrop's tint at a level-camera height: white at 240 and above, deep blue
    // (0, 0, 204) at -1200 and below.
    static UColor underwaterTint(float cameraY);
    // How far the hyperspace starfield has blended in, 0 to 1; it lengthens the ships' flames.
    float blendLevel() const { return layerBlend.value; }
    int32_t getMode() const { return mode; }

    InterpolatedValue layerBlend{0.25f, 1};
    std::unique_ptr<Starfield> starfield;
    // Only on drawing peers at detail 1 or more.
    std::unique_ptr<Starfield> hyperspaceStarfield;
    Renderable underwaterBackdrop;
    Renderable stormBackdrop;
    Renderable stormFlash;
    float starfieldSpeed = 0.0f;
    float starfieldDirection = 1.5707964f;
    int32_t mode = MODE_NONE;
    double nextThunderTime = FIRST_THUNDER_TIME;
    InterpolatedValue flashLevel{1.0f, 2};
};
