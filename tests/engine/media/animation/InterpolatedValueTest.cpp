// The animated number, vector and angle: moves, clamping, angle wrapping, and what their state
// serialisations put on the wire and take back.
#include "engine/media/animation/InterpolatedValue.h"
#include "engine/core/properties/PropertyContainer.h"
#include "engine/core/stream/Packet.h"
#include "engine/media/animation/Easing.h"
#include "engine/media/animation/InterpolatedAngle.h"
#include "engine/media/animation/InterpolatedVector.h"

#include "support/TestSupport.h"

#include <cmath>
#include <vector>

namespace
{

// Copies the written bytes out, so a test can compare the whole wire layout before it rewinds the
// packet for reading.
std::vector<uint8_t> bytesOf(Packet& p)
{
    return std::vector<uint8_t>(p.data(), p.data() + p.getLength());
}

} // namespace

TEST(InterpolatedValueTest, LinearMoveReachesTargetAndHolds)
{
    InterpolatedValue v(2.0f, 1, false);
    // A rate of 0 keeps the one given to the constructor, here 2 per second.
    v.moveTo(10.0f, 0.0f);
    EXPECT_EQ(v.value, 0.0f); // changes at the next tick
    // Each tick of 0.25 s at rate 2 adds 0.5 of progress, so the value goes 5, then 10. The third
    // tick would reach 1.5 but is held at 1.
    const float expected[] = {5.0f, 10.0f, 10.0f};
    for (float e : expected) {
        v.tick(0.0, 0.25);
        EXPECT_EQ(v.value, e);
    }
    EXPECT_EQ(v.progress, 1.0f);
    // A new rate above 0 replaces the old one; the move starts from the current value.
    v.moveTo(0.0f, 4.0f);
    EXPECT_EQ(v.rate, 4.0f);
    EXPECT_EQ(v.from, 10.0f);
    // 0.125 s at rate 4 is half the move from 10 to 0. The result of 5 also shows that moveTo put
    // progress back to 0.
    v.tick(0.0, 0.125);
    EXPECT_EQ(v.value, 5.0f);
}

TEST(InterpolatedValueTest, WithoutClampTheLinearCurveOvershoots)
{
    InterpolatedValue v(1.0f, 1, false);
    // Clamping is on unless switched off here. At rate 1, a tick of 1.5 s then leaves progress at
    // 1.5, and the linear curve gives 0 + 10 * 1.5 = 15.
    v.bClamp = false;
    v.moveTo(10.0f, 0.0f);
    v.tick(0.0, 1.5);
    EXPECT_EQ(v.value, 15.0f);
}

TEST(InterpolatedValueTest, WrappingValueTakesTheShortWayAndWrapsAtTheEnd)
{
    InterpolatedValue v(1.0f, 1, true);
    v.setValue(0.1f);
    // 6.2 lies 6.1 above 0.1, more than half a turn, so the target is stored one turn lower, at
    // about -0.083. The value then falls through 0 instead of climbing almost a full circle.
    v.moveTo(6.2f, 0.0f);
    EXPECT_NEAR(v.to, 6.2f - TWO_PI_FLOAT, 1e-6f);
    v.tick(0.0, 0.5);
    EXPECT_NEAR(v.value, (0.1f + (6.2f - TWO_PI_FLOAT)) / 2.0f, 1e-6f);
    EXPECT_LT(v.value, 0.1f);
    // Reaching the end wraps both the target and the value back to 6.2, so the next move starts
    // from a normal angle and not from -0.083.
    v.tick(0.0, 0.5);
    EXPECT_NEAR(v.to, 6.2f, 1e-5f);
    EXPECT_NEAR(v.value, 6.2f, 1e-5f);

    // The other way round: from 6.2 to 0.1 passes through 2π.
    v.moveTo(0.1f, 0.0f);
    EXPECT_NEAR(v.to, 0.1f + TWO_PI_FLOAT, 1e-5f);
    // Within half a turn the target is taken as it is.
    v.setValue(1.0f);
    v.moveTo(3.0f, 0.0f);
    EXPECT_EQ(v.to, 3.0f);
}

TEST(InterpolatedValueTest, WrapAngleAndSetValue)
{
    EXPECT_NEAR(wrapAngle(-1.0f), 5.28318548f, 1e-6f);
    EXPECT_NEAR(wrapAngle(7.0f), 7.0f - TWO_PI_FLOAT, 1e-6f);
    EXPECT_EQ(wrapAngle(1.0f), 1.0f);
    // A whole negative turn comes out as 2π and not as 0, so the upper end of the range can be
    // reached.
    EXPECT_EQ(wrapAngle(-TWO_PI_FLOAT), TWO_PI_FLOAT);

    InterpolatedValue v(1.0f, 1, true);
    // Setting a value collapses from, to and value onto the wrapped angle and clears progress, so
    // nothing of an earlier move is left for a later tick.
    v.setValue(-1.0f);
    EXPECT_NEAR(v.value, 5.283f, 1e-3f);
    EXPECT_EQ(v.from, v.value);
    EXPECT_EQ(v.to, v.value);
    EXPECT_EQ(v.progress, 0.0f);
    InterpolatedValue plain(1.0f, 1, false);
    plain.setValue(-1.0f);
    EXPECT_EQ(plain.value, -1.0f);
}

