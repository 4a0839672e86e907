// Contexts: their own time, hooks, camera and pointer.
#include "engine/media/graphics/Context.h"

#include "engine/core/system/ZeqServices.h"
#include "engine/input/ZeqInput.h"
#include "engine/media/animation/Camera.h"
#include "engine/media/graphics/ZeqGraphics.h"
#include "platform/GfxMath.h"

// Runs a scene as a frame around the virtual tickContents and renderContents. Both tick and render
// call the hook before, make this context the current one, run the camera and then the contents,
// restore the previous context and call the hook after. Objects drawn meanwhile find their camera
// through zeq->currentContext. The pointer functions at the end convert between screen and camera
// space.
ZEQ_REGISTER_CLASS(Context, ZeqBase);

Context::Context() : camera(new Camera()) {}

Context::~Context()
{
    delete camera;
    camera = nullptr;
}

void Context::tickEntry(double time, double dt)
{
    tick(time, dt);
}

void Context::renderEntry()
{
    render();
}

void Context::tick(double, double)
{
    // The hook before sees the previous frame's time and step.
    if (preHook) preHook->tick(time, dt);
    // Saved rather than cleared afterwards, because a context may be ticked inside another one,
    // which must be current again on return.
    Context* saved = zeq ? zeq->currentContext : nullptr;
    if (zeq) zeq->currentContext = this;

    double step = ZeqInput::frameDelta();
    double maxStep = zeq ? zeq->maxTickDelta : 0.05;
    // The cap applies before the scale: a step of 0.2 with a cap of 0.05 and a timeScale of 2
    // gives a dt of 0.1.
    if (step > maxStep) step = maxStep;
    dt = step * timeScale;
    time += dt;
    if (lifetime != 0.0 && time > lifetime) bDone = true;

    if (camera) {
        // The camera moves first, so the pointer is converted with this tick's eye and target
        // before the contents use it.
        camera->tick(time, dt);
        updatePointerPosition();
    }
    tickContents(time, dt);
    if (camera) camera->afterContentsTick(time, dt);

    if (zeq) zeq->currentContext = saved;
    if (postHook) postHook->tick(time, dt);
}

void Context::render()
{
    if (preHook) preHook->render();
    Context* saved = zeq ? zeq->currentContext : nullptr;
    if (zeq) zeq->currentContext = this;

    ZeqGraphics* graphics = zeq ? zeq->pZeqGraphics : nullptr;
    GfxDevice* device = graphics ? graphics->dxDevice : nullptr;
    // Transparent black means "do not clear".
    if (clearColour != 0 && graphics) graphics->clear(clearColour);
    // The camera sets the view for this context only; the projection is left as it set it.
    Matrix savedView(1.0f);
    bool bViewSaved = device && device->getTransform(GFXTS_VIEW, &savedView) == GFX_OK;
    if (camera) camera->render();
    renderContents();
    if (bViewSaved) device->setTransform(GFXTS_VIEW, &savedView);

    if (zeq) zeq->currentContext = saved;
    if (postHook) postHook->render();
}

void Context::tickContents(double time, double dt)
{
    // Names the base explicitly: a plain tick call would enter Context::tick again, which calls
    // this method.
    ZeqBase::tick(time, dt);
}

void Context::renderContents()
{
    ZeqBase::render();
}

void Context::addChildContext(Context* child)
{
    child->bDone = false;
    addChild(child);
}

namespace
{
Context::View viewOf(const Camera& camera)
{
    return Context::View{camera.eye, camera.target, camera.aspect};
}

float screenWidth()
{
    return zeq && zeq->pZeqGraphics ? static_cast<float>(zeq->pZeqGraphics->screenWidth) : Context::SCREEN_WIDTH;
}
} // namespace

void Context::updatePointerPosition()
{
    previousPointerPosition = pointerPosition;
    // The input service keeps the pointer on the virtual screen, x from the left, y from the bottom.
    if (camera && zeq && zeq->pZeqInput) {
        const V3& p = zeq->pZeqInput->pointerPosition;
        pointerPosition = pointerInView(viewOf(*camera), p.x, p.y, screenWidth());
    }
    pointerMotion = V3(pointerPosition.x - previousPointerPosition.x, pointerPosition.y - previousPointerPosition.y,
                       -previousPointerPosition.z);
}

// Contexts without cameras share one view, so the point is returned unchanged.
V3 Context::convertPositionFrom(const Context* other, float x, float y, float z) const
{
    if (!camera || !other || !other->camera) return V3(x, y, z);
    return convertBetweenViews(viewOf(*other->camera), viewOf(*camera), x, y, z, screenWidth());
}

// Half the visible width at a distance equals that distance. With eye.z -400, target.z 0, width
// 800 and aspect 0.6, s is 1 and d is 400, so the position (400, 240) lands exactly on the target.
V3 Context::pointerInView(const View& view, float px, float py, float width)
{
    float s = -view.eye.z / (width / 2.0f);
    float d = view.target.z - view.eye.z;
    return V3(px * s + view.target.x - d, py * s + view.target.y - view.aspect * d, 0.0f);
}

// Goes through screen units: a and b are the world units per screen unit at depth z in the two
// views, so z must differ from both eye depths. With targets at the origin and eyes at -400 and
// -800, x 100 at depth 0 is screen 500 and becomes 500 * 2 - 800 = 200.
V3 Context::convertBetweenViews(const View& from, const View& to, float x, float y, float z, float width)
{
    float a = (z - from.eye.z) / (width / 2.0f);
    float b = (z - to.eye.z) / (width / 2.0f);
    float dA = from.target.z - from.eye.z;
    float dB = to.target.z - to.eye.z;
    float sx = (x - (from.target.x - dA)) / a;
    float sy = (y - (from.target.y - from.aspect * dA)) / a;
    return V3(sx * b + to.target.x - dB, sy * b + to.target.y - to.aspect * dB, z);
}
