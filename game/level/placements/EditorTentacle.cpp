// The tentacle's placement: its record, its preview and the tentacle it spawns.
#include "game/level/placements/EditorTentacle.h"

#include "engine/core/object/NetRoleBase.h"
#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/properties/PropertyBool.h"
#include "engine/core/properties/PropertyContainer.h"
#include "engine/core/properties/PropertyDouble.h"
#include "engine/core/properties/PropertyFloat.h"
#include "engine/core/properties/PropertyPointer.h"
#include "engine/core/properties/PropertyReference.h"
#include "engine/core/properties/PropertySubObject.h"
#include "engine/core/system/ErrorManager.h"
#include "engine/media/images/Quad.h"
#include "game/effects/MeshSkin.h"
#include "game/enemies/levelbound/Tentacle.h"
#include "game/enemies/levelbound/TentacleSkin.h"
#include "game/level/curves/EditorBezierPath.h"
#include "game/level/placements/PlacementChecks.h"
#include "game/session/GameController.h"

// Stores, previews and spawns a tentacle that grows along a level curve. After loading,
// netPostReplicate puts an empty mesh into pSkin, and netPostReplicateTree limits the extension
// and has updatePreviewSkin fill that mesh; without the first step the second has nothing to fill.
// A spawned tentacle receives just the placement's UID, while tentacleSettings and
// fillTentaclePath hand out the settings and the curve on request.
ZEQ_REGISTER_CLASS_ID(EditorTentacle, A99Object, 0x08973297);

namespace
{

constexpr uint32_t PREVIEW_COLOUR = 0x80000000u;

// Carries over the activation length alone; whatever else a RailMark holds keeps its default.
RailMark railMark(const RailActivation& rail)
{
    RailMark mark;
    mark.activationLength = rail.activationLength;
    return mark;
}

} // namespace

EditorTentacle::EditorTentacle()
{
    // The skin is a mesh that netPostReplicate makes for this placement alone, hence the ownership
    // flag.
    bOwnsSkin = true;
    // The cast gives null when the icon is no Quad, so users of pRefQuad have to allow for null.
    pRefQuad = dynamic_cast<Quad*>(editorIcon(u"velmorans:0"));
}

void EditorTentacle::addPropertiesTo(PropertyContainer* container)
{
    // Goes past A99Object, the direct base, so that what A99Object itself would add stays out of
    // the record.
    EditorObject::addPropertiesTo(container);
    container->addChild(new PropertyPointer(u"pRefQuad", PROP_RESOURCE, pRefQuad, Quad::staticClass()));
    container->addChild(new PropertyReference<EditorBezierPath>(u"pBezier", PROP_EDITOR_REFERENCE, pBezier));
    container->addChild(new PropertySubObject(u"appearRail", 0, appearRail));
    container->addChild(new PropertySubObject(u"disappearRail", 0, disappearRail));
    PropertyContainer::addFloat(movementSpeed, container, u"movementSpeed");
    PropertyContainer::addFloat(movementAcceleration, container, u"movementAcceleration");
    PropertyContainer::addFloat(recoverSpeedFraction, container, u"recoverSpeedFraction");
    container->addChild(new PropertyDouble(u"painPause", 0, painPause));
    PropertyContainer::addFloat(overallScaling, container, u"overallScaling");
    PropertyContainer::addFloat(minimumExtension, container, u"minimumExtension");
    PropertyContainer::addFloat(painRetraction, container, u"painRetraction");
    PropertyContainer::addBool(bTexFlipHorizontal, container, u"bTexFlipHorizontal");
    PropertyContainer::addBool(bTexFlipVertical, container, u"bTexFlipVertical");
    PropertyContainer::addBool(bTexRotate90, container, u"bTexRotate90");
}

EditorBezierPath* EditorTentacle::path() const
{
    // Null both for an unset link and for a linked object that is no EditorBezierPath; callers
    // test for it.
    return dynamic_cast<EditorBezierPath*>(pBezier.get());
}

MeshSkin* EditorTentacle::preview() const
{
    return dynamic_cast<MeshSkin*>(pSkin);
}

void EditorTentacle::render()
{
    // Set on each draw, before the base draws, so a colour set elsewhere does not reach the
    // picture.
    color = PREVIEW_COLOUR;
    A99Object::render();
    drawEditingLinks();
}

