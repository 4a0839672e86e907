// The default view, the half-pixel shift and pixel snapping, the key-camera blend with its
// replacement rule, the shake, and a frame drawn through a camera's transforms.
#include "support/GraphicsFixture.h"
#include "support/TestEngine.h"

#include "engine/core/object/ClassRecord.h"
#include "engine/input/ZeqInput.h"
#include "engine/media/animation/Camera.h"
#include "engine/media/animation/ContextBlender.h"
#include "engine/media/graphics/CapturedImage.h"
#include "engine/media/graphics/Context.h"
#include "engine/media/graphics/Renderable.h"
#include "engine/media/graphics/VertexBuffer.h"

#include <cmath>
#include <memory>
#include <vector>

using graphicstest::adapter;
using graphicstest::GraphicsFixture;

namespace
{

Vec3 project(const Camera& c, const V3& p)
{
    return vec3TransformCoord(toVec3(p), matrixMultiply(c.getView(), c.getProjection()));
}

class CameraDeviceTest : public GraphicsFixture
{
protected:
    ZeqGraphics* startWindowed800()
    {
        configure({{u"bFullScreen", u"No"}, {u"videoModeWidth", u"800"}});
        ZeqGraphics* g = start(adapter({{1920, 1080}}));
        g->beginFrame();
        return g;
    }
};

} // namespace

TEST(CameraTest, DefaultCameraShowsTheVirtualScreenOnPlaneZero)
{
    Camera c;
    EXPECT_EQ(c.eye, V3(0, 0, -400));
    EXPECT_EQ(c.target, V3(0, 0, 0));
    EXPECT_EQ(c.aspect, 0.6f);
    EXPECT_EQ(c.renderEye, c.eye); // no device: no half-pixel shift
    struct Row {
        V3 world;
        float ndcX, ndcY;
    };
    const Row rows[] = {
        {V3(-400, 240, 0), -1, 1},
        {V3(400, -240, 0), 1, -1},
        {V3(0, 0, 0), 0, 0},
        {V3(200, 120, 0), 0.5f, 0.5f},
        // Farther planes show more: 800 units behind z = 0 the view is three times as wide.
        {V3(1200, 0, 800), 1, 0},
    };
    for (const Row& r : rows) {
        Vec3 n = project(c, r.world);
        EXPECT_NEAR(n.x, r.ndcX, 1e-5f) << r.world.x << "," << r.world.y;
        EXPECT_NEAR(n.y, r.ndcY, 1e-5f) << r.world.x << "," << r.world.y;
    }
}

TEST(CameraTest, RollTurnsTheUpVector)
{
    Camera c;
    c.roll = 1.57079637f;
    // With up along +x, a point to the right of the target appears at the top of the view.
    Vec3 n = project(c, V3(240, 0, 0));
    EXPECT_NEAR(n.x, 0.0f, 1e-5f);
    EXPECT_NEAR(n.y, 1.0f, 1e-5f);
}

TEST(CameraTest, RegisteredAsCameraAndBlenderReportsCamera)
{
    EXPECT_EQ(Camera::staticClass()->classId, classIdOf(u"Camera"));
    EXPECT_EQ(Camera::staticClass()->parent, ZeqBase::staticClass());
    BlenderCamera b;
    GameCamera k;
    EXPECT_EQ(b.getClass(), Camera::staticClass());
    EXPECT_EQ(k.getClass(), Camera::staticClass());
}

TEST_F(CameraDeviceTest, HalfPixelShiftFollowsTheViewportAndSnapTruncates)
{
    ZeqGraphics* g = startWindowed800();
    ASSERT_EQ(g->viewportWidth, 800);
    ASSERT_EQ(g->viewportHeight, 480);
    Camera c;
    EXPECT_EQ(c.renderEye, V3(0.5f, -0.5f, -400));
    EXPECT_EQ(c.renderTarget, V3(0.5f, -0.5f, 0));

    c.eye.x = -10.7f;
    c.eye.y = 3.9f;
    c.target.x = -10.7f;
    c.tick(0, 0);
    EXPECT_EQ(c.renderEye, V3(-10 + 0.5f, 3 - 0.5f, -400));
    EXPECT_EQ(c.renderTarget.x, -10 + 0.5f);
    c.bSnapToPixels = false;
    c.tick(0, 0);
    EXPECT_EQ(c.renderEye.x, -10.7f + 0.5f);

    g->viewportWidth = 1600;
    g->viewportHeight = 960;
    c.eye = V3(0, 0, -400);
    c.tick(0, 0);
    EXPECT_EQ(c.renderEye, V3(0.25f, -0.25f, -400));
}

