// The career statistics screen on the real engine and game: the twelve lines of a profile's totals,
// the score's billions (without the 32-bit overflow of a damaged record), the flight time and the
// percentages, each line read at a glance on a full screen.
#include "game/frontend/career/ContextCareerStatistics.h"

#include "engine/core/object/ChildIterator.h"
#include "engine/media/fonts/FontQuad.h"
#include "engine/media/fonts/TextLabel.h"
#include "engine/media/graphics/CapturedImage.h"
#include "engine/media/graphics/ZeqGraphics.h"
#include "game/frontend/gui/MenuItem.h"
#include "game/session/ProfileData.h"
#include "support/GameFixture.h"
#include "support/TextContrast.h"

#include <memory>
#include <string>
#include <vector>

namespace career_statistics_test
{

// Two kinds of test share this fixture. The formatting tests call the screen's static functions
// directly. The others write the current profile's totals, add the screen as a child context, let
// it run and then read its labels back through the helpers below.
class CareerStatisticsTest : public testsupport::GameFixture
{
protected:
    void SetUp() override
    {
        GameFixture::SetUp();
        toMainMenu();
    }
    ProfileData& profile() { return game->profiles.getCurrentProfile(); }
    // The screen's labels in order, the title first.
    std::vector<TextLabel*> labels(ContextCareerStatistics& screen)
    {
        std::vector<TextLabel*> out;
        // Children of other types are skipped, so an index into the result counts labels only and
        // not the screen's children.
        for (ChildIterator it(&screen); !it.bDone; it.next())
            if (auto* label = dynamic_cast<TextLabel*>(it.get<ZeqBase>())) out.push_back(label);
        return out;
    }
    std::vector<UString> values(ContextCareerStatistics& screen)
    {
        std::vector<UString> out;
        const auto all = labels(screen);
        // After the title at index 0 the labels alternate between a line's name (odd) and its
        // figure (even). With 25 labels this collects indices 2, 4 and so on up to 24, which makes
        // twelve figures.
        for (size_t i = 2; i < all.size(); i += 2)
            out.push_back(all[i]->text);
        return out;
    }
};

TEST_F(CareerStatisticsTest, FormatsTheScoreInSixtyFourBitsWithSeparators)
{
    // The score is high times a billion plus low, so {5, 2} reads 2,000,000,005. The last row
    // gives 2147483647000000000 + 2147483647, which still fits a signed 64-bit integer.
    struct Row {
        int low, high;
        const char16_t* text;
    } rows[] = {
        {0, 0, u"0"},
        {1234, 0, u"1,234"},
        {999999999, 0, u"999,999,999"},
        {5, 2, u"2,000,000,005"},
        {0, 1, u"1,000,000,000"},
        {123456789, 12, u"12,123,456,789"},
        // A damaged record: the low part above a billion must not wrap around.
        {2000000000, 1, u"3,000,000,000"},
        {2147483647, 2147483647, u"2,147,483,649,147,483,647"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(ContextCareerStatistics::formatCareerScore(row.low, row.high), UString(row.text))
            << row.low << " " << row.high;
}

TEST_F(CareerStatisticsTest, FormatsTheFlightTimeAndThePercentages)
{
    // Fractions of a second are dropped and hours run on past a day: 90061 is 25 * 3600 + 60 + 1.
    // A negative time shows as zero.
    struct TimeRow {
        double seconds;
        const char16_t* text;
    } times[] = {
        {0.0, u"00:00:00"}, {59.9, u"00:00:59"}, {90061.0, u"25:01:01"}, {360000.0, u"100:00:00"}, {-5.0, u"00:00:00"}};
    for (const TimeRow& row : times)
        EXPECT_EQ(ContextCareerStatistics::formatFlightTime(row.seconds), UString(row.text)) << row.seconds;
    // With nothing available the result is 0.00%, even for 5 achieved, so there is no division by
    // zero to print.
    struct PercentRow {
        int achieved, available;
        const char16_t* text;
    } percentages[] = {{3, 8, u"37.50%"}, {0, 0, u"0.00%"}, {5, 0, u"0.00%"}, {8, 8, u"100.00%"}, {1, 3, u"33.33%"}};
    for (const PercentRow& row : percentages)
        EXPECT_EQ(ContextCareerStatistics::formatPercentage(row.achieved, row.available), UString(row.text))
            << row.achieved << "/" << row.available;
}

TEST_F(CareerStatisticsTest, ANewProfileShowsTwelveLinesOfZeros)
{
    // Emptied here so that the zeros below do not depend on what the profile held before.
    profile().careerStatistics.clear();
    auto* screen = new ContextCareerStatistics();
    game->contextManager->addChildContext(screen);
    frame();
    const auto all = labels(*screen);
    // One title and twelve pairs. The test has to stop on any other count, because the indices
    // below reach 24.
    ASSERT_EQ(all.size(), 25u);
    EXPECT_EQ(all[0]->text, u"Career Statistics");
    // The order is score, flight time, five plain counts and five percentages. The percentages are
    // 0 of 0 here.
    EXPECT_EQ(values(*screen), (std::vector<UString>{u"0", u"00:00:00", u"0", u"0", u"0", u"0", u"0", u"0.00%",
                                                     u"0.00%", u"0.00%", u"0.00%", u"0.00%"}));
    // Label and value meet in the middle, a line every 30 units from 150 down.
    for (int i = 0; i < 12; ++i) {
        // Line i has its name at 1 + 2i and its figure at 2 + 2i, so the last line, i = 11, uses
        // 23 and 24 and sits at y = -180.
        const TextLabel* label = all[size_t(1 + 2 * i)];
        const TextLabel* value = all[size_t(2 + 2 * i)];
        EXPECT_EQ(label->position, V3(-5.0f, 150.0f - 30.0f * float(i), 0.0f)) << i;
        EXPECT_EQ(value->position, V3(5.0f, 150.0f - 30.0f * float(i), 0.0f)) << i;
        EXPECT_EQ(label->flags, TextAlignFlags(menuLayout.alignMiddleEnd));
        EXPECT_EQ(value->flags, TextAlignFlags(menuLayout.alignMiddleStart));
        EXPECT_EQ(label->color, ContextCareerStatistics::LABEL_COLOUR);
        EXPECT_FALSE(label->bShadow);
        EXPECT_TRUE(value->bShadow);
    }
    EXPECT_EQ(all[1]->text, u"Career score");
    EXPECT_EQ(all[23]->text, u"Kill ratio");
}

TEST_F(CareerStatisticsTest, ShowsTheProfilesTotals)
{
    // A reference into the profile itself, filled before the screen is created.
    GameStatistics& s = profile().careerStatistics;
    s.clear();
    s.score = 5;
    s.scoreBillions = 2;
    // The half second must vanish: 25:01:01 is expected.
    s.flightTime = 90061.5;
    s.missionsFlown = 1234;
    s.missionsCompleted = 2;
    s.missilesUsed = 3;
    s.livesLost = 4;
    s.keysCollected = 5;
    // 3 of 8 gives 37.50%. Each pair from here on has its own ratio, so a percentage on the wrong
    // line would show.
    s.shotsFired = 8;
    s.shotsImpacted = 3;
    s.powerupsSpawned = 4;
    s.powerupsCollected = 1;
    s.foodSpawned = 2;
    s.foodCollected = 2;
    // Seven collected of none spawned takes the zero-available case and reads 0.00%.
    s.coinsSpawned = 0;
    s.coinsCollected = 7;
    // 2 of 3 is 66.666..., expected as 66.67%, so the second decimal is rounded and not cut off.
    s.enemiesSpawned = 3;
    s.enemiesKilled = 2;
    auto* screen = new ContextCareerStatistics();
    game->contextManager->addChildContext(screen);
    frame();
    EXPECT_EQ(values(*screen), (std::vector<UString>{u"2,000,000,005", u"25:01:01", u"1,234", u"2", u"3", u"4", u"5",
                                                     u"37.50%", u"25.00%", u"100.00%", u"0.00%", u"66.67%"}));
}

// On a full screen of 1024 x 768 pixels, as players judge it.
class CareerStatisticsFullScreen : public CareerStatisticsTest
{
protected:
    std::string settings() const override { return fullScreen1024x768(); }
};

// Every label and every figure reads at a glance: its first letter 11 pixels high or more, and
// its strokes at 7:1 or more against what is drawn behind them.
TEST_F(CareerStatisticsFullScreen, EveryLineReadsAtAGlance)
{
    ZeqGraphics* g = zeq->pZeqGraphics;
    // The 11 pixel limit below means something only at this size, so the test stops if the back
    // buffer has another one.
    ASSERT_EQ(g->backBufferWidth, 1024);
    ASSERT_EQ(g->backBufferHeight, 768);
    GameStatistics& s = profile().careerStatistics;
    s.clear();
    // Figures of several digits, enough strokes to measure their contrast.
    s.score = 271828;
    // 3723 seconds are 1 hour, 2 minutes and 3 seconds, which gives a non-zero digit in each part.
    s.flightTime = 3723.0;
    s.missionsFlown = 1234;
    s.missionsCompleted = 1000;
    s.missilesUsed = 2048;
    s.livesLost = 1111;
    s.keysCollected = 3210;
    auto* screen = new ContextCareerStatistics();
    game->contextManager->addChildContext(screen);
    frames(2);
    const std::vector<TextLabel*> all = labels(*screen);
    ASSERT_EQ(all.size(), 25u);
    // The one reference picture with every text visible. Each label is measured by its difference
    // from this picture.
    const std::unique_ptr<CapturedImage> shown = drawnFrame();
    keepPicture(*shown, "career-statistics-1024x768.tga");
    const double pixelsPerUnit = double(g->viewportHeight) / double(g->screenHeight);
    // Starts at 1 to leave the title out.
    for (size_t i = 1; i < all.size(); ++i) {
        TextLabel* text = all[i];
        SCOPED_TRACE(N(text->text));
        // Hidden for one picture only, so that the difference is this label's own pixels. It must
        // be visible again before the next label is measured, or its pixels would count there too.
        text->bHidden = true;
        const std::unique_ptr<CapturedImage> without = drawnFrame();
        text->bHidden = false;
        const testsupport::TextMeasure measure = testsupport::measureText(*shown, *without);
        ASSERT_GT(measure.pixels, 0u);
        // The first letter's width in screen units, scaled as the label is drawn. Converted to
        // pixels it tells the height measurement how wide that letter is.
        const float letter = text->pFont->measureText(false, nullptr, 0, text->text.substr(0, 1)).width * text->scale.x;
        EXPECT_GE(testsupport::firstLetterHeight(*shown, *without, measure, int(double(letter) * pixelsPerUnit)), 11);
        EXPECT_GE(measure.ratio, 7.0);
    }
}

} // namespace career_statistics_test
