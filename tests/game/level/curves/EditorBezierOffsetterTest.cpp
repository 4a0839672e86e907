// Curve families: the fraction each mode makes of a spawn index, the blended curves they give,
// what a family without both curves or with unequal ones copies, and, on a server and a client,
// the drawn fractions agreeing with the shared generator left alike; the level editor's calls
// of the curves refused from a peer.
#include "game/level/curves/EditorBezierOffsetter.h"
#include "engine/core/stream/RPC.h"
#include "engine/net/NetRole.h"
#include "game/level/BezierPath.h"
#include "game/level/curves/EditorBezierSegment.h"
#include "game/level/model/EditorCameraRailNode.h"
#include "game/level/model/EditorLevel.h"
#include "support/EnemyBench.h"
#include "support/NetHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace editor_bezier_offsetter_test
{

using testsupport::EnemyBenchTest;
using testsupport::Peer;

EditorBezierPath* curveThrough(std::initializer_list<V3> points)
{
    auto* path = new EditorBezierPath;
    for (const V3& p : points)
        path->appendVertex(p);
    return path;
}

// Two curves of three vertices, the second 100 above the first with other handles, and the
// family between them.
struct Family {
    Family()
    {
        low.reset(curveThrough({V3(0, 0, 0), V3(60, 0, 0), V3(90, 30, 0)}));
        high.reset(curveThrough({V3(0, 100, 0), V3(60, 100, 0), V3(60, 160, 0)}));
        family.pBezier1.set(low.get());
        family.pBezier2.set(high.get());
    }
    // The points and handles of the member for an index, in local coordinates.
    std::vector<V3> member(int32_t index)
    {
        BezierPath path;
        family.fillBezierPath(&index, &path, true);
        std::vector<V3> out;
        for (int32_t i = 0; i <= path.segmentCount(); ++i) {
            V3 p, t;
            path.getVertex(i, &p, &t);
            out.push_back(p);
            out.push_back(t);
        }
        return out;
    }
    // The same of the blend at fraction u.
    std::vector<V3> blend(float u)
    {
        std::vector<V3> out;
        auto mix = [u](const V3& a, const V3& b) {
            return V3(a.x + (b.x - a.x) * u, a.y + (b.y - a.y) * u, a.z + (b.z - a.z) * u);
        };
        for (EditorBezierVertex *a = low->firstVertex(), *b = high->firstVertex(); a && b;
             a = low->nextVertex(a), b = high->nextVertex(b)) {
            out.push_back(mix(a->vertex, b->vertex));
            out.push_back(mix(a->tangent, b->tangent));
        }
        return out;
    }
    std::unique_ptr<EditorBezierPath> low, high;
    EditorBezierOffsetter family;
};

TEST(EditorBezierOffsetterTest, EachModeMakesItsFractionOfTheIndex)
{
    const struct {
        int32_t mode;
        float step;
        int32_t batching;
        int32_t index;
        float fraction;
    } rows[] = {
        // Clamped: held at 1 once past it.
        {0, 0.1f, 1, 0, 0.0f},
        {0, 0.1f, 1, 5, 0.5f},
        {0, 0.1f, 1, 10, 1.0f},
        {0, 0.1f, 1, 20, 1.0f},
        // Wrapped: 0.4, 0.8, 1.2 - 1.
        {1, 0.4f, 1, 3, 0.2f},
        // Reflected: 0.4, 0.8, 1.2 back to 0.8, then down to 0.4.
        {2, 0.4f, 1, 3, 0.8f},
        {2, 0.4f, 1, 4, 0.4f},
        {2, 0.4f, 1, 6, 0.4f},
        // Batches of three share a curve.
        {0, 0.1f, 3, 2, 0.0f},
        {0, 0.1f, 3, 3, 0.1f},
        // A batch below 1 counts as 1.
        {0, 0.1f, 0, 5, 0.5f},
        {0, 0.1f, -4, 5, 0.5f},
        // Drawn modes without a network role read the raw index.
        {3, 0.25f, 2, 3, 0.75f},
        {4, 0.25f, 1, 2, 0.5f},
    };
    for (const auto& row : rows) {
        EditorBezierOffsetter family;
        family.offsetterMode = row.mode;
        family.offsetterStep = row.step;
        family.offsetterBatching = row.batching;
        EXPECT_NEAR(family.fractionFor(row.index, true), row.fraction, 1e-6f)
            << "mode " << row.mode << " step " << row.step << " batching " << row.batching << " index " << row.index;
    }
}

TEST(EditorBezierOffsetterTest, MembersBlendTheTwoCurvesVertexByVertex)
{
    for (int32_t mode = 0; mode < 3; ++mode) {
        Family f;
        f.family.offsetterMode = mode;
        f.family.offsetterStep = 0.25f;
        f.family.offsetterBatching = 3;
        // Index 0 is the first curve itself, exactly; a batch shares its curve.
        EXPECT_EQ(f.member(0), f.blend(0.0f)) << mode;
        EXPECT_EQ(f.member(1), f.member(0)) << mode;
        EXPECT_EQ(f.member(2), f.member(0)) << mode;
        EXPECT_EQ(f.member(3), f.blend(0.25f)) << mode;
    }
    // Past the second curve in mode 1 or 2 blends back; fractions beyond [0, 1] are held there.
    Family f;
    f.family.offsetterStep = 3.0f;
    f.family.offsetterMode = EditorBezierOffsetter::MODE_CLAMP;
    EXPECT_EQ(f.member(1), f.blend(1.0f));
    f.family.offsetterStep = -0.5f;
    EXPECT_EQ(f.member(1), f.blend(0.0f));
    // A looping family repeats its first vertex and loops.
    f.family.offsetterStep = 0.5f;
    f.family.bLooping = true;
    BezierPath loop;
    int32_t index = 1;
    f.family.fillBezierPath(&index, &loop, true);
    EXPECT_TRUE(loop.bLooping);
    EXPECT_EQ(loop.segmentCount(), 3);
    V3 first, again;
    loop.getVertex(0, &first, nullptr);
    loop.getVertex(3, &again, nullptr);
    EXPECT_EQ(first, again);
}

TEST(EditorBezierOffsetterTest, AFamilyWithoutBothCurvesCopiesNothingAndUnequalCurvesAsFarAsTheShorter)
{
    testsupport::NetTestEngine engine("CurveFamilyMissing");
    Family f;
    f.family.editorObjectUID = 31;
    f.high->appendVertex(V3(0, 200, 0));
    BezierPath shorter;
    f.family.fillBezierPath(nullptr, &shorter, true);
    EXPECT_EQ(shorter.segmentCount(), 2);
    f.family.fillBezierPath(nullptr, &shorter, true);

    f.family.pBezier2.set(nullptr);
    BezierPath none;
    int32_t index = 4;
    f.family.fillBezierPath(&index, &none, true);
    f.family.fillBezierPath(&index, &none, true);
    EXPECT_TRUE(none.isEmpty());
    EXPECT_FALSE(none.hasPendingVertex);
    // A curve that dies leaves the family without it.
    f.family.pBezier2.set(f.high.get());
    f.high.reset();
    EXPECT_EQ(f.family.path2(), nullptr);
    f.family.fillBezierPath(&index, &none, true);
    EXPECT_TRUE(none.isEmpty());

    int unequal = 0, missing = 0;
    for (const std::string& line : engine.logLines()) {
        unequal += line.find("editor UID 31 have 3 and 4 vertices; it follows the first 3") != std::string::npos;
        missing += line.find("editor UID 31 lacks one of its two curves") != std::string::npos;
    }
    EXPECT_EQ(unequal, 1);
    EXPECT_EQ(missing, 1);
}

// ---- On a server and a client ----

constexpr int32_t FAMILY_UID = 30;

// What a peer's fills gave: fractions, then points and handles of each member.
std::map<const NetRoleBase*, std::vector<float>>& filled()
{
    static std::map<const NetRoleBase*, std::vector<float>> results;
    return results;
}

// Fills three members of the level's family on every peer, in play-world coordinates, as a
// placement spawned by a trigger does.
class RPCTestFillCurveFamily : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    explicit RPCTestFillCurveFamily(ZeqBase* gc = nullptr) : RPC(true, true, false, gc) {}
    void execute() override
    {
        EditorLevel* level = EditorLevel::current();
        auto* family =
            level ? EditorLevel::findEditorObjectByUID<EditorBezierOffsetter>(level->bezierList, FAMILY_UID) : nullptr;
        ASSERT_NE(family, nullptr);
        std::vector<float>& out = filled()[NetRoleBase::current()];
        for (int32_t i = 0; i < 3; ++i) {
            BezierPath path;
            int32_t index = i;
            family->fillBezierPath(&index, &path, false);
            out.push_back(family->fractionFor(i, true));
            for (int32_t k = 0; k <= path.segmentCount(); ++k) {
                V3 p, t;
                path.getVertex(k, &p, &t);
                out.insert(out.end(), {p.x, p.y, t.x, t.y});
            }
        }
    }
};

