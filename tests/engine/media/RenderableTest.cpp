// Renderable placement: the local matrix, bounds, hit tests, collisions and their failures.
#include "GraphicsFixture.h"

#include "engine/media/Renderable.h"
#include "engine/media/Skin.h"

#include <cmath>

using graphicstest::adapter;
using graphicstest::GraphicsFixture;

namespace
{
// Each call allocates a new skin; both users store it in a Renderable and set bOwnsSkin. Half of
// 50 by 30 is 25 by 15, the extents that the bounds and hit tests below rely on.
Skin* skin50x30()
{
    auto* s = new Skin();
    s->width = 50;
    s->height = 30;
    return s;
}
} // namespace

TEST(Renderable, BoundsFollowSkinOnlyAfterUpdate)
{
    Renderable r;
    r.pSkin = skin50x30();
    r.bOwnsSkin = true;
    // Assigning pSkin directly recomputes nothing, so the bounds are still those of an empty
    // object.
    EXPECT_EQ(r.boundsRadius, 0.0f);
    EXPECT_EQ(r.boundsCenter, V3(0, 0, 0));
    r.setPosition(V3(100, 20, 0));
    // The radius reaches from the centre to a corner: sqrt(625 + 225), about 29.15.
    EXPECT_FLOAT_EQ(r.boundsRadius, std::sqrt(25.0f * 25.0f + 15.0f * 15.0f));
    EXPECT_EQ(r.boundsCenter, V3(100, 20, 0));
}

TEST(Renderable, LocalMatrixSkipsExactIdentitiesOnly)
{
    Renderable a;
    // Differs from 1 by so little that a comparison with a tolerance would drop it; the scale has
    // to be applied all the same.
    a.setScale(V3(1, 1, 1.0001f));
    EXPECT_FLOAT_EQ(a.xform[2][2], 1.0001f);
    Renderable b;
    b.setScale(V3(2, 3, 1));
    // The position must come out unscaled: moving first would give (20, 60, 30).
    b.setPosition(V3(10, 20, 30));
    // Scale, then move: hand-worked.
    EXPECT_EQ(b.xform, matrixMultiply(matrixScaling(2, 3, 1), matrixTranslation(10, 20, 30)));
    // Roll only rotates about z; pitch tilts about x.
    Renderable roll;
    roll.rotation = V3(0, 0, 0.5f);
    // Writing the field leaves the matrix as it was, so it is rebuilt by hand. setScale and
    // setPosition do that themselves.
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
    // Called last, since this is what rebuilds the matrix from the fields set above.
    c.setPosition(V3(7, 0, 0));
    Matrix expected = matrixMultiply(matrixTranslation(1, 0, 0), matrixRotationZ(0.5f));
    expected = matrixMultiply(expected, matrixScaling(2, 2, 2));
    // The translation sits in row 3, and adding to it moves the object after rotation and scale.
    // The origin's x is then 2 * cos(0.5) + 7, about 8.76; a position scaled along with the rest
    // would add 14 instead of 7.
    expected[3][0] += 7;
    expected = matrixMultiply(expected, matrixTranslation(0, 5, 0));
    EXPECT_EQ(c.xform, expected);
}

TEST_F(GraphicsFixture, ScaleModesMatchPlainScaleWhenAspectsAgree)
{
    configure({{u"bFullScreen", u"No"}, {u"videoModeWidth", u"800"}});
    ZeqGraphics* g = start(adapter({{1920, 1080}}));
    // The equalities below hold only while the two aspects agree, so the test stops here if the
    // setup breaks that.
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
    // A change of screenScale does not reach existing matrices by itself. After the rebuild x is 2
    // * 0.625 = 1.25 and z is 4 * 0.5 = 2.
    screen.updateXform();
    EXPECT_FLOAT_EQ(screen.xform[0][0], 1.25f);
    EXPECT_FLOAT_EQ(screen.xform[2][2], 2.0f);
}

TEST(Renderable, SameSkinDoesNotUpdate)
{
    Zeq engine{Zeq::Bare{}};
    Skin skin;
    Renderable r;
    r.setSkin(&skin);
    // Read after the first setSkin, so only the repeated call is measured.
    int updates = engine.visualUpdates;
    r.setSkin(&skin);
    EXPECT_EQ(engine.visualUpdates, updates);
}

