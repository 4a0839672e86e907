// The cave plant: its record, its stem, fruit and fronds, its tip, and the enemy it spawns.
#include "game/level/scenery/EditorCavePlant.h"

#include "engine/core/object/NetRoleBase.h"
#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/properties/PropertyContainer.h"
#include "engine/core/properties/PropertyFloat.h"
#include "engine/core/properties/PropertyInt.h"
#include "engine/core/properties/PropertyPointer.h"
#include "engine/core/properties/PropertyReference.h"
#include "engine/core/properties/PropertyUColor.h"
#include "engine/core/system/ErrorManager.h"
#include "engine/media/images/Quad.h"
#include "game/effects/MeshSkin.h"
#include "game/enemies/levelbound/CavePlant.h"
#include "game/level/curves/EditorBezierPath.h"
#include "game/level/model/EditorDrawing.h"
#include "game/level/model/EditorInput.h"
#include "game/level/model/LevelEditing.h"
#include "game/level/placements/PlacementChecks.h"
#include "game/projectiles/Bullet.h"
#include "game/session/GameController.h"

#include <algorithm>
#include <cmath>
#include <numbers>

// Builds a plant's look from its record and puts its enemy into play. rebuild() does the main
// work: it shapes the stem mesh, hangs the fruit at the curve's end and walks back towards the
// base setting out fronds. It needs the mesh that netPostReplicate() makes, so
// netPostReplicateTree() calls it afterwards, and refresh() calls it again when the plant has
// changed. render() draws the parts as the last rebuild left them.
ZEQ_REGISTER_CLASS_ID(EditorCavePlant, Scenery, 0xf1d85725);

namespace
{

constexpr float PI = std::numbers::pi_v<float>;

// Frame 0 is the stem's default image, 1 the fruit, 2 and 3 the two fronds. A number outside 0 to
// 2 gives frame 3, and an icon that is no Quad gives null.
Quad* cavePlantFrame(int32_t frame)
{
    switch (frame) {
    case 0:
        return dynamic_cast<Quad*>(editorIcon(u"cavePlant:0"));
    case 1:
        return dynamic_cast<Quad*>(editorIcon(u"cavePlant:1"));
    case 2:
        return dynamic_cast<Quad*>(editorIcon(u"cavePlant:2"));
    default:
        return dynamic_cast<Quad*>(editorIcon(u"cavePlant:3"));
    }
}

// False for zero, negatives, infinity and NaN, so a value that passes can be divided by and can
// drive a loop that counts down.
bool positiveFinite(float v)
{
    return std::isfinite(v) && v > 0.0f;
}

} // namespace

EditorCavePlant::EditorCavePlant()
{
    // The seed is part of the record, so a plant read from a level takes its recorded value in
    // place of this one.
    randomSeed = static_cast<int32_t>(gameRandom.next());
    pRefQuad = cavePlantFrame(0);
}

void EditorCavePlant::addPropertiesTo(PropertyContainer* container)
{
    // Continues from EditorObject's fields; Scenery's own version is not called, so nothing it
    // might add enters this record.
    EditorObject::addPropertiesTo(container);
    container->addChild(new PropertyPointer(u"pRefQuad", PROP_RESOURCE, pRefQuad, Quad::staticClass()));
    container->addChild(new PropertyReference<EditorBezierPath>(u"pBezier", PROP_EDITOR_REFERENCE, pBezier));
    PropertyContainer::addFloat(overallScaling, container, u"overallScaling");
    container->addChild(new PropertyUColor(u"fruitColor", 0, fruitColor));
    PropertyContainer::addInt(randomSeed, container, u"randomSeed");
}

// Null when no curve is set or the reference holds another kind of object; callers must handle a
// plant without a curve.
EditorBezierPath* EditorCavePlant::path() const
{
    return dynamic_cast<EditorBezierPath*>(pBezier.get());
}

MeshSkin* EditorCavePlant::stem() const
{
    return dynamic_cast<MeshSkin*>(madeSkin);
}

int32_t EditorCavePlant::frondCount() const
{
    int32_t n = 0;
    for (ZeqBase* c = fronds.getFirstChild(); c; c = static_cast<ZeqBase*>(c->next))
        ++n;
    return n;
}