ZEQ_REGISTER_CLASS(RPCTestFillCurveFamily, RPC);

EditorLevel* levelWithFamily(int32_t mode)
{
    auto* level = new EditorLevel;
    level->createLayers();
    for (int i = 0; i < 2; ++i) {
        auto* node = new EditorCameraRailNode;
        node->position = V3(0.0f, 100.0f * i, 0.0f);
        node->editorObjectUID = 10 + i;
        level->cameraRailNodeList->addChild(node);
    }
    EditorBezierPath* low = curveThrough({V3(0, 0, 0), V3(60, 0, 0), V3(90, 30, 0)});
    EditorBezierPath* high = curveThrough({V3(0, 100, 0), V3(60, 100, 0), V3(60, 160, 0)});
    low->editorObjectUID = 20;
    high->editorObjectUID = 21;
    auto* family = new EditorBezierOffsetter;
    family->editorObjectUID = FAMILY_UID;
    family->position = V3(-40, 25, 0);
    family->updateXform();
    family->offsetterMode = mode;
    family->offsetterBatching = 2;
    family->pBezier1.set(low);
    family->pBezier2.set(high);
    for (EditorBezierPath* p : {low, high, static_cast<EditorBezierPath*>(family)})
        level->bezierList->addChild(p);
    level->postLoad();
    return level;
}

