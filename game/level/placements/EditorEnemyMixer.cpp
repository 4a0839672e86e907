// The enemy mixer: its record, its choice and its checks.
#include "game/level/placements/EditorEnemyMixer.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/properties/PropertyContainer.h"
#include "engine/core/properties/PropertyReference.h"
#include "engine/core/system/ErrorManager.h"
#include "engine/core/system/Log.h"
#include "game/enemies/Enemy.h"
#include "game/level/model/EditorDrawing.h"
#include "game/level/model/EditorInput.h"
#include "game/level/model/LevelEditing.h"

// Stands in for up to three enemy placements and picks one of them by the sequence number at each
// spawn. The chosen placement makes its enemy without its own fire timing or navigator, so those
// of the mixer apply through the inherited spawn. The choice, the visits and the level checks all
// read the same three references, and type 0 is the fallback that has to be set.
ZEQ_REGISTER_CLASS_ID(EditorEnemyMixer, EditorEnemy, 0x3433f46a);

namespace
{
const UChar* const TYPE_NAMES[EditorEnemyMixer::TYPE_COUNT] = {u"pEnemyType0", u"pEnemyType1", u"pEnemyType2"};

// Whether (offset + sequence) is a multiple of the frequency; the remainder is the truncating one,
// so a negative sum counts only when it is 0 exactly.
bool onBeat(int32_t offset, int32_t frequency, int32_t sequence)
{
    // A frequency below 1 has no beat, and returning here also keeps a zero out of the remainder.
    if (frequency < 1) return false;
    // The sum is widened to 64 bits so that it cannot overflow. With offset 1 and frequency 3,
    // sequences 2, 5 and 8 are on the beat.
    return (static_cast<int64_t>(offset) + sequence) % frequency == 0;
}
} // namespace

EditorEnemyMixer::EditorEnemyMixer()
{
    for (ObjectRef& ref : pEnemyType)
        ref.owner = this;
    editorSkin = editorIcon(u"editor_icons:10");
}

void EditorEnemyMixer::addPropertiesTo(PropertyContainer* container)
{
    EditorEnemy::addPropertiesTo(container);
    for (int32_t i = 0; i < TYPE_COUNT; ++i)
        container->addChild(new PropertyReference<EditorEnemy>(TYPE_NAMES[i], PROP_EDITOR_REFERENCE, pEnemyType[i]));
    PropertyContainer::addInt(spawnOffset1, container, u"spawnOffset1");
    PropertyContainer::addInt(spawnOffset2, container, u"spawnOffset2");
    PropertyContainer::addInt(spawnFrequency1, container, u"spawnFrequency1");
    PropertyContainer::addInt(spawnFrequency2, container, u"spawnFrequency2");
}

EditorEnemy* EditorEnemyMixer::type(int32_t i) const
{
    return i >= 0 && i < TYPE_COUNT ? pEnemyType[i].as<EditorEnemy>() : nullptr;
}

int32_t EditorEnemyMixer::chooseType(int32_t spawnSequence) const
{
    // Type 2 is tested first and wins when both are on the beat. With offsets 0, spawnFrequency1 2
    // and spawnFrequency2 3, sequence 6 gives type 2, sequence 4 gives type 1 and sequence 5 gives
    // type 0.
    if (type(2) && onBeat(spawnOffset2, spawnFrequency2, spawnSequence)) return 2;
    if (type(1) && onBeat(spawnOffset1, spawnFrequency1, spawnSequence)) return 1;
    return 0;
}

Enemy* EditorEnemyMixer::spawnInGameEnemyPartial(int32_t& spawnSequence)
{
    // Type 0 has no frequency; the 1 only fills its place so that the index matches the type.
    const int32_t frequencies[TYPE_COUNT] = {1, spawnFrequency1, spawnFrequency2};
    for (int32_t i = 1; i < TYPE_COUNT; ++i)
        if (type(i) && frequencies[i] < 1)
            ZEQ_LOG(u"Mixer @%d: spawnFrequency%d is %d; type %d is never chosen.", editorObjectUID, i, frequencies[i],
                    i);
    EditorEnemy* chosen = type(chooseType(spawnSequence));
    // chooseType returns 0 without looking whether that type is set, so a mixer without it fails
    // here. checkLevelData reports the case as an error.
    ZEQ_ASSERT_TEXT(chosen != nullptr, "ee!=NULL");
    Enemy* instance = chosen->spawnInGameEnemyPartial(spawnSequence);
    // The chosen placement's partial spawn records the enemy for that placement; this call records
    // it for the mixer as well.
    runtime_addSpawnedObject(spawnSequence, instance);
    return instance;
}

void EditorEnemyMixer::forEachContained(const ContainedVisitor& visit) const
{
    // Every set type is visited with one instance, although a spawn makes only one of them. The
    // enemy limit is therefore tested against the sum: three plain types count 3, and with the 1
    // that the count starts from the mixer comes to 4.
    for (int32_t i = 0; i < TYPE_COUNT; ++i)
        if (EditorEnemy* placement = type(i)) visit(TYPE_NAMES[i], placement, 1);
}

bool EditorEnemyMixer::spawnsPartially(const EditorEnemy* other) const
{
    for (int32_t i = 0; i < TYPE_COUNT; ++i)
        if (other && type(i) == other) return true;
    return false;
}

void EditorEnemyMixer::checkLevelData(const std::vector<ZeqBase*>& objects, std::vector<UString>& errors,
                                      std::vector<UString>& warnings) const
{
    // The base checks reach the types through forEachContained, so a type that cannot spawn, or
    // one that leads back to this mixer, is reported there.
    EditorEnemy::checkLevelData(objects, errors, warnings);
    if (!type(0)) errors.push_back(u"pEnemyType0 is not set: a spawn that falls back on it would stop the game");
    // An unset type is not warned about, since chooseType passes over it whatever its frequency
    // is.
    if (type(1) && spawnFrequency1 < 1)
        warnings.push_back(formatString(u"spawnFrequency1 is %d: type 1 is never chosen", spawnFrequency1));
    if (type(2) && spawnFrequency2 < 1)
        warnings.push_back(formatString(u"spawnFrequency2 is %d: type 2 is never chosen", spawnFrequency2));
}

void EditorEnemyMixer::render()
{
    EditorEnemy::render();
    if (!LevelEditing::active()) return;
    for (const ObjectRef& ref : pEnemyType)
        if (auto* enemy = ref.as<EditorObject>()) drawEditorArrow(position, enemy->position, 0x80ff0000u);
}

bool EditorEnemyMixer::onEvent(ObjectEvent* event)
{
    if (event && event->type == EVENT_KEY && LevelEditing::active()) {
        if (auto* enemy = editorHoverAs<EditorEnemy>(); enemy && editorLinkKeyPressed()) {
            // Slots 0 and 1 are filled while empty, and each further link replaces slot 2: linking
            // A, B, C and D in turn leaves A, B and D.
            if (!pEnemyType[0].get())
                pEnemyType[0].set(enemy);
            else if (!pEnemyType[1].get())
                pEnemyType[1].set(enemy);
            else
                pEnemyType[2].set(enemy);
            sendChanged();
            return true;
        }
    }
    return EditorEnemy::onEvent(event);
}
