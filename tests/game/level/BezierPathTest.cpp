// The runtime curve: distances wrapped, clamped and extrapolated, segment boundaries, headings,
// vertex edits (a vertex put in front among them), the wire form, and paths from outside that have no length or claim
// more segments than their data holds.
#include "game/level/BezierPath.h"

#include "engine/core/stream/Packet.h"
#include "engine/media/animation/Easing.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

// Three straight segments along x, each 100 long (control vectors a third of the chord), so that
// distance and position agree.
void buildStraight(BezierPath& path)
{
    const V3 tangent(100.0f / 3.0f, 0.0f, 0.0f);
    for (int i = 0; i <= 3; ++i)
        path.addVertex(V3(100.0f * static_cast<float>(i), 0.0f, 0.0f), tangent);
}

// A closed bent curve.
void buildLoop(BezierPath& path)
{
    path.addVertex(V3(0, 0, 0), V3(50, 0, 0));
    path.addVertex(V3(200, 100, 0), V3(0, 60, 0));
    path.addVertex(V3(-50, 150, 0), V3(-40, -30, 0));
    path.addVertex(V3(0, 0, 0), V3(50, 0, 0));
    path.bLooping = true;
}

void expectSamePoint(const V3& a, const V3& b, float tolerance = 1e-3f)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

std::vector<uint8_t> bytesOf(Packet& packet)
{
    return std::vector<uint8_t>(packet.data(), packet.data() + packet.getLength());
}

} // namespace

TEST(BezierPathTest, VerticesBuildSegmentsAndTheLengthIsTheSumOfSevenChords)
{
    BezierPath path;
    path.addVertex(V3(0, 0, 0), V3(10, 0, 0));
    EXPECT_TRUE(path.isEmpty());
    EXPECT_TRUE(path.hasPendingVertex);
    buildStraight(path);
    // The first call above left a pending vertex that the next one closed into a segment.
    ASSERT_EQ(path.segmentCount(), 4);
    path.clear();
    buildStraight(path);
    ASSERT_EQ(path.segmentCount(), 3);
    EXPECT_NEAR(path.totalLength, 300.0f, 1e-3f);
    V3 at, tangent;
    path.getVertex(1, &at, &tangent);
    expectSamePoint(at, V3(100, 0, 0));
    path.getVertex(-5, &at, nullptr);
    expectSamePoint(at, V3(0, 0, 0));
    path.getVertex(99, &at, &tangent);
    expectSamePoint(at, V3(300, 0, 0));
}

TEST(BezierPathTest, ALoopingPathWrapsDistancesBothWays)
{
    BezierPath path;
    buildLoop(path);
    const float length = path.totalLength;
    ASSERT_GT(length, 0.0f);
    float a = 0.0f, b = 0.0f;
    expectSamePoint(path.evaluate(-1.0f, &a, false, false), path.evaluate(length - 1.0f, &b, false, false));
    EXPECT_NEAR(a, b, 1e-5f);
    expectSamePoint(path.evaluate(length, &a, false, false), path.evaluate(0.0f, &b, false, false));
    EXPECT_NEAR(a, b, 1e-5f);
    // The other styles wrap the same way.
    expectSamePoint(path.evaluateLinear(-1.0f, nullptr), path.evaluateLinear(length - 1.0f, nullptr));
    expectSamePoint(path.evaluateMixed(length + 5.0f, nullptr), path.evaluateMixed(5.0f, nullptr));
}

TEST(BezierPathTest, ADistanceOnASegmentBoundaryBelongsToTheNextSegment)
{
    BezierPath path;
    buildStraight(path);
    auto* second = static_cast<BezierSegment*>(path.firstSegment()->next);
    float t = -1.0f;
    EXPECT_EQ(path.findSegment(path.firstSegment()->length, &t), second);
    EXPECT_EQ(t, 0.0f);
    // At or past the end: the last segment at 1.
    EXPECT_EQ(path.findSegment(path.totalLength + 50.0f, &t), path.lastSegment());
    EXPECT_EQ(t, 1.0f);
}

