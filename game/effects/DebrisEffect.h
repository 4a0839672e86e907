// Flying debris: the kinds of debris art, the tumbling piece that falls and may shrink away, a
// single thrown fragment that spins instead of animating, and the spawner that fans pieces out
// from a point (bigger pieces fly faster). All local: the game's own random generator.
#pragma once

#include "engine/media/effects/EffectGroup.h"
#include "engine/media/graphics/Renderable.h"

class Texture;

enum DebrisKind : int32_t {
    DEBRIS_NUT = 0,
    DEBRIS_SCREW = 1,
    DEBRIS_PANEL = 2,
    DEBRIS_GLASS = 3,
    DEBRIS_GLASS2 = 4,
    DEBRIS_EGGSHELL = 5,
    DEBRIS_PANEL_AGAIN = 6,
    DEBRIS_ANY_METAL = 7, // nut, screw or panel
    DEBRIS_ANY_GLASS = 8, // glass or second glass
    DEBRIS_ANY = 9,       // any of kinds 0 to 5
};

// The texture whose skins animate a piece of the kind; kinds 7 to 9 draw their kind anew on each
// call. Kinds outside 0 to 9 count as 9.
Texture* getDebrisSkin(int32_t kind);

// Falls at 256 units/s² (scaled by its time scale); with the fade flag it keeps its size until
// age 1 / fade rate and shrinks to nothing at 1.5 / fade rate. Removed when it has left the view
// or shrunk away.
class DebrisPiece : public Renderable
{
public:
    DebrisPiece(Texture* frames, const V3& position, float speed, float size, bool fade, double timeScale,
                double preAdvance, float angle);

    void tick(double time, double dt) override;
    float displayedSize() const;

    Texture* frames; // not owned
    V3 velocity;
    float size;
    bool bFade;
    double timeScale;
    float fadeRate;
    float animPhase;
    float animSpeed;
};

// A single fragment with one skin that spins at its own rate instead of animating.
class FallingFragment : public Renderable
{
public:
    FallingFragment(Skin* skin, const V3& position, float speed, float size, double timeScale, double preAdvance,
                    float angle);

    void tick(double time, double dt) override;
    float displayedSize() const;

    V3 velocity;
    float size;
    bool bFade = false;
    double timeScale;
    float fadeRate;
    float spinRate;
};

class DebrisEffect : public EffectGroup
{
public:
    DebrisEffect(int32_t kind, int count, const V3& position, float centreAngle, float spread, float minSpeed,
                 float maxSpeed, float minSize, float maxSize, bool fade, double timeScale, double preAdvance);
};

// A random sign for the local generator's next draw.
float randomSign();
