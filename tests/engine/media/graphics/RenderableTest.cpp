// Renderable placement: the local matrix, bounds, hit tests, collisions and their failures; its
// properties; and whole engine frames: culling against the context's camera, picking at the
// context's pointer, and the debug marks of the hovered and focused objects.
#include "support/GraphicsFixture.h"

#include "engine/core/files/ResourceManager.h"
#include "engine/core/object/ChildIterator.h"
#include "engine/core/properties/PropertyContainer.h"
#include "engine/core/stream/Packet.h"
#include "engine/input/PointerDispatcher.h"
#include "engine/input/ZeqInput.h"
#include "engine/media/animation/Camera.h"
#include "engine/media/graphics/CapturedImage.h"
#include "engine/media/graphics/Context.h"
#include "engine/media/graphics/Renderable.h"
#include "engine/media/images/Quad.h"
#include "engine/media/images/Skin.h"
#include "engine/runtime/WMhooks.h"
#include "support/TestEngine.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using graphicstest::adapter;
using graphicstest::GraphicsFixture;

namespace
{
Skin* skin50x30()
{
    auto* s = new Skin();
    s->width = 50;
    s->height = 30;
    return s;
}
} // namespace

TEST(RenderableTest, BoundsFollowSkinOnlyAfterUpdate)
{
    Renderable r;
    r.pSkin = skin50x30();
    r.bOwnsSkin = true;
    EXPECT_EQ(r.boundsRadius, 0.0f);
    EXPECT_EQ(r.boundsCenter, V3(0, 0, 0));
    r.setPosition(V3(100, 20, 0));
    EXPECT_FLOAT_EQ(r.boundsRadius, std::sqrt(25.0f * 25.0f + 15.0f * 15.0f));
    EXPECT_EQ(r.boundsCenter, V3(100, 20, 0));
}

TEST(RenderableTest, LocalMatrixSkipsExactIdentitiesOnly)
{
    Renderable a;
    a.setScale(V3(1, 1, 1.0001f));
    EXPECT_FLOAT_EQ(a.xform[2][2], 1.0001f);
    Renderable b;
    b.setScale(V3(2, 3, 1));
    b.setPosition(V3(10, 20, 30));
    // Scale, then move: hand-worked.
    EXPECT_EQ(b.xform, matrixMultiply(matrixScaling(2, 3, 1), matrixTranslation(10, 20, 30)));
    // Roll only rotates about z; pitch tilts about x.
    Renderable roll;
    roll.rotation = V3(0, 0, 0.5f);
    roll.updateXform();
    EXPECT_EQ(roll.xform, matrixRotationZ(0.5f));
    Renderable pitch;
    pitch.rotation = V3(0.5f, 0, 0);
    pitch.updateXform();
    EXPECT_EQ(pitch.xform, matrixRotationX(0.5f));
    // Post-scale comes after the rotation; the pre-matrix before everything, the post-matrix after.
    Renderable c;
    c.rotation = V3(0, 0, 0.5f);
    c.postScale = V3(2, 2, 2);
    c.preMatrix = matrixTranslation(1, 0, 0);
    c.postMatrix = matrixTranslation(0, 5, 0);
    c.setPosition(V3(7, 0, 0));
    Matrix expected = matrixMultiply(matrixTranslation(1, 0, 0), matrixRotationZ(0.5f));
    expected = matrixMultiply(expected, matrixScaling(2, 2, 2));
    expected[3][0] += 7;
    expected = matrixMultiply(expected, matrixTranslation(0, 5, 0));
    EXPECT_EQ(c.xform, expected);
}

TEST_F(GraphicsFixture, ScaleModesMatchPlainScaleWhenAspectsAgree)
{
    configure({{u"bFullScreen", u"No"}, {u"videoModeWidth", u"800"}});
    ZeqGraphics* g = start(adapter({{1920, 1080}}));
    ASSERT_FLOAT_EQ(g->viewportAspect, g->screenAspect);
    Renderable plain, aspect, screen;
    plain.setScale(V3(2, 3, 4));
    aspect.scaleMode = 1;
    aspect.setScale(V3(2, 3, 4));
    screen.scaleMode = 2;
    screen.setScale(V3(2, 3, 4));
    EXPECT_EQ(aspect.xform, plain.xform);
    EXPECT_EQ(screen.xform, plain.xform);
    // A 640-wide viewport halves screen-scaled items.
    g->screenScale = V3(0.625f, 0.625f, 0.5f);
    screen.updateXform();
    EXPECT_FLOAT_EQ(screen.xform[0][0], 1.25f);
    EXPECT_FLOAT_EQ(screen.xform[2][2], 2.0f);
}