TEST(InterpolatedValueTest, StateSerialisationRoundTripsAndTypeIsChecked)
{
    InterpolatedValue v(2.0f, 3, false);
    // These numbers are exact as 16-bit floats, so the round trip can be compared for equality:
    // 1.5 is 0x3E00 and goes out low byte first as 00 3E.
    v.from = 1.5f;
    v.to = -8.0f;
    v.progress = 0.25f;
    Packet out;
    v.netSerializeWithType(out);
    // The children's bit byte (none), rate, from, to, progress as 16-bit floats, the type as a varint.
    const std::vector<uint8_t> expected = {0x00, 0x00, 0x40, 0x00, 0x3E, 0x00, 0xC8, 0x00, 0x34, 0x03};
    EXPECT_EQ(bytesOf(out), expected);

    out.rewindToRead();
    // The reader starts with another rate and type, so the checks below prove that both came from
    // the packet. The same method writes or reads according to the packet's direction.
    InterpolatedValue r(1.0f, 1, false);
    r.netSerializeWithType(out);
    EXPECT_FALSE(out.hasReadError());
    EXPECT_EQ(r.rate, 2.0f);
    EXPECT_EQ(r.from, 1.5f);
    EXPECT_EQ(r.to, -8.0f);
    EXPECT_EQ(r.progress, 0.25f);
    EXPECT_EQ(r.type, 3);
    // The value itself is not sent. A tick of zero length works it out again from the received
    // ends, progress and type.
    r.tick(0.0, 0.0);
    EXPECT_EQ(r.value, InterpolatedValue::interpolate(3, 1.5f, -8.0f, 0.25f));
}

TEST(InterpolatedValueTest, RejectsAReceivedTypeThatNamesNoCurve)
{
    for (uint8_t typeByte : {uint8_t(0x12), uint8_t(0x41)}) { // 18 and −1
        // Everything before the type is well formed (rate 1, from 0, to 1, progress 0), so only
        // the type can cause the read error.
        const uint8_t data[] = {0x00, 0x00, 0x3C, 0x00, 0x00, 0x00, 0x3C, 0x00, 0x00, typeByte};
        Packet in(0, data, sizeof(data));
        InterpolatedValue v(1.0f, 2, false);
        v.netSerializeWithType(in);
        EXPECT_TRUE(in.hasReadError()) << int(typeByte);
        // The old type must survive, because interpolate is fatal for a type outside 0 to 17 and
        // the next tick would call it.
        EXPECT_EQ(v.type, 2);
        v.tick(0.0, 0.1); // and the value still has a curve
    }
}

TEST(InterpolatedValueTest, PropertiesAreNotSupported)
{
    InterpolatedValue v;
    InterpolatedVector w;
    InterpolatedAngle a;
    for (ZeqBase* object : {static_cast<ZeqBase*>(&v), static_cast<ZeqBase*>(&w), static_cast<ZeqBase*>(&a)}) {
        PropertyContainer container(u"test", 0);
        EXPECT_FATAL(object->addPropertiesTo(&container), "Unimplemented.");
    }
}

TEST(InterpolatedVectorTest, ProgressGrowsUnboundedValueIsClamped)
{
    // The type comes first and the rate second, the reverse of InterpolatedValue. Both convert
    // implicitly, so swapped arguments would still compile.
    InterpolatedVector v(2, 1.0f);
    v.from = V3(0, 0, 0);
    v.to = V3(8, -4, 2);
    // Type 2 squares the progress: 0.5 gives a factor of 0.25, and a quarter of (8, -4, 2) is (2,
    // -1, 0.5).
    v.tick(0.0, 0.5);
    EXPECT_EQ(v.value, V3(2, -1, 0.5f));
    // Progress runs on to 0.5 + 2.5 = 3, and only the factor used for the value is limited to 1.
    v.tick(0.0, 2.5);
    EXPECT_EQ(v.progress, 3.0f);
    EXPECT_EQ(v.value, v.to);
    // The scalar curve: type 0 holds the value at from.
    InterpolatedVector hold(0, 1.0f);
    hold.from = V3(1, 2, 3);
    hold.to = V3(9, 9, 9);
    // easeInterpolate would move linearly for type 0 and give (5, 5.5, 6) here, so the two must
    // not be exchanged.
    hold.tick(0.0, 0.5);
    EXPECT_EQ(hold.value, hold.from);
}

