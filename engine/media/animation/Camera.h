// The view of a context: a left-handed perspective whose plane z = 0 shows exactly the virtual
// screen, an eye and a look-at target that can move, a roll about the view axis, and a shift of
// half a physical pixel so that texels land on pixel centres. Also the blending camera of
// ContextBlender, which glides between key cameras and shakes.
#pragma once

#include "engine/core/object/ZeqBase.h"
#include "engine/core/text/V3.h"
#include "platform/GfxMath.h"

class Camera : public ZeqBase
{
    ZEQ_DECLARE_CLASS();

public:
    // The default view of the current device: the eye half the screen width in front of z = 0.
    Camera();

    // Computes renderEye and renderTarget; neither the state part nor the children are ticked.
    void tick(double time, double dt) override;
    // Sets the device's projection and view transforms; draws nothing.
    void render() override;
    // Called by the context after its contents were ticked.
    virtual void afterContentsTick(double time, double dt) {}

    // The transforms render sets, for callers that project points themselves.
    Matrix getProjection() const;
    Matrix getView() const;
    // Half a physical pixel in virtual units (x, y), from the device's texel alignment and
    // viewport; nothing without a device or a viewport.
    static V3 texelOffset();

    V3 eye;
    V3 target;
    float aspect;
    float roll = 0.0f;
    bool bSnapToPixels = true;
    V3 renderEye;
    V3 renderTarget;

protected:
    // renderEye and renderTarget from eye and target, with or without pixel snapping.
    void updateRenderView(bool bSnap);
};

// A key camera glides in (progress 0 to 1 over the blend duration) after its start delay. Kept as a
// child of a BlenderCamera, which reads eye, easing type, progress and start delay.
class GameCamera : public Camera
{
public:
    explicit GameCamera(const V3& position = V3());

    // Advances the progress while it is below 1; the camera's own view is not computed.
    void tick(double time, double dt) override;

    int32_t easingType = 6;
    float progress = 0.0f;
    double startDelay = 0.0;
    double blendDuration = 1.0;
    double blendElapsed = 0.0;
};

// A camera that moves through its key cameras (its children, each blending from the result of the
// ones before it) and can shake by rolling back and forth. It reports the class record of Camera.
class BlenderCamera : public Camera
{
public:
    BlenderCamera();

    // The blend of the keys, then the shake; the render view is never pixel-snapped.
    void afterContentsTick(double time, double dt) override;
    // Starts a shake: the roll swings at 32 radians per second and fades out linearly.
    void shake(double amplitude, double duration);

    V3 baseEye;
    double shakeDuration = 0.0;
    double shakeTime = 0.0;
    double shakeAmplitude = 0.0;
};
