// A family of curves between two level curves: each member of a formation, by its spawn index,
// flies its own blend of the two, vertex by vertex, at a fraction the mode makes of the index
// (stepped and clamped, wrapped or reflected; or drawn, the same on every peer, from a seed taken
// once from the shared generator). Its own vertex lists stay empty.
//
// Its record after EditorBezierPath's: "pBezier1" (the curve at fraction 0), "pBezier2" (at 1),
// "offsetterMode", "offsetterStep", "offsetterBatching".
#pragma once

#include "engine/core/object/ObjectRef.h"
#include "game/level/curves/EditorBezierPath.h"

#include <cstdint>

class EditorBezierOffsetter : public EditorBezierPath
{
    ZEQ_DECLARE_CLASS();

public:
    enum Mode : int32_t {
        MODE_CLAMP = 0,
        MODE_WRAP = 1,
        MODE_PINGPONG = 2,
        MODE_RANDOM_PER_CURVE = 3,
        MODE_RANDOM_PER_VERTEX = 4,
        MODE_COUNT = 5,
    };
    // The preview draws at most this many members.
    static constexpr int32_t MAX_PREVIEW_CURVES = 64;

    EditorBezierOffsetter();

    // The curve's own drawing, then, with the editor-view debug bit, the family's members.
    void render() override;
    // In the editing view: Ctrl+L links the curve under the pointer, the first curve while it is
    // empty, else the second. The curve's own vertex keys do not apply.
    bool onEvent(ObjectEvent* event) override;
    void addPropertiesTo(PropertyContainer* container) override;

    // The member of the family for *index (0 without an index). A missing curve copies nothing;
    // curves of unequal vertex counts are walked as far as the shorter (both logged once).
    void fillBezierPath(int32_t* index, BezierPath* target, bool bLocal) override;

    // The fraction between the two curves for a spawn index, as the first vertex takes it.
    // `bMayDrawSeed` false keeps the shared generator untouched (then an undrawn seed reads the
    // index as in a game without a network role).
    float fractionFor(int32_t index, bool bMayDrawSeed);

    EditorBezierPath* path1() const { return pBezier1.as<EditorBezierPath>(); }
    EditorBezierPath* path2() const { return pBezier2.as<EditorBezierPath>(); }

    ObjectRef pBezier1{this};
    ObjectRef pBezier2{this};
    int32_t offsetterMode = MODE_CLAMP;
    float offsetterStep = 0.1f;
    int32_t offsetterBatching = 1;
    // Drawn once from the shared generator (-1 until then); the own generator restarts from it
    // on every fill.
    int32_t randomSeed = -1;
    uint32_t randomState = 0;

private:
    // The own generator's next fraction.
    float nextRandomFraction();
    void fill(int32_t index, BezierPath* target, bool bLocal, bool bMayDrawSeed);
    bool bLoggedMissing = false;
    bool bLoggedUnequal = false;
};
