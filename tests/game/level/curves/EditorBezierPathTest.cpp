// Level curves on one machine: a vertex pair appended in the editor, the walk by distance along
// the segments (boundaries, loops both ways, the ends held or carried on), headings, the chord
// styles, curves without segments or length, the editing steps' limits, the copy into runtime
// paths in local and play-world coordinates, and curves in a level file read by the game.
#include "game/level/curves/EditorBezierPath.h"
#include "engine/core/stream/ObjectPacket.h"
#include "engine/media/animation/Easing.h"
#include "game/level/BezierPath.h"
#include "game/level/GameControllerView.h"
#include "game/level/curves/EditorBezierOffsetter.h"
#include "game/level/curves/EditorBezierSegment.h"
#include "game/level/curves/EditorBezierSkin.h"
#include "game/level/model/EditorCameraRailNode.h"
#include "game/level/model/EditorLevel.h"
#include "game/level/model/EditorTriggerPoint.h"
#include "game/level/model/LevelFile.h"
#include "support/NetHarness.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace editor_bezier_path_test
{

// A tolerance of 0 asks for equal values, and NaN fails at any tolerance. The label tells which
// row or step failed.
void expectNear(const V3& a, const V3& b, float tolerance, const std::string& what)
{
    EXPECT_NEAR(a.x, b.x, tolerance) << what;
    EXPECT_NEAR(a.y, b.y, tolerance) << what;
    EXPECT_NEAR(a.z, b.z, tolerance) << what;
}

// A curve through the points, appended as the editor appends them.
std::unique_ptr<EditorBezierPath> curveThrough(std::initializer_list<V3> points, bool bLoop = false)
{
    // The loop is closed last, because closeLoop joins the last vertex present to the first. With
    // no points the result is a curve without vertices.
    auto path = std::make_unique<EditorBezierPath>();
    for (const V3& p : points)
        path->appendVertex(p);
    if (bLoop) path->closeLoop();
    return path;
}

// The pointers are borrowed from the curve, in order along it. Removing a vertex makes its pointer
// stale, so tests collect them again or avoid them after editing.
std::vector<EditorBezierVertex*> verticesOf(const EditorBezierPath& path)
{
    std::vector<EditorBezierVertex*> out;
    for (EditorBezierVertex* v = path.firstVertex(); v; v = path.nextVertex(v))
        out.push_back(v);
    return out;
}

// In order along the curve; for a loop the closing segment comes last, so a loop of three vertices
// has it at index 2.
std::vector<EditorBezierSegment*> segmentsOf(const EditorBezierPath& path)
{
    std::vector<EditorBezierSegment*> out;
    for (EditorBezierSegment* s = path.firstSegment(); s; s = path.nextSegment(s))
        out.push_back(s);
    return out;
}

// Each appended vertex gets a third of the chord as its handle: from (-30, 10) to (60, 130) the
// chord is (90, 120), so the handle is (30, 40). The first vertex has no chord when it is appended
// and receives its handle with the second. Handles of a third make the segment straight with an
// even pace, so its length is the chord's, sqrt(90 * 90 + 120 * 120) = 150.
TEST(EditorBezierPathTest, TwoAppendedVerticesMakeAStraightSegmentAsLongAsItsChord)
{
    auto path = curveThrough({V3(-30, 10, 0), V3(60, 130, 0)});
    const std::vector<EditorBezierVertex*> v = verticesOf(*path);
    ASSERT_EQ(v.size(), 2u);
    for (EditorBezierVertex* vertex : v) {
        EXPECT_FLOAT_EQ(vertex->tangent.x, 30.0f);
        EXPECT_FLOAT_EQ(vertex->tangent.y, 40.0f);
    }
    ASSERT_EQ(path->segmentCount(), 1);
    EXPECT_NEAR(path->firstSegment()->length, 150.0f, 1e-3f);
    EXPECT_NEAR(path->totalLength, 150.0f, 1e-3f);
    // Straight, and at an even pace: the middle of the length is the middle of the chord.
    float angle = 0.0f;
    expectNear(path->evaluate(75.0f, &angle, false, false), V3(15, 70, 0), 1e-3f, "middle");
    // The heading of the chord, since (90, 120) has the ratio 3 to 4.
    EXPECT_NEAR(angle, std::atan2(4.0f, 3.0f), 1e-4f);
    // A third vertex takes the chord from the second; the second keeps its own handle.
    path->appendVertex(V3(60, 190, 0));
    // The new chord is (0, 60), a third of which is 20. The second vertex keeps 40 from its first
    // chord, so the curve bends on leaving it and the new segment is longer than 60.
    EXPECT_FLOAT_EQ(verticesOf(*path)[1]->tangent.y, 40.0f);
    EXPECT_FLOAT_EQ(verticesOf(*path)[2]->tangent.y, 20.0f);
    EXPECT_NEAR(path->totalLength, path->firstSegment()->length + path->lastSegment()->length, 1e-4f);
}

// The lengths are read from the segments because the second one bends and has no round number. The
// boundary belongs to the second segment at t 0 and not to the first at t 1, so each distance has
// one answer.
TEST(EditorBezierPathTest, DistancesFindTheirSegmentAndABoundaryBelongsToTheNextSegment)
{
    auto path = curveThrough({V3(0, 0, 0), V3(90, 0, 0), V3(90, 60, 0)});
    const std::vector<EditorBezierSegment*> s = segmentsOf(*path);
    const float l0 = s[0]->length, l1 = s[1]->length, total = path->totalLength;
    // NaN compares false with everything, so no range test can catch it; it is expected at the end
    // of the last segment, like a distance that is too large.
    const struct {
        const char* name;
        float distance;
        EditorBezierSegment* segment;
        float t;
    } rows[] = {
        {"start", 0.0f, s[0], 0.0f},
        {"inside the first", l0 * 0.25f, s[0], 0.25f},
        {"the boundary", l0, s[1], 0.0f},
        {"the end", total, s[1], 1.0f},
        {"before the start, held", -20.0f, s[0], 0.0f},
        {"past the end, held", total + 20.0f, s[1], 1.0f},
        {"no number", NAN, s[1], 1.0f},
    };
    for (const auto& row : rows) {
        // No row expects -1, so a search that leaves t unwritten fails.
        float t = -1.0f;
        EXPECT_EQ(path->findSegment(row.distance, &t), row.segment) << row.name;
        EXPECT_NEAR(t, row.t, 1e-5f) << row.name;
    }
    EXPECT_NEAR(l0 + l1, total, 1e-4f);
}

// A loop takes the distance modulo its length, in both directions. An open curve uses the two
// flags instead, one for each end: unset holds the end point, set carries on in a straight line
// along that end's heading.
TEST(EditorBezierPathTest, ALoopWrapsBothWaysAndAnOpenCurveHoldsOrCarriesOnAlongItsEndHeadings)
{
    // Closing adds a third segment, from (100, 100) back to the origin, and its length counts
    // towards the wrap.
    auto loop = curveThrough({V3(0, 0, 0), V3(100, 0, 0), V3(100, 100, 0)}, true);
    ASSERT_TRUE(loop->bLooping);
    ASSERT_EQ(loop->segmentCount(), 3);
    const float l = loop->totalLength;
    for (float x : {5.0f, 30.0f, 170.0f}) {
        SCOPED_TRACE(x);
        float a = 0.0f, b = 0.0f;
        // Bounds looser than elsewhere leave room for the rounding of L + x and of taking it back
        // into the loop.
        expectNear(loop->evaluate(l + x, &a, false, false), loop->evaluate(x, &b, false, false), 2e-3f, "L + x");
        EXPECT_NEAR(a, b, 1e-3f);
        // Both carry-on flags are set here and must have no effect, because a loop has no ends.
        expectNear(loop->evaluate(-x, nullptr, true, true), loop->evaluate(l - x, nullptr, false, false), 2e-3f, "-x");
    }

    // An open curve along +x, then up: its start heading 0, its end heading up.
    auto open = curveThrough({V3(0, 0, 0), V3(90, 0, 0), V3(90, 60, 0)});
    const float end = open->totalLength;
    // Carried on by 10 before the start, heading 0 leads to (-10, 0); carried on by 15 past the
    // end, heading up leads to y = 60 + 15 = 75. The third row sets only the start's flag, which
    // must not release the far end.
    const struct {
        const char* name;
        float distance;
        bool bStart, bEnd;
        V3 point;
        float angle;
    } rows[] = {
        {"before the start, held", -10.0f, false, false, V3(0, 0, 0), 0.0f},
        {"before the start, carried on", -10.0f, true, false, V3(-10, 0, 0), 0.0f},
        {"past the end, held", end + 15.0f, true, false, V3(90, 60, 0), HALF_PI_FLOAT},
        {"past the end, carried on", end + 15.0f, false, true, V3(90, 75, 0), HALF_PI_FLOAT},
    };
    for (const auto& row : rows) {
        // The angle starts at a value no row expects, so it has to be written even when the point
        // is merely held.
        float angle = -5.0f;
        expectNear(open->evaluate(row.distance, &angle, row.bStart, row.bEnd), row.point, 1e-3f, row.name);
        EXPECT_NEAR(angle, row.angle, 1e-4f) << row.name;
    }
}

// A heading is normally the direction from the point at t to the point 1/128 further on. In the
// last 1/128 that second point would lie beyond the segment, so the end vertex's handle supplies
// the heading.
TEST(EditorBezierPathTest, HeadingsFollowTheChordAheadUntilTheEndTangentTakesOver)
{
    EditorBezierPath path;
    path.appendVertex(V3(0, 0, 0));
    path.appendVertex(V3(100, 0, 0));
    EditorBezierSegment* segment = path.firstSegment();
    EditorBezierVertex* end = verticesOf(path)[1];
    // Arriving from below: the curve turns, and its last 1/128 takes the end handle's heading.
    end->tangent = V3(0, 50, 0);
    // Half of 1/128 before the end, and so inside the stretch where the handle decides.
    const float nearEnd = 1.0f - 1.0f / 256.0f;
    EXPECT_FLOAT_EQ(segment->getAngle(nearEnd), HALF_PI_FLOAT);
    EXPECT_FLOAT_EQ(segment->getAngle(1.0f), HALF_PI_FLOAT);
    // The look-ahead worked out by hand from two curve points; in the middle of the segment the
    // heading must match it and not the handle.
    const V3 here = segment->getPoint(0.5f), ahead = segment->getPoint(0.5f + 1.0f / 128.0f);
    EXPECT_FLOAT_EQ(segment->getAngle(0.5f), std::atan2(ahead.y - here.y, ahead.x - here.x));
    // A zero end handle gives heading 0 there, whatever the curve does.
    end->tangent = V3(0, 0, 0);
    segment->getAngle(0.0f);
    EXPECT_EQ(segment->getAngle(nearEnd), 0.0f);
    // t beyond the segment is clamped for the point and the chord.
    expectNear(segment->getPoint(7.0f), V3(100, 0, 0), 0.0f, "clamped point");
    expectNear(segment->lerp(-1.0f), V3(0, 0, 0), 0.0f, "clamped chord");
}

// Style 0 follows the curve, while 1 and 2 both give the point on the straight chord. Arc length
// still decides where on the chord: the fraction of the segment's length that has been walked is
// used as the fraction of the chord.
TEST(EditorBezierPathTest, ChordStylesGiveTheSamePointsOnTheChordAtTheArcFraction)
{
    auto path = curveThrough({V3(0, 0, 0), V3(90, 0, 0), V3(90, 60, 0)});
    for (float d : {0.0f, 20.0f, 95.0f, 130.0f, path->totalLength}) {
        SCOPED_TRACE(d);
        float t = 0.0f;
        // findSegment writes t before lerp reads it, because since C++17 the object expression of
        // a call is evaluated before its arguments. Splitting or reordering this line must keep
        // that order.
        const V3 chord = path->findSegment(d, &t)->lerp(t);
        expectNear(path->evaluateLinear(d), chord, 0.0f, "linear");
        expectNear(path->evaluateMixed(d), chord, 0.0f, "mixed");
        const V3 styles[3] = {path->evaluate(d, nullptr, false, false), chord, chord};
        for (int32_t style = 0; style < 3; ++style) {
            path->style = style;
            expectNear(path->evaluateStyle(d), styles[style], 0.0f, "style " + std::to_string(style));
        }
        path->style = 0;
    }
    // The first value past the three styles. Evaluation stops with a fatal error here, and a level
    // file holding such a style is refused when it is loaded.
    path->style = 3;
    EXPECT_FATAL(path->evaluateStyle(1.0f), "Should not be here.");
}

// Neither case may divide by a length or read a segment that is not there. Without segments the
// result is the curve's origin with heading 0, and the log is told once; a loop of length 0 gives
// its first vertex.
TEST(EditorBezierPathTest, ACurveWithoutSegmentsGivesItsOriginAndALoopWithoutLengthItsFirstVertex)
{
    testsupport::NetTestEngine engine("CurveWithoutSegments");
    EditorBezierPath empty;
    // The log message names the curve by this UID, and the count below searches for it.
    empty.editorObjectUID = 44;
    // Preset to something other than 0, so the heading has to be written.
    float angle = 3.0f;
    expectNear(empty.evaluate(12.0f, &angle, true, true), V3(), 0.0f, "evaluate");
    EXPECT_EQ(angle, 0.0f);
    expectNear(empty.evaluateLinear(12.0f), V3(), 0.0f, "linear");
    expectNear(empty.evaluateMixed(12.0f), V3(), 0.0f, "mixed");
    // One vertex is no segment yet.
    empty.appendVertex(V3(5, 5, 0));
    // The origin comes back and not (5, 5): a lone vertex has no segment, so its position is never
    // looked at.
    expectNear(empty.evaluateStyle(1.0f), V3(), 0.0f, "one vertex");
    int logged = 0;
    for (const std::string& line : engine.logLines())
        logged += line.find("editor UID 44 has no segments") != std::string::npos;
    // Four evaluations were made of the same curve, one of each kind, but it is reported once; a
    // curve walked in each frame would otherwise fill the log.
    EXPECT_EQ(logged, 1);

    // Two vertices in one place, closed: the loop has no length, and fmod by it no number.
    auto point = curveThrough({V3(7, -3, 0), V3(7, -3, 0)}, true);
    // Two vertices are enough to close a loop, even in the same place.
    ASSERT_TRUE(point->bLooping);
    EXPECT_EQ(point->totalLength, 0.0f);
    // The three distances would take the modulo from zero, from above and from below, and all must
    // skip it.
    for (float d : {0.0f, 10.0f, -10.0f}) {
        angle = 3.0f;
        expectNear(point->evaluate(d, &angle, false, false), V3(7, -3, 0), 0.0f, "zero loop");
        EXPECT_EQ(angle, 0.0f);
        expectNear(point->evaluateLinear(d), V3(7, -3, 0), 0.0f, "zero loop chord");
    }
}

// Each step refused here leaves the curve unchanged and raises no error, so an editor command can
// be repeated without checking first.
TEST(EditorBezierPathTest, EditingStepsKeepTwoVerticesAndCloseOnlyOnce)
{
    auto one = curveThrough({V3(0, 0, 0)});
    // A single vertex has nothing to be joined to, so neither the flag nor a segment is set.
    one->closeLoop();
    EXPECT_FALSE(one->bLooping);
    EXPECT_EQ(one->segmentCount(), 0);

    auto two = curveThrough({V3(0, 0, 0), V3(50, 0, 0)});
    // Two vertices are the minimum deleteLastVertex leaves.
    two->deleteLastVertex();
    EXPECT_EQ(two->vertexCount(), 2);

    auto three = curveThrough({V3(0, 0, 0), V3(50, 0, 0), V3(50, 50, 0)}, true);
    // Closing a closed loop must not add a second segment from the last vertex to the first.
    three->closeLoop();
    EXPECT_EQ(three->segmentCount(), 3);
    // The last vertex goes with both segments that meet it; the curve stays a loop.
    three->deleteLastVertex();
    // The segments ran 0-1, 1-2 and 2-0. Without vertex 2 only 0-1 is left, 50 long, and
    // totalLength is measured anew. The flag stays set although no segment leads back, so bLooping
    // alone does not prove that a closing segment exists.
    EXPECT_EQ(three->vertexCount(), 2);
    ASSERT_EQ(three->segmentCount(), 1);
    EXPECT_TRUE(three->bLooping);
    EXPECT_NEAR(three->totalLength, 50.0f, 1e-3f);
}

// A play world whose points lie 1000 to the right of the level's.
struct ShiftedWorld : GameControllerView {
    // The shift makes a world copy differ from a level copy. A scale of 1 keeps handles easy to
    // follow: they are differences, in which the shift has to cancel out.
    V3 levelToWorld(const V3& p) const override { return V3(p.x + 1000.0f, p.y, p.z); }
};

// With the last argument true the copy holds raw vertices and handles. With false each point goes
// through the object's transform and then levelToWorld of the live view.
TEST(EditorBezierPathTest, ACopyIsLocalOrInThePlayWorldWithItsHandlesInLevelUnits)
{
    auto path = curveThrough({V3(0, 0, 0), V3(30, 0, 0), V3(30, 30, 0)}, true);
    path->position = V3(5, 7, 0);
    path->scale = V3(2, 2, 1);
    // Position and scale take effect only through the transform, so it has to be brought up to
    // date before the copy.
    path->updateXform();
    const std::vector<EditorBezierVertex*> v = verticesOf(*path);

    BezierPath local;
    // A plain curve gives the same path for any index, and the second copy passes null; only curve
    // families make use of the value.
    int32_t index = 7;
    path->fillBezierPath(&index, &local, true);
    // Three vertices and the first again: three segments, looping.
    ASSERT_EQ(local.segmentCount(), 3);
    EXPECT_TRUE(local.bLooping);
    for (int32_t i = 0; i <= 3; ++i) {
        V3 p, t;
        local.getVertex(i, &p, &t);
        // Point 3 is the repeated first vertex, hence the modulo.
        expectNear(p, v[size_t(i % 3)]->vertex, 0.0f, "local point " + std::to_string(i));
        expectNear(t, v[size_t(i % 3)]->tangent, 0.0f, "local tangent " + std::to_string(i));
    }

    // Created after the local copy, which needs no view.
    ShiftedWorld world;
    BezierPath placed;
    path->fillBezierPath(nullptr, &placed, false);
    ASSERT_EQ(placed.segmentCount(), 3);
    for (int32_t i = 0; i < 3; ++i) {
        V3 p, t;
        placed.getVertex(i, &p, &t);
        const V3& local = v[size_t(i)]->vertex;
        const V3& handle = v[size_t(i)]->tangent;
        // The vertex (30, 30) is doubled to (60, 60), moved by (5, 7) to (65, 67) and shifted by
        // the view to (1065, 67).
        expectNear(p, V3(1005.0f + 2.0f * local.x, 7.0f + 2.0f * local.y, 0.0f), 1e-4f, "world point");
        // The handle is the level's difference, scaled by the object but not moved.
        expectNear(t, V3(2.0f * handle.x, 2.0f * handle.y, 0.0f), 1e-4f, "world tangent");
    }
}

// ---- In a level file ----

// A level with a rail and the given curves in its curve list, as bytes our writer makes.
struct CurveLevel {
    // The two rail nodes take UIDs 1 and 2, so added curves start at 3. Tests that need a UID read
    // it from the object and do not count on its number.
    CurveLevel()
    {
        level->createLayers();
        for (int i = 0; i < 2; ++i) {
            auto* node = new EditorCameraRailNode;
            node->position = V3(0.0f, 100.0f * i, 0.0f);
            node->editorObjectUID = nextUid++;
            level->cameraRailNodeList->addChild(node);
        }
    }
    // The level takes ownership through its curve list, so the returned pointer is borrowed and
    // lives as long as the bed. An empty list makes a curve without vertices, which is what the
    // families use.
    template <class T> T* add(std::initializer_list<V3> points)
    {
        auto* curve = new T;
        curve->editorObjectUID = nextUid++;
        for (const V3& p : points)
            curve->appendVertex(p);
        level->bezierList->addChild(curve);
        return curve;
    }
    // The bytes are copied out because the packet and its buffer end with this function.
    std::vector<uint8_t> bytes()
    {
        ObjectPacket file(PACKET_FILEFORM);
        ZeqBase* root = level.get();
        file.doPointer2(root);
        return std::vector<uint8_t>(file.data(), file.data() + file.getLength());
    }
    // Writes the level and reads it back as a separate tree, so a change to one never shows in the
    // other. The result is null when the level is refused, and reason then holds the explanation.
    std::unique_ptr<EditorLevel> load(std::string* reason = nullptr)
    {
        const std::vector<uint8_t> b = bytes();
        UString why;
        std::unique_ptr<EditorLevel> read(LevelFile::load(b.data(), static_cast<int32_t>(b.size()), why));
        if (reason) *reason = wideToUtf8(why);
        return read;
    }
    std::unique_ptr<EditorLevel> level = std::make_unique<EditorLevel>();
    int32_t nextUid = 1;
};

// Vertices, links, style and loop flag have to survive the trip, while lengths are worked out
// again from the geometry. Curves are found by UID because the loaded objects are new ones at
// other addresses.
TEST(EditorBezierPathTest, CurvesComeBackFromALevelFileMeasuredWithTheirVerticesAndLoops)
{
    CurveLevel bed;
    auto* open = bed.add<EditorBezierPath>({V3(0, 0, 0), V3(90, 0, 0), V3(90, 60, 0)});
    open->style = EditorBezierPath::STYLE_MIXED;
    auto* loop = bed.add<EditorBezierPath>({V3(0, 0, 0), V3(50, 0, 0), V3(50, 50, 0)});
    loop->closeLoop();
    // A stored length the geometry does not bear out.
    loop->totalLength = -5.0f;
    std::string reason;
    std::unique_ptr<EditorLevel> read = bed.load(&reason);
    ASSERT_NE(read, nullptr) << reason;
    auto* a = EditorLevel::findEditorObjectByUID<EditorBezierPath>(read->bezierList, open->editorObjectUID);
    auto* b = EditorLevel::findEditorObjectByUID<EditorBezierPath>(read->bezierList, loop->editorObjectUID);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->style, EditorBezierPath::STYLE_MIXED);
    EXPECT_EQ(a->vertexCount(), 3);
    EXPECT_EQ(b->segmentCount(), 3);
    EXPECT_TRUE(b->bLooping);
    // Each segment measured itself, and the curve sums them.
    EXPECT_FLOAT_EQ(a->firstSegment()->length, open->firstSegment()->length);
    EXPECT_FLOAT_EQ(a->totalLength, open->totalLength);
    // Summed from the original's segments, since the original's own totalLength was overwritten
    // above and no longer serves for comparison.
    float sum = 0.0f;
    for (EditorBezierSegment* s : segmentsOf(*loop))
        sum += s->length;
    EXPECT_FLOAT_EQ(b->totalLength, sum);
    // The segments name the curve's own vertices, in order, the last back to the first.
    const std::vector<EditorBezierVertex*> v = verticesOf(*b);
    const std::vector<EditorBezierSegment*> s = segmentsOf(*b);
    // The closing segment must link to vertices of the loaded curve itself; a pointer to an equal
    // vertex elsewhere would fail, as identity is compared.
    EXPECT_EQ(s[2]->start(), v[2]);
    EXPECT_EQ(s[2]->end(), v[0]);
    // The way back from a segment to its curve must be restored too, and must name the loaded
    // curve.
    EXPECT_EQ(s[2]->pPath, b);
}

