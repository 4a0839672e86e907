// Score texts, random colours, the arcsine table, angle helpers and the screen width.
#include "game/session/GameHelpers.h"

#include "engine/core/system/ZeqServices.h"
#include "engine/core/text/GameRandom.h"
#include "engine/language/Language.h"
#include "engine/media/graphics/Vertex.h"
#include "engine/media/graphics/ZeqGraphics.h"
#include "game/frontend/gui/TransitionRings.h"
#include "game/shell/ContextManager.h"
#include "game/shell/Global.h"
#include "platform/GfxMath.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{

constexpr float PI_F = 3.1415927f;
constexpr float TWO_PI_F = 6.2831855f;
// Beyond this many radians, adding or taking 2 pi no longer moves a float reliably.
constexpr float LARGE_ANGLE = 1000.0f;

} // namespace

UString formatThousands(int value)
{
    const Language* language = zeq ? zeq->pLanguage : nullptr;
    if (language && language->currentLanguage >= 0)
        return formatThousands(value, language->getString(STR_THOUSANDSEPARATOR));
    // Read straight from the built-in English table, so this works without any services.
    return formatThousands(value, LANGUAGE_ENGLISH_TEXTS[STR_THOUSANDSEPARATOR]);
}

UString formatThousands(int value, const UString& separator)
{
    // Grouping works on the decimal text, not the number, so the smallest int needs no negation.
    UString digits = formatString(u"%d", value);
    size_t first = !digits.empty() && digits[0] == u'-' ? 1 : 0;
    UString text = digits.substr(0, first);
    size_t count = digits.size() - first;
    for (size_t i = 0; i < count; ++i) {
        // A separator goes in where the digits left are a multiple of three. "1234567" has 7
        // digits, so it comes before digits 1 and 4, giving 1,234,567. The i > 0 test keeps
        // "123456" from starting with one.
        if (i > 0 && (count - i) % 3 == 0) text += separator;
        text += digits[first + i];
    }
    return text;
}

uint32_t randomColor()
{
    // A three-bit mask from 1 to 6, so neither no channel nor all three can be full. For 5, bits 0
    // and 2 make red and blue 255, and green is drawn.
    uint32_t full = gameRandom.next() % 6 + 1;
    uint32_t channels[3];
    // Only channels that are not full draw from the generator, so a call uses two or three numbers
    // of its sequence.
    for (int i = 0; i < 3; ++i)
        channels[i] = (full >> i) & 1 ? 255u : (gameRandom.next() % 5) * 32u;
    return 0xFF000000u | channels[0] << 16 | channels[1] << 8 | channels[2];
}

AsinTable::AsinTable()
{
    for (int i = 0; i < 256; ++i)
        entries[i] = static_cast<float>(std::asin(i / 255.0));
}

float AsinTable::fastAsin(float x) const
{
    float a = std::fabs(x);
    // Also keeps a NaN from ever reaching an index.
    float scaled = a * 255.0f;
    // The index stops at 254 so that entry i + 1 exists. For x = 1, i is 254 and the fraction is
    // 1, which gives the last entry, pi / 2. A NaN fails both comparisons and takes index 0.
    int i = scaled >= 0.0f && scaled < 254.0f ? static_cast<int>(scaled) : (scaled >= 254.0f ? 254 : 0);
    return entries[i] + (a - static_cast<float>(i) / 255.0f) * 255.0f * (entries[i + 1] - entries[i]);
}

float floatAsin(float x)
{
    return std::asin(x);
}

V3 yawPitchToDirection(float yaw, float pitch)
{
    Vec3 direction = vec3TransformNormal(Vec3(0.0f, 0.0f, -1.0f), matrixRotationYawPitchRoll(-yaw, pitch, 0.0f));
    return V3(direction.x, direction.y, direction.z);
}