void EditorTentacle::netPostReplicate()
{
    A99Object::netPostReplicate();
    Skin* old = pSkin;
    // Cleared before the old skin is deleted, so that pSkin holds no pointer to a deleted skin
    // when setSkin runs.
    pSkin = nullptr;
    if (old) old->netDelete();
    setSkin(new MeshSkin);
}

void EditorTentacle::netPostReplicateTree()
{
    A99Object::netPostReplicateTree();
    // The limit changes the stored property itself: 600 on a curve 400 long becomes 400. Without a
    // curve the value stays as it is.
    if (EditorBezierPath* p = path(); p && minimumExtension > p->totalLength) minimumExtension = p->totalLength;
    updatePreviewSkin();
}

void EditorTentacle::refresh()
{
    // updatePreviewSkin returns early when there is no mesh, so the transform is brought up to
    // date here as well.
    updateXform();
    updatePreviewSkin();
}

void EditorTentacle::updatePreviewSkin()
{
    MeshSkin* mesh = preview();
    if (!mesh) return;
    EditorBezierPath* p = path();
    // The curve's length wins over the texture's width: with a curve of 800 and a Quad 256 wide
    // the body is 800 long, without the curve 256, and with neither 0.
    const float length = p ? p->totalLength : (pRefQuad ? pRefQuad->width : 0.0f);
    initTentacleSkin(*mesh, pRefQuad, length, overallScaling, bTexFlipHorizontal, bTexFlipVertical, bTexRotate90);
    if (p)
        mesh->layoutAlongEditorPath(*p);
    else
        mesh->layoutStraight(-1.0f, -1.0f);
    // Has to follow the layout, or the buffer would keep the earlier shape.
    mesh->updateVertexBuffer();
    updateXform();
}

// Returns a copy, so a later edit of the placement shows only in the next call's result; the Quad
// is shared by pointer.
TentacleSettings EditorTentacle::tentacleSettings() const
{
    TentacleSettings s;
    s.pRefQuad = pRefQuad;
    s.overallScaling = overallScaling;
    s.appearRail = railMark(appearRail);
    s.disappearRail = railMark(disappearRail);
    s.movementSpeed = movementSpeed;
    s.movementAcceleration = movementAcceleration;
    s.recoverSpeedFraction = recoverSpeedFraction;
    s.painPause = painPause;
    s.minimumExtension = minimumExtension;
    s.painRetraction = painRetraction;
    s.bTexFlipHorizontal = bTexFlipHorizontal;
    s.bTexFlipVertical = bTexFlipVertical;
    s.bTexRotate90 = bTexRotate90;
    return s;
}

bool EditorTentacle::fillTentaclePath(BezierPath& target) const
{
    EditorBezierPath* p = path();
    if (!p) return false;
    // A local counter from 0 starts each call alike and leaves the level's spawn sequence
    // untouched.
    int32_t sequence = 0;
    p->fillBezierPath(&sequence, &target, true);
    return true;
}

ZeqBase* EditorTentacle::spawnInGameObject(int32_t& spawnSequence)
{
    ZEQ_ASSERT_TEXT(pBezier.isSet(), "pBezier!=NULL");
    auto* tentacle = new Tentacle;
    // Registered first, so that construct and the two post-replicate calls run on an object the
    // net role already knows. It is recorded under the spawn sequence once they are done.
    NetRoleBase::current()->registerObject(tentacle, 0);
    tentacle->construct(editorObjectUID);
    tentacle->netCallPostReplicate();
    tentacle->netCallPostReplicateTree();
    runtime_addSpawnedObject(spawnSequence, tentacle);
    return tentacle;
}

ZeqBase* EditorTentacle::getSpawnedObjectList()
{
    GameController* gc = GameController::current();
    // Null while no game controller is current, so the caller may get no list.
    return gc ? gc->enemyLayer : nullptr;
}

void EditorTentacle::checkLevelData(const std::vector<ZeqBase*>& objects, std::vector<UString>& errors,
                                    std::vector<UString>& /*warnings*/) const
{
    // Tests the same condition that spawnInGameObject asserts, so the level check reports the case
    // before a spawn can run into it.
    if (!pBezier.isSet()) placementchecks::refuseFiredWithoutPath(this, objects, errors);
}
