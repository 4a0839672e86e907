// What a killed enemy leaves behind: the drop table's random pickups, the power-up and gift limits,
// and the release of the drop container into the pickup layer when the enemy dies on screen.
#include "game/enemies/Enemy.h"

#include "engine/core/object/ClassRecord.h"
#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/system/ZeqServices.h"
#include "engine/core/text/GameRandom.h"
#include "engine/net/NetRole.h"
#include "game/projectiles/pickups/Collectible.h"
#include "game/session/GameController.h"
#include "game/session/MyRootObject.h"
#include "game/waves/Wave.h"

#include <vector>

namespace
{

// Rolls a dying enemy's drops by kind, an index shared by dropChance, dropCount and kDropItems.
// releaseDrops rolls them only if the container is still empty, then moves what the container
// holds into the pickup layer. These are the kinds the code treats specially.
constexpr int32_t KIND_POWERUP = 0;
constexpr int32_t KIND_GIFT = 1;
constexpr int32_t KIND_NOTHING = 3;
constexpr int32_t KIND_KEY = 4;
constexpr int32_t KIND_RANDOM_COIN = 7;
constexpr int32_t KIND_RANDOM_FOOD = 15;

struct DropItem {
    const char16_t* className;
    int32_t variant; // food kind, coin type; -1 none
};

// The position in the table is the kind, so the order must not change. Kind 3 has no class and
// spawns nothing, and the variants of kinds 1, 7 and 15 are replaced in spawnDropItem.
const DropItem kDropItems[Enemy::DROP_KINDS] = {
    {u"CollectiblePowerup", -1}, {u"CollectibleGift", -1}, {u"CollectibleFood", 1}, {nullptr, -1},
    {u"CollectibleKey", -1},     {u"CollectibleFood", 2},  {u"CollectibleCoin", 2}, {u"CollectibleCoin", 0},
    {u"CollectibleFood", 9},     {u"CollectibleFood", 8},  {u"CollectibleFood", 7}, {u"CollectibleFood", 3},
    {u"CollectibleFood", 4},     {u"CollectibleFood", 5},  {u"CollectibleFood", 6}, {u"CollectibleFood", 3},
    {u"CollectibleFood", 0},
};

// Power-ups and gifts stop for the rest of the wave at these counts of the wave's statistics.
bool mayDropPowerup(int32_t kind, GameController* gc)
{
    if (kind != KIND_POWERUP && kind != KIND_GIFT) return true;
    // Without a controller there are no statistics to check the limit against, so nothing limited
    // drops.
    if (!gc) return false;
    MyRootObject* root = MyRootObject::current();
    const int32_t players = root ? root->countPlayers() : 1;
    // Both kinds are compared with the same counter. With 2 players, power-ups stop once it
    // reaches 2 and gifts once it reaches 4; generous drops raise this to 20 and 40.
    int32_t limit = kind == KIND_POWERUP ? players : 2 * players;
    if (gc->currentWave && gc->currentWave->bGenerousDrops) limit *= 10;
    // The handicap blocks power-ups only; gifts still follow their limit.
    if (kind == KIND_POWERUP && gc->hasHandicap(Enemy::HANDICAP_NO_POWERUPS)) return false;
    return gc->waveStatistics.powerupsSpawned.get() < limit;
}

} // namespace

GameObject* Enemy::createDropItem(const char16_t* className)
{
    ClassRecord* record = RuntimeClassManager::getInstance()->findClassId(classIdOf(className));
    if (!record || !record->hasFactory()) return nullptr;
    return record->tryCreate<Collectible>();
}

bool Enemy::isOnScreen()
{
    const int32_t frame = zeq ? zeq->frameCount : 0;
    // Visibility is worked out at most once per frame, and a hidden enemy keeps its last result.
    if (!bHidden && visibilityFrame != frame) {
        calcVisibility();
        visibilityFrame = frame;
    }
    return bVisible;
}

void Enemy::releaseDrops()
{
    if (!isOnScreen()) return;
    ZeqBase* container = dropContainer.get();
    if (!container) return;
    // Drops put into the container beforehand take the place of the random ones.
    if (!container->getFirstChild()) spawnRandomDrops();
    GameController* gc = controller();
    while (ZeqBase* item = container->getFirstChild()) {
        // Each pass takes the first child out before filing it elsewhere; this removal is what
        // lets the loop reach an empty container.
        container->netRemoveChild(item);
        if (gc && gc->pickupLayer)
            gc->pickupLayer->netAddChild(item);
        else
            item->netDelete();
    }
}

