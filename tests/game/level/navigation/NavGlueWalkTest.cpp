// The glue-to-grid command's knot walk: the knot each sequence takes (wrap, bounce, spiral, opposite
// pairs, reverse, rectangles of the grid's own counts or an inner one) and the grid instance the
// divider gives a sequence.
#include "game/level/navigation/EditorNavGlueToGrid.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

namespace nav_glue_walk_test
{

// One expected call of walk: the sequence passed in, the knot that must come back, and what the
// call must leave in the caller's variable.
struct WalkStep {
    int32_t sequence;
    int32_t column, row;
    // Equals the input except in the rows with bSpawnInReverse. There it is the last index minus
    // the sequence taken round the rectangle: on 12 knots, 25 becomes 25 mod 12 = 1, then 11 - 1 =
    // 10.
    int32_t sequenceAfter;
};

TEST(NavGlueWalkTest, TheWalkGivesEachSequenceItsKnot)
{
    const struct {
        const char* name;
        // Applied to a newly built command, so a row states just what differs from the defaults.
        std::function<void(EditorNavGlueToGrid&)> set;
        int32_t knotsX, knotsY;
        std::vector<WalkStep> steps;
    } rows[] = {
        {"defaults: row by row, then the full rectangle again",
         [](EditorNavGlueToGrid&) {},
         4,
         3,
         {{0, 0, 0, 0},
          {1, 1, 0, 1},
          {3, 3, 0, 3},
          {4, 0, 1, 4},
          {7, 3, 1, 7},
          {8, 0, 2, 8},
          {11, 3, 2, 11},
          {12, 0, 0, 12}}},
        {"opposite pairs: a knot, then its mirror",
         [](EditorNavGlueToGrid& g) { g.bSpawnOppositePairs = true; },
         4,
         3,
         {{0, 0, 0, 0}, {1, 3, 2, 1}, {2, 1, 0, 2}, {3, 2, 2, 3}, {4, 2, 0, 4}, {5, 1, 2, 5}}},
        {"reverse: from the far end, the caller's sequence replaced",
         [](EditorNavGlueToGrid& g) { g.bSpawnInReverse = true; },
         4,
         3,
         {{0, 3, 2, 11},
          {1, 2, 2, 10},
          {11, 0, 0, 0},
          // A later instance of a spawner: taken round the rectangle first, never negative.
          {12, 3, 2, 11},
          {25, 2, 2, 10}}},
        {"bounce: the rows back and forth",
         [](EditorNavGlueToGrid& g) { g.spawnPattern = EditorNavGlueToGrid::PATTERN_BOUNCE; },
         4,
         3,
         {{3, 3, 0, 3}, {4, 3, 1, 4}, {5, 2, 1, 5}, {7, 0, 1, 7}, {8, 0, 2, 8}, {11, 3, 2, 11}}},
        {"spiral: the outer ring, then inwards",
         [](EditorNavGlueToGrid& g) { g.spawnPattern = EditorNavGlueToGrid::PATTERN_SPIRAL; },
         4,
         3,
         {{3, 3, 0, 3},
          {4, 3, 1, 4},
          {5, 3, 2, 5},
          {6, 2, 2, 6},
          {8, 0, 2, 8},
          {9, 0, 1, 9},
          {10, 1, 1, 10},
          {11, 2, 1, 11}}},
        {"down the columns",
         [](EditorNavGlueToGrid& g) {
             // Stepping by row first makes a column of 3 knots fill before the next begins:
             // sequence 3 starts column 1, and 11 = 3 * 3 + 2 lands on column 3, row 2.
             g.initialSpawnDX = 0;
             g.initialSpawnDY = 1;
         },
         4,
         3,
         {{2, 0, 2, 2}, {3, 1, 0, 3}, {11, 3, 2, 11}}},
        {"an inner rectangle from its own corner",
         [](EditorNavGlueToGrid& g) {
             // Covers columns 1 to 2 and rows 1 to 2, the -1 reaching the last row of the 3-row
             // grid. That makes 4 knots, so sequence 4 is back at the first one.
             g.initialSpawnKnotRange = {1, 1, 2, -1};
             g.initialSpawnKnotX = 1;
             g.initialSpawnKnotY = 1;
         },
         4,
         3,
         {{0, 1, 1, 0}, {1, 2, 1, 1}, {2, 1, 2, 2}, {3, 2, 2, 3}, {4, 1, 1, 4}}},
        {"right and bottom follow the grid's counts",
         [](EditorNavGlueToGrid&) {},
         5,
         2,
         {{4, 4, 0, 4}, {5, 0, 1, 5}, {10, 0, 0, 10}}},
        {"a rectangle beyond the grid keeps to it",
         [](EditorNavGlueToGrid& g) {
             // The grid ends at column 3, so the rectangle still counts 12 knots and not 30. In
             // reverse, sequence 4 becomes 11 - 4 = 7, which is column 3, row 1.
             g.initialSpawnKnotRange.right = 9;
             g.bSpawnInReverse = true;
         },
         4,
         3,
         {{0, 3, 2, 11}, {4, 3, 1, 7}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EditorNavGlueToGrid glue;
        row.set(glue);
        for (const WalkStep& step : row.steps) {
            // A copy, because walk may replace the variable it is given; the step's own number
            // stays usable in the messages. The listed sequences skip values, so a result has to
            // follow from the number passed in, not from the calls before it.
            int32_t sequence = step.sequence;
            const EditorNavGlueToGrid::Knot knot = glue.walk(row.knotsX, row.knotsY, sequence);
            EXPECT_EQ(knot.column, step.column) << "sequence " << step.sequence;
            EXPECT_EQ(knot.row, step.row) << "sequence " << step.sequence;
            EXPECT_EQ(sequence, step.sequenceAfter) << "sequence " << step.sequence;
        }
    }
}

// The instance is the sequence divided by the divider, rounded down: with 4, sequences 4 to 7
// share instance 1 and 8 opens instance 2. A divider of 0 must not reach that division.
TEST(NavGlueWalkTest, TheDividerGroupsSequencesPerGridInstance)
{
    const struct {
        int32_t divider;
        std::vector<std::pair<int32_t, int32_t>> sequenceToInstance;
    } rows[] = {
        {4, {{0, 0}, {3, 0}, {4, 1}, {7, 1}, {8, 2}}},
        {999, {{0, 0}, {998, 0}, {999, 1}}},
        // Below 1 counts as 1.
        {0, {{0, 0}, {5, 5}}},
        {-3, {{2, 2}}},
    };
    for (const auto& row : rows) {
        EditorNavGlueToGrid glue;
        glue.gridSpawnSequenceDivider = row.divider;
        for (auto [sequence, instance] : row.sequenceToInstance)
            EXPECT_EQ(glue.gridInstance(sequence), instance) << "divider " << row.divider << ", sequence " << sequence;
    }
}

} // namespace nav_glue_walk_test