TEST_F(CameraDeviceTest, RenderSetsTransformsThatPutTheScreenCornersOnPixels)
{
    ZeqGraphics* g = startWindowed800();
    Camera c;
    c.render();
    Matrix proj, view;
    g->dxDevice->getTransform(GFXTS_PROJECTION, &proj);
    g->dxDevice->getTransform(GFXTS_VIEW, &view);
    EXPECT_EQ(proj, c.getProjection());
    EXPECT_EQ(view, c.getView());
    drawFilledRect(FloatRect{-400, 240, -398, 238}, 0xFF00FF00);
    drawFilledRect(FloatRect{398, -238, 400, -240}, 0xFFFF0000);
    std::unique_ptr<CapturedImage> image(g->captureBackBuffer());
    EXPECT_EQ(image->at(0, 0), 0xFF00FF00u);
    EXPECT_EQ(image->at(1, 1), 0xFF00FF00u);
    EXPECT_EQ(image->at(2, 2), 0xFF000000u);
    EXPECT_EQ(image->at(799, 479), 0xFFFF0000u);
    EXPECT_EQ(image->at(797, 477), 0xFF000000u);
}

TEST(BlenderCameraTest, WithoutKeysTheEyeStaysAtTheBase)
{
    BlenderCamera b;
    b.baseEye = V3(10, 20, -400);
    b.afterContentsTick(0, 0.1);
    EXPECT_EQ(b.eye, V3(10, 20, -400));
    EXPECT_EQ(b.target, V3(10, 20, 0)); // z of the target kept
    EXPECT_EQ(b.renderEye, b.eye);
}

TEST(BlenderCameraTest, AFinishedKeyReplacesTheOneBeforeIt)
{
    BlenderCamera b;
    auto* first = new GameCamera(V3(100, 0, -400));
    first->easingType = 1;
    first->progress = 1.0f;
    b.addChild(first);
    auto* second = new GameCamera(V3(300, 40, -400));
    second->easingType = 1;
    second->blendElapsed = 0.25;
    b.addChild(second);

    // The second key is half way in: the eye is half way from the first key's result.
    b.afterContentsTick(0, 0.25);
    EXPECT_EQ(second->progress, 0.5f);
    EXPECT_EQ(b.eye, V3(200, 20, -400));
    EXPECT_EQ(b.target, V3(200, 20, 0));
    EXPECT_EQ(b.countChildren(), 2);

    // Once it is fully in, the first key is destroyed in the same frame.
    b.afterContentsTick(0, 0.5);
    EXPECT_EQ(second->progress, 1.0f);
    EXPECT_EQ(b.eye, V3(300, 40, -400));
    EXPECT_EQ(b.countChildren(), 1);
    EXPECT_EQ(b.getFirstChild(), second);
    // The last key stays.
    b.afterContentsTick(0, 0.5);
    EXPECT_EQ(b.countChildren(), 1);
    EXPECT_EQ(b.eye, V3(300, 40, -400));
}

TEST(BlenderCameraTest, AWaitingKeyCountsDownAndStillReplacesItsPredecessorLater)
{
    BlenderCamera b;
    b.baseEye = V3(0, 0, -400);
    auto* first = new GameCamera(V3(100, 0, -400));
    first->progress = 1.0f;
    b.addChild(first);
    auto* second = new GameCamera(V3(-100, 0, -400));
    second->startDelay = 0.3;
    second->blendDuration = 0.0;
    b.addChild(second);
    b.afterContentsTick(0, 0.2);
    EXPECT_EQ(b.eye, V3(100, 0, -400));
    EXPECT_NEAR(second->startDelay, 0.1, 1e-12);
    EXPECT_EQ(b.countChildren(), 2);
    b.afterContentsTick(0, 0.2);
    EXPECT_EQ(b.countChildren(), 2); // the delay ran out this frame: no effect yet
    b.afterContentsTick(0, 0.2);
    EXPECT_EQ(b.countChildren(), 1);
    EXPECT_EQ(b.eye, V3(-100, 0, -400));
}

TEST(BlenderCameraTest, ShakeRollsAndFadesToExactlyZero)
{
    BlenderCamera b;
    b.shake(0.1, 0.5);
    b.afterContentsTick(0, 0.01);
    EXPECT_EQ(b.roll, static_cast<float>(std::cos(0.32) * (0.5 - 0.01) * 0.1));
    EXPECT_NEAR(b.roll, 0.0465125f, 1e-6f);
    for (int i = 0; i < 48; ++i)
        b.afterContentsTick(0, 0.01);
    EXPECT_NE(b.roll, 0.0f);
    b.afterContentsTick(0, 0.05); // reaches 0.5 s
    EXPECT_EQ(b.roll, 0.0f);
    EXPECT_EQ(b.shakeTime, 0.5);
    b.afterContentsTick(0, 0.05);
    EXPECT_EQ(b.roll, 0.0f);
    // Setting new values restarts it.
    b.shake(0.2, 1.0);
    b.afterContentsTick(0, 0.25);
    EXPECT_EQ(b.roll, static_cast<float>(std::cos(8.0) * 0.75 * 0.2));
}

