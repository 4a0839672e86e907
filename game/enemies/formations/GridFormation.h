// An invisible enemy that carries a grid of knots for the members of a formation to sit on (their
// NavGlueToGrid commands ask it for a knot's place and heading every tick). It moves by its own
// navigator and reshapes its knots every tick on every peer: a plain rectangle, a ring, or bent
// along the Bezier path its navigator follows, with an optional travelling wave, radial ripple,
// thickness shifted towards one edge and thickness profile along its length. A mesh skin serves
// only as the calculator of the knots; the grid is drawn in the debug display alone. It keeps no
// wave running, and on the server it leaves once the object it was linked to is gone.
//
// State after the enemy's (a joining peer's copy):
//   varint  knotsX, knotsY (0 and 0 before the first size, else 2 to 64 each)
//   float16 gridWidth, gridHeight; bit bColumnMajorHeadings, bInvertHeadings, bRadialGrid;
//   float16 radialGridRadiusInner, radialGridRadiusOuter
//   bit bWaveEnabled; float16 waveTimeFactor, wavePhase, waveAmplitude, waveCycles1, waveCycles2,
//           the eight corner intensities
//   bit bRippleEnabled; float16 rippleTimeFactor, rippleCenter x, y, ripplePhase, rippleAmplitude,
//           rippleWaveLength, rippleDecayDistance; bit bRipplePositiveOnly
//   bit bOffCenterEnabled; float16 offCenterFactor
//   bit bThicknessBulgeEnabled; float16 thicknessLeftValue, thicknessRightValue, thicknessSineAmplitude
//   float16 wavePhase, ripplePhase (again)
#pragma once

#include "engine/media/graphics/Renderable.h"
#include "engine/media/graphics/VertexBuffer.h"
#include "game/effects/MeshSkin.h"
#include "game/enemies/Enemy.h"
#include "game/enemies/navigation/NavMoveCommands.h"
#include "game/level/EditorGridSettings.h"

class GridFormation : public Enemy, public NavKnotGrid
{
    ZEQ_DECLARE_CLASS();

public:
    // Sizes outside this range are refused: from the network they are damaged server data.
    static constexpr int32_t MIN_KNOTS = 2;
    static constexpr int32_t MAX_KNOTS = 64;
    static bool isValidSize(int32_t columns, int32_t rows)
    {
        return columns >= MIN_KNOTS && columns <= MAX_KNOTS && rows >= MIN_KNOTS && rows <= MAX_KNOTS;
    }

    GridFormation();

    void tick(double time, double dt) override;
    // Only in the debug display (bit 0x100): the knots, their links and the corner symbol.
    void render() override;
    void netSerializeState(Packet& packet) override;
    void netPostReplicate() override;

    // Both indices clamped to the grid; relative to the grid's position and unrotated when local,
    // else in the world (the heading then adds the navigator's). Before the grid has knots: the
    // grid's own position and heading.
    V3 getKnotPosition(int32_t column, int32_t row, float* heading, bool bLocal) override;
    // Rebuilds every knot from the settings; nothing while the size is below 2 x 2.
    void updateKnots();

    // Senders of the remote calls (all run on every peer).
    void setLinkedObject(ZeqBase* object);
    void setupFromEditor(int32_t uid);
    void setSize(int32_t columns, int32_t rows, float width, float height);
    void setHeadingAxis(bool bColumnMajor, bool bInvert);
    void setRadial(float inner, float outer);
    // Corner factors: top-left x, y, top-right x, y, bottom-left x, y, bottom-right x, y.
    void setWaveDeformation(float phase, float amplitude, float cycles1, float cycles2, double timeFactor,
                            const float intensity[8]);
    void setRipple(const V3& center, float phase, float amplitude, float waveLength, float decayDistance,
                   bool bPositiveOnly, double timeFactor);
    void setEdgeBias(float factor);
    void setThicknessProfile(float left, float right, float sineAmplitude);
    // Where along its length the grid sits on a followed path (0 first column, 1 last).
    void setPathHotspot(float fraction);
    void syncKnots();

    // Bodies.
    void local_setLinkedObject(ZeqBase* object);
    // Copies the settings of the level's grid object with that UID (a UID that names none is
    // logged and changes nothing).
    void local_setupFromEditor(int32_t uid);
    void local_setSize(int32_t columns, int32_t rows, float width, float height);
    void local_setHeadingAxis(bool bColumnMajor, bool bInvert);
    void local_setRadial(float inner, float outer);
    void local_setWaveDeformation(float phase, float amplitude, float cycles1, float cycles2, double timeFactor,
                                  const float intensity[8]);
    void local_setRipple(const V3& center, float phase, float amplitude, float waveLength, float decayDistance,
                         bool bPositiveOnly, double timeFactor);
    void local_setEdgeBias(float factor);
    void local_setThicknessProfile(float left, float right, float sineAmplitude);
    void local_setBezierAlignment(float value);

    ObjectRef linkedObject{this};
    bool bLinkedObjectSet = false;
    MeshSkin mesh;
    // The shape, the deformations and their phases; a new grid has no knots until it is sized.
    EditorGridSettings settings = unsizedSettings();

private:
    static EditorGridSettings unsizedSettings()
    {
        EditorGridSettings s;
        s.knotsX = s.knotsY = 0;
        return s;
    }
    // Lays the knots along the path of the navigator's Bezier command; false when it follows none.
    bool layoutAlongFollowedPath();
    void drawKnots();

    VertexBuffer debugLines;
    Renderable debugSymbol;
};
