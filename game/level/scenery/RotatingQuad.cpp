// The rotating quad: its record, its wobble disc and its turn.
#include "game/level/scenery/RotatingQuad.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/properties/PropertyContainer.h"
#include "engine/core/properties/PropertyDouble.h"
#include "engine/core/properties/PropertyFloat.h"
#include "engine/core/properties/PropertyPointer.h"
#include "engine/media/images/Quad.h"
#include "game/effects/GlowSprite.h"
#include "game/level/model/LevelEditing.h"
#include "game/projectiles/Bullet.h"

ZEQ_REGISTER_CLASS_ID(RotatingQuad, Scenery, 0xa683be95);

RotatingQuad::RotatingQuad()
{
    pRefQuad = dynamic_cast<Quad*>(editorIcon(u"velmorans:0"));
}

void RotatingQuad::addPropertiesTo(PropertyContainer* container)
{
    EditorObject::addPropertiesTo(container);
    container->addChild(new PropertyPointer(u"pRefQuad", PROP_RESOURCE, pRefQuad, Quad::staticClass()));
    PropertyContainer::addFloat(rotationRate, container, u"rotationRate");
    container->addChild(new PropertyDouble(u"timeFactor", 0, timeFactor));
}

WobbleDiscSkin* RotatingQuad::disc() const
{
    return dynamic_cast<WobbleDiscSkin*>(madeSkin);
}

void RotatingQuad::netPostReplicate()
{
    Scenery::netPostReplicate();
    auto* skin = new WobbleDiscSkin;
    adoptMadeSkin(skin);
    // An image without a texture (none chosen, or a stand-in) leaves the disc empty.
    if (pRefQuad && pRefQuad->texture) skin->setSource(pRefQuad);
    skin->animate(0.0f);
    updateXform();
}

void RotatingQuad::refresh()
{
    updateXform();
    if (WobbleDiscSkin* skin = disc()) {
        if (pRefQuad && pRefQuad->texture) skin->setSource(pRefQuad);
        skin->animate(0.0f);
    }
    updateXform();
}

void RotatingQuad::tick(double time, double dt)
{
    Scenery::tick(time, dt);
    // The editing view animates only with its animation switch on.
    if (LevelEditing* editing = LevelEditing::active(); editing && !editing->animate()) return;
    if (!bVisible) return;
    if (WobbleDiscSkin* skin = disc()) skin->animate(static_cast<float>(timeFactor * time));
    if (rotationRate != 0.0f) {
        rotation.z += rotationRate * static_cast<float>(dt);
        updateXform();
    }
}

void RotatingQuad::render()
{
    if (gameDetailLevel() > 0) Scenery::render();
}

Skin** RotatingQuad::getSkin(const ClassRecord*& resourceClass)
{
    // The slot holds a Quad, a kind of skin; the picker offers Quads only.
    resourceClass = Quad::staticClass();
    return reinterpret_cast<Skin**>(&pRefQuad);
}
