// Move and goto-Bezier command editors.
#include "game/level/navigation/EditorNavGotoBezier.h"

#include "engine/core/object/NetRoleBase.h"
#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/properties/PropertyBool.h"
#include "engine/core/properties/PropertyContainer.h"
#include "engine/core/properties/PropertyEnum.h"
#include "engine/core/properties/PropertyReference.h"
#include "engine/core/system/ErrorManager.h"
#include "game/enemies/navigation/NavCurveCommands.h"
#include "game/level/curves/EditorBezierPath.h"
#include "game/level/model/EditorDrawing.h"
#include "game/level/model/EditorInput.h"
#include "game/level/model/LevelEditing.h"

// Makes the commands that fly an enemy along a curve of the level. The shared spawn method runs
// one fixed sequence of steps and leaves the choice of command type to the virtual
// createNavCommand, which the squeeze, plain and glue kinds replace to fill in their own values.
// Linking, drawing and the level check live once in the goto-Bezier class and serve those kinds
// too. The move class only contributes the flight settings and leaves createsCommand false, so a
// navigator may not name it.
ZEQ_REGISTER_CLASS_ID(EditorNavMove, EditorNavCommand, 0x21c6f9a5);
ZEQ_REGISTER_CLASS_ID(EditorNavGotoBezier, EditorNavMove, 0x8203b826);
ZEQ_REGISTER_CLASS_ID(EditorNavGotoBezierSqueeze, EditorNavGotoBezier, 0x2c385389);
ZEQ_REGISTER_CLASS_ID(EditorNavGotoBezierPlain, EditorNavGotoBezier, 0xcefcc3b7);
ZEQ_REGISTER_CLASS_ID(EditorNavGotoBezierGlue, EditorNavGotoBezier, 0x4c1ed2ed);

// ---- Move ----

EditorNavMove::EditorNavMove() = default;

void EditorNavMove::addPropertiesTo(PropertyContainer* container)
{
    EditorNavCommand::addPropertiesTo(container);
    PropertyContainer::addFloat(speed, container, u"speed");
    PropertyContainer::addBool(bTimeBased, container, u"bTimeBased");
    // The list is given by count alone, so the stored number is the engine's easing type and has
    // to stay below INTERPOLATION_COUNT.
    container->addChild(new PropertyEnum<int32_t>(u"curveEasing", 0, curveEasing, INTERPOLATION_COUNT));
}

// ---- Goto-Bezier ----

EditorNavGotoBezier::EditorNavGotoBezier()
{
    editorSkin = editorIcon(u"editor_icons:7");
}

void EditorNavGotoBezier::addPropertiesTo(PropertyContainer* container)
{
    EditorNavMove::addPropertiesTo(container);
    container->addChild(new PropertyReference<EditorBezierPath>(u"pBezier", PROP_EDITOR_REFERENCE, pBezier));
    PropertyContainer::addBool(bUseLocalCoordinates, container, u"bUseLocalCoordinates");
    PropertyContainer::addFloat(startCurveA, container, u"startCurveA");
    PropertyContainer::addFloat(stopCurveA, container, u"stopCurveA");
}

EditorBezierPath* EditorNavGotoBezier::path() const
{
    return pBezier.as<EditorBezierPath>();
}

// Overrides must return a fresh command on each call and leave registering to the spawn method,
// which registers whatever it gets back.
NavBezier* EditorNavGotoBezier::createNavCommand()
{
    return new NavBezier;
}

// Does not go through spawnCommand, which would publish only after all the setup: here the speed
// is set before publishing, while the mode, range, easing and curve follow it.
NavCommand* EditorNavGotoBezier::spawnInGameNavCommandPartial(int32_t& spawnSequence)
{
    EditorBezierPath* curve = path();
    // The curve is read below for its style and its points, so a command without one cannot be
    // built; checkLevelData reports the same condition as an error in the level.
    ZEQ_ASSERT_TEXT(curve != nullptr, "pBezier!=NULL");
    NavBezier* command = createNavCommand();
    NetRoleBase::current()->registerObject(command, 0);
    command->setSpeed(speed, bTimeBased);
    command->netCallPostReplicate();
    command->netCallPostReplicateTree();
    command->setMode(curve->style);
    // Fractions of the curve's length: 0.25 to 0.75 flies the middle half, and the defaults 0 and
    // 1 the whole curve.
    command->setRange(startCurveA, stopCurveA);
    command->setEasing(curveEasing);
    // Every peer runs this, so every peer copies the curve itself.
    curve->fillBezierPath(&spawnSequence, &command->curve, bUseLocalCoordinates);
    // Comes last, so the command has its curve by the time it can be found under the sequence. The
    // curve's fill is handed the sequence by pointer, and the recording uses the value it leaves.
    runtime_addSpawnedObject(spawnSequence, command);
    return command;
}