TEST(RenderableTest, SameSkinDoesNotUpdate)
{
    Zeq engine{Zeq::Bare{}};
    Skin skin;
    Renderable r;
    r.setSkin(&skin);
    int updates = engine.visualUpdates;
    r.setSkin(&skin);
    EXPECT_EQ(engine.visualUpdates, updates);
}

TEST(RenderableTest, HitTestsAndCollisionsAreStrict)
{
    Renderable r;
    r.pSkin = skin50x30();
    r.bOwnsSkin = true;
    r.bHasInvXform = true;
    r.setPosition(V3(100, 0, 0));
    struct Row {
        V3 p;
        bool inside;
    } rows[] = {{V3(75, -15, 0), true}, {V3(125, 0, 0), false}, {V3(100, 15, 0), false}, {V3(100, 0, 0), true}};
    for (const Row& row : rows)
        EXPECT_EQ(r.isPointInside(row.p), row.inside) << row.p.x << "," << row.p.y;
    EXPECT_EQ(r.world2local(V3(110, 5, 0)), V3(10, 5, 0));
    EXPECT_EQ(r.local2world(V3(10, 5, 0)), V3(110, 5, 0));

    Renderable a, b;
    a.boundsRadius = 10;
    b.boundsRadius = 5;
    b.boundsCenter = V3(15, 0, 0);
    EXPECT_FALSE(a.collide(&b));
    b.boundsCenter = V3(14.5f, 0, 0);
    EXPECT_TRUE(a.collide(&b));
    b.collisionSensitivity = 0.5f;
    EXPECT_FALSE(a.collide(&b));
    EXPECT_FALSE(a.isPointInsideBounds(V3(10, 0, 0), 1.0f));
    EXPECT_TRUE(a.isPointInsideBounds(V3(10, 0, 0), 1.01f));
}

TEST(RenderableTest, FailuresAreFatal)
{
    Renderable r;
    r.bHasInvXform = true;
    EXPECT_FATAL(r.setScale(V3(1, 0, 1)), "Matrix inversion failed.");
    EXPECT_FATAL(r.setScale(V3(1, 0, 1)), "Renderable::calcXform");
    Renderable s;
    EXPECT_FATAL(s.world2local(V3(0, 0, 0)), "bHasInvXform");
    s.bSkipVisibility = true;
    EXPECT_FATAL(s.isPointInsideBounds(V3(0, 0, 0), 1.0f), "!bSkipVisibility");
    EXPECT_FATAL(s.isPointInsideCollisionBounds(V3(0, 0, 0)), "!bSkipVisibility");
    Renderable t;
    EXPECT_FATAL(t.collide(&s), "!bSkipVisibility && !other->bSkipVisibility");
}

TEST_F(GraphicsFixture, HiddenObjectsAreNeitherVisitedNorDrawn)
{
    configure({{u"bFullScreen", u"No"}, {u"videoModeWidth", u"800"}});
    start(adapter({{1920, 1080}}));
    Renderable r;
    r.bHidden = true;
    r.render();
    EXPECT_EQ(engine->renderablesVisited, 0);
    r.bHidden = false;
    r.render();
    EXPECT_EQ(engine->renderablesVisited, 1);
    EXPECT_EQ(engine->renderablesDrawn, 1);
    // The camera test: a sphere partly inside is visible, one wholly outside is not.
    r.boundsCenter = V3(405, 0, 0);
    r.boundsRadius = 10;
    EXPECT_TRUE(r.isVisibleFrom(V3(0, 0, -400), V3(0, 0, 0), 0.6f));
    r.boundsCenter = V3(0, 251, 0);
    EXPECT_FALSE(r.isVisibleFrom(V3(0, 0, -400), V3(0, 0, 0), 0.6f));
}

