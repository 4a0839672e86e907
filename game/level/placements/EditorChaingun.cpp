// Turret placements.
#include "game/level/placements/EditorChaingun.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/properties/PropertyContainer.h"
#include "engine/core/properties/PropertyDouble.h"
#include "game/enemies/hazards/Chaingun.h"

// Keeps a turret's timing and first heading in the level record and passes them to a new Chaingun
// when the placement spawns.
ZEQ_REGISTER_CLASS_ID(EditorChaingun, EditorEnemy, 0x746e5652);

EditorChaingun::EditorChaingun()
{
    pSkin = editorIcon(u"chaingunBase:0");
}

void EditorChaingun::addPropertiesTo(PropertyContainer* container)
{
    EditorEnemy::addPropertiesTo(container);
    container->addChild(new PropertyDouble(u"initialDelay", 0, initialDelay));
    container->addChild(new PropertyDouble(u"acquireTargetDelay", 0, acquireTargetDelay));
    container->addChild(new PropertyDouble(u"interBurstDelay", 0, interBurstDelay));
    PropertyContainer::addInt(burstCount, container, u"burstCount");
    PropertyContainer::addFloat(initialHeading, container, u"initialHeading");
}

Enemy* EditorChaingun::spawnInGameEnemyPartial(int32_t& spawnSequence)
{
    // The lambda runs before spawnConstructed returns, so it reads the values the placement holds
    // at that moment. The argument order needs care: the first three are all doubles, and a swap
    // would still compile.
    return spawnConstructed<Chaingun>(spawnSequence, [this](Chaingun* c) {
        c->construct(initialDelay, acquireTargetDelay, interBurstDelay, burstCount, initialHeading);
    });
}