void EditorNavGotoBezier::checkLevelData(const std::vector<ZeqBase*>& /*objects*/, std::vector<UString>& errors,
                                         std::vector<UString>& /*warnings*/) const
{
    if (!path()) errors.push_back(u"pBezier is not set: the command has no curve to fly");
}

// ---- Squeeze ----

EditorNavGotoBezierSqueeze::EditorNavGotoBezierSqueeze()
{
    // The base constructor has already set its own icon; this one replaces it.
    editorSkin = editorIcon(u"editor_icons:13");
}

void EditorNavGotoBezierSqueeze::addPropertiesTo(PropertyContainer* container)
{
    EditorNavGotoBezier::addPropertiesTo(container);
    PropertyContainer::addFloat(offCenterStart, container, u"offCenterStart");
    PropertyContainer::addFloat(offCenterStop, container, u"offCenterStop");
    container->addChild(
        new PropertyEnum<int32_t>(u"offCenterInterpolation", 0, offCenterInterpolation, INTERPOLATION_COUNT));
    PropertyContainer::addFloat(squeezeStart, container, u"squeezeStart");
    PropertyContainer::addFloat(squeezeStop, container, u"squeezeStop");
    container->addChild(
        new PropertyEnum<int32_t>(u"squeezeInterpolation", 0, squeezeInterpolation, INTERPOLATION_COUNT));
}

// The values are copied when the command is made, so a later change in the editor reaches only
// commands spawned afterwards. By default both ramps are flat, from 0 to 0 and from 1 to 1, with
// easing type 0.
NavBezier* EditorNavGotoBezierSqueeze::createNavCommand()
{
    auto* command = new NavGotoBezier;
    command->offCenterStart = offCenterStart;
    command->offCenterStop = offCenterStop;
    command->offCenterInterpolation = offCenterInterpolation;
    command->squeezeStart = squeezeStart;
    command->squeezeStop = squeezeStop;
    command->squeezeInterpolation = squeezeInterpolation;
    return command;
}

// ---- Plain ----

EditorNavGotoBezierPlain::EditorNavGotoBezierPlain()
{
    editorSkin = editorIcon(u"editor_icons:21");
    // Changes only the default. The property is still the inherited one, so a level can set it
    // back to false; this kind adds no properties of its own.
    bUseLocalCoordinates = true;
}

NavBezier* EditorNavGotoBezierPlain::createNavCommand()
{
    auto* command = new NavGotoBezierScrolling;
    // The spawn method has asserted the curve before it gets here, but createNavCommand is public:
    // called without a curve it still returns a command, whose origin keeps its initial value.
    if (EditorBezierPath* curve = path()) command->origin = curve->position;
    return command;
}

// ---- Glue ----

EditorNavGotoBezierGlue::EditorNavGotoBezierGlue()
{
    editorSkin = editorIcon(u"editor_icons:21");
}

void EditorNavGotoBezierGlue::addPropertiesTo(PropertyContainer* container)
{
    EditorNavGotoBezier::addPropertiesTo(container);
    PropertyContainer::addBool(bGlueFirstPoint, container, u"bGlueFirstPoint");
    PropertyContainer::addBool(bGlueAllPoints, container, u"bGlueAllPoints");
    PropertyContainer::addBool(bGlueLastPoint, container, u"bGlueLastPoint");
}

// The three flags are passed on as they are. Combinations such as all points together with the
// first are not resolved here but left to the command.
NavBezier* EditorNavGotoBezierGlue::createNavCommand()
{
    auto* command = new NavGotoBezierGlued;
    command->bGlueFirstPoint = bGlueFirstPoint;
    command->bGlueLastPoint = bGlueLastPoint;
    command->bGlueAllPoints = bGlueAllPoints;
    return command;
}

void EditorNavGotoBezier::render()
{
    EditorNavMove::render();
    if (!LevelEditing::active()) return;
    // The arrow needs only a position, so the reference is taken as a plain EditorObject.
    if (auto* curve = pBezier.as<EditorObject>()) drawEditorArrow(position, curve->position, 0xff80ff00u);
}

bool EditorNavGotoBezier::onEvent(ObjectEvent* event)
{
    if (event && event->type == EVENT_KEY && LevelEditing::active()) {
        // Only a curve under the pointer takes the link key. Without one the event falls through
        // to the base classes, as every event does outside the editing view.
        if (auto* curve = editorHoverAs<EditorBezierPath>(); curve && editorLinkKeyPressed()) {
            pBezier.set(curve);
            sendChanged();
            return true;
        }
    }
    return EditorNavMove::onEvent(event);
}