TEST_F(EnemyBenchTest, DrawnFamilyFractionsAreTheSameOnServerAndClient)
{
    const Peer peers[2] = {Peer::SERVER, Peer::CLIENT};
    for (int32_t mode : {EditorBezierOffsetter::MODE_RANDOM_PER_CURVE, EditorBezierOffsetter::MODE_RANDOM_PER_VERTEX}) {
        SCOPED_TRACE(mode);
        EditorLevel* levels[2] = {};
        for (int i = 0; i < 2; ++i)
            bench->game->on(peers[i], [&] {
                levels[i] = levelWithFamily(mode);
                bench->gc(peers[i])->adoptLevel(levels[i]);
            });
        filled().clear();
        NetRandom oneDrawOn = bench->game->role(Peer::SERVER).netRandom;
        oneDrawOn.next();
        // Twice: the seed is drawn by the first fill alone.
        for (int round = 0; round < 2; ++round) {
            bench->onServer([&] { RPCTestFillCurveFamily(bench->gc(Peer::SERVER)).call(); });
            bench->step();
        }
        const std::vector<float>& server = filled()[&bench->game->role(Peer::SERVER)];
        const std::vector<float>& client = filled()[&bench->game->role(Peer::CLIENT)];
        ASSERT_FALSE(server.empty());
        EXPECT_EQ(server, client);
        // The same fractions in both rounds (the points follow the cameras); indices 0 and 1 share
        // a batch, index 2 has a curve of its own.
        const size_t perRound = server.size() / 2, perMember = perRound / 3;
        for (size_t m = 0; m < 3; ++m)
            EXPECT_EQ(server[m * perMember], server[perRound + m * perMember]) << m;
        EXPECT_EQ(server[0], server[perMember]);
        EXPECT_NE(server[0], server[2 * perMember]);
        for (size_t m = 0; m < 3; ++m) {
            EXPECT_GE(server[m * perMember], 0.0f);
            EXPECT_LT(server[m * perMember], 1.0f);
        }
        auto* family = EditorLevel::findEditorObjectByUID<EditorBezierOffsetter>(levels[0]->bezierList, FAMILY_UID);
        auto* copy = EditorLevel::findEditorObjectByUID<EditorBezierOffsetter>(levels[1]->bezierList, FAMILY_UID);
        EXPECT_GE(family->randomSeed, 0);
        EXPECT_EQ(family->randomSeed, copy->randomSeed);
        const NetRandom& now = bench->game->role(Peer::SERVER).netRandom;
        EXPECT_EQ(now.index, oneDrawOn.index);
        EXPECT_TRUE(std::equal(std::begin(now.state), std::end(now.state), std::begin(oneDrawOn.state)));
        bench->game->expectSameRandom();
        // The seed is the fraction's origin: the state after index i's batch + 1 steps.
        uint32_t state = static_cast<uint32_t>(family->randomSeed);
        state = state * 214013u + 2531011u;
        EXPECT_EQ(server[0], static_cast<float>(state >> 16) / 65536.0f);
        for (int i = 0; i < 2; ++i)
            bench->game->on(peers[i], [&] {
                bench->gc(peers[i])->adoptLevel(nullptr);
                delete levels[i];
            });
    }
}

TEST_F(EnemyBenchTest, TheCurvesEditorCallsAreRefusedFromAPeer)
{
    // The skin's construct call and the segment's set-up call.
    for (const char16_t* call : {u"_3760d00d", u"_e7ed8d03"})
        EXPECT_TRUE(bench->clientRefuses(call, bench->gc(Peer::SERVER), [](Packet&) {})) << wideToUtf8(call);
}

} // namespace editor_bezier_offsetter_test