// Each row damages one thing in an otherwise sound level and gives a part of the message expected
// for it. Values out of range, objects of the wrong class in a list and missing links must all end
// in a refusal with no level returned.
TEST(EditorBezierPathTest, ALevelWithDamagedCurvesOrValuesOutsideTheirRangeIsRefused)
{
    const struct {
        const char* name;
        void (*spoil)(CurveLevel&);
        const char* reason;
    } rows[] = {
        {"a style outside its range",
         [](CurveLevel& b) {
             // One past the highest style, 2.
             b.add<EditorBezierPath>({V3(), V3(10, 0, 0)})->style = 3;
         },
         "style is 3, not 0 to 2"},
        {"a family mode outside its range", [](CurveLevel& b) { b.add<EditorBezierOffsetter>({})->offsetterMode = -1; },
         "offsetterMode is -1, not 0 to 4"},
        {"a list in place of a vertex",
         [](CurveLevel& b) {
             // A plain ZeqBase can be put in the list, as it takes any object; only the check on
             // loading tells it from a vertex.
             b.add<EditorBezierPath>({V3(), V3(10, 0, 0)})->vertices.addChild(new ZeqBase);
         },
         "vertices holds object"},
        {"a vertex in place of a segment",
         [](CurveLevel& b) { b.add<EditorBezierPath>({V3()})->segments.addChild(new EditorBezierVertex); },
         "(EditorBezierVertex), not a segment"},
        {"a segment without its end",
         [](CurveLevel& b) {
             auto* path = b.add<EditorBezierPath>({V3(), V3(10, 0, 0)});
             // The segment still exists and keeps its start, so counting the segments would not
             // reveal the damage.
             path->firstSegment()->v2.set(nullptr);
         },
         "which names no vertex at v2"},
    };
    for (const auto& row : rows) {
        // A fresh level for each row, so that one row's damage cannot cause the next row's
        // refusal.
        CurveLevel bed;
        row.spoil(bed);
        std::string reason;
        EXPECT_EQ(bed.load(&reason), nullptr) << row.name;
        EXPECT_NE(reason.find(row.reason), std::string::npos) << row.name << ": " << reason;
    }
}