namespace
{

// The properties of a tree, depth first, as "name kind flags" lines, nested names joined by ".".
void listProperties(Property* p, const std::string& prefix, std::vector<std::string>& out)
{
    for (ChildIterator it(p); !it.bDone; it.next()) {
        auto* child = it.get<Property>();
        std::string name = prefix + wideToUtf8(child->getName());
        char flags[16];
        std::snprintf(flags, sizeof flags, "%#x", static_cast<unsigned>(child->flags));
        out.push_back(name + " " + wideToUtf8(child->getClass()->getName()) + " " + flags);
        listProperties(child, name + ".", out);
    }
}

std::vector<std::string> propertiesOf(Renderable& r)
{
    std::unique_ptr<PropertyContainer> properties(r.getProperties());
    std::vector<std::string> out;
    listProperties(properties.get(), "", out);
    return out;
}

} // namespace

TEST(RenderableTest, PropertiesFollowThoseOfZeqBaseInOrder)
{
    Renderable r;
    std::vector<std::string> got = propertiesOf(r);
    // objectUID and the state group come from ZeqBase.
    ASSERT_GE(got.size(), 7u);
    EXPECT_EQ(got[0], "objectUID PropertyInt 0x3");
    std::vector<std::string> own(got.begin() + 6, got.end());
    std::vector<std::string> expected = {
        "collisionSensitivity PropertyFloat 0",
        "position PropertyContainer 0",
        "position.x PropertyFloat 0",
        "position.y PropertyFloat 0",
        "position.z PropertyFloat 0",
        "rotation PropertyContainer 0",
        "rotation.x PropertyFloat 0",
        "rotation.y PropertyFloat 0",
        "rotation.z PropertyFloat 0",
        "scale PropertyContainer 0",
        "scale.x PropertyFloat 0",
        "scale.y PropertyFloat 0",
        "scale.z PropertyFloat 0",
        "color PropertyUColor 0",
        "pSkin PropertyPointer 0x20",
    };
    EXPECT_EQ(own, expected);

    // The fields they are bound to, as the inspector shows them.
    r.position = V3(1.5f, -2, 0);
    r.rotation = V3(0, 0, 0.5f);
    r.color = 0x80FF0000u;
    std::unique_ptr<PropertyContainer> properties(r.getProperties());
    UString description = properties->getDescription();
    EXPECT_NE(description.find(u",collisionSensitivity:1.0,position(x:1.5,y:-2.0,z:0.0),rotation(x:0.0,y:0.0,z:0.5),"
                               u"scale(x:1.0,y:1.0,z:1.0),color:80ff0000,pSkin:NULL)"),
              UString::npos)
        << wideToUtf8(description);
    auto* skin = static_cast<PropertyPointer*>(properties->getLastChild());
    EXPECT_EQ(skin->pointeeClass, Skin::staticClass());

    // A skin of its own is made by the object, not looked up: no pSkin.
    Renderable owner;
    owner.bOwnsSkin = true;
    got = propertiesOf(owner);
    EXPECT_EQ(got.back(), "color PropertyUColor 0");
}

