// Debris pieces, fragments and the debris spawner.
#include "game/effects/DebrisEffect.h"

#include "engine/core/text/GameRandom.h"
#include "engine/media/animation/Easing.h"
#include "engine/media/images/Texture.h"

#include <algorithm>
#include <cmath>

namespace
{

// Throws pieces of debris that fall, shrink and end themselves. DebrisEffect draws the values for
// each piece, gets its frames from getDebrisSkin and adds a DebrisPiece, which then runs on its
// own tick. DebrisPiece cycles through a set of images, while FallingFragment turns a single one;
// both use the same gravity and the same fading rule. The draws come from one shared generator, so
// adding or reordering one changes the values that follow.
constexpr float GRAVITY = 256.0f;

// Indexed by the debris kind, so the order must match the kinds' values.
const char16_t* const DEBRIS_NAMES[] = {u"debrisNut",    u"debrisScrew",    u"debrisPanel", u"debrisGlass",
                                        u"debrisGlass2", u"debrisEggshell", u"debrisPanel"};

// The factor is 3 - 2 * fadeRate * age, clamped to 0 to 1. At a fadeRate of 1.25 the piece keeps
// its full size for 0.8 seconds and is gone at 1.2. The clamp gives an exact 0, which the ticks
// test for.
float fadedSize(float size, bool fade, float fadeRate, double age)
{
    if (!fade) return size;
    double k = -2.0 * (static_cast<double>(fadeRate) * age - 1.5);
    return size * static_cast<float>(std::clamp(k, 0.0, 1.0));
}

} // namespace

float randomSign()
{
    return gameRandom.getF() < 0.5f ? -1.0f : 1.0f;
}

Texture* getDebrisSkin(int32_t kind)
{
    // An unknown kind becomes DEBRIS_ANY, and the group kinds are replaced by a random member
    // before the table is read.
    if (kind < 0 || kind > DEBRIS_ANY) kind = DEBRIS_ANY;
    if (kind == DEBRIS_ANY_METAL)
        kind = static_cast<int32_t>(gameRandom.getI(3));
    else if (kind == DEBRIS_ANY_GLASS)
        kind = DEBRIS_GLASS + static_cast<int32_t>(gameRandom.getI(2));
    else if (kind == DEBRIS_ANY)
        kind = static_cast<int32_t>(gameRandom.getI(6));
    return findEffectSkinSet(DEBRIS_NAMES[kind]);
}

DebrisPiece::DebrisPiece(Texture* frames_, const V3& start, float speed, float size_, bool fade, double timeScale_,
                         double preAdvance, float angle)
    : frames(frames_), velocity(speed * std::cos(angle), speed * std::sin(angle), 0.0f), size(size_), bFade(fade),
      timeScale(timeScale_)
{
    fadeRate = static_cast<float>((1.0 + 0.5 * static_cast<double>(gameRandom.getF())) * timeScale);
    animPhase = gameRandom.getF();
    animSpeed = 0.25f + 0.75f * gameRandom.getF();
    animSpeed *= randomSign();
    float turn = gameRandom.getF() * TWO_PI_FLOAT;
    // The head start is a straight line without gravity: at speed 100, angle 0 and a preAdvance of
    // 0.1, the piece begins 10 units to the right.
    float a = static_cast<float>(preAdvance);
    V3 p(start.x + velocity.x * a, start.y + velocity.y * a, start.z);
    V3 r(0.0f, 0.0f, turn);
    V3 s(size, size, 1.0f);
    Skin* first = frames && !frames->skins.empty() ? frames->skins[0] : nullptr;
    setPlacement(first, &p, &r, &s, nullptr, nullptr);
}

float DebrisPiece::displayedSize() const
{
    return fadedSize(size, bFade, fadeRate, timeInState);
}

void DebrisPiece::tick(double time, double dt)
{
    ZeqBase::tick(time, dt);
    float step = static_cast<float>(timeScale * dt);
    velocity.y -= GRAVITY * step;
    position = V3(position.x + velocity.x * step, position.y + velocity.y * step, position.z);
    float shown = displayedSize();
    animPhase = static_cast<float>(static_cast<double>(animPhase) + static_cast<double>(animSpeed) * dt);
    // Wraps the phase in both directions, as animSpeed may be negative: -0.1 becomes 0.9.
    animPhase -= std::floor(animPhase);
    if (frames && !frames->skins.empty()) {
        int n = static_cast<int>(frames->skins.size());
        // A tiny negative phase can round to 1.0 when wrapped, which would give frame n; the
        // minimum keeps the index in range. With 8 frames, phase 0.5 gives frame 4.
        int frame = std::min(n - 1, static_cast<int>(std::floor(static_cast<float>(n) * animPhase)));
        pSkin = frames->skins[static_cast<size_t>(std::max(frame, 0))];
    }
    scale = V3(shown, shown, 1.0f);
    updateXform();
    // Without fading, a piece of nonzero size ends here only through bVisible.
    if (!bVisible || shown == 0.0f) bDead = true;
}

FallingFragment::FallingFragment(Skin* skin, const V3& start, float speed, float size_, double timeScale_,
                                 double preAdvance, float angle)
    : velocity(speed * std::cos(angle), speed * std::sin(angle), 0.0f), size(size_), timeScale(timeScale_)
{
    fadeRate = static_cast<float>((1.0 + 0.5 * static_cast<double>(gameRandom.getF())) * timeScale);
    spinRate = 0.25f + 0.75f * gameRandom.getF();
    spinRate *= randomSign();
    float a = static_cast<float>(preAdvance);
    V3 p(start.x + velocity.x * a, start.y + velocity.y * a, start.z);
    V3 s(size, size, 1.0f);
    setPlacement(skin, &p, nullptr, &s, nullptr, nullptr);
}

float FallingFragment::displayedSize() const
{
    return fadedSize(size, bFade, fadeRate, timeInState);
}

void FallingFragment::tick(double time, double dt)
{
    ZeqBase::tick(time, dt);
    float step = static_cast<float>(timeScale * dt);
    velocity.y -= GRAVITY * step;
    position = V3(position.x + velocity.x * step, position.y + velocity.y * step, position.z);
    float shown = displayedSize();
    // The turn is set from the global time, not added up, so timeScale does not affect it and the
    // starting angle depends on the clock.
    rotation.z = static_cast<float>(static_cast<double>(spinRate) * time);
    scale = V3(shown, shown, 1.0f);
    updateXform();
    if (!bVisible || shown == 0.0f) bDead = true;
}

DebrisEffect::DebrisEffect(int32_t kind, int count, const V3& position, float centreAngle, float spread, float minSpeed,
                           float maxSpeed, float minSize, float maxSize, bool fade, double timeScale, double preAdvance)
{
    for (int i = 0; i < count; ++i) {
        // One draw sets both speed and size, so the fastest piece is also the one nearest maxSize.
        float t = gameRandom.getF();
        float angle = centreAngle + spread * (gameRandom.getF() - 0.5f);
        // Called once per piece, so a group kind can mix different images within one burst.
        Texture* frames = getDebrisSkin(kind);
        addChild(new DebrisPiece(frames, position, minSpeed + (maxSpeed - minSpeed) * t,
                                 minSize + (maxSize - minSize) * t, fade, timeScale, preAdvance, angle));
    }
}
