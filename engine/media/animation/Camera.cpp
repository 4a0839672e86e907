// Cameras: the view of a context, the key cameras and the blending, shaking camera.
#include "engine/media/animation/Camera.h"

#include "engine/core/object/ChildIterator.h"
#include "engine/core/system/ZeqServices.h"
#include "engine/media/animation/Easing.h"
#include "engine/media/graphics/ZeqGraphics.h"

#include <algorithm>
#include <cmath>

// Turns an eye and a target into the device's projection and view transforms. The view is built
// from renderEye and renderTarget, so updateRenderView must run after eye or target changes and
// before render. The blending camera does this in afterContentsTick, once its key cameras have
// advanced and their blend is stored in eye and target.
ZEQ_REGISTER_CLASS(Camera, ZeqBase);

namespace
{

ZeqGraphics* device()
{
    return zeq ? zeq->pZeqGraphics : nullptr;
}

} // namespace

Camera::Camera()
{
    ZeqGraphics* g = device();
    float screenWidth = g ? static_cast<float>(g->screenWidth) : 800.0f;
    // The projection is 2 units wide at distance 1, so at distance 400 it spans 800: a screen 800
    // wide needs the eye at z = -400.
    eye = V3(0.0f, 0.0f, -screenWidth / 2.0f);
    aspect = g ? g->screenAspect : 0.6f;
    Camera::tick(0.0, 0.0);
}

V3 Camera::texelOffset()
{
    ZeqGraphics* g = device();
    if (!g || g->viewportWidth <= 0 || g->viewportHeight <= 0) return V3();
    // Scales physical pixels to virtual units: with a screen 800 wide on a viewport of 1600, an
    // alignment of 0.5 becomes 0.25.
    return V3(g->texelAlignment.x * static_cast<float>(g->screenWidth) / static_cast<float>(g->viewportWidth),
              g->texelAlignment.y * static_cast<float>(g->screenHeight) / static_cast<float>(g->viewportHeight), 0.0f);
}

void Camera::updateRenderView(bool bSnap)
{
    V3 e = eye;
    V3 t = target;
    if (bSnap) {
        e.x = std::trunc(e.x);
        e.y = std::trunc(e.y);
        t.x = std::trunc(t.x);
        t.y = std::trunc(t.y);
    }
    // Added after snapping, which would otherwise cut the fraction off again.
    V3 d = texelOffset();
    renderEye = V3(e.x + d.x, e.y + d.y, e.z);
    renderTarget = V3(t.x + d.x, t.y + d.y, t.z);
}

void Camera::tick(double, double)
{
    updateRenderView(bSnapToPixels);
}

Matrix Camera::getProjection() const
{
    return matrixPerspectiveLH(2.0f, 2.0f * aspect, 1.0f, 1048576.0f);
}

Matrix Camera::getView() const
{
    Vec3 up(std::sin(roll), std::cos(roll), 0.0f);
    return matrixLookAtLH(Vec3(renderEye.x, renderEye.y, renderEye.z),
                          Vec3(renderTarget.x, renderTarget.y, renderTarget.z), up);
}

void Camera::render()
{
    ZeqGraphics* g = device();
    if (!g || !g->dxDevice) return;
    Matrix projection = getProjection();
    Matrix view = getView();
    g->dxDevice->setTransform(GFXTS_PROJECTION, &projection);
    g->dxDevice->setTransform(GFXTS_VIEW, &view);
}

GameCamera::GameCamera(const V3& position)
{
    eye = position;
    target.x = position.x;
    target.y = position.y;
}

void GameCamera::tick(double, double dt)
{
    if (progress >= 1.0f) return;
    blendElapsed += dt;
    // A key without a duration is there at once.
    double p = blendDuration > 0.0 ? blendElapsed / blendDuration : 1.0;
    progress = static_cast<float>(std::clamp(p, 0.0, 1.0));
}

BlenderCamera::BlenderCamera() : baseEye(eye) {}

void BlenderCamera::shake(double amplitude, double duration)
{
    shakeAmplitude = amplitude;
    shakeDuration = duration;
    shakeTime = 0.0;
}

void BlenderCamera::afterContentsTick(double time, double dt)
{
    // Each tick blends afresh from baseEye; starting from the last eye would apply the keys'
    // progress repeatedly.
    V3 p = baseEye;
    ZeqBase* previous = nullptr;
    // List order matters, as each key blends from the result so far: from x = 0, linear keys at
    // 100 and 200, both at progress 0.5, give 50 and then 125.
    for (ChildIterator it(this); !it.bDone; it.next()) {
        ZeqBase* child = it.get<ZeqBase>();
        GameCamera* key = dynamic_cast<GameCamera*>(child);
        if (!key) continue;
        // The tick that uses up the delay does not move the key yet; blending begins with the next
        // one.
        if (key->startDelay > 0.0) {
            key->startDelay -= dt;
        } else {
            key->tick(time, dt);
            p = easeInterpolate(p, key->eye, key->progress, key->easingType);
            // A key that has fully blended in replaces the one before it.
            if (previous && key->progress >= 1.0f) {
                // The removed key lies behind the iterator's current child, and the last key in
                // the list always stays.
                removeChild(previous);
                previous->netDelete();
            }
        }
        previous = key;
    }
    eye = p;
    target.x = p.x;
    target.y = p.y;

    if (shakeTime < shakeDuration) {
        // The clamp lets the final step land exactly on shakeDuration, where the fading factor is
        // 0 and roll returns to 0.
        shakeTime = std::clamp(shakeTime + dt, 0.0, shakeDuration);
        roll = static_cast<float>(std::cos(shakeTime * 32.0) * (shakeDuration - shakeTime) * shakeAmplitude);
    }
    updateRenderView(false);
}
