// Glue-to-grid command editors: the knot walk and the seat on the runtime grid.
#include "game/level/navigation/EditorNavGlueToGrid.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/properties/PropertyBool.h"
#include "engine/core/properties/PropertyContainer.h"
#include "engine/core/properties/PropertyEnum.h"
#include "engine/core/properties/PropertyReference.h"
#include "engine/core/system/ErrorManager.h"
#include "engine/core/system/Log.h"
#include "game/enemies/navigation/NavMoveCommands.h"
#include "game/level/model/EditorDrawing.h"
#include "game/level/model/EditorInput.h"
#include "game/level/model/LevelEditing.h"
#include "game/level/placements/EditorGrid.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

// Turns a spawn sequence into a seat on a grid formation. At spawn the walk runs first, stepping a
// cursor over a rectangle of knots that shrinks as rows or columns are used up; it may also
// replace the sequence. The resulting sequence then picks the runtime grid and is the key the
// command is recorded under. The walk keeps no state between calls, so equal settings and sequence
// give an equal knot. The level check and the editing view work from the same grid reference that
// spawning needs.
ZEQ_REGISTER_CLASS_ID(EditorNavGlueToGrid, EditorNavCommand, 0x399fda42);

namespace
{

// Indexed by Pattern value, so the names must stay in the enum's order, and a new pattern needs
// its name here too.
const UChar* const PATTERN_NAMES[EditorNavGlueToGrid::PATTERN_COUNT] = {u"wrap", u"bounce", u"spiral"};

// The rectangle with a negative right or bottom resolved to the grid's last column or row.
struct ResolvedRange {
    int64_t left, top, right, bottom;
};
// Resolves only right and bottom: on 4 columns a right of -1 or of -5 both become 3, while a left
// of -2 stays -2. Nothing is clamped here, which lets checkLevelData see a range that leaves the
// grid; walk does its own clamping.
ResolvedRange resolve(const EditorNavGlueToGrid::KnotRange& r, int32_t knotsX, int32_t knotsY)
{
    return {r.left, r.top, r.right < 0 ? int64_t(knotsX) - 1 : r.right, r.bottom < 0 ? int64_t(knotsY) - 1 : r.bottom};
}

// Saturates instead of wrapping. The start knot and the step are free integers, so a mirrored
// cursor can leave the 32-bit range: X = -2147483648 with L0 + R0 = 3 mirrors to 2147483651 and
// comes back as 2147483647.
int32_t toIndex(int64_t v)
{
    return static_cast<int32_t>(
        std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

} // namespace

EditorNavGlueToGrid::EditorNavGlueToGrid()
{
    editorSkin = editorIcon(u"editor_icons:12");
}

void EditorNavGlueToGrid::addPropertiesTo(PropertyContainer* container)
{
    EditorNavCommand::addPropertiesTo(container);
    container->addChild(new PropertyReference<EditorGrid>(u"pGrid", PROP_EDITOR_REFERENCE, pGrid));
    PropertyContainer::addBool(bUseLocalCoordinates, container, u"bUseLocalCoordinates");
    PropertyContainer::addInt(gridSpawnSequenceDivider, container, u"gridSpawnSequenceDivider");
    auto* range = new PropertyContainer(u"initialSpawnKnotRange", 0);
    PropertyContainer::addInt(initialSpawnKnotRange.left, range, u"left");
    PropertyContainer::addInt(initialSpawnKnotRange.top, range, u"top");
    PropertyContainer::addInt(initialSpawnKnotRange.right, range, u"right");
    PropertyContainer::addInt(initialSpawnKnotRange.bottom, range, u"bottom");
    // The four edges sit one level down, inside their own container, so their short names are read
    // as part of initialSpawnKnotRange.
    container->addChild(range);
    PropertyContainer::addInt(initialSpawnKnotX, container, u"initialSpawnKnotX");
    PropertyContainer::addInt(initialSpawnKnotY, container, u"initialSpawnKnotY");
    PropertyContainer::addInt(initialSpawnDX, container, u"initialSpawnDX");
    PropertyContainer::addInt(initialSpawnDY, container, u"initialSpawnDY");
    PropertyContainer::addBool(bSpawnInReverse, container, u"bSpawnInReverse");
    PropertyContainer::addBool(bSpawnOppositePairs, container, u"bSpawnOppositePairs");
    container->addChild(new PropertyEnum<int32_t>(u"spawnPattern", 0, spawnPattern, PATTERN_COUNT, PATTERN_NAMES));
}

EditorGrid* EditorNavGlueToGrid::grid() const
{
    return pGrid.as<EditorGrid>();
}

int32_t EditorNavGlueToGrid::gridInstance(int32_t spawnSequence) const
{
    // With the default divider of 999, sequences 0 to 998 give instance 0 and 999 gives 1. The max
    // keeps a divider of 0 from dividing by zero.
    return spawnSequence / std::max(gridSpawnSequenceDivider, 1);
}

// Replays the cursor from the start knot for s steps, so the cost grows with the sequence. With
// the default step and wrap on 4 x 3 knots, sequence 3 is (3, 0), 4 is (0, 1), 11 is (3, 2), and
// 12 is (0, 0) again.
EditorNavGlueToGrid::Knot EditorNavGlueToGrid::walk(int32_t knotsX, int32_t knotsY, int32_t& spawnSequence) const
{
    // The rectangle keeps to the grid's knots (the grid would clamp every knot beyond them to its
    // edge anyway), which also keeps the reversed sequence and so the walk below the grid's size.
    const int64_t lastColumn = std::max(knotsX - 1, 0), lastRow = std::max(knotsY - 1, 0);
    const ResolvedRange resolved = resolve(initialSpawnKnotRange, knotsX, knotsY);
    const int64_t L0 = std::clamp<int64_t>(resolved.left, 0, lastColumn);
    const int64_t T0 = std::clamp<int64_t>(resolved.top, 0, lastRow);
    const int64_t R0 = std::clamp<int64_t>(resolved.right, 0, lastColumn);
    const int64_t B0 = std::clamp<int64_t>(resolved.bottom, 0, lastRow);

    int64_t s = spawnSequence;
    if (bSpawnInReverse) {
        // From the far end of the rectangle: a sequence beyond its knots (a later instance of a
        // spawner) is taken round the rectangle first, so that it never turns negative.
        const int64_t area = std::abs(B0 - T0 + 1) * std::abs(R0 - L0 + 1);
        // A rectangle turned inside out can have no area (T0 = 3 with B0 = 2 gives 0), and the
        // modulo below would then divide by zero; the sequence is left as it came.
        if (area > 0) {
            // With 12 knots, sequence 0 becomes 11 and 13 becomes 12 - 1 - 1 = 10. Adding the area
            // before the second modulo brings a negative remainder back into range.
            s = area - 1 - ((s % area) + area) % area;
            spawnSequence = static_cast<int32_t>(s);
        }
    }

    int64_t X = initialSpawnKnotX, Y = initialSpawnKnotY;
    int64_t DX = initialSpawnDX, DY = initialSpawnDY;
    // L, T, R and B shrink during the walk; L0, T0, R0 and B0 stay whole for the resets and for
    // the mirror.
    int64_t L = L0, T = T0, R = R0, B = B0;
    auto resetBounds = [&] {
        L = L0;
        T = T0;
        R = R0;
        B = B0;
    };
    // A row used up at an edge: the top or bottom row leaves the rectangle, or the cursor moves on.
    auto nextRow = [&](int64_t onward) {
        // Testing the top first matters when one row is left and T equals B: this branch then
        // finds the rectangle empty and restarts it. Below, Y == B therefore means that T < B in a
        // rectangle that is the right way round, so B can retreat without an emptiness test.
        if (Y == T) {
            T = T + 1;
            if (T <= B) {
                Y = T;
            } else {
                Y = initialSpawnKnotY;
                resetBounds();
            }
        } else if (Y == B) {
            B = B - 1;
            Y = B;
        } else {
            // A start row inside the rectangle retires nothing yet: the cursor moves one row in
            // the caller's direction until it meets the top or bottom row.
            Y = Y + onward;
        }
    };
    // The counterpart of nextRow for walks that run along columns, with L and R in place of T and
    // B.
    auto nextColumn = [&](int64_t onward) {
        if (X == L) {
            L = L + 1;
            if (L <= R) {
                X = L;
            } else {
                X = initialSpawnKnotX;
                resetBounds();
            }
        } else if (X == R) {
            R = R - 1;
            X = R;
        } else {
            X = X + onward;
        }
    };

    for (int64_t i = 0; i < s; ++i) {
        // Even steps leave the cursor alone, so it advances once per pair. When the last step is
        // even, the result is the mirror of the current knot: on 4 x 3 knots, sequence 2 is (1, 0)
        // and sequence 3 is (0 + 3 - 1, 0 + 2 - 0) = (2, 2).
        if (bSpawnOppositePairs && i % 2 == 0) {
            if (i == s - 1) {
                X = L0 + R0 - X;
                Y = T0 + B0 - Y;
            }
            continue;
        }
        X += DX;
        Y += DY;
        // One step handles at most one edge, the horizontal ones first. The cursor is put back
        // inside with the current bounds before nextRow or nextColumn changes them.
        if (DX > 0 && X > R) {
            if (spawnPattern == PATTERN_WRAP) {
                X -= R - L + 1;
            } else if (spawnPattern == PATTERN_BOUNCE) {
                // One step past the edge lands on the edge itself: R = 3 and X = 4 give 3. The
                // next row so begins in the column where this one ended, and runs back.
                X = 2 * R + 1 - X;
                DX = -DX;
            } else if (spawnPattern == PATTERN_SPIRAL) {
                X = R;
                DX = 0;
                // The turn must be chosen before nextRow, which changes both Y and T. Then nextRow
                // moves the cursor off the finished row, so the corner is not used twice: on 4 x 3
                // knots from (0, 0), sequence 3 is (3, 0) and 4 is (3, 1).
                DY = Y == T ? 1 : -1;
            }
            nextRow(1);
        } else if (DX < 0 && X < L) {
            if (spawnPattern == PATTERN_WRAP) {
                X += R - L + 1;
            } else if (spawnPattern == PATTERN_BOUNCE) {
                X = 2 * L - 1 - X;
                DX = -DX;
            } else if (spawnPattern == PATTERN_SPIRAL) {
                X = L;
                DX = 0;
                DY = Y == T ? 1 : -1;
            }
            nextRow(-1);
        } else if (DY > 0 && Y > B) {
            if (spawnPattern == PATTERN_WRAP) {
                Y -= B - T + 1;
            } else if (spawnPattern == PATTERN_BOUNCE) {
                Y = 2 * B + 1 - Y;
                DY = -DY;
            } else if (spawnPattern == PATTERN_SPIRAL) {
                Y = B;
                DY = 0;
                DX = X == L ? 1 : -1;
            }
            nextColumn(1);
        } else if (DY < 0 && Y < T) {
            if (spawnPattern == PATTERN_WRAP) {
                Y = B + T - 1 - Y;
            } else if (spawnPattern == PATTERN_BOUNCE) {
                Y = Y + 1;
                DY = -DY;
            } else if (spawnPattern == PATTERN_SPIRAL) {
                Y = T;
                DY = 0;
                DX = X == L ? 1 : -1;
            }
            nextColumn(-1);
        }
    }
    return {toIndex(X), toIndex(Y)};
}

NavCommand* EditorNavGlueToGrid::spawnInGameNavCommandPartial(int32_t& spawnSequence)
{
    EditorGrid* placement = grid();
    ZEQ_ASSERT_TEXT(placement != nullptr, "pGrid!=NULL");
    // Must come before spawnCommand: the reverse walk rewrites spawnSequence, and both the grid
    // instance and the recording below use the new value.
    const Knot knot = walk(placement->values.knotsX, placement->values.knotsY, spawnSequence);
    return spawnCommand<NavGlueToGrid>(spawnSequence, [&](NavGlueToGrid* command) {
        const int32_t instance = gridInstance(spawnSequence);
        ZeqBase* runtimeGrid = placement->findSpawnedObject(instance);
        // A grid not spawned (yet) under that sequence: the enemy has nothing to sit on, and the
        // server takes it away as it does when a grid is gone.
        if (!runtimeGrid)
            ZEQ_LOG(u"Glue command @%d: grid @%d holds no grid under sequence %d.", editorObjectUID,
                    placement->editorObjectUID, instance);
        command->setup(runtimeGrid, knot.column, knot.row, bUseLocalCoordinates);
    });
}

void EditorNavGlueToGrid::checkLevelData(const std::vector<ZeqBase*>& /*objects*/, std::vector<UString>& errors,
                                         std::vector<UString>& warnings) const
{
    // Tested ahead of the grid, since a missing grid ends the check early and would hide this
    // warning.
    if (gridSpawnSequenceDivider < 1)
        warnings.push_back(
            formatString(u"gridSpawnSequenceDivider is %d, which counts as 1", gridSpawnSequenceDivider));
    EditorGrid* placement = grid();
    if (!placement) {
        errors.push_back(u"pGrid is not set: the command has no grid to glue to");
        return;
    }
    const int32_t knotsX = std::max(placement->values.knotsX, EditorGrid::MIN_KNOTS);
    const int32_t knotsY = std::max(placement->values.knotsY, EditorGrid::MIN_KNOTS);
    const ResolvedRange r = resolve(initialSpawnKnotRange, knotsX, knotsY);
    // Uses the unclamped range. On 4 columns, left 5 with right -1 resolves to 5 and 3, an error;
    // left 0 with right 4 is only a warning, because the columns run from 0 to 3.
    if (r.left > r.right || r.top > r.bottom)
        errors.push_back(formatString(u"initialSpawnKnotRange (%d, %d) to (%d, %d) is inside out", toIndex(r.left),
                                      toIndex(r.top), toIndex(r.right), toIndex(r.bottom)));
    else if (r.left < 0 || r.top < 0 || r.right >= knotsX || r.bottom >= knotsY)
        warnings.push_back(formatString(u"initialSpawnKnotRange reaches outside the grid's %d x %d knots; the walk "
                                        u"keeps to them",
                                        knotsX, knotsY));
}

void EditorNavGlueToGrid::render()
{
    EditorNavCommand::render();
    if (!LevelEditing::active()) return;
    if (auto* grid = pGrid.as<EditorObject>()) drawEditorArrow(position, grid->position, 0xff808080u);
}

bool EditorNavGlueToGrid::onEvent(ObjectEvent* event)
{
    if (event && event->type == EVENT_KEY && LevelEditing::active()) {
        // The key links only while a grid is under the pointer; otherwise the event goes on to the
        // base.
        if (auto* grid = editorHoverAs<EditorGrid>(); grid && editorLinkKeyPressed()) {
            pGrid.set(grid);
            sendChanged();
            return true;
        }
    }
    return EditorNavCommand::onEvent(event);
}