TEST(RenderableTest, PacketsCarryThePlacementAndTheSkinByName)
{
    Zeq engine{Zeq::Bare{}};
    ResourceManager resources;
    Skin skin;
    skin.width = 40;
    skin.height = 20;
    resources.addResource(&skin, u"ship:0");

    Renderable r;
    r.bHasInvXform = true;
    r.collisionSensitivity = 0.5f;
    r.rotation = V3(0, 0, 0.25f);
    r.scale = V3(2, 2, 1);
    r.color = 0x80112233u;
    r.setPlacement(&skin, nullptr, nullptr, nullptr, nullptr, nullptr);
    r.setPosition(V3(10, 20, 0));

    Packet packet(0, 256);
    packet.pResources = &resources;
    r.netSerialize(packet);
    // The declaration order is the format: the state, then the 4-byte floats and colour of this
    // class, then the skin's name.
    const uint8_t* bytes = packet.data();
    const uint8_t expectedStart[] = {0x00, 0x00, 0x00,       // state, timeInState
                                     0x00, 0x00, 0x00, 0x3F, // collisionSensitivity 0.5
                                     0x00, 0x00, 0x20, 0x41, 0x00, 0x00, 0xA0, 0x41, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                     0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x3E, 0x00, 0x00, 0x00, 0x40,
                                     0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x80, 0x3F, 0x33, 0x22, 0x11, 0x80, // colour
                                     0x06}; // length of "ship:0"
    ASSERT_GE(packet.getLength(), static_cast<int32_t>(sizeof expectedStart));
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + sizeof expectedStart),
              std::vector<uint8_t>(expectedStart, expectedStart + sizeof expectedStart));

    packet.rewindToRead();
    Renderable back;
    back.bHasInvXform = true;
    back.netSerialize(packet);
    EXPECT_FALSE(packet.hasReadError());
    EXPECT_EQ(back.pSkin, &skin);
    EXPECT_EQ(back.position, V3(10, 20, 0));
    EXPECT_EQ(back.color, 0x80112233u);
    EXPECT_EQ(back.collisionSensitivity, 0.5f);
    // Reading placed the object: its matrices and bounds are those of the original.
    EXPECT_EQ(back.xform, r.xform);
    EXPECT_EQ(back.invXform, r.invXform);
    EXPECT_EQ(back.boundsCenter, r.boundsCenter);
    EXPECT_EQ(back.boundsRadius, r.boundsRadius);
}

namespace
{

// An untextured quad of one colour that can be picked, recording the events it receives.
class Shape : public Renderable
{
public:
    Shape(float w, float h, UColor c, const V3& at)
    {
        auto* quad = new Quad();
        quad->setSize(w, h);
        pSkin = quad;
        bOwnsSkin = true;
        bHasInvXform = true;
        color = c;
        setPosition(at);
    }
    bool onEvent(ObjectEvent* event) override
    {
        events.push_back(event->type);
        return true;
    }
    bool received(int32_t type) const { return std::find(events.begin(), events.end(), type) != events.end(); }
    std::vector<int32_t> events;
};

// A whole engine on a root context; frames run as the program runs them.
class RenderableFrames : public ::testing::Test
{
protected:
    void SetUp() override
    {
        engine =
            std::make_unique<testsupport::TestEngine>(::testing::UnitTest::GetInstance()->current_test_info()->name());
        root = new Context();
    }

    void TearDown() override
    {
        delete root;
        engine.reset();
    }

    void frame() { (*engine)->frame(root); }

    // The root drawn as the frame draws it, read back before it is presented.
    std::unique_ptr<CapturedImage> draw()
    {
        ZeqGraphics* g = zeq->pZeqGraphics;
        g->beginFrame();
        g->clear(0xFF000000u);
        root->renderEntry();
        return std::unique_ptr<CapturedImage>(g->captureBackBuffer());
    }

    // The back-buffer pixel showing the virtual-screen point (x, y), y counted from the bottom.
    static uint32_t pixelAt(CapturedImage& image, float x, float y)
    {
        const PixelRect& vp = zeq->pZeqGraphics->viewportRect;
        int px = vp.left + static_cast<int>(x / 800.0f * static_cast<float>(vp.width()));
        int py = vp.top + static_cast<int>((480.0f - y) / 480.0f * static_cast<float>(vp.height()));
        return image.at(px, py) & 0x00FFFFFFu;
    }

    // Pixels of the viewport that are mostly red.
    static int redPixels(CapturedImage& image)
    {
        const PixelRect& vp = zeq->pZeqGraphics->viewportRect;
        int n = 0;
        for (int y = vp.top; y < vp.bottom; ++y)
            for (int x = vp.left; x < vp.right; ++x) {
                uint32_t p = image.at(x, y);
                if (((p >> 16) & 0xFF) >= 0x60 && ((p >> 8) & 0xFF) < 0x20 && (p & 0xFF) < 0x20) ++n;
            }
        return n;
    }

