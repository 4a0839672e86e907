// The command editor that seats its enemy on a knot of a grid formation. The enemy spawned under
// sequence s holds the s-th knot of a walk over a rectangle of the grid placement's knots, and
// sits on the runtime grid that placement spawned under s / gridSpawnSequenceDivider (so that a
// spawner of several grids fills each in turn).
//
// The walk: a cursor from (initialSpawnKnotX, initialSpawnKnotY) steps (initialSpawnDX,
// initialSpawnDY) per sequence. At an edge of the rectangle it wraps to the other side, bounces
// back or (spiral) turns along the edge; each time a row (or column) is used up the rectangle
// gives it up, and once all are used up it starts again from the starting row (or column).
// bSpawnOppositePairs makes sequences 2k and 2k + 1 the k-th knot and its mirror through the
// rectangle's centre; bSpawnInReverse walks from the other end (sequence s becomes area - 1 - s,
// s taken modulo the rectangle's area, and the caller's sequence changes with it).
#pragma once

#include "engine/core/object/ObjectRef.h"
#include "game/level/navigation/EditorNavCommand.h"

#include <cstdint>

class EditorGrid;

class EditorNavGlueToGrid : public EditorNavCommand
{
    ZEQ_DECLARE_CLASS();

public:
    enum Pattern : int32_t { PATTERN_WRAP = 0, PATTERN_BOUNCE = 1, PATTERN_SPIRAL = 2, PATTERN_COUNT = 3 };

    // A knot rectangle; a negative right or bottom is the last column or row.
    struct KnotRange {
        int32_t left = 0;
        int32_t top = 0;
        int32_t right = -1;
        int32_t bottom = -1;
    };
    struct Knot {
        int32_t column = 0;
        int32_t row = 0;
    };

    EditorNavGlueToGrid();
    // After EditorNavCommand's: pGrid, bUseLocalCoordinates, gridSpawnSequenceDivider,
    // initialSpawnKnotRange (left, top, right, bottom), initialSpawnKnotX, initialSpawnKnotY,
    // initialSpawnDX, initialSpawnDY, bSpawnInReverse, bSpawnOppositePairs, spawnPattern.
    void addPropertiesTo(PropertyContainer* container) override;
    // The walk's knot for the sequence (which the reverse walk replaces), then a NavGlueToGrid on
    // the runtime grid of the sequence's grid instance at that knot.
    NavCommand* spawnInGameNavCommandPartial(int32_t& spawnSequence) override;
    bool createsCommand() const override { return true; }
    // No grid, a rectangle inside out, a divider below 1.
    void checkLevelData(const std::vector<ZeqBase*>& objects, std::vector<UString>& errors,
                        std::vector<UString>& warnings) const override;

    // The knot of the walk over a grid of knotsX x knotsY knots for the sequence; the reverse
    // walk writes its sequence back.
    Knot walk(int32_t knotsX, int32_t knotsY, int32_t& spawnSequence) const;
    // The grid instance a sequence glues to: sequence / divider, a divider below 1 counting as 1.
    int32_t gridInstance(int32_t spawnSequence) const;
    EditorGrid* grid() const;

    // In the editing view: an arrow to the grid; Ctrl+L links the grid under the pointer.
    void render() override;
    bool onEvent(ObjectEvent* event) override;

    ObjectRef pGrid{this};
    bool bUseLocalCoordinates = false;
    int32_t gridSpawnSequenceDivider = 999;
    KnotRange initialSpawnKnotRange;
    int32_t initialSpawnKnotX = 0;
    int32_t initialSpawnKnotY = 0;
    int32_t initialSpawnDX = 1;
    int32_t initialSpawnDY = 0;
    bool bSpawnInReverse = false;
    bool bSpawnOppositePairs = false;
    int32_t spawnPattern = PATTERN_WRAP;
};
