// The level checks of the navigation-command kinds: a level as its file holds it, read back and
// checked; a glue command without its grid or with an inside-out rectangle, a flight without its
// curve, values out of range and the abstract kinds are refused, doubtful values warned, and every
// kind set up as it should be passes without a warning of its own.
#include "engine/core/stream/ObjectPacket.h"
#include "engine/core/text/UString.h"
#include "game/level/curves/EditorBezierPath.h"
#include "game/level/model/EditorLevel.h"
#include "game/level/model/LevelFile.h"
#include "game/level/navigation/EditorNavGlueToGrid.h"
#include "game/level/navigation/EditorNavGotoBezier.h"
#include "game/level/navigation/EditorNavHoldCommands.h"
#include "game/level/navigation/EditorNavPointCommands.h"
#include "game/level/placements/EditorGrid.h"
#include "game/level/placements/EditorQuobling.h"
#include "tests/game/level/navigation/NavCommandEditorBench.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace nav_command_editors_test
{

// Collects what one checked level reported, errors and warnings apart. Tests look lines up by a
// fragment, since a full message can also carry details such as an object's UID.
struct NavCheckResult {
    std::vector<std::string> errors, warnings;
    // Matches by substring, so one fitting line is enough and the order of the lines does not
    // matter. An empty part would match the first line there is, which is why the callers test for
    // "" before they ask.
    bool has(const std::vector<std::string>& lines, const std::string& part) const
    {
        for (const std::string& l : lines)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
};

// The level as its file holds it, read back and checked.
NavCheckResult checkNavLevel(const std::function<void(NavLevel&)>& fill)
{
    // The level goes through a write and a read before it is checked, so the check sees what the
    // file form keeps and not merely what fill set in memory. NavLevel's constructor has already
    // filed two rail nodes when fill runs, so the first object a row adds gets UID 102.
    std::unique_ptr<EditorLevel> level(new EditorLevel);
    NavLevel b(level.get());
    fill(b);
    ObjectPacket file(PACKET_FILEFORM);
    ZeqBase* root = level.get();
    file.doPointer2(root);
    // The second packet reads the bytes the first one wrote. bFromFile is set before readGraph, so
    // the whole graph is read under it.
    ObjectPacket reading(PACKET_OBJECTS | PACKET_FILEFORM, file.data(), file.getLength());
    reading.bFromFile = true;
    UString reason;
    std::unique_ptr<ZeqBase> read(LevelFile::readGraph(reading, reason));
    NavCheckResult result;
    // A level that cannot be read back becomes a single error holding the reason. A row that
    // expects a clean level then fails with that text instead of dereferencing null.
    if (!read) {
        result.errors.push_back(wideToUtf8(reason));
        return result;
    }
    std::vector<UString> warnings;
    // The check takes the objects the packet collected while reading, so the packet has to live
    // until here. Errors come back as the result, warnings through the pointer.
    for (const UString& e : LevelFile::check(read.get(), reading.getReadObjects(), &warnings))
        result.errors.push_back(wideToUtf8(e));
    for (const UString& w : warnings)
        result.warnings.push_back(wideToUtf8(w));
    return result;
}

TEST(NavCommandEditorCheckTest, CommandsThatWouldStopTheGameAreRefusedAndDoubtfulOnesWarned)
{
    // Builds a sound glue command on a grid with three rows and returns it, so that a row can
    // spoil one value and leave the rest valid.
    auto gridded = [](NavLevel& b) {
        auto* grid = b.add<EditorGrid>();
        grid->values.knotsY = 3;
        b.navigatorFor(grid, {});
        auto* glue = b.add<EditorNavGlueToGrid>();
        glue->pGrid.set(grid);
        return glue;
    };
    // Each row holds one way to fill a level and fragments of the messages it should bring.
    const struct {
        const char* name;
        std::function<void(NavLevel&)> fill;
        const char* error;   // "" when the level passes
        const char* warning; // "" when none is looked for
    } rows[] = {
        {"a glue command without its grid", [](NavLevel& b) { b.add<EditorNavGlueToGrid>(); }, "pGrid is not set", ""},
        {"an inside-out rectangle",
         [&](NavLevel& b) {
             // The order is left, top, right, bottom. A bottom of -1 counts as the last row, 2 of
             // the three rows, so the message reads (3, 0) to (1, 2); the rectangle is inside out
             // because left 3 lies beyond right 1.
             gridded(b)->initialSpawnKnotRange = {3, 0, 1, -1};
         },
         "initialSpawnKnotRange (3, 0) to (1, 2) is inside out", ""},
        {"a rectangle inside out by its bottom", [&](NavLevel& b) { gridded(b)->initialSpawnKnotRange.top = 3; },
         "(0, 3) to (3, 2) is inside out", ""},
        {"a rectangle beyond the grid", [&](NavLevel& b) { gridded(b)->initialSpawnKnotRange.right = 7; }, "",
         "reaches outside the grid's 4 x 3 knots"},
        {"a divider of 0", [&](NavLevel& b) { gridded(b)->gridSpawnSequenceDivider = 0; }, "",
         "gridSpawnSequenceDivider is 0, which counts as 1"},
        {"a pattern outside 0 to 2", [&](NavLevel& b) { gridded(b)->spawnPattern = 3; },
         "spawnPattern is 3, not 0 to 2", ""},
        {"a flight without its curve", [](NavLevel& b) { b.add<EditorNavGotoBezierPlain>(); }, "pBezier is not set",
         ""},
        {"an easing outside 0 to 17",
         [](NavLevel& b) { b.add<EditorNavGotoBezierSqueeze>()->squeezeInterpolation = 18; },
         "squeezeInterpolation is 18, not 0 to 17", ""},
        {"a flight along a curve of one vertex",
         [](NavLevel& b) { b.add<EditorNavGotoBezier>()->pBezier.set(b.curve(V3(), {V3()})); }, "", "pBezier names @"},
        {"a navigator naming the move base",
         [](NavLevel& b) {
             auto* creature = b.add<EditorQuobling>();
             // The move base lands in slot 0 of the navigator, hence pCommand0 in the message.
             b.navigatorFor(creature, {b.add<EditorNavMove>()});
         },
         "pCommand0 names @", ""},
        {"a grid of too many knots", [](NavLevel& b) { b.add<EditorGrid>()->values.knotsX = 65; },
         "knotsX is 65, above 64", ""},
        {"a grid of one row", [](NavLevel& b) { b.add<EditorGrid>()->values.knotsY = 1; }, "",
         "knotsY is 1, which counts as 2"},
    };
    for (const auto& row : rows) {
        // Every row gets a fresh level, so neither UIDs nor messages carry over from the row
        // before.
        const NavCheckResult result = checkNavLevel(row.fill);
        if (*row.error) {
            EXPECT_TRUE(result.has(result.errors, row.error))
                << row.name << ": " << testing::PrintToString(result.errors);
        } else {
            // Without an expected error the list must be empty, so a row that looks for a warning
            // also proves that the level is still accepted.
            EXPECT_TRUE(result.errors.empty()) << row.name << ": " << testing::PrintToString(result.errors);
        }
        // An empty warning means only that none is looked for; warnings that do turn up are not
        // held against the row.
        if (*row.warning) {
            EXPECT_TRUE(result.has(result.warnings, row.warning))
                << row.name << ": " << testing::PrintToString(result.warnings);
        }
    }
    // Every kind set up as it should be passes without a warning of its own.
    const NavCheckResult sound = checkNavLevel([&](NavLevel& b) {
        EditorNavGlueToGrid* glue = gridded(b);
        // Two vertices make one segment, which keeps the flights clear of the warning about a
        // curve of one vertex.
        EditorBezierPath* curve = b.curve(V3(), {V3(), V3(50, 0, 0)});
        std::vector<EditorNavCommand*> commands = {glue,
                                                   b.add<EditorNavAttack>(),
                                                   b.add<EditorNavWait>(),
                                                   b.add<EditorNavOrient>(),
                                                   b.add<EditorNavSetPosition>(),
                                                   b.add<EditorNavCameraRelative>()};
        // The three flights are handled through their common base and share the one curve; each
        // joins the command list only after its curve is set.
        for (EditorNavGotoBezier* flight :
             std::vector<EditorNavGotoBezier*>{b.add<EditorNavGotoBezier>(), b.add<EditorNavGotoBezierSqueeze>(),
                                               b.add<EditorNavGotoBezierPlain>()}) {
            flight->pBezier.set(curve);
            commands.push_back(flight);
        }
        b.navigatorFor(b.add<EditorQuobling>(), commands);
        auto* trigger = b.trigger({});
        (void)trigger;
    });
    EXPECT_TRUE(sound.errors.empty()) << testing::PrintToString(sound.errors);
    // Other warnings about this small level are allowed. The fragment also matches
    // EditorNavigator, so a warning that names the navigator's class fails here too.
    for (const std::string& w : sound.warnings)
        EXPECT_EQ(w.find("EditorNav"), std::string::npos) << w;
}

} // namespace nav_command_editors_test
