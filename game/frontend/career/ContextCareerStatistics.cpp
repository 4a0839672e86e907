// The career statistics screen.
#include "game/frontend/career/ContextCareerStatistics.h"

#include "engine/language/LanguageStringId.h"
#include "engine/media/fonts/TextLabel.h"
#include "game/frontend/career/ContextStartGame.h"
#include "game/frontend/gui/MenuItem.h"
#include "game/session/GameHelpers.h"
#include "game/session/ProfileData.h"
#include "game/shell/Global.h"

#include <cmath>
#include <cstdint>

// Turns the totals of the current profile into text once, in the constructor, and lays them out as
// pairs of labels. Nothing is refreshed afterwards, so the figures are those of the moment the
// screen was made. The static formatters keep no state and take odd records into account: the
// score is summed in 64 bits, the time is clamped before it becomes an integer, and a ratio
// without a positive total becomes 0. `addStatisticsLine` only places finished text, so a new
// figure needs a table entry and a larger LINE_COUNT.
ContextCareerStatistics::ContextCareerStatistics()
{
    bDeleteWhenDone = true;
    if (global) {
        background = global->background;
        postHook = global->foreground;
    }
    addChild(makeScreenTitle(V3(0.0f, float(layoutHalfHeight), 0.0f), menuText(STR_CAREERSTATISTICS)));
    auto* back = new MenuBackButton(V3(BACK_INSET - float(layoutHalfWidth), -float(layoutHalfHeight), 0.0f),
                                    menuText(STR_BACK), UString());
    back->setWidth(BACK_WIDTH);
    addItem(back);

    static const ProfileData none;
    const ProfileData* profile = currentCareerProfile();
    // Both choices are const objects of the same type, so `s` refers into the profile or into the
    // static blank record without a copy.
    const GameStatistics& s = (profile ? *profile : none).careerStatistics;
    const struct {
        int label;
        UString value;
    } lines[LINE_COUNT] = {
        {STR_STATSCORE, formatCareerScore(s.score, s.scoreBillions)},
        {STR_STATPLAYTIME, formatFlightTime(s.flightTime)},
        {STR_STATMISSIONSFLOWN, formatThousands(s.missionsFlown)},
        {STR_STATMISSIONSCOMPLETED, formatThousands(s.missionsCompleted)},
        {STR_STATMISSILESFIRED, formatThousands(s.missilesUsed)},
        {STR_STATLIVESLOST, formatThousands(s.livesLost)},
        {STR_STATKEYSCOLLECTED, formatThousands(s.keysCollected)},
        {STR_STATSHOTACCURACY, formatPercentage(s.shotsImpacted, s.shotsFired)},
        {STR_STATPOWERUPSCOLLECTED, formatPercentage(s.powerupsCollected, s.powerupsSpawned)},
        {STR_STATFOODCOLLECTED, formatPercentage(s.foodCollected, s.foodSpawned)},
        {STR_STATCOINSCOLLECTED, formatPercentage(s.coinsCollected, s.coinsSpawned)},
        {STR_STATKILLRATIO, formatPercentage(s.enemiesKilled, s.enemiesSpawned)},
    };
    // Table order is screen order: the first line stands at y 150, the twelfth at 150 - 11 * 30 =
    // -180.
    for (int i = 0; i < LINE_COUNT; ++i)
        addStatisticsLine(V3(0.0f, FIRST_LINE_Y - LINE_STEP * float(i), 0.0f), menuText(lines[i].label),
                          lines[i].value);
}

void ContextCareerStatistics::addStatisticsLine(const V3& p, const UString& label, const UString& value)
{
    FontQuad* font = global ? global->fontSmallOutline : nullptr;
    // The sign flips the offsets together with the start and end alignments; flipping only one of
    // them would make label and value run over each other.
    const float gap = COLUMN_GAP * menuLayout.mirrorSignF;
    auto* name = new TextLabel(V3(p.x - gap, p.y, p.z), label, font, LABEL_COLOUR);
    name->flags = TextAlignFlags(menuLayout.alignMiddleEnd);
    name->bShadow = false;
    name->setScaleXY(TEXT_SCALE);
    addChild(name);
    auto* figure = new TextLabel(V3(p.x + gap, p.y, p.z), value, font, 0xffffffffu);
    figure->flags = TextAlignFlags(menuLayout.alignMiddleStart);
    figure->bShadow = true;
    figure->setScaleXY(TEXT_SCALE);
    addChild(figure);
}

UString ContextCareerStatistics::formatCareerScore(int low, int high)
{
    // `high` is widened before the product, since 3 * 1,000,000,000 already exceeds 32 bits.
    const int64_t score = int64_t(high) * 1000000000 + int64_t(low);
    // The language's separator, as the 32-bit formatting writes it.
    const UString thousand = formatThousands(1000);
    // Drops the leading digit and the last three: "1,000" leaves ",", and "1000" leaves an empty
    // separator.
    const UString separator = thousand.substr(1, thousand.size() - 4);
    const UString digits = formatString(u"%lld", (long long)score);
    const size_t first = !digits.empty() && digits[0] == u'-' ? 1 : 0;
    UString text = digits.substr(0, first);
    const size_t count = digits.size() - first;
    for (size_t i = 0; i < count; ++i) {
        // A separator goes in wherever a multiple of three digits remains. For -1234567 the sign
        // is set aside, leaving 7 digits, and the breaks fall at i = 1 and i = 4: -1,234,567. The
        // test `i > 0` keeps 123456 from starting with a separator.
        if (i > 0 && (count - i) % 3 == 0) text += separator;
        text += digits[first + i];
    }
    return text;
}

UString ContextCareerStatistics::formatFlightTime(double seconds)
{
    // A damaged record may hold anything: whole seconds within what 32 bits count.
    const double clamped = std::isfinite(seconds) ? std::fmin(std::fmax(seconds, 0.0), 2147483647.0) : 0.0;
    // Fractions are dropped: 3661.9 becomes 3661 and reads 01:01:01, while 360000 reads 100:00:00.
    const int s = int(clamped);
    return formatString(u"%02d:%02d:%02d", s / 3600, (s / 60) % 60, s % 60);
}

UString ContextCareerStatistics::formatPercentage(int achieved, int available)
{
    // Converted to float before dividing, as integers would lose the fraction: 7 of 8 gives
    // 87.50%. The result is not capped, so 3 of 2 reads 150.00%.
    const float p = available > 0 ? float(achieved) / float(available) * 100.0f : 0.0f;
    return formatString(u"%.2lf%%", double(p));
}