TEST(Renderable, HitTestsAndCollisionsAreStrict)
{
    Renderable r;
    r.pSkin = skin50x30();
    r.bOwnsSkin = true;
    // Set before setPosition, so that the rebuild there also produces the inverse that world2local
    // requires.
    r.bHasInvXform = true;
    r.setPosition(V3(100, 0, 0));
    struct Row {
        V3 p;
        bool inside;
    } rows[] = {{V3(75, -15, 0), true}, {V3(125, 0, 0), false}, {V3(100, 15, 0), false}, {V3(100, 0, 0), true}};
    // The skin covers x from 75 to 125 and y from -15 to 15. The lower edges are inside and the
    // upper ones outside, so two adjoining items never both claim a point on their shared edge.
    for (const Row& row : rows)
        EXPECT_EQ(r.isPointInside(row.p), row.inside) << row.p.x << "," << row.p.y;
    EXPECT_EQ(r.world2local(V3(110, 5, 0)), V3(10, 5, 0));
    EXPECT_EQ(r.local2world(V3(10, 5, 0)), V3(110, 5, 0));

    Renderable a, b;
    a.boundsRadius = 10;
    b.boundsRadius = 5;
    b.boundsCenter = V3(15, 0, 0);
    // The distance of 15 equals the sum of the radii, 10 + 5, and touching is not a collision. At
    // 14.5 it is one.
    EXPECT_FALSE(a.collide(&b));
    b.boundsCenter = V3(14.5f, 0, 0);
    EXPECT_TRUE(a.collide(&b));
    // Lowering the sensitivity of one partner is enough to bring the reach below 14.5.
    b.collisionSensitivity = 0.5f;
    EXPECT_FALSE(a.collide(&b));
    // The last argument scales the radius: 10 * 1.0 only touches the point, 10 * 1.01 = 10.1
    // contains it.
    EXPECT_FALSE(a.isPointInsideBounds(V3(10, 0, 0), 1.0f));
    EXPECT_TRUE(a.isPointInsideBounds(V3(10, 0, 0), 1.01f));
}

TEST(Renderable, FailuresAreFatal)
{
    Renderable r;
    r.bHasInvXform = true;
    // A zero scale on one axis makes the matrix singular. It is fatal here because bHasInvXform
    // asks for the inverse.
    EXPECT_FATAL(r.setScale(V3(1, 0, 1)), "Matrix inversion failed.");
    EXPECT_FATAL(r.setScale(V3(1, 0, 1)), "Renderable::calcXform");
    Renderable s;
    EXPECT_FATAL(s.world2local(V3(0, 0, 0)), "bHasInvXform");
    s.bSkipVisibility = true;
    EXPECT_FATAL(s.isPointInsideBounds(V3(0, 0, 0), 1.0f), "!bSkipVisibility");
    EXPECT_FATAL(s.isPointInsideCollisionBounds(V3(0, 0, 0)), "!bSkipVisibility");
    Renderable t;
    // The flag is set on the argument only, which shows that both partners are checked.
    EXPECT_FATAL(t.collide(&s), "!bSkipVisibility && !other->bSkipVisibility");
}

TEST_F(GraphicsFixture, HiddenObjectsAreNeitherVisitedNorDrawn)
{
    configure({{u"bFullScreen", u"No"}, {u"videoModeWidth", u"800"}});
    start(adapter({{1920, 1080}}));
    Renderable r;
    r.bHidden = true;
    // A hidden object returns before it is counted as visited, so the counter stays at 0.
    r.render();
    EXPECT_EQ(engine->renderablesVisited, 0);
    r.bHidden = false;
    r.render();
    EXPECT_EQ(engine->renderablesVisited, 1);
    EXPECT_EQ(engine->renderablesDrawn, 1);
    // The camera test: a sphere partly inside is visible, one wholly outside is not.
    r.boundsCenter = V3(405, 0, 0);
    // At z = 0 this view spans 400 to each side and 240 up and down. The sphere at x = 405 reaches
    // in to 395 and is visible; the one at y = 251 reaches down only to 241 and is not.
    r.boundsRadius = 10;
    EXPECT_TRUE(r.isVisibleFrom(V3(0, 0, -400), V3(0, 0, 0), 0.6f));
    r.boundsCenter = V3(0, 251, 0);
    EXPECT_FALSE(r.isVisibleFrom(V3(0, 0, -400), V3(0, 0, 0), 0.6f));
}