TEST(BezierPathTest, OpenPathsClampOrExtrapolateAlongTheirEndHeadings)
{
    BezierPath path;
    buildStraight(path);
    float angle = 1.0f;
    // Before the start: 10 units behind it along the start heading, or the start itself.
    expectSamePoint(path.evaluate(-10.0f, &angle, true, false), V3(-10, 0, 0));
    EXPECT_NEAR(angle, 0.0f, 1e-5f);
    expectSamePoint(path.evaluate(-10.0f, &angle, false, false), V3(0, 0, 0));
    // Past the end: straight on along the end heading, or the end.
    expectSamePoint(path.evaluate(path.totalLength + 25.0f, nullptr, false, true), V3(325, 0, 0), 1e-2f);
    expectSamePoint(path.evaluate(path.totalLength + 25.0f, nullptr, false, false), V3(300, 0, 0));
}

TEST(BezierPathTest, HeadingsComeFromTheCurveTheChordOrTheLastChordWithoutAnEndVector)
{
    BezierPath path;
    path.addVertex(V3(0, 0, 0), V3(0, 100, 0));
    path.addVertex(V3(100, 0, 0), V3(0, 0, 0));
    BezierSegment* segment = path.firstSegment();
    // No end control vector: the end heading is that of the last chord, pointing down and right.
    V3 last = segment->pointAt(6.0f / 7.0f);
    EXPECT_NEAR(segment->angles[7], std::atan2(0.0f - last.y, 100.0f - last.x), 1e-6f);
    EXPECT_LT(segment->angles[7], 0.0f);
    float cubic = 0.0f, chord = 0.0f, mixed = 0.0f;
    V3 onChord = path.evaluateLinear(path.totalLength * 0.5f, &chord);
    path.evaluate(path.totalLength * 0.5f, &cubic, false, false);
    V3 onMixed = path.evaluateMixed(path.totalLength * 0.5f, &mixed);
    EXPECT_NEAR(chord, 0.0f, 1e-6f);
    expectSamePoint(onChord, onMixed);
    EXPECT_NEAR(onChord.y, 0.0f, 1e-6f);
    EXPECT_NEAR(mixed, cubic, 1e-6f);
    // The styles by number; anything else is a fault.
    path.style = BezierPath::STYLE_LINEAR;
    float styled = 0.0f;
    path.evaluateStyle(path.totalLength * 0.5f, &styled);
    EXPECT_EQ(styled, chord);
    path.style = 3;
    EXPECT_FATAL(path.evaluateStyle(0.0f, nullptr), "Should not be here.");
}

TEST(BezierPathTest, MovingAVertexChangesBothSegmentsThatShareIt)
{
    BezierPath path;
    buildStraight(path);
    auto* first = path.firstSegment();
    auto* second = static_cast<BezierSegment*>(first->next);
    const float firstEnd = first->angles[7];
    const float secondStart = second->angles[0];
    path.setVertex(1, V3(100, 50, 0), V3(0, 40, 0));
    EXPECT_NE(first->angles[7], firstEnd);
    EXPECT_NE(second->angles[0], secondStart);
    expectSamePoint(first->p1, V3(100, 50, 0));
    expectSamePoint(second->p0, V3(100, 50, 0));
    EXPECT_NEAR(path.totalLength, first->length + second->length + path.lastSegment()->length, 1e-3f);
    EXPECT_GT(path.totalLength, 300.0f);
}

