// Fuzz target "bezierpath": the input is a Bezier path's wire form as it arrives inside an
// object's state. Whatever it claims, reading may only refuse it; a path it builds must evaluate
// to numbers in every style, at distances before, inside and beyond it, looping or not.
#include "FuzzTarget.h"

#include "engine/core/stream/Packet.h"
#include "game/level/BezierPath.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace
{

void fail(const char* what)
{
    std::fprintf(stderr, "bezierpath fuzz: %s\n", what);
    std::abort();
}

void runBezierPath(const uint8_t* data, size_t size)
{
    if (size > 1 << 16) return;
    Packet in(PACKET_NETWORK, data, static_cast<int32_t>(size));
    BezierPath path;
    path.netSerializeState(in);
    if (in.hasReadError() || path.isEmpty()) return;
    const float length = path.totalLength;
    for (bool looping : {false, true}) {
        path.bLooping = looping;
        for (int32_t style = 0; style <= 2; ++style) {
            path.style = style;
            for (float d : {-10.0f, 0.0f, length * 0.5f, length, length + 10.0f}) {
                float angle = 0.0f;
                V3 at = path.evaluateStyle(d, &angle);
                if (std::isnan(at.x) || std::isnan(at.y) || std::isnan(angle)) fail("not a number");
            }
        }
    }
}

void seedBezierPaths(std::vector<fuzz::Input>& seeds)
{
    BezierPath path;
    path.addVertex(V3(0, 0, 0), V3(50, 0, 0));
    path.addVertex(V3(200, 100, 0), V3(0, 60, 0));
    path.addVertex(V3(-50, 150, 0), V3(-40, -30, 0));
    Packet out(PACKET_NETWORK);
    path.netSerializeState(out);
    seeds.push_back(fuzz::Input(out.data(), out.data() + out.getLength()));
}

} // namespace

KZ5_FUZZ_TARGET(bezierpath, seedBezierPaths, runBezierPath);
