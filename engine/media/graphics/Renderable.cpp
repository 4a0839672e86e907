// Placed, drawable objects: transforms, bounds, visibility, hit tests and drawing with the
// debug outlines of the bounds.
#include "engine/media/graphics/Renderable.h"

#include "engine/core/properties/PropertyContainer.h"
#include "engine/core/properties/PropertyUColor.h"
#include "engine/core/stream/Packet.h"
#include "engine/core/system/ErrorManager.h"
#include "engine/core/system/ZeqServices.h"
#include "engine/input/PointerDispatcher.h"
#include "engine/media/animation/Camera.h"
#include "engine/media/graphics/Context.h"
#include "engine/media/graphics/VertexBuffer.h"
#include "engine/media/graphics/ZeqGraphics.h"
#include "engine/media/images/Skin.h"

#include <cmath>

// Places a skin in the world and decides whether it is drawn or hit. Position, rotation, scales,
// matrices and skin are the inputs; updateXform derives from them the world matrix, its optional
// inverse and a bounding circle. Drawing culls with that circle against the current context's
// camera, and the hit tests use either the circle or the skin's own shape through the inverse.
// Code that writes an input field directly must therefore call updateXform before the object is
// drawn or tested, as the setters do.
ZEQ_REGISTER_CLASS(Renderable, ZeqBase);