    // The mouse as the window reports it, at a virtual-screen point.
    static V3 window(float x, float y) { return zeq->pZeqInput->screenToWindow(V3(x, y, 0)); }
    static void moveMouse(float x, float y)
    {
        V3 w = window(x, y);
        WMhooks::mouseMove(static_cast<int>(w.x), static_cast<int>(w.y));
    }
    static void click(float x, float y, bool bDown)
    {
        V3 w = window(x, y);
        if (bDown)
            WMhooks::mouseDown(static_cast<int>(w.x), static_cast<int>(w.y), 0);
        else
            WMhooks::mouseUp(static_cast<int>(w.x), static_cast<int>(w.y), 0);
    }

    static void moveCamera(Camera* camera, float x, float y)
    {
        camera->eye.x = camera->target.x = x;
        camera->eye.y = camera->target.y = y;
    }

    std::unique_ptr<testsupport::TestEngine> engine;
    Context* root = nullptr;
};

} // namespace

TEST_F(RenderableFrames, ObjectsOutsideTheCameraAreVisitedButNotDrawn)
{
    // Quads of 50 × 30 have a bounding radius of 29.15; the default camera shows x in [-400, 400].
    auto* red = new Shape(50, 30, 0xFFFF0000u, V3(0, 0, 0));
    auto* green = new Shape(50, 30, 0xFF00FF00u, V3(440, 0, 0)); // wholly right of the view
    auto* blue = new Shape(50, 30, 0xFF0000FFu, V3(420, 0, 0));  // its sphere reaches into the view
    auto* hidden = new Shape(50, 30, 0xFFFFFFFFu, V3(0, 0, 0));
    hidden->bHidden = true;
    for (Shape* s : {red, green, blue, hidden})
        root->addChild(s);

    frame();
    EXPECT_EQ(zeq->renderablesVisited, 3) << "a hidden object is not even visited";
    EXPECT_EQ(zeq->renderablesDrawn, 2);
    EXPECT_TRUE(red->bVisible);
    EXPECT_FALSE(green->bVisible);
    EXPECT_TRUE(blue->bVisible);
    std::unique_ptr<CapturedImage> image = draw();
    EXPECT_EQ(pixelAt(*image, 400, 240), 0xFF0000u);
    EXPECT_EQ(pixelAt(*image, 798, 240), 0x0000FFu);

    // The camera moves 440 to the right: the green quad is in the middle, the red one out of view.
    moveCamera(root->camera, 440, 0);
    frame();
    EXPECT_EQ(zeq->renderablesVisited, 3);
    EXPECT_EQ(zeq->renderablesDrawn, 2);
    EXPECT_FALSE(red->bVisible);
    EXPECT_TRUE(green->bVisible);
    image = draw();
    EXPECT_EQ(pixelAt(*image, 400 + 20, 240), 0x00FF00u); // world x 460: green only
    EXPECT_EQ(pixelAt(*image, 400 - 30, 240), 0x0000FFu); // world x 410: blue only

    // Up and down the view reaches 240 × the camera's aspect.
    moveCamera(root->camera, 0, 0);
    red->setPosition(V3(0, 240 + 29, 0));
    green->setPosition(V3(0, -(240 + 30), 0));
    frame();
    EXPECT_TRUE(red->bVisible);
    EXPECT_FALSE(green->bVisible);
}

