// Enemy placements: the record, the spawn steps every kind shares, and the checks of level data.
#include "game/level/placements/EditorEnemy.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/properties/PropertyContainer.h"
#include "engine/core/properties/PropertyDouble.h"
#include "engine/core/properties/PropertyReference.h"
#include "engine/core/system/ErrorManager.h"
#include "game/enemies/Enemy.h"
#include "game/level/model/LevelFile.h"
#include "game/level/navigation/EditorNavigator.h"
#include "game/session/GameController.h"

#include <algorithm>
#include <map>
#include <vector>

ZEQ_REGISTER_CLASS_ID(EditorEnemy, A99Object, 0xca8772c5);

namespace
{

// Enemies one spawn of the placement makes, counting a mixer as all of its types and stopping a
// little above the limit; -1 when the placement spawns itself again on the way.
int64_t enemiesPerSpawn(const EditorEnemy* placement, std::vector<const EditorEnemy*>& path,
                        std::map<const EditorEnemy*, int64_t>& known)
{
    if (std::find(path.begin(), path.end(), placement) != path.end()) return -1;
    if (auto found = known.find(placement); found != known.end()) return found->second;
    constexpr int64_t CAP = EditorEnemy::MAX_ENEMIES_PER_SPAWN + 1;
    path.push_back(placement);
    int64_t total = 1;
    placement->forEachContained([&](const UChar*, EditorEnemy* inner, int64_t instances) {
        if (total < 0 || instances <= 0) return;
        const int64_t each = enemiesPerSpawn(inner, path, known);
        total = each < 0 ? -1 : std::min(CAP, total + std::min(instances, CAP) * each);
    });
    path.pop_back();
    if (total >= 0) known[placement] = total;
    return total;
}

} // namespace

EditorEnemy::EditorEnemy() = default;

void EditorEnemy::addPropertiesTo(PropertyContainer* container)
{
    EditorObject::addPropertiesTo(container);
    container->addChild(new PropertyDouble(u"autofire_minFireSeparation", 0, autofire_minFireSeparation));
    container->addChild(new PropertyDouble(u"autofire_maxFireSeparation", 0, autofire_maxFireSeparation));
    container->addChild(new PropertyDouble(u"autofire_firstFireSeparation", 0, autofire_firstFireSeparation));
    PropertyContainer::addInt(autofire_burstCount, container, u"autofire_burstCount");
    container->addChild(new PropertyDouble(u"autofire_burstSeparation", 0, autofire_burstSeparation));
    PropertyContainer::addInt(autofire_autoAttackType, container, u"autofire_autoAttackType");
    container->addChild(new PropertyReference<EditorNavigator>(u"pNavigator", PROP_EDITOR_REFERENCE, pNavigator));
}

EditorNavigator* EditorEnemy::navigator() const
{
    return pNavigator.as<EditorNavigator>();
}

ZeqBase* EditorEnemy::spawnInGameObject(int32_t& spawnSequence)
{
    Enemy* enemy = spawnInGameEnemyPartial(spawnSequence);
    // The enemy's class keeps its own timing unless the placement switches its own on; a plain
    // assignment on every peer that spawns, as the enemy's timer runs on the server alone.
    if (autofire_minFireSeparation > 0.0) {
        enemy->fireIntervalMin = autofire_minFireSeparation;
        enemy->fireIntervalMax = autofire_maxFireSeparation;
        enemy->fireFirstDelay = autofire_firstFireSeparation;
        enemy->shotsPerBurst = autofire_burstCount;
        enemy->burstShotInterval = autofire_burstSeparation;
        enemy->fireParameter = autofire_autoAttackType;
    }
    if (EditorNavigator* nav = navigator()) nav->spawnInGameNavigator(spawnSequence, this, enemy);
    return enemy;
}

ZeqBase* EditorEnemy::getSpawnedObjectList()
{
    GameController* gc = GameController::current();
    return gc ? gc->enemyLayer : nullptr;
}

Enemy* EditorEnemy::spawnInGameEnemyPartial(int32_t& /*spawnSequence*/)
{
    ZEQ_ERROR(u"%s", u"Cannot create abstract in-game object.");
}

void EditorEnemy::checkLevelData(const std::vector<ZeqBase*>& objects, std::vector<UString>& errors,
                                 std::vector<UString>& warnings) const
{
    forEachContained([&](const UChar* property, EditorEnemy* inner, int64_t) {
        if (inner && !inner->canSpawn())
            errors.push_back(formatString(u"%s names %s, which makes no enemy", property,
                                          LevelFile::describe(inner, objects).c_str()));
    });
    std::vector<const EditorEnemy*> path;
    std::map<const EditorEnemy*, int64_t> known;
    const int64_t made = enemiesPerSpawn(this, path, known);
    if (made < 0)
        errors.push_back(u"spawns itself again through the placements it names");
    else if (made > MAX_ENEMIES_PER_SPAWN)
        errors.push_back(
            formatString(u"one spawn makes more than %d enemies", static_cast<int>(MAX_ENEMIES_PER_SPAWN)));

    // Where the enemy stands is the navigator's to say: without one it waits below the play area.
    if (canSpawn() && advancesSpawnSequence && usesNavigator() && !navigator()) {
        const bool bSpawnedPartially = std::any_of(objects.begin(), objects.end(), [&](ZeqBase* o) {
            auto* other = dynamic_cast<EditorEnemy*>(o);
            return other && other->spawnsPartially(this);
        });
        if (!bSpawnedPartially) warnings.push_back(u"no navigator: its enemy waits off screen at (0, -4096)");
    }
}