namespace
{
float distanceSq(const V3& a, const V3& b)
{
    float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

void addVector(V3& v, PropertyContainer* container, const UString& name)
{
    auto* group = new PropertyContainer(name, 0);
    PropertyContainer::addFloat(v.x, group, u"x");
    PropertyContainer::addFloat(v.y, group, u"y");
    PropertyContainer::addFloat(v.z, group, u"z");
    container->addChild(group);
}
} // namespace

Renderable::Renderable() = default;

Renderable::~Renderable()
{
    if (bOwnsSkin && pSkin) {
        pSkin->netDelete();
        pSkin = nullptr;
    }
}

void Renderable::netSerialize(Packet& packet)
{
    ZeqBase::netSerialize(packet);
    // The matrices and bounds are derived values, so they are rebuilt here after the fields may
    // have changed.
    if (packet.isReading()) updateXform();
}

void Renderable::addPropertiesTo(PropertyContainer* container)
{
    ZeqBase::addPropertiesTo(container);
    PropertyContainer::addFloat(collisionSensitivity, container, u"collisionSensitivity");
    addVector(position, container, u"position");
    addVector(rotation, container, u"rotation");
    addVector(scale, container, u"scale");
    container->addChild(new PropertyUColor(u"color", 0, color));
    // An owned skin is part of this object and made by it; a shared one is a resource.
    if (!bOwnsSkin) container->addChild(new PropertyPointer(u"pSkin", PROP_RESOURCE, pSkin, Skin::staticClass()));
}

void Renderable::updateXform()
{
    if (zeq) {
        ++zeq->visualUpdates;
        // render compares this stamp with the current frame to mark objects whose transform was
        // just recalculated.
        lastXformFrame = zeq->frameCount;
    }
    calcXform();
    calcBoundingSphere();
}

// Points are row vectors, so each later factor acts after the earlier ones: preMatrix, the skin's
// origin, scale, rotation, postScale, position and finally postMatrix, which therefore also moves
// the position.
void Renderable::calcXform()
{
    xform = preMatrix;
    if (pSkin) pSkin->applyOrigin(xform);
    calcLocalXform(xform);
    xform = matrixMultiply(xform, postMatrix);
    // The inverse is kept only for objects that ask for it, since world2local needs it. A scale of
    // 0 on any axis leaves the matrix without an inverse, so such objects need non-zero scales.
    if (bHasInvXform) {
        if (zeq) ++zeq->inverseTransforms;
        if (!matrixInverse(invXform, xform)) ZEQ_ERROR(u"Matrix inversion failed.");
    }
}

void Renderable::calcLocalXform(Matrix& m)
{
    V3 s = scale;
    bool bApply = true;
    ZeqGraphics* g = zeq ? zeq->pZeqGraphics : nullptr;
    if (scaleMode == 1 && g) {
        // With a screenAspect of 0.6 and a viewportAspect of 0.75, a y scale of 1 becomes 0.8.
        s.y = s.y * (g->screenAspect / g->viewportAspect);
    } else if (scaleMode == 2 && g) {
        s = V3(s.x * g->screenScale.x, s.y * g->screenScale.y, s.z * g->screenScale.z);
    } else if (scaleMode != 1 && scaleMode != 2) {
        // Skips a multiplication that would change nothing. Modes 1 and 2 without graphics do not
        // come here; they apply the plain scale.
        bApply = !(s.x == 1.0f && s.y == 1.0f && s.z == 1.0f);
    }
    if (bApply) m = matrixMultiply(m, matrixScaling(s.x, s.y, s.z));
    if (!(rotation.x == 0.0f && rotation.y == 0.0f && rotation.z == 0.0f))
        m = matrixMultiply(m, matrixRotationYawPitchRoll(rotation.y, rotation.x, rotation.z));
    if (!(postScale.x == 1.0f && postScale.y == 1.0f && postScale.z == 1.0f))
        m = matrixMultiply(m, matrixScaling(postScale.x, postScale.y, postScale.z));
    // Added to the translation row after scaling and rotation, so neither affects it: x 1 with
    // scale 2 and position 10 ends at 12, not 22.
    m[3][0] += position.x;
    m[3][1] += position.y;
    m[3][2] += position.z;
}

void Renderable::calcBoundingSphere()
{
    // The bounds of such objects are never calculated here, which is why the circle tests assert
    // that the flag is off.
    if (bSkipVisibility) return;
    // Without a skin the circle is a single point. Visibility can still pass, but the strict
    // comparisons in the point tests never succeed with radius 0.
    if (!pSkin) {
        boundsCenter = toV3(vec3TransformCoord(Vec3(0, 0, 0), xform));
        boundsRadius = 0.0f;
        return;
    }
    boundsCenter = toV3(vec3TransformCoord(toVec3(pSkin->center), xform));
    V3 c = toV3(vec3TransformCoord(toVec3(pSkin->getCenter()), xform));
    // Measured between two skin points after the transform, so the scale is already included:
    // points 5 apart under a uniform scale of 2 give a radius of 10.
    boundsRadius = std::sqrt(distanceSq(c, boundsCenter));
}

// Tests the circle's bounding square against the view rectangle at the object's own depth;
// touching the edge counts as visible. At distance 400 with aspect 0.6 the half sizes are 400 and
// 240, so with the target at x 0 a radius of 10 is still visible at x 405 but not at 415. Behind
// the eye the half sizes turn negative, and only a radius at least as large as that distance can
// pass.
bool Renderable::isVisibleFrom(const V3& eye, const V3& target, float aspect) const
{
    const V3& c = boundsCenter;
    float d = c.z - eye.z;
    float w = d;
    float h = aspect * d;
    float r = boundsRadius;
    return target.x - w <= c.x + r && c.x - r <= target.x + w && c.y - r <= target.y + h && target.y - h <= c.y + r;
}

void Renderable::calcVisibility()
{
    Context* context = zeq ? zeq->currentContext : nullptr;
    Camera* camera = context ? context->camera : nullptr;
    // Drawing outside any context (a screenshot of a single object, a tool) has no view to cull by.
    if (bSkipVisibility || !camera) {
        bVisible = true;
        return;
    }
    // The stored eye and target, not the pixel-snapped ones the camera renders with.
    bVisible = isVisibleFrom(camera->eye, camera->target, camera->aspect);
}

void Renderable::setupColorStages()
{
    ZeqGraphics* g = zeq ? zeq->pZeqGraphics : nullptr;
    if (!g || !g->dxDevice || g->bAlphaCapture) return;
    // Colour and alpha are judged separately, since multiplying by full white or full alpha
    // changes nothing: 0x80FFFFFF passes the colour through and modulates only the alpha.
    bool bWhite = (color & 0x00FFFFFFu) == 0x00FFFFFFu;
    bool bOpaque = (color & 0xFF000000u) == 0xFF000000u;
    g->dxDevice->setTextureStageState(0, GFXTSS_COLOROP, bWhite ? GFXTOP_SELECTARG1 : GFXTOP_MODULATE);
    g->dxDevice->setTextureStageState(0, GFXTSS_ALPHAOP, bOpaque ? GFXTOP_SELECTARG1 : GFXTOP_MODULATE);
}

void Renderable::render()
{
    if (bHidden) return;
    calcVisibility();
    if (zeq) ++zeq->renderablesVisited;
    if (!bVisible) return;
    if (zeq) ++zeq->renderablesDrawn;
    setupColorStages();
    ZeqGraphics* g = zeq ? zeq->pZeqGraphics : nullptr;
    if (!g || !g->dxDevice) return;
    // The debug bits are shared by the whole program but switched on below for this object alone,
    // while its skin draws. Any return added before the end must put the old value back.
    int keptDebugLevel = zeq->debugLevel;
    if ((zeq->debugLevel & 0x80) && lastXformFrame == zeq->frameCount) zeq->debugLevel |= 0x40;
    if (!zeq->bRelease && zeq->pPointerDispatcher) {
        // The object under the pointer shows its collision circle and a light overlay, the focused
        // one its outline.
        if (zeq->pPointerDispatcher->getHover() == this) zeq->debugLevel |= 0x10 | 0x40;
        if (zeq->pPointerDispatcher->getFocus() == this) zeq->debugLevel |= 0x08;
    }
    g->dxDevice->setTransform(GFXTS_WORLD, &xform);
    if (pSkin) pSkin->render(this);
    // 0x30 covers both outlines: 0x10 the collision circle and 0x20 the bounds. Both need a
    // calculated bounding circle.
    if (!bSkipVisibility && (zeq->debugLevel & 0x30)) {
        // The outline vertices are already in world coordinates, so the object's own matrix must
        // not be applied to them again.
        Matrix identity = matrixIdentity();
        g->dxDevice->setTransform(GFXTS_WORLD, &identity);
        const V3& c = boundsCenter;
        float z = position.z;
        uint32_t alpha = color >> 24;
        if (zeq->debugLevel & 0x10) {
            // A line list joins vertices in pairs, so the 64 points make 32 separate dashes around
            // the circle.
            VertexBuffer circle(64);
            float radius = boundsRadius * collisionSensitivity;
            for (int k = 1; k <= 64; ++k) {
                float a = static_cast<float>(k) * 6.28f / 64.0f;
                circle.vertices[k - 1] = {
                    c.x + radius * std::cos(a), c.y + radius * std::sin(a), z, ((alpha / 2) << 24) | 0x00FF0000u, 0, 0};
            }
            circle.upload();
            circle.draw(nullptr, VertexBuffer::LINE_LIST, 0, -1);
        }
        if (zeq->debugLevel & 0x20) {
            // 64 vertices for the dashed circle and four for two crossing diagonals, which mark
            // the position; it may lie away from the centre of the bounds.
            VertexBuffer bounds(68);
            uint32_t halfColor = (color & 0x00FFFFFFu) | ((alpha / 2) << 24);
            for (int k = 0; k < 64; ++k) {
                float a = static_cast<float>(k) * 6.28f / 64.0f;
                bounds.vertices[k] = {
                    c.x + boundsRadius * std::cos(a), c.y + boundsRadius * std::sin(a), z, halfColor, 0, 0};
            }
            float x = position.x, y = position.y;
            bounds.vertices[64] = {x - 3, y - 3, z, 0x80FFFFFFu, 0, 0};
            bounds.vertices[65] = {x + 3, y + 3, z, 0x80FFFFFFu, 0, 0};
            bounds.vertices[66] = {x - 3, y + 3, z, 0x80FFFFFFu, 0, 0};
            bounds.vertices[67] = {x + 3, y - 3, z, 0x80FFFFFFu, 0, 0};
            bounds.upload();
            bounds.draw(nullptr, VertexBuffer::LINE_LIST, 0, -1);
        }
    }
    zeq->debugLevel = keptDebugLevel;
}

bool Renderable::isMouseInside()
{
    // Answers false instead of letting world2local assert. Past this point the object must have a
    // context above it, whose pointer is already in that context's camera space.
    if (bSkipVisibility || !bHasInvXform) return false;
    return isPointInside(static_cast<Context*>(findContext())->pointerPosition);
}

// Takes a world point and asks the skin for its exact shape, so an object with a skin needs
// bHasInvXform here.
bool Renderable::isPointInside(const V3& p)
{
    if (!pSkin) return false;
    V3 q = world2local(p);
    return pSkin->isPointInside(q.x, q.y);
}

// Compares squares to avoid a root, and a point exactly on the rim is outside. Depth counts too:
// with radius 50 and the centre at z 30, a point at z 0 that is 40 to the side gives 1600 + 900 =
// 2500 and misses.
bool Renderable::isPointInsideBounds(const V3& p, float factor)
{
    ZEQ_ASSERT(!bSkipVisibility);
    float r = boundsRadius * factor;
    return distanceSq(p, boundsCenter) < r * r;
}

bool Renderable::isPointInsideCollisionBounds(const V3& p)
{
    ZEQ_ASSERT(!bSkipVisibility);
    float r = boundsRadius * collisionSensitivity;
    return distanceSq(p, boundsCenter) < r * r;
}

bool Renderable::collide(Renderable* other)
{
    // clang-format off
    ZEQ_ASSERT(!bSkipVisibility && !other->bSkipVisibility);
    // clang-format on
    if (zeq) ++zeq->collisionTests;
    // Each radius is scaled by its own object's sensitivity: 10 at 0.5 and 20 at 1 collide when
    // the centres are less than 25 apart.
    float r = boundsRadius * collisionSensitivity + other->boundsRadius * other->collisionSensitivity;
    return distanceSq(boundsCenter, other->boundsCenter) < r * r;
}

V3 Renderable::local2world(const V3& p)
{
    V3 q = pSkin ? pSkin->deformPoint(p) : p;
    return toV3(vec3TransformCoord(toVec3(q), xform));
}

// Undoes local2world in reverse order: first the matrix, then the skin's deformation.
V3 Renderable::world2local(const V3& p)
{
    ZEQ_ASSERT(bHasInvXform);
    V3 q = toV3(vec3TransformCoord(toVec3(p), invXform));
    return pSkin ? pSkin->undeformPoint(q) : q;
}

void Renderable::setPosition(const V3& p)
{
    position = p;
    updateXform();
}

void Renderable::setScale(const V3& s)
{
    scale = s;
    updateXform();
}

void Renderable::setScaleXY(float s)
{
    scale.x = s;
    scale.y = s;
    updateXform();
}

void Renderable::setPostScale(const V3& s)
{
    postScale = s;
    updateXform();
}

void Renderable::setPostScaleXY(float s)
{
    postScale.x = s;
    postScale.y = s;
    updateXform();
}

void Renderable::setPreMatrix(const Matrix& m)
{
    preMatrix = m;
    updateXform();
}

void Renderable::setPostMatrix(const Matrix& m)
{
    postMatrix = m;
    updateXform();
}

void Renderable::setSkin(Skin* skin)
{
    // Setting the same skin again recalculates nothing, so a change inside the skin itself needs a
    // direct updateXform call.
    if (skin == pSkin) return;
    pSkin = skin;
    updateXform();
}

// Changes several inputs with one recalculation, where separate setters would each run their own.
// A null argument keeps the present value, so a skin can be removed only through setSkin.
void Renderable::setPlacement(Skin* skin, const V3* p, const V3* r, const V3* s, const Matrix* pre, const Matrix* post)
{
    if (skin) pSkin = skin;
    if (p) position = *p;
    if (r) rotation = *r;
    if (s) scale = *s;
    if (pre) preMatrix = *pre;
    if (post) postMatrix = *post;
    updateXform();
}