void Enemy::spawnRandomDrops()
{
    GameController* gc = controller();
    for (int32_t i = 0; i < DROP_KINDS; ++i) {
        // A chance of 0 fails before a random number is drawn.
        if (!(dropChance[i] > 0.0f && dropChance[i] > gameRandom.getF())) continue;
        for (int32_t n = 0; n < dropCount[i]; ++n) {
            // The limit is checked again before each item, so a count above one can stop partway.
            if (!mayDropPowerup(i, gc)) break;
            spawnDropItem(i);
        }
        // Power-ups, gifts and the first food exclude each other and the empty kind.
        if (i < KIND_NOTHING) i = KIND_KEY - 1;
    }
}

void Enemy::spawnDropItem(int32_t kind)
{
    const DropItem& entry = kDropItems[kind];
    if (!entry.className) return;
    int32_t variant = entry.variant;
    if (kind == KIND_GIFT) {
        variant = pickRandomWeaponType(false);
    } else if (kind == KIND_RANDOM_COIN) {
        variant = 0;
        // The second roll overrides the first. With even rolls, variant 2 comes up in 6.25% of
        // cases, variant 1 in about 23.4% (0.25 x 0.9375) and variant 0 in the rest.
        if (gameRandom.getF() < 0.25f) variant = 1;
        if (gameRandom.getF() < 0.0625f) variant = 2;
    } else if (kind == KIND_RANDOM_FOOD) {
        // Draws of 0 to 3 give variants 3 to 6, the same foods as kinds 11 to 14.
        variant = 3 + static_cast<int32_t>(gameRandom.getI(4));
    }
    GameObject* item = createDropItem(entry.className);
    if (!item) return;
    // The item is registered before it is set up and replicated.
    if (NetRoleBase* role = NetRoleBase::current()) role->registerObject(item, 0);
    if (auto* collectible = dynamic_cast<Collectible*>(item))
        collectible->spawnAsDrop(variant, position);
    else
        item->netSetPosition(position.x, position.y);
    item->netCallPostReplicate();
    item->netCallPostReplicateTree();
    addDrop(item);
}

int32_t Enemy::pickRandomWeaponType(bool useNetRandom)
{
    GameControllerView* gc = GameControllerView::current();
    const int32_t planet = gc ? gc->planet : 0;
    const bool rush = gc && gc->hasUnlockable(UNLOCKABLE_WEAPON_RUSH);
    bool allowed[13] = {};
    // These five types are allowed without any condition, so the list is never empty and the
    // modulo below never divides by zero.
    for (int32_t t : {0, 1, 2, 7, 10})
        allowed[t] = true;
    // The planet steps add up: planet 2 allows 0, 1, 2, 4, 7, 9, 10, 11 and 12. The rush
    // unlockable opens every step at once.
    if (rush || planet >= 1) allowed[4] = allowed[12] = true;
    if (rush || planet >= 2) allowed[9] = allowed[11] = true;
    if (rush || planet >= 3) allowed[8] = true;
    if (rush || planet >= 4) {
        // The last three types also need their own unlockable, even with the rush.
        if (gc && gc->hasUnlockable(UNLOCKABLE_FORK)) allowed[6] = true;
        if (gc && gc->hasUnlockable(UNLOCKABLE_PLASMA)) allowed[5] = true;
        if (gc && gc->hasUnlockable(UNLOCKABLE_GATLING)) allowed[3] = true;
    }
    std::vector<int32_t> types;
    for (int32_t t = 0; t < 13; ++t)
        if (allowed[t]) types.push_back(t);
    const auto n = static_cast<uint32_t>(types.size());
    auto* role = dynamic_cast<NetRole*>(NetRoleBase::current());
    // A request for the net generator falls back to gameRandom when the current role is not a
    // NetRole.
    const uint32_t k = useNetRandom && role ? role->netRandom.getI(n) : gameRandom.getI(n);
    return types[k % n];
}
