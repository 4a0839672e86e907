// The parade: an anchor that circles a closed loop from wherever it starts, eight column anchors
// held at their places in its frame, and in each column four creatures whose swoop ends at their
// place in the column's frame, where they stay.
#include "game/waves/columns/WavePilotIntroduction.h"

#include "engine/language/LanguageStringId.h"
#include "game/enemies/creatures/Quoblin.h"
#include "game/enemies/creatures/QuoblinVariants.h"
#include "game/enemies/formations/NavFollower.h"
#include "game/enemies/navigation/NavCommand.h"
#include "game/waves/WaveBuild.h"

namespace
{

// The anchor's loop: 200 units wide around the centre, a lap in 8 s, for ever.
constexpr int32_t ANCHOR_TILT = 4;
constexpr int32_t REPEAT_FOREVER = 1;
constexpr float LOOP_SPEED = 0.125f;
constexpr float LOOP_HALF_WIDTH = 100.0f;
constexpr float LOOP_TANGENT = 100.0f;
// The block: eight columns over 500 units, four rows from 220 down to 20 units above the centre.
constexpr int32_t COLUMNS = 8;
constexpr int32_t ROWS = 4;
constexpr float BLOCK_WIDTH = 500.0f;
constexpr float TOP_ROW = 220.0f;
constexpr float ROWS_SPAN = 200.0f;
constexpr int32_t COLUMN_ORIENTATION = 5;
// The creatures: pilot helmet and dress (body frame 13), tinted to 0.7, looking at the player and
// tilting with their motion.
constexpr int32_t PILOT_FACE = 1;
constexpr int32_t PILOT_BODY_FRAME = 13;
constexpr float PILOT_TINT = 0.7f;
constexpr int32_t TILT_HALF = 1;
// A swoop: from twice the column's distance out and 1.15 half visible heights above the row to the
// row's place in the column, in 4 s.
constexpr float SWOOP_SPEED = 0.25f;
constexpr float SWOOP_OUT = 2.0f;
constexpr double SWOOP_HEIGHT = 1.15;
constexpr float SWOOP_TANGENT = 300.0f;

} // namespace

KZ5_DECLARE_WAVE_CALL(RPCWavePilotIntroductionCreateWave, &Wave::local_createFormation);

ZEQ_REGISTER_CLASS_ID(WavePilotIntroduction, Wave, 0x5b7e259d);
ZEQ_REGISTER_CLASS_ID(RPCWavePilotIntroductionCreateWave, RPC, 0x44615a27);

WavePilotIntroduction::WavePilotIntroduction()
{
    nameTextId = STR_WAVEPILOTINTRODUCTION;
}

void WavePilotIntroduction::local_createWave()
{
    using namespace wavebuild;

    const double hh = static_cast<double>(halfVisibleHeight());

    // The anchor is never placed: it joins its loop from wherever it starts.
    auto* anchor = spawnEnemy<NavFollower>();
    placeInLayer(anchor, enemyLayer());
    Navigator* anchorNavigator = anchor->getNavigator();
    anchorNavigator->setOrientation(ANCHOR_TILT);
    anchorNavigator->setLoopMode(REPEAT_FOREVER);
    queueNavCommand<NavBezier>(
        anchorNavigator, [](NavBezier* loop) { loop->setSpeed(LOOP_SPEED, true); },
        [](NavBezier* loop) {
            loop->addCurveVertex(V3(LOOP_HALF_WIDTH, 0.0f, 0.0f), V3(0.0f, -LOOP_TANGENT, 0.0f));
            loop->addCurveVertex(V3(-LOOP_HALF_WIDTH, 0.0f, 0.0f), V3(0.0f, -LOOP_TANGENT, 0.0f));
            loop->closeCurve();
        });

    // Column by column: its anchor, then its creatures from the top row down.
    for (int32_t i = 0; i < COLUMNS; ++i) {
        const float x = static_cast<float>(i) / static_cast<float>(COLUMNS - 1) * BLOCK_WIDTH - BLOCK_WIDTH / 2.0f;
        auto* column = spawnEnemy<NavFollower>();
        placeInLayer(column, enemyLayer());
        Navigator* columnNavigator = column->getNavigator();
        columnNavigator->setOrientation(COLUMN_ORIENTATION);
        columnNavigator->gotoPoint(V3(x, 0.0f, 0.0f), 0.0f, anchor);

        for (int32_t j = 0; j < ROWS; ++j) {
            const float y = TOP_ROW - static_cast<float>(j) / static_cast<float>(ROWS - 1) * ROWS_SPAN;
            auto* pilot = spawnEnemy<QuoblinHeavy>();
            placeInLayer(pilot, enemyLayer());
            pilot->setFace(PILOT_FACE);
            pilot->setBodySkin(Quoblin::BODY_PILOT, PILOT_BODY_FRAME);
            pilot->setTint(PILOT_TINT);
            pilot->setLookMode(Quoblin::LOOK_AT_PLAYER);
            Navigator* navigator = pilot->getNavigator();
            navigator->setOrientation(TILT_HALF);
            queueNavCommand<NavBezier>(
                navigator, [](NavBezier* swoop) { swoop->setSpeed(SWOOP_SPEED, true); },
                [&](NavBezier* swoop) {
                    swoop->addCurveVertex(
                        V3(SWOOP_OUT * x, static_cast<float>(static_cast<double>(y) + SWOOP_HEIGHT * hh), 0.0f),
                        V3(0.0f, -SWOOP_TANGENT, 0.0f));
                    swoop->addCurveVertex(V3(0.0f, y, 0.0f), V3(0.0f, SWOOP_TANGENT, 0.0f));
                    swoop->setParent(column);
                });
        }
    }
}
