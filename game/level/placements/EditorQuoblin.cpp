// Creature placements: the record, the creature's outfit along the sequence, the preview.
#include "game/level/placements/EditorQuoblin.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/properties/PropertyContainer.h"
#include "engine/core/properties/PropertyEnum.h"
#include "engine/core/system/Log.h"
#include "game/enemies/creatures/CreatureKit.h"
#include "game/enemies/creatures/Quoblin.h"
#include "game/enemies/creatures/QuoblinVariants.h"
#include "game/shell/ResourceLookup.h"

// Spawns a creature and dresses it from the stored outfit, with a body frame worked out from the
// spawn sequence. The three kinds share one spawn method and differ only in the class that
// createQuoblin makes. The creature is recorded last, once its skin, face and look are set. The
// editor's picture uses subSkin alone and ignores the sequence.
ZEQ_REGISTER_CLASS_ID(EditorQuoblin, EditorEnemy, 0x0bd6961a);
ZEQ_REGISTER_CLASS_ID(EditorQuoblinArmored, EditorQuoblin, 0x09b531cd);
ZEQ_REGISTER_CLASS_ID(EditorQuoblinHeavy, EditorQuoblin, 0x09ed8ca2);

namespace
{
// The sheet the editor previews the placement with.
constexpr const char16_t* PREVIEW_SHEET = u"quoblinBodyZigzag";
} // namespace

EditorQuoblin::EditorQuoblin() = default;

void EditorQuoblin::addPropertiesTo(PropertyContainer* container)
{
    EditorEnemy::addPropertiesTo(container);
    container->addChild(new PropertyEnum<int32_t>(u"torsoStyle", 0, torsoStyle, TORSO_STYLE_COUNT));
    container->addChild(new PropertyEnum<int32_t>(u"faceStyle", 0, faceStyle, FACE_STYLE_COUNT));
    container->addChild(new PropertyEnum<int32_t>(u"lookAt", 0, lookAt, LOOK_AT_COUNT));
    PropertyContainer::addInt(subSkin, container, u"subSkin");
    PropertyContainer::addInt(subSkinDelta, container, u"subSkinDelta");
    PropertyContainer::addInt(subSkinBatching, container, u"subSkinBatching");
}

Quoblin* EditorQuoblin::createQuoblin()
{
    return createConstructed<Quoblin>([](Quoblin* q) { q->construct(); });
}

Quoblin* EditorQuoblinArmored::createQuoblin()
{
    return createConstructed<QuoblinArmored>([](QuoblinArmored* q) { q->construct(); });
}

Quoblin* EditorQuoblinHeavy::createQuoblin()
{
    return createConstructed<QuoblinHeavy>([](QuoblinHeavy* q) { q->construct(); });
}

int32_t EditorQuoblin::bodyFrameFor(int32_t spawnSequence) const
{
    // Raising the batching to 1 avoids a division by zero, and 64 bits hold the product and sum
    // before the cast narrows them. With subSkin 4, subSkinDelta 2 and batching 3, sequences 0 to
    // 2 wear frame 4, 3 to 5 wear frame 6, and 6 starts frame 8.
    const int64_t batching = subSkinBatching < 1 ? 1 : subSkinBatching;
    return static_cast<int32_t>(subSkin + (spawnSequence / batching) * subSkinDelta);
}

Enemy* EditorQuoblin::spawnInGameEnemyPartial(int32_t& spawnSequence)
{
    Quoblin* creature = createQuoblin();
    // Only reports the value; bodyFrameFor does the substitution, so the spawn goes on.
    if (subSkinBatching < 1)
        ZEQ_LOG(u"Placement @%d: subSkinBatching %d counts as 1.", editorObjectUID, subSkinBatching);
    creature->setBodySkin(torsoStyle, bodyFrameFor(spawnSequence));
    creature->setFace(faceStyle);
    creature->setLookMode(lookAt);
    runtime_addSpawnedObject(spawnSequence, creature);
    return creature;
}

void EditorQuoblin::refresh()
{
    EditorEnemy::refresh();
    Skin* frame = creature::frameOf(findOptionalTexture(PREVIEW_SHEET), subSkin);
    // The transform is worked out again only for a changed frame, and after pSkin holds the new
    // one.
    if (frame != pSkin) {
        pSkin = frame;
        updateXform();
    }
}

void EditorQuoblin::checkLevelData(const std::vector<ZeqBase*>& objects, std::vector<UString>& errors,
                                   std::vector<UString>& warnings) const
{
    EditorEnemy::checkLevelData(objects, errors, warnings);
    // A warning and not an error, because bodyFrameFor copes with such a value.
    if (subSkinBatching < 1)
        warnings.push_back(formatString(u"subSkinBatching is %d, which counts as 1", subSkinBatching));
}