TEST(GameCameraTest, ProgressFollowsTheBlendDuration)
{
    GameCamera k(V3(5, 6, -300));
    EXPECT_EQ(k.eye, V3(5, 6, -300));
    EXPECT_EQ(k.target, V3(5, 6, 0));
    EXPECT_EQ(k.easingType, 6);
    k.blendDuration = 2.0;
    k.tick(0, 0.5);
    EXPECT_EQ(k.progress, 0.25f);
    k.tick(0, 5.0);
    EXPECT_EQ(k.progress, 1.0f);
    k.tick(0, 5.0);
    EXPECT_EQ(k.blendElapsed, 5.5); // stops counting once in
}

namespace
{

// Records, while it is ticked and drawn, what its context's camera and the device hold then.
class CameraProbe : public ZeqBase
{
public:
    void tick(double, double) override
    {
        auto* context = static_cast<Context*>(getParent());
        eyeSeen.push_back(context->camera->eye);
        pointerSeen.push_back(context->pointerPosition);
    }
    void render() override
    {
        if (zeq->pZeqGraphics) zeq->pZeqGraphics->dxDevice->getTransform(GFXTS_VIEW, &viewSeen);
    }
    std::vector<V3> eyeSeen;
    std::vector<V3> pointerSeen;
    Matrix viewSeen{1.0f};
};

} // namespace

TEST(ContextCameraTest, ContextOwnsADefaultCameraAndConvertsPointsBetweenViews)
{
    Context a, b;
    ASSERT_NE(a.camera, nullptr);
    EXPECT_EQ(a.camera->getClass(), Camera::staticClass());
    EXPECT_EQ(a.camera->eye, V3(0, 0, -400));
    EXPECT_EQ(b.convertPositionFrom(&a, 12, -34, 0), V3(12, -34, 0));
    b.camera->eye = V3(0, 0, -800);
    V3 p = b.convertPositionFrom(&a, 10, 20, 0);
    EXPECT_NEAR(p.x, 20.0f, 1e-4f);
    EXPECT_NEAR(p.y, 40.0f, 1e-4f);
}

TEST(ContextCameraTest, BlenderContextIsRegisteredAndBlendsAfterItsContents)
{
    testsupport::TestEngine engine("context-blender");
    ContextBlender context;
    EXPECT_EQ(ContextBlender::staticClass()->classId, classIdOf(u"ContextBlender"));
    EXPECT_EQ(ContextBlender::staticClass()->parent, Context::staticClass());
    BlenderCamera* camera = context.getBlenderCamera();
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->getClass(), Camera::staticClass());
    auto* key = new GameCamera(V3(100, 50, -400));
    key->progress = 1.0f;
    camera->addChild(key);
    auto* probe = new CameraProbe();
    context.addChild(probe);
    engine->pZeqInput->setPointerPosition(V3(0, 0, 0));

    context.tickEntry(0, 0);
    context.tickEntry(0, 0);
    // The contents see the view of the frame before: the blend runs after them.
    ASSERT_EQ(probe->eyeSeen.size(), 2u);
    EXPECT_EQ(probe->eyeSeen[0], V3(0, 0, -400));
    EXPECT_EQ(probe->eyeSeen[1], V3(100, 50, -400));
    EXPECT_EQ(camera->eye, V3(100, 50, -400));
    EXPECT_EQ(camera->target, V3(100, 50, 0));
    // So does the pointer: the bottom-left corner of the virtual screen in the previous view.
    // (The aspect 0.6f is not exactly 0.6.)
    auto expectNear = [](V3 got, V3 expected) {
        EXPECT_NEAR(got.x, expected.x, 1e-4f);
        EXPECT_NEAR(got.y, expected.y, 1e-4f);
        EXPECT_EQ(got.z, expected.z);
    };
    expectNear(probe->pointerSeen[0], V3(-400, -240, 0));
    expectNear(probe->pointerSeen[1], V3(-300, -190, 0));
    expectNear(context.pointerMotion, V3(100, 50, 0));

    // Drawing sets the camera's transforms for the contents and puts the view back after.
    ZeqGraphics* g = engine->pZeqGraphics;
    Matrix before = matrixTranslation(1, 2, 3);
    g->dxDevice->setTransform(GFXTS_VIEW, &before);
    context.renderEntry();
    EXPECT_EQ(probe->viewSeen, camera->getView());
    Matrix view, projection;
    g->dxDevice->getTransform(GFXTS_VIEW, &view);
    g->dxDevice->getTransform(GFXTS_PROJECTION, &projection);
    EXPECT_EQ(view, before);
    EXPECT_EQ(projection, camera->getProjection());
}
