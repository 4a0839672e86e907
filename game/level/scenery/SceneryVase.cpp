// The vase: its record, its mesh, the travelling convulsions and the construct call the level
// editor keeps for it.
#include "game/level/scenery/SceneryVase.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/properties/PropertyBool.h"
#include "engine/core/properties/PropertyContainer.h"
#include "engine/core/properties/PropertyFloat.h"
#include "engine/core/properties/PropertyPointer.h"
#include "engine/core/stream/Packet.h"
#include "engine/core/stream/RPC.h"
#include "engine/media/graphics/Context.h"
#include "engine/media/images/Quad.h"
#include "game/level/model/EditorInput.h"
#include "game/level/model/LevelEditing.h"
#include "game/projectiles/Bullet.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace sceneryvasecalls
{

// The vase's construct call with its image. Registered for the level editor; no operation sends
// it, so one that arrives is refused.
class RPCSceneryVaseConstruct : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCSceneryVaseConstruct() : RPC(true, true, false, nullptr) {}
    void serialize(Packet& packet) override
    {
        RPC::serialize(packet);
        if (packet.isReading()) packet.setReadError();
    }
    void addArgumentsTo(PropertyContainer* container) override
    {
        container->addChild(new PropertyPointer(u"", PROP_RESOURCE, image, Quad::staticClass()));
    }
    void execute() override
    {
        if (auto* vase = dynamic_cast<SceneryVase*>(target)) vase->local_construct(image);
    }
    Quad* image = nullptr;
};

ZEQ_REGISTER_CLASS_ID(RPCSceneryVaseConstruct, RPC, 0x13f5ee64);

} // namespace sceneryvasecalls

ZEQ_REGISTER_CLASS_ID(SceneryVase, Scenery, 0x5dfb05fc);

namespace
{

// A convulsion swells half the vase's length, from just before the base to just past the tip.
constexpr float BULGE_WIDTH = 0.5f;
constexpr float OFFSET_AMPLITUDE = 0.1f;
constexpr float FADE_IN_END = 0.25f;

} // namespace

SceneryVase::SceneryVase()
{
    pRefQuad = dynamic_cast<Quad*>(editorIcon(u"velmorans:0"));
}

void SceneryVase::addPropertiesTo(PropertyContainer* container)
{
    EditorObject::addPropertiesTo(container);
    container->addChild(new PropertyPointer(u"pRefQuad", PROP_RESOURCE, pRefQuad, Quad::staticClass()));
    PropertyContainer::addBool(bMirrorSkin, container, u"bMirrorSkin");
    PropertyContainer::addFloat(baseBendAngle, container, u"baseBendAngle");
}

void SceneryVase::local_construct(Quad* image)
{
    pRefQuad = image;
}

MeshSkin* SceneryVase::mesh() const
{
    return dynamic_cast<MeshSkin*>(madeSkin);
}

void SceneryVase::netPostReplicate()
{
    Scenery::netPostReplicate();
    auto* skin = new MeshSkin;
    if (gameDetailLevel() == 0)
        skin->init(KNOTS_X_LOW, KNOTS_Y_LOW);
    else
        skin->init(KNOTS_X, KNOTS_Y);
    if (pRefQuad) skin->setSourceQuad(pRefQuad, false, bMirrorSkin, false);
    adoptMadeSkin(skin);
    bend();
}

void SceneryVase::refresh()
{
    updateXform();
    bend();
}

void SceneryVase::addConvulsion(float intensity, float timeFactor)
{
    auto* c = new VaseConvulsion;
    c->intensity = intensity;
    c->timeFactor = timeFactor;
    convulsions.addChild(c);
}

int32_t SceneryVase::convulsionCount() const
{
    int32_t n = 0;
    for (ZeqBase* c = convulsions.getFirstChild(); c; c = static_cast<ZeqBase*>(c->next))
        if (!c->bDead) ++n;
    return n;
}

void SceneryVase::bend()
{
    MeshSkin* m = mesh();
    if (!m) return;
    // The same counts keep the knots and reset every column's thickness and offset.
    m->init(m->_knotsX, m->_knotsY);
    for (ZeqBase* c = convulsions.getFirstChild(); c; c = static_cast<ZeqBase*>(c->next)) {
        auto* convulsion = static_cast<VaseConvulsion*>(c);
        if (convulsion->bDead) continue;
        const float centre = convulsion->progress * 1.5f - 0.25f;
        m->addThicknessBulge(centre, BULGE_WIDTH, convulsion->intensity, 0.0f, FADE_IN_END, 1.0f, 1.0f);
        m->addOffsetBulge(centre, BULGE_WIDTH, OFFSET_AMPLITUDE, 0.0f, FADE_IN_END, 1.0f, 1.0f);
    }
    m->layoutArc(baseBendAngle);
    m->updateVertexBuffer();
    updateXform();
}

void SceneryVase::tick(double time, double dt)
{
    Scenery::tick(time, dt);
    std::vector<ZeqBase*> finished;
    for (ZeqBase* c = convulsions.getFirstChild(); c; c = static_cast<ZeqBase*>(c->next)) {
        auto* convulsion = static_cast<VaseConvulsion*>(c);
        convulsion->progress += static_cast<float>(convulsion->timeFactor * dt);
        if (convulsion->progress > 1.0f) finished.push_back(c);
    }
    for (ZeqBase* c : finished)
        delete c;
    bend();
    // The editing view shows a sample convulsion now and then while it animates.
    if (LevelEditing* editing = LevelEditing::active(); editing && editing->animate() && convulsionCount() == 0)
        addConvulsion(0.5f, 0.25f);
}

bool SceneryVase::onEvent(ObjectEvent* event)
{
    if (event && event->type == EVENT_DRAG && LevelEditing::active() && editorKeyHeld(DIK_B, MODIFIERS_NONE)) {
        if (auto* context = dynamic_cast<Context*>(findContext())) {
            const V3 p = context->pointerPosition, q = context->previousPointerPosition;
            float swept = static_cast<float>(std::atan2(p.y - position.y, p.x - position.x) -
                                             std::atan2(q.y - position.y, q.x - position.x));
            if (swept > std::numbers::pi_v<float>) swept -= 2.0f * std::numbers::pi_v<float>;
            if (swept < -std::numbers::pi_v<float>) swept += 2.0f * std::numbers::pi_v<float>;
            baseBendAngle += swept;
            sendChanged();
            return true;
        }
    }
    return Scenery::onEvent(event);
}

Skin** SceneryVase::getSkin(const ClassRecord*& resourceClass)
{
    // The slot holds a Quad, a kind of skin; the picker offers Quads only.
    resourceClass = Quad::staticClass();
    return reinterpret_cast<Skin**>(&pRefQuad);
}
