// The engine's placed, drawable object: position, rotation, scale and tint, a skin that supplies
// the geometry, the world matrix (and on request its inverse) kept up to date, a bounding sphere
// for visibility and collision, and the mapping of points between world and local space.
// Matrices are row-vector ones: p × M, and A × B applies A first.
#pragma once

#include "engine/core/object/ZeqBase.h"
#include "engine/core/text/UColor.h"
#include "engine/core/text/V3.h"
#include "platform/GfxMath.h"

class Skin;

class Renderable : public ZeqBase
{
    ZEQ_DECLARE_CLASS();

public:
    Renderable();
    ~Renderable() override;

    // Nothing when hidden; otherwise counted as visited, and drawn with its skin when it lies in
    // the current context's view.
    void render() override;
    // The skin's hit test at the pointer of the object's context; needs bHasInvXform.
    bool isMouseInside() override;
    void netSerialize(Packet& packet) override;
    // After ZeqBase's: collisionSensitivity, position, rotation, scale (each x, y, z), color, and
    // pSkin by resource name unless the skin belongs to this object.
    void addPropertiesTo(PropertyContainer* container) override;

    virtual void setupColorStages();
    virtual void calcLocalXform(Matrix& m);
    virtual void calcXform();
    virtual void calcBoundingSphere();
    // bVisible: whether the bounding sphere reaches the rectangle that the current context's
    // camera shows at the sphere's depth. Without a current context everything is visible.
    virtual void calcVisibility();
    virtual bool isPointInside(const V3& p);
    virtual bool isPointInsideBounds(const V3& p, float factor);
    virtual bool isPointInsideCollisionBounds(const V3& p);
    virtual bool collide(Renderable* other);
    virtual V3 local2world(const V3& p);
    virtual V3 world2local(const V3& p);
    virtual void updateXform();
    virtual void setScaleXY(float s);
    virtual void setPostScale(const V3& s);
    virtual V3& getPostScale() { return postScale; }
    virtual void setPostScaleXY(float s);
    virtual void setPreMatrix(const Matrix& m);
    virtual void setPostMatrix(const Matrix& m);

    void setPosition(const V3& p);
    void setScale(const V3& s);
    void setSkin(Skin* skin);
    // Every non-null argument is stored, then one updateXform.
    void setPlacement(Skin* skin, const V3* position, const V3* rotation, const V3* scale, const Matrix* preMatrix,
                      const Matrix* postMatrix);
    // The sphere-against-rectangle test against a camera's eye, target and aspect.
    bool isVisibleFrom(const V3& eye, const V3& target, float aspect) const;

    Matrix xform{1.0f};
    Matrix invXform{1.0f};
    V3 boundsCenter;
    UColor color = 0xFFFFFFFFu;
    float boundsRadius = 0.0f;
    float collisionSensitivity = 1.0f;
    bool bHidden = false;
    bool bOwnsSkin = false;
    bool bHasInvXform = false;
    Matrix preMatrix{1.0f};
    Matrix postMatrix{1.0f};
    Skin* pSkin = nullptr;
    V3 position;
    V3 rotation;
    V3 scale{1.0f, 1.0f, 1.0f};
    V3 postScale{1.0f, 1.0f, 1.0f};
    int32_t scaleMode = 0;
    int32_t lastXformFrame = -1;
};

inline Vec3 toVec3(const V3& v)
{
    return Vec3(v.x, v.y, v.z);
}

inline V3 toV3(const Vec3& v)
{
    return V3(v.x, v.y, v.z);
}
