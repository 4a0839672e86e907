// The command editors of flights along a curve of the level. EditorNavMove holds what every
// flight has (speed, whether the speed is a time, the easing) and makes no command itself; the
// goto-Bezier kinds fly the curve pBezier names, from startCurveA to stopCurveA of its length,
// copied into the command in the object's own coordinates (bUseLocalCoordinates) or taken into
// the play world:
//   EditorNavGotoBezier         a NavBezier
//   EditorNavGotoBezierSqueeze  a NavGotoBezier with its off-centre and squeeze ramps
//   EditorNavGotoBezierPlain    a NavGotoBezierScrolling laid out from the curve's position,
//                               local by default
//   EditorNavGotoBezierGlue     a NavGotoBezierGlued with which of its points keep the level's spot
#pragma once

#include "engine/core/object/ObjectRef.h"
#include "game/level/navigation/EditorNavCommand.h"

#include <cstdint>

class EditorBezierPath;
class NavBezier;

class EditorNavMove : public EditorNavCommand
{
    ZEQ_DECLARE_CLASS();

public:
    EditorNavMove();
    // After EditorNavCommand's: speed, bTimeBased, curveEasing.
    void addPropertiesTo(PropertyContainer* container) override;

    float speed = 1.0f;
    bool bTimeBased = true;
    int32_t curveEasing = 1;
};

class EditorNavGotoBezier : public EditorNavMove
{
    ZEQ_DECLARE_CLASS();

public:
    EditorNavGotoBezier();
    // After EditorNavMove's: pBezier, bUseLocalCoordinates, startCurveA, stopCurveA.
    void addPropertiesTo(PropertyContainer* container) override;
    // The kind's command (createNavCommand), registered; its speed; published; the curve's style,
    // the range and the easing; the curve copied in; recorded under the sequence.
    NavCommand* spawnInGameNavCommandPartial(int32_t& spawnSequence) override;
    bool createsCommand() const override { return true; }
    // A new, unregistered command of the kind with the kind's own values set.
    virtual NavBezier* createNavCommand();
    // No curve to fly.
    void checkLevelData(const std::vector<ZeqBase*>& objects, std::vector<UString>& errors,
                        std::vector<UString>& warnings) const override;

    EditorBezierPath* path() const;

    // In the editing view: an arrow to the curve; Ctrl+L links the curve under the pointer.
    void render() override;
    bool onEvent(ObjectEvent* event) override;

    ObjectRef pBezier{this};
    bool bUseLocalCoordinates = false;
    float startCurveA = 0.0f;
    float stopCurveA = 1.0f;
};

class EditorNavGotoBezierSqueeze : public EditorNavGotoBezier
{
    ZEQ_DECLARE_CLASS();

public:
    EditorNavGotoBezierSqueeze();
    // After EditorNavGotoBezier's: offCenterStart, offCenterStop, offCenterInterpolation,
    // squeezeStart, squeezeStop, squeezeInterpolation.
    void addPropertiesTo(PropertyContainer* container) override;
    NavBezier* createNavCommand() override;

    float offCenterStart = 0.0f;
    float offCenterStop = 0.0f;
    int32_t offCenterInterpolation = 0;
    float squeezeStart = 1.0f;
    float squeezeStop = 1.0f;
    int32_t squeezeInterpolation = 0;
};

class EditorNavGotoBezierPlain : public EditorNavGotoBezier
{
    ZEQ_DECLARE_CLASS();

public:
    EditorNavGotoBezierPlain();
    NavBezier* createNavCommand() override;
};

class EditorNavGotoBezierGlue : public EditorNavGotoBezier
{
    ZEQ_DECLARE_CLASS();

public:
    EditorNavGotoBezierGlue();
    // After EditorNavGotoBezier's: bGlueFirstPoint, bGlueAllPoints, bGlueLastPoint.
    void addPropertiesTo(PropertyContainer* container) override;
    NavBezier* createNavCommand() override;

    bool bGlueFirstPoint = true;
    bool bGlueLastPoint = false;
    bool bGlueAllPoints = false;
};