float angleDifference(float a, float b)
{
    // fmod keeps the sign of its first argument, so a negative remainder needs one more turn to
    // land in the range from 0 to 2 pi.
    a = std::fmod(a, TWO_PI_F);
    if (a < 0.0f) a += TWO_PI_F;
    b = std::fmod(b, TWO_PI_F);
    if (b < 0.0f) b += TWO_PI_F;
    // From 0.2 to 6.0 the direct way is 5.8, more than pi, so the result is 6.0 - 6.48, about
    // -0.48. The opposite call gives about +0.48.
    if (a < b) return b - a < PI_F ? b - a : b - (a + TWO_PI_F);
    if (a > b) return a - b < PI_F ? b - a : b + TWO_PI_F - a;
    return 0.0f;
}

V3 rayExitPoint(float angle, const V3& start, const FloatRect& rectangle)
{
    // Large angles are reduced first, because the loops below could otherwise run without end. The
    // negated test sends a NaN this way too, and it then fails both loop conditions.
    if (!(std::fabs(angle) < LARGE_ANGLE)) angle = std::fmod(angle, TWO_PI_F);
    while (angle > PI_F)
        angle -= TWO_PI_F;
    while (angle < -PI_F)
        angle += TWO_PI_F;
    float c = std::cos(angle);
    float s = std::sin(angle);
    float x1 = rectangle.left, y1 = rectangle.top, x2 = rectangle.right, y2 = rectangle.bottom;
    float sx = start.x, sy = start.y;
    // Directions to the corners from the start: A top left, B bottom left, C bottom right, D top
    // right. With the start at 0, 0 in a rectangle from -2 to 2 across and -1 to 1 up, D is about
    // 0.46, so an angle of pi / 4 leaves through the top at 1, 1.
    float cornerA = std::atan2(y1 - sy, x1 - sx);
    float cornerB = std::atan2(y2 - sy, x1 - sx);
    float cornerC = std::atan2(y2 - sy, x2 - sx);
    float cornerD = std::atan2(y1 - sy, x2 - sx);
    // The coordinate of the edge crossed is the edge's own, not a quotient times the cosine again.
    if (cornerD <= angle && angle < cornerA) return V3(sx + (y1 - sy) / s * c, y1, start.z);
    // The left edge lies across the jump from pi to -pi, hence the "or". The tests after it rely
    // on this one having taken the angles up to B.
    if (angle >= cornerA || angle <= cornerB) return V3(x1, sy + (x1 - sx) / c * s, start.z);
    if (angle <= cornerC) return V3(sx + (y2 - sy) / s * c, y2, start.z);
    return V3(x2, sy + (x2 - sx) / c * s, start.z);
}

bool isExtraLifeDue(int score, int nextExtraLifeScore, int extraLifeStep)
{
    // The largest int is refused explicitly, since a score of that same value would otherwise
    // reach it.
    return extraLifeStep > 0 && nextExtraLifeScore < std::numeric_limits<int>::max() && score >= nextExtraLifeScore;
}

int followingExtraLifeScore(int next, int step)
{
    int sum;
    // The builtin returns true when the sum does not fit: 2147483000 plus 1000 passes the limit of
    // 2147483647.
    if (__builtin_add_overflow(next, step, &sum)) return std::numeric_limits<int>::max();
    return sum;
}

namespace
{

int32_t screenWidthWithoutDevice = 800;
int32_t screenHeightWithoutDevice = 600;

} // namespace

int32_t gameScreenWidth()
{
    return zeq && zeq->pZeqGraphics ? zeq->pZeqGraphics->screenWidth : screenWidthWithoutDevice;
}

int32_t gameScreenHeight()
{
    return zeq && zeq->pZeqGraphics ? zeq->pZeqGraphics->screenHeight : screenHeightWithoutDevice;
}

void setScreenSizeWithoutDevice(int32_t width, int32_t height)
{
    screenWidthWithoutDevice = width;
    screenHeightWithoutDevice = height;
}

void closeTransitionRings()
{
    if (global && global->contextManager && global->contextManager->transitionRings)
        global->contextManager->transitionRings->targetCoverage = 1.0f;
}

void openTransitionRings()
{
    if (global && global->contextManager && global->contextManager->transitionRings) {
        // Setting the coverage as well as its target opens the rings at once; the target alone
        // would leave them to move there gradually.
        global->contextManager->transitionRings->coverage = 0.0f;
        global->contextManager->transitionRings->targetCoverage = 0.0f;
    }
}