TEST(InterpolatedVectorTest, SerialisationSendsXYOnlyAndZeroesZ)
{
    InterpolatedVector v(1, 1.0f);
    v.from = V3(1, 2, 5);
    v.to = V3(-2, 0.5f, 7);
    v.progress = 0.5f;
    Packet out;
    // Writing clears z in the sender's own ends too, so both sides hold the same vectors
    // afterwards.
    v.netSerializeState(out);
    EXPECT_EQ(v.from.z, 0.0f);
    EXPECT_EQ(v.to.z, 0.0f);
    // After the children's byte come from.x, from.y, to.x, to.y and progress. Neither rate nor
    // type is sent, unlike the scalar form, so the receiver must already have the right ones.
    const std::vector<uint8_t> expected = {0x00, 0x00, 0x3C, 0x00, 0x40, 0x00, 0xC0, 0x00, 0x38, 0x00, 0x38};
    EXPECT_EQ(bytesOf(out), expected);

    out.rewindToRead();
    InterpolatedVector r(1, 1.0f);
    r.from.z = 9;
    r.to.z = 9;
    r.netSerializeState(out);
    EXPECT_EQ(r.from, V3(1, 2, 0));
    EXPECT_EQ(r.to, V3(-2, 0.5f, 0));
    EXPECT_EQ(r.progress, 0.5f);
}

TEST(InterpolatedAngleTest, SetAnglesTakesTheShorterWay)
{
    struct Row {
        float start, end;
        float expectStart, expectEnd;
    };
    // Only the start is moved by a turn. In the last row -1 is first wrapped to 5.283, which is
    // more than half a turn from 1, and so goes back down to -1.
    const Row rows[] = {
        {0.1f, 6.2f, 0.1f + TWO_PI_FLOAT, 6.2f},
        {6.2f, 0.1f, 6.2f - TWO_PI_FLOAT, 0.1f},
        {1.0f, 2.0f, 1.0f, 2.0f},
        {-1.0f, 1.0f, 5.28318548f - TWO_PI_FLOAT, 1.0f},
    };
    for (const Row& r : rows) {
        InterpolatedAngle a;
        a.setAngles(r.start, r.end, true);
        EXPECT_NEAR(a.start, r.expectStart, 1e-5f) << r.start << " " << r.end;
        EXPECT_NEAR(a.end, r.expectEnd, 1e-5f) << r.start << " " << r.end;
    }
    InterpolatedAngle a;
    a.setAngles(0.1f, 6.2f, true);
    // The stored start is 0.1 + 2π, but getAngle wraps its result, so callers still see 0.1.
    EXPECT_NEAR(a.getAngle(0.0f), 0.1f, 1e-5f);
    EXPECT_NEAR(a.getAngle(1.0f), 6.2f, 1e-5f);
    // Half way between 0.1 and 6.2 the short way is about 0.0085 past 2π, wrapped.
    EXPECT_NEAR(a.getAngle(0.5f), wrapAngle((0.1f + TWO_PI_FLOAT + 6.2f) / 2.0f), 1e-5f);
    EXPECT_NEAR(a.getAngle(2.0f), a.getAngle(1.0f), 1e-6f);
}

TEST(InterpolatedAngleTest, WithoutWrapATurningAngleStaysContinuous)
{
    InterpolatedAngle a;
    a.setAngles(6.0f, 6.2f, false);
    // Stored 0 and 0: the ends move by a turn towards them.
    EXPECT_NEAR(a.start, 6.0f - TWO_PI_FLOAT, 1e-5f);
    EXPECT_NEAR(a.end, 6.2f - TWO_PI_FLOAT, 1e-5f);
    // The stored ends are now about -0.283 and -0.083. Both new angles are within half a turn of
    // them and are taken unchanged.
    a.setAngles(0.2f, 0.5f, false);
    EXPECT_NEAR(a.start, 0.2f, 1e-5f);
    EXPECT_NEAR(a.end, 0.5f, 1e-5f);
    a.start = 20.0f;
    a.end = -20.0f;
    // Each end takes the equivalent of 0 nearest its stored value: for 20 that is three turns,
    // 18.85, only 1.15 away.
    a.setAngles(0.0f, 0.0f, false);
    EXPECT_NEAR(a.start, 3 * TWO_PI_FLOAT, 1e-4f);
    EXPECT_NEAR(a.end, -3 * TWO_PI_FLOAT, 1e-4f);
    // An end far off (damaged data) is settled without stepping forever.
    a.start = 131008.0f;
    a.setAngles(0.0f, 0.0f, false);
    // The nearest equivalent is at most half a turn away. The extra 0.02 allows for rounding,
    // since floats of this size are 1/128 apart.
    EXPECT_LE(std::fabs(a.start - 131008.0f), PI_FLOAT + 0.02f);
}

TEST(InterpolatedAngleTest, SerialisationSendsBothEnds)
{
    InterpolatedAngle a;
    a.start = 1.0f;
    // A negative end is sent as it is, without wrapping, so the direction of the turn survives the
    // transfer.
    a.end = -0.5f;
    Packet out;
    a.netSerializeState(out);
    const std::vector<uint8_t> expected = {0x00, 0x00, 0x3C, 0x00, 0xB8};
    EXPECT_EQ(bytesOf(out), expected);
    out.rewindToRead();
    InterpolatedAngle r;
    r.netSerializeState(out);
    EXPECT_EQ(r.start, 1.0f);
    EXPECT_EQ(r.end, -0.5f);
}