void EditorCavePlant::render()
{
    Scenery::render();
    // A hidden plant must also skip the icon, the fruit and the fronds, which are drawn here and
    // not by the base class.
    if (bHidden) return;
    if (LevelEditing::active()) {
        // The enemy's look at the tip.
        drawEditorSprite(editorIcon(u"cavePlant:4"), getTipPosition(), fruitColor, getEndHeading(), overallScaling);
    }
    if (fruit.pSkin) fruit.render();
    for (ZeqBase* c = fronds.getFirstChild(); c; c = static_cast<ZeqBase*>(c->next))
        static_cast<Renderable*>(c)->render();
}

void EditorCavePlant::netPostReplicate()
{
    Scenery::netPostReplicate();
    adoptMadeSkin(new MeshSkin);
}

void EditorCavePlant::netPostReplicateTree()
{
    Scenery::netPostReplicateTree();
    rebuild();
}

void EditorCavePlant::refresh()
{
    updateXform();
    rebuild();
}

// The stem's local x runs from minus half the image width at the base to plus half at the tip, the
// same mapping rebuild() uses for the fronds. Without a curve the answer is the level's origin.
V3 EditorCavePlant::getTipPosition() const
{
    if (!path()) return V3(0.0f, 0.0f, 0.0f);
    const float w = pRefQuad ? pRefQuad->width : 0.0f;
    return const_cast<EditorCavePlant*>(this)->local2world(V3(w / 2.0f, 0.0f, 0.0f));
}

float EditorCavePlant::getEndHeading() const
{
    EditorBezierPath* p = path();
    if (!p) return 0.0f;
    float heading = 0.0f;
    p->evaluate(p->totalLength, &heading, false, false);
    return heading;
}

// The old fronds go first, so repeated calls never pile them up. The mesh is laid out and the
// transform updated before the fruit and fronds are placed, because their positions come from
// local2world().
void EditorCavePlant::rebuild()
{
    MeshSkin* mesh = stem();
    fronds.deleteChildren();
    if (!mesh) {
        updateXform();
        return;
    }
    EditorBezierPath* p = path();
    const float imageWidth = pRefQuad ? pRefQuad->width : 0.0f;
    // Without a curve the stem is as long as its image is wide, or 0 without an image.
    const float length = p ? p->totalLength : imageWidth;
    const bool bLow = gameDetailLevel() == 0;
    // A stem of 2400 units gets 100 columns, or 75 at detail level 0. One of 30 units comes to 1
    // and is raised to 2.
    const float count = length / (bLow ? KNOT_SPACING_LOW : KNOT_SPACING);
    // A length that is no number gives the fewest columns, a huge one the most.
    const int32_t columns = count >= float(MAX_COLUMNS) ? MAX_COLUMNS : std::max(count >= 0.0f ? int32_t(count) : 0, 2);
    mesh->init(columns, bLow ? 2 : 3);
    if (pRefQuad)
        mesh->setSourceQuad(pRefQuad, false, false, false);
    else
        mesh->setPlainSize(std::isfinite(length) ? length : 0.0f, 32.0f);
    // The guard keeps a zero scaling out of the division. A length of 600 at scaling 2 passes 300.
    if (positiveFinite(overallScaling) && std::isfinite(length))
        mesh->setTextureTiling(0.0f, 0.0f, length / overallScaling, -1.0f, false);
    mesh->setUniformThickness(overallScaling);
    mesh->applyThicknessProfile(0.75f, 1.0f, 0.5f);
    if (p)
        mesh->layoutAlongEditorPath(*p);
    else
        mesh->layoutStraight(-1.0f, -1.0f);
    mesh->updateVertexBuffer();
    updateXform();
    // A plant without a curve ends here, with a straight stem and no new fruit or fronds.
    if (!p) return;

    const float endHeading = getEndHeading();
    fruit.setSkin(cavePlantFrame(1));
    fruit.position = getTipPosition();
    fruit.rotation = V3(0.0f, 0.0f, endHeading);
    fruit.scale = V3(overallScaling, overallScaling, 1.0f);
    fruit.color = color;
    fruit.updateXform();

    // A scaling that is no number above 0 would never end the walk down the stem.
    if (!positiveFinite(overallScaling) || !positiveFinite(length)) return;
    // Seeding again on every rebuild makes the same record give the same fronds. The order of the
    // draws in the loop (size, side, turn, frame, step) is part of the result: adding, dropping or
    // moving one changes the fronds of existing plants.
    frondRandom.seed(static_cast<uint32_t>(randomSeed));
    auto draw = [this] { return static_cast<float>(frondRandom.next()) / 65536.0f; };
    // At scaling 1 a stem of 1000 units gets its first frond at 900. A stem no longer than the
    // bare tip gets none, as h starts at 0 or below.
    float h = length - BARE_TIP * overallScaling;
    for (int32_t made = 0; h > 0.0f && made < MAX_FRONDS; ++made) {
        // The fraction of the way from base to tip, used both for the point on the stem and for
        // the heading on the curve.
        const float o = h / length;
        const V3 at = local2world(V3(-imageWidth / 2.0f + o * imageWidth, 0.0f, 0.0f));
        float heading = 0.0f;
        p->evaluate(length * o, &heading, false, false);
        // Despite its name this is 0 at the tip and 1 at the base. Before the random factor and
        // the scaling, the size falls from 1 at the base to 0.5 at the tip; halfway, it is 1 -
        // 0.75 * 0.5 = 0.625.
        const float fromBase = 1.0f - o;
        const float size = (1.0f - (1.0f - fromBase * fromBase) * 0.5f) * (draw() * 0.25f + 1.0f) * overallScaling;
        // The side becomes the sign of the y scale, which mirrors the frond across the stem.
        const float side = (frondRandom.next() & 1u) ? 1.0f : -1.0f;
        // A draw of 0 turns the frond 22.5 degrees one way from the stem's heading, and a draw of
        // 0.5 leaves it along the heading.
        const float turn = draw() * PI / 4.0f - PI / 8.0f + heading;
        const int32_t frame = 2 + static_cast<int32_t>(frondRandom.next() & 1u);
        auto* frond = new Renderable;
        frond->setSkin(cavePlantFrame(frame));
        frond->position = at;
        frond->rotation = V3(0.0f, 0.0f, turn);
        frond->scale = V3(size, side * size, 1.0f);
        frond->color = color;
        frond->updateXform();
        fronds.addChild(frond);
        // The step is at least 25 units times the scaling, so h keeps falling; a draw of 0.5 at
        // scaling 1 moves 112.5 units.
        h -= (draw() * 175.0f + 25.0f) * overallScaling;
    }
    updateXform();
}