// These faults only give warnings, because the game has a fallback for each. The trigger names
// three curves: lone has one vertex, half counts 0 because its second curve is missing, and
// unequal counts 2, the shorter of its pair. The first two are too short to fly and are reported;
// the third is not.
TEST(EditorBezierPathTest, TheCheckWarnsOfCurvesTheGameWorksRound)
{
    CurveLevel bed;
    auto* lone = bed.add<EditorBezierPath>({V3()});
    auto* two = bed.add<EditorBezierPath>({V3(), V3(10, 0, 0)});
    auto* three = bed.add<EditorBezierPath>({V3(), V3(10, 0, 0), V3(10, 10, 0)});
    auto* unequal = bed.add<EditorBezierOffsetter>({});
    unequal->pBezier1.set(two);
    unequal->pBezier2.set(three);
    auto* half = bed.add<EditorBezierOffsetter>({});
    half->pBezier1.set(three);
    auto* skin = bed.add<EditorBezierSkin>({V3(), V3(10, 0, 0)});
    // Below the smallest allowed value of 2; the warning also says that the strip takes 8 instead.
    skin->deformSegments = 1;
    auto* trigger = new EditorTriggerPoint;
    trigger->editorObjectUID = bed.nextUid++;
    trigger->pSpawned[0].set(lone);
    trigger->pSpawned[1].set(half);
    trigger->pSpawned[2].set(unequal);
    bed.level->triggerList->addChild(trigger);
    std::vector<ZeqBase*> objects;
    // The check is handed its objects by the caller. The trigger sits in another list of the
    // level, so it is added separately.
    for (ZeqBase* c = bed.level->bezierList->getFirstChild(); c; c = static_cast<ZeqBase*>(c->next))
        objects.push_back(c);
    objects.push_back(trigger);
    std::vector<UString> warnings;
    LevelFile::check(bed.level.get(), objects, &warnings);
    std::string all;
    // Joined into one text, so the order of the warnings does not matter and a failure prints them
    // all.
    for (const UString& w : warnings)
        all += wideToUtf8(w) + "\n";
    // Messages name an object by its UID behind an @, so the expected texts are built from the
    // UIDs given out above.
    const auto at = [](const EditorObject* o) { return "@" + std::to_string(o->editorObjectUID); };
    for (const std::string& expected :
         {at(trigger) + " (EditorTriggerPoint): pSpawned0 names " + at(lone) +
              " (EditorBezierPath), whose vertex count 1",
          at(trigger) + " (EditorTriggerPoint): pSpawned1 names " + at(half) +
              " (EditorBezierOffsetter), whose vertex count 0",
          at(half) + " (EditorBezierOffsetter): pBezier2 is not set",
          at(unequal) + " (EditorBezierOffsetter): pBezier1 has 2 vertices, pBezier2 3; the family follows the first 2",
          at(skin) + " (EditorBezierSkin): deformSegments is 1, not 2 to 1024; the strip takes 8"})
        EXPECT_NE(all.find(expected), std::string::npos) << expected << "\n" << all;
    // A family of two-vertex members is flown without a word.
    EXPECT_EQ(all.find("pSpawned2"), std::string::npos) << all;
}

} // namespace editor_bezier_path_test