TEST(BezierPathTest, AVertexPutInFrontLeadsIntoTheFirstOneWhateverThePathHeld)
{
    // Nothing yet, one vertex kept, or whole segments: the new vertex becomes the first and the
    // path runs from it through every vertex it had.
    const V3 front(-100.0f, 0.0f, 0.0f);
    const V3 frontTangent(100.0f / 3.0f, 0.0f, 0.0f);
    struct Case {
        const char* name;
        int32_t vertices; // of buildStraight's four, the first ones
        int32_t segments; // after the insertion
    };
    const Case cases[] = {{"empty", 0, 0}, {"one kept vertex", 1, 1}, {"three segments", 4, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BezierPath path;
        const V3 tangent(100.0f / 3.0f, 0.0f, 0.0f);
        for (int i = 0; i < c.vertices; ++i)
            path.addVertex(V3(100.0f * static_cast<float>(i), 0.0f, 0.0f), tangent);
        path.insertFirstVertex(front, frontTangent);
        ASSERT_EQ(path.segmentCount(), c.segments);
        if (c.segments == 0) {
            EXPECT_TRUE(path.hasPendingVertex);
            expectSamePoint(path.pendingPosition, front);
            continue;
        }
        EXPECT_FALSE(path.hasPendingVertex);
        V3 at, tangentAt;
        path.getVertex(0, &at, &tangentAt);
        expectSamePoint(at, front);
        expectSamePoint(tangentAt, frontTangent);
        for (int i = 0; i < c.vertices; ++i) {
            path.getVertex(i + 1, &at, nullptr);
            expectSamePoint(at, V3(100.0f * static_cast<float>(i), 0.0f, 0.0f));
        }
        // Straight on along x: the length is the distance, and every distance the point there.
        EXPECT_NEAR(path.totalLength, 100.0f * static_cast<float>(c.segments), 1e-3f);
        expectSamePoint(path.evaluate(50.0f, nullptr, false, false), V3(-50.0f, 0.0f, 0.0f));
    }
}

TEST(BezierPathTest, EvaluatingAPathWithoutSegmentsIsAFault)
{
    BezierPath path;
    EXPECT_FATAL(path.evaluate(0.0f, nullptr, false, false), "!segments.isEmpty()");
    path.addVertex(V3(1, 2, 0), V3(1, 0, 0)); // only pending: still no segment
    EXPECT_FATAL(path.evaluateLinear(0.0f, nullptr), "!segments.isEmpty()");
    EXPECT_FATAL(path.evaluateMixed(0.0f, nullptr), "!segments.isEmpty()");
}

TEST(BezierPathTest, AThreeSegmentPathTravelsWithItsVerticesLoopFlagAndTheSendersLength)
{
    BezierPath sent;
    sent.addVertex(V3(0.3f, -1.7f, 5.0f), V3(30.1f, 0.2f, 1.0f));
    sent.addVertex(V3(120.6f, 40.2f, 2.0f), V3(10.0f, 33.3f, 0.0f));
    sent.addVertex(V3(-77.7f, 90.9f, 0.0f), V3(-5.5f, -20.0f, 0.0f));
    sent.addVertex(V3(10.0f, 10.0f, 0.0f), V3(1.0f, 1.0f, 0.0f));
    sent.bLooping = true;
    sent.totalLength = 1234.5f; // as a sender may hold it: kept, not measured again
    Packet out(PACKET_NETWORK);
    sent.netSerializeState(out);
    EXPECT_EQ(sent.firstSegment()->p0.z, 5.0f) << "the sender's own curve keeps its depth";
    EXPECT_EQ(sent.firstSegment()->c0.z, 1.0f);
    out.rewindToRead();
    BezierPath received;
    received.netSerializeState(out);
    ASSERT_FALSE(out.hasReadError());
    EXPECT_EQ(out.remaining(), 0);
    ASSERT_EQ(received.segmentCount(), 3);
    EXPECT_TRUE(received.bLooping);
    EXPECT_EQ(received.totalLength, Packet::halfToFloat(Packet::floatToHalf(1234.5f)));
    for (int32_t i = 0; i <= 3; ++i) {
        SCOPED_TRACE(i);
        V3 a, ta, b, tb;
        sent.getVertex(i, &a, &ta);
        received.getVertex(i, &b, &tb);
        EXPECT_EQ(b.x, Packet::halfToFloat(Packet::floatToHalf(a.x)));
        EXPECT_EQ(b.y, Packet::halfToFloat(Packet::floatToHalf(a.y)));
        EXPECT_EQ(tb.x, Packet::halfToFloat(Packet::floatToHalf(ta.x)));
        EXPECT_EQ(tb.y, Packet::halfToFloat(Packet::floatToHalf(ta.y)));
        EXPECT_EQ(b.z, 0.0f);
        EXPECT_EQ(tb.z, 0.0f);
    }
}

TEST(BezierPathTest, TheWireFormIsPinned)
{
    BezierPath path;
    path.addVertex(V3(1, 2, 0), V3(0, 0, 0));
    path.addVertex(V3(1, 2, 0), V3(0, 0, 0));
    path.bLooping = true;
    Packet out(PACKET_NETWORK);
    path.netSerializeState(out);
    // Bit byte (looping), length 0, count 1, then p0.x p0.y c0.x c0.y p1.x p1.y c1.x c1.y.
    const std::vector<uint8_t> expected = {0x01, 0x00, 0x00, 0x01, 0x00, 0x3C, 0x00, 0x40, 0x00, 0x00,
                                           0x00, 0x00, 0x00, 0x3C, 0x00, 0x40, 0x00, 0x00, 0x00, 0x00};
    EXPECT_EQ(bytesOf(out), expected);
    // Only a pending vertex: sent as no segment at all.
    BezierPath pending;
    pending.addVertex(V3(1, 2, 0), V3(0, 0, 0));
    Packet none(PACKET_NETWORK);
    pending.netSerializeState(none);
    EXPECT_EQ(bytesOf(none), (std::vector<uint8_t>{0x00, 0x00, 0x00, 0x00}));
}

TEST(BezierPathTest, APathWithoutLengthEvaluatesToItsStartPoint)
{
    // Built from one point (its chords are all zero), and one whose sender claims length 0.
    BezierPath still;
    still.addVertex(V3(5, 6, 0), V3(0, 0, 0));
    still.addVertex(V3(5, 6, 0), V3(0, 0, 0));
    ASSERT_EQ(still.totalLength, 0.0f);

    BezierPath sent;
    buildStraight(sent);
    sent.totalLength = 0.0f;
    Packet out(PACKET_NETWORK);
    sent.netSerializeState(out);
    out.rewindToRead();
    BezierPath claimed;
    claimed.netSerializeState(out);
    ASSERT_FALSE(out.hasReadError());

    for (BezierPath* path : {&still, &claimed}) {
        const V3 start = path->firstSegment()->p0;
        for (bool looping : {false, true}) {
            path->bLooping = looping;
            for (float d : {-30.0f, 0.0f, 17.5f, 1000.0f}) {
                SCOPED_TRACE(d);
                float angle = 0.0f;
                V3 cubic = path->evaluate(d, &angle, false, false);
                expectSamePoint(cubic, start);
                EXPECT_FALSE(std::isnan(angle));
                expectSamePoint(path->evaluateLinear(d, &angle), start);
                EXPECT_FALSE(std::isnan(angle));
                expectSamePoint(path->evaluateMixed(d, nullptr), start);
            }
        }
    }
}

TEST(BezierPathTest, ACountTheDataCannotHoldIsAReadErrorAndLeavesThePathAsItWas)
{
    struct Case {
        const char* name;
        int32_t count;
        int vertexBytes; // bytes of vertices that follow the count
    };
    const Case cases[] = {
        {"one segment too many", 3, 24},
        {"a huge count", 0x3FFFFFFF, 64},
        {"a negative count", -1, 8},
        {"a count with nothing after it", 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Packet out(PACKET_NETWORK);
        bool looping = true;
        float length = 50.0f;
        int32_t count = c.count;
        out.doBool(looping);
        out.doFloat16(length);
        out.doVarInt(count);
        for (int i = 0; i < c.vertexBytes; ++i) {
            uint8_t b = 0x3C;
            out.doBytes(&b, 1);
        }
        out.rewindToRead();
        BezierPath path;
        buildStraight(path);
        path.netSerializeState(out);
        EXPECT_TRUE(out.hasReadError());
        EXPECT_EQ(path.segmentCount(), 3);
        EXPECT_NEAR(path.totalLength, 300.0f, 1e-3f);
        EXPECT_FALSE(path.bLooping);
    }
}