TEST_F(RenderableFrames, PointerOverAnObjectHoversItAndTheDispatcherClicksIt)
{
    // World x 50..150, y 20..80; the default camera puts the world origin at the screen centre.
    auto* target = new Shape(100, 60, 0xFFFFFFFFu, V3(100, 50, 0));
    root->addChild(target);
    PointerDispatcher* dispatcher = zeq->pPointerDispatcher;

    moveMouse(400 + 110, 240 + 60);
    frame();
    EXPECT_NEAR(root->pointerPosition.x, 110, 1.0);
    EXPECT_NEAR(root->pointerPosition.y, 60, 1.0);
    EXPECT_TRUE(target->isMouseInside());
    EXPECT_EQ(dispatcher->getHover(), target);

    click(400 + 110, 240 + 60, true);
    frame();
    EXPECT_EQ(dispatcher->getFocus(), target);
    EXPECT_TRUE(target->received(EVENT_FOCUS_GAINED));
    click(400 + 110, 240 + 60, false);
    frame();
    EXPECT_TRUE(target->received(EVENT_CLICK));

    // Off the object: the context's pointer follows, with its motion, and nothing is under it.
    V3 before = root->pointerPosition;
    moveMouse(400 - 200, 240);
    frame();
    EXPECT_NEAR(root->pointerMotion.x, root->pointerPosition.x - before.x, 1e-3);
    EXPECT_NEAR(root->pointerPosition.x, -200, 1.0);
    EXPECT_FALSE(target->isMouseInside());
    EXPECT_EQ(dispatcher->getHover(), nullptr);

    // The pointer lives in the camera's space: centred on the object, the screen centre is over it.
    moveCamera(root->camera, 100, 50);
    moveMouse(400, 240);
    frame();
    EXPECT_NEAR(root->pointerPosition.x, 100, 1.0);
    EXPECT_NEAR(root->pointerPosition.y, 50, 1.0);
    EXPECT_EQ(dispatcher->getHover(), target);

    // Objects that skip visibility or keep no inverse are never under the pointer.
    target->bHasInvXform = false;
    EXPECT_FALSE(target->isMouseInside());
    target->bHasInvXform = true;
    target->bSkipVisibility = true;
    EXPECT_FALSE(target->isMouseInside());
    frame();
    EXPECT_EQ(dispatcher->getHover(), nullptr);
}

namespace
{
// Remembers the debug level in force while it is drawn.
class DebugLevelProbe : public Skin
{
public:
    void render(Renderable*) override { seen = zeq->debugLevel; }
    int seen = -1;
};
} // namespace

TEST_F(RenderableFrames, HoverAndFocusMarksShowOnlyInDebugMode)
{
    auto* probe = new DebugLevelProbe();
    auto* object = new Renderable();
    object->pSkin = probe;
    object->bOwnsSkin = true;
    object->updateXform();
    root->addChild(object);
    auto* other = new Renderable();
    root->addChild(other);
    PointerDispatcher* dispatcher = zeq->pPointerDispatcher;

    struct Row {
        bool bRelease;
        ZeqBase* hover;
        ZeqBase* focus;
        int seen;
    } rows[] = {
        {false, object, nullptr, 0x10 | 0x40},
        {false, nullptr, object, 0x08},
        {false, object, object, 0x08 | 0x10 | 0x40},
        {false, other, other, 0},
        {true, object, object, 0},
    };
    for (const Row& row : rows) {
        zeq->bRelease = row.bRelease;
        zeq->debugLevel = 0x01;
        dispatcher->hover.set(row.hover);
        dispatcher->focus.set(row.focus);
        root->renderEntry();
        EXPECT_EQ(probe->seen, 0x01 | row.seen)
            << row.bRelease << " " << (row.hover == object) << (row.focus == object);
        EXPECT_EQ(zeq->debugLevel, 0x01) << "restored after the object";
    }
    // Bit 0x80 lights up the objects placed in this frame.
    zeq->debugLevel = 0x80;
    dispatcher->hover.set(nullptr);
    dispatcher->focus.set(nullptr);
    object->setPosition(V3(1, 0, 0));
    root->renderEntry();
    EXPECT_EQ(probe->seen, 0x80 | 0x40);
    ++zeq->frameCount;
    root->renderEntry();
    EXPECT_EQ(probe->seen, 0x80);
    zeq->debugLevel = 0;
}

TEST_F(RenderableFrames, HoveredObjectShowsItsCollisionCircleInDebugMode)
{
    auto* target = new Shape(100, 60, 0xFF0000FFu, V3(100, 50, 0));
    root->addChild(target);
    for (bool bRelease : {false, true}) {
        zeq->bRelease = bRelease;
        moveMouse(400 + 100, 240 + 50);
        frame();
        ASSERT_EQ(zeq->pPointerDispatcher->getHover(), target);
        std::unique_ptr<CapturedImage> image = draw();
        EXPECT_EQ(pixelAt(*image, 400 + 100, 240 + 50), 0x0000FFu);
        if (bRelease)
            EXPECT_EQ(redPixels(*image), 0);
        else
            EXPECT_GT(redPixels(*image), 100) << "the dashed red circle around the hovered object";
    }
}