ZeqBase* EditorCavePlant::spawnInGameObject(int32_t& spawnSequence)
{
    ZEQ_ASSERT_TEXT(pBezier.isSet(), "pBezier!=NULL");
    auto* plant = new CavePlant;
    NetRoleBase::current()->registerObject(plant, 0);
    plant->construct(editorObjectUID);
    plant->netCallPostReplicate();
    plant->netCallPostReplicateTree();
    runtime_addSpawnedObject(spawnSequence, plant);
    return plant;
}

// Null while there is no game controller.
ZeqBase* EditorCavePlant::getSpawnedObjectList()
{
    GameController* gc = GameController::current();
    return gc ? gc->cavePlantList : nullptr;
}

void EditorCavePlant::checkLevelData(const std::vector<ZeqBase*>& objects, std::vector<UString>& errors,
                                     std::vector<UString>& /*warnings*/) const
{
    // Infinity and NaN are refused here as well as zero and negatives.
    if (!positiveFinite(overallScaling))
        errors.push_back(formatString(u"overallScaling %g is not above 0", double(overallScaling)));
    if (!pBezier.isSet()) placementchecks::refuseFiredWithoutPath(this, objects, errors);
}

// A handled key returns true and does not reach Scenery. The link key counts only with a curve
// under the pointer; otherwise the event passes on.
bool EditorCavePlant::onEvent(ObjectEvent* event)
{
    if (event && event->type == EVENT_KEY && LevelEditing::active()) {
        if (editorKeyPressed(DIK_A, MODIFIERS_NONE)) {
            randomSeed = static_cast<int32_t>(gameRandom.next());
            refresh();
            return true;
        }
        if (auto* curve = editorHoverAs<EditorBezierPath>(); curve && editorLinkKeyPressed()) {
            pBezier.set(curve);
            sendChanged();
            return true;
        }
    }
    return Scenery::onEvent(event);
}

// Hands out the address of pRefQuad itself, so a choice written through it lands in the member,
// while the mesh keeps its old image until the next rebuild.
Skin** EditorCavePlant::getSkin(const ClassRecord*& resourceClass)
{
    // The slot holds a Quad, a kind of skin; the picker offers Quads only.
    resourceClass = Quad::staticClass();
    return reinterpret_cast<Skin**>(&pRefQuad);
}
