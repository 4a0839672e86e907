// Gifts and power-ups: spawn, drift, colours and the weapon changes they bring.
#include "game/projectiles/pickups/CollectibleGift.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/stream/Packet.h"
#include "engine/core/stream/RPC.h"
#include "engine/core/text/GameRandom.h"
#include "engine/media/audio/Sound.h"
#include "engine/net/NetRole.h"
#include "game/level/GameControllerView.h"
#include "game/player/PlayerInfo.h"
#include "game/player/PlayerObject.h"
#include "game/player/weapons/Weapon.h"
#include "game/projectiles/pickups/CollectibleCoin.h"
#include "game/session/GameController.h"
#include "game/shell/ResourceLookup.h"

#include <cmath>
#include <numbers>

namespace giftcalls
{

// Creates, moves and applies the two weapon pickups, the gift box and the power-up.
// makeWeaponPickup registers a new item and then spawns it through an RPC, whose execute runs
// local_spawn to set the position and a drift velocity. Each tick moves the item in a straight
// line, checks under the server scope whether it has gone, and updates the animation under the
// client scope. On collection the ship's current power level is read first, and setWeapon is then
// called with the resulting type and level. Both classes share the helpers for drift, ship lookup
// and wave statistics.
class RPCCollectibleGiftSpawn : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCCollectibleGiftSpawn(ZeqBase* item = nullptr, int32_t t = 0, float px = 0.0f, float py = 0.0f, float pz = 0.0f)
        : RPC(true, true, false, item), type(t), x(px), y(py), z(pz)
    {
    }
    void serialize(Packet& packet) override
    {
        serializeTarget<CollectibleGift>(packet);
        packet.doVarInt(type);
        packet.doFloat16(x);
        packet.doFloat16(y);
        if (packet.isReading()) z = 0.0f;
    }
    // The cast is unchecked, so the target has to be a CollectibleGift, the type named in
    // serialize.
    void execute() override { static_cast<CollectibleGift*>(target)->local_spawn(type, x, y, z); }
    int32_t type;
    float x, y, z;
};

class RPCCollectiblePowerupSpawn : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCCollectiblePowerupSpawn(ZeqBase* item = nullptr, float px = 0.0f, float py = 0.0f, float pz = 0.0f,
                               PlayerInfo* p = nullptr)
        : RPC(true, true, false, item), x(px), y(py), z(pz), player(p)
    {
    }
    void serialize(Packet& packet) override
    {
        serializeTarget<CollectiblePowerup>(packet);
        packet.doFloat16(x);
        packet.doFloat16(y);
        // The reserved player travels as an object pointer through the packet and may be null for
        // a power-up open to everyone.
        packet.doPointer(player);
        if (packet.isReading()) z = 0.0f;
    }
    void execute() override { static_cast<CollectiblePowerup*>(target)->local_spawn(x, y, z, player); }
    float x, y, z;
    PlayerInfo* player;
};

ZEQ_REGISTER_CLASS(RPCCollectibleGiftSpawn, RPC);
ZEQ_REGISTER_CLASS(RPCCollectiblePowerupSpawn, RPC);

// Box and bow colours by weapon type.
constexpr uint32_t kBoxColours[CollectibleGift::TYPE_COUNT] = {
    0xFFC00000u, 0xFF00C000u, 0xFFE57300u, 0xFF0000FFu, 0xFFCCFFFFu, 0xFFC000C0u, 0xFF808080u,
    0xFFFFFF00u, 0xFF0080FFu, 0xFFFF00FFu, 0xFF404040u, 0xFF404040u, 0xFF404040u,
};
// Matched to the box colours by index. Types 10 to 12 share one box colour, so only the bow tells
// them apart.
constexpr uint32_t kBowColours[CollectibleGift::TYPE_COUNT] = {
    0xFFFF4000u, 0xFF80FF00u, 0xFFFF8000u, 0xFF0040FFu, 0xFFFFFFFFu, 0xFF800080u, 0xFF404040u,
    0xFFFFFF80u, 0xFF80C0FFu, 0xFFFF80FFu, 0xFF00FFFFu, 0xFFFF0000u, 0xFFFFC000u,
};

void countPowerupSpawned()
{
    if (GameControllerView* gc = GameControllerView::current()) gc->waveStatistics.powerupsSpawned.add(1);
}

void countPowerupCollected()
{
    if (GameControllerView* gc = GameControllerView::current()) gc->waveStatistics.powerupsCollected.add(1);
}

// Drift: straight on, removed by the server once out of sight beyond an edge.
void drift(Renderable& item, const V3& velocity, double dt)
{
    // No acceleration is applied: at a velocity of 60 and a dt of 0.5 the item moves 30.
    const auto step = static_cast<float>(dt);
    item.position = V3(item.position.x + velocity.x * step, item.position.y + velocity.y * step,
                       item.position.z + velocity.z * step);
    item.updateXform();
}

} // namespace giftcalls

using namespace giftcalls;

ZEQ_REGISTER_CLASS(CollectibleGift, Collectible);
ZEQ_REGISTER_CLASS(CollectiblePowerup, Collectible);

V3 weaponPickupVelocity()
{
    auto* gc = dynamic_cast<GameController*>(GameControllerView::current());
    // Away from where the view is turning to: a wave's power-up top-up appears beyond the edge the
    // view turns to, and drifting away from the heading it turns from would carry it straight
    // back out, unseen.
    const float heading = gc ? gc->heading.to : std::numbers::pi_v<float> / 2.0f;
    // Half a turn from the heading. The fallback heading of pi/2 becomes 3pi/2, where the cosine
    // is 0 and the sine -1, so the pickup drifts straight down.
    const float direction = heading + std::numbers::pi_v<float>;
    NetRole* role = THEROLE;
    // The draw comes from the role's netRandom, not the local gameRandom, because the velocity has
    // to agree between machines. Without a role the speed is exactly 50.
    const float speed = 50.0f + (role ? role->netRandom.getF(50.0f) : 0.0f);
    return V3(speed * std::cos(direction), speed * std::sin(direction), 0.0f);
}

// Gives null for a null player, an unset ship or a ship that is not a PlayerObject, so a non-null
// result also proves the player non-null. Both collect methods rely on that.
PlayerObject* pickupShip(PlayerInfo* player)
{
    return player ? dynamic_cast<PlayerObject*>(player->ship.get()) : nullptr;
}

int32_t shipPowerLevel(const PlayerObject& ship)
{
    // The weapon keeps the power level; a ship whose weapon class is missing remembers it.
    if (auto* weapon = dynamic_cast<Weapon*>(ship.weapon.get())) return weapon->getPowerLevel();
    return ship.getWeaponLevel();
}

ZeqBase* makeWeaponPickup(int32_t giftType, const V3& position, PlayerInfo* player)
{
    NetRoleBase* role = NetRoleBase::current();
    // Tested before anything is allocated, so without a role no item is left without an owner.
    if (!role) return nullptr;
    if (giftType == GameController::PICKUP_POWERUP) {
        auto* item = new CollectiblePowerup;
        // Registration comes before spawn because the spawn call names the item as its network
        // target.
        role->registerObject(item, 0);
        item->spawn(position.x, position.y, player, position.z);
        return item;
    }
    // Every other type becomes a gift, unchecked here; the range is tested in netPostReplicate.
    // The player argument has no effect on a gift.
    auto* item = new CollectibleGift;
    role->registerObject(item, 0);
    item->spawn(giftType, position.x, position.y, position.z);
    return item;
}

// The random phase starts each gift at its own point of the animation. Either frame list may be
// empty, hence the tests before front().
CollectibleGift::CollectibleGift()
    : boxFrames(textureFrames(u"giftbox")), bowFrames(textureFrames(u"giftbow")), animationPhase(gameRandom.getF())
{
    if (!boxFrames.empty()) setSkin(boxFrames.front());
    if (!bowFrames.empty()) bow.setSkin(bowFrames.front());
}

void CollectibleGift::spawn(int32_t type, float x, float y, float z)
{
    RPCCollectibleGiftSpawn(this, type, x, y, z).call();
}

void CollectibleGift::spawnAsDrop(int32_t variant, const V3& at)
{
    spawn(variant, at.x, at.y, at.z);
}

// Stores the type as it comes. The gift counts as a spawned power-up in the wave's statistics.
void CollectibleGift::local_spawn(int32_t type, float x, float y, float z)
{
    weaponType = type;
    position = V3(x, y, z);
    velocity = weaponPickupVelocity();
    countPowerupSpawned();
}

void CollectibleGift::netPostReplicate()
{
    // Guards both colour tables; the unspawned value 13 equals TYPE_COUNT and is rejected as well.
    if (weaponType < 0 || weaponType >= TYPE_COUNT) {
        rejectPickupType(this, weaponType, "CollectibleGift::netPostReplicate");
        return;
    }
    color = kBoxColours[weaponType];
    bow.color = kBowColours[weaponType];
}

void CollectibleGift::tick(double time, double dt)
{
    Collectible::tick(time, dt);
    drift(*this, velocity, dt);
    if (ServerScope scope; scope.runs()) removeWhenGone(velocity, true);
    if (ClientScope scope; scope.runs()) {
        // Runs before the bow is matched, as the search below reads the box's current skin.
        animateFrames(boxFrames, animationPhase, dt);
        if (!bowFrames.empty() && !boxFrames.empty()) {
            size_t index = 0;
            // Finds the box's current frame so the bow can show the one with the same number: box
            // frame 3 selects bow frame 3. If no frame matches, index ends at boxFrames.size().
            while (index < boxFrames.size() && boxFrames[index] != pSkin)
                ++index;
            // The bow may have fewer frames than the box; past its last one it keeps the skin it
            // has.
            if (index < bowFrames.size() && bow.pSkin != bowFrames[index]) {
                bow.setSkin(bowFrames[index]);
                bow.updateXform();
            }
        }
        // The bow is a separate renderable with its own position, so it has to be moved along with
        // the box.
        bow.setPosition(position);
    }
}

void CollectibleGift::render()
{
    Collectible::render();
    bow.render();
}

void CollectibleGift::netSerializeState(Packet& packet)
{
    Collectible::netSerializeState(packet);
    // The type is sent with the state because a receiving copy needs it to choose its colours.
    packet.doVarInt(weaponType);
    packet.doFloat16(velocity.x);
    packet.doFloat16(velocity.y);
    if (packet.isReading()) velocity.z = 0.0f;
}

void CollectibleGift::collect(CollisionCircle* circle)
{
    Collectible::collect(circle);
    if (bHidden) return;
    PlayerInfo* player = collectingPlayer(circle);
    if (PlayerObject* ship = pickupShip(player)) {
        // Read before setWeapon, so the level carries over to a new weapon. A ship with weapon 2
        // at level 7 that takes gift 5 gets weapon 5 at level 7; gift 2 would give it weapon 2 at
        // level 8.
        int32_t level = shipPowerLevel(*ship);
        if (ship->getWeaponType() == weaponType) {
            ++level;
            // Tests for the exact value, so the bonus comes on the step from 19 to 20 and not
            // again at 21.
            if (level == 20) player->giveBonus(3, 0);
        }
        ship->setWeapon(weaponType, level);
        player->giveBonus(4, weaponType);
        playPositionalSound(static_cast<Sound*>(findOptionalResource(u"switchWeaponSound")), position, 0.0f, 0.0f);
    }
    // Outside the ship test: the gift counts as collected even when no ship could take it.
    countPowerupCollected();
}

CollectiblePowerup::CollectiblePowerup() : frames(textureFrames(u"atom")), animationPhase(gameRandom.getF())
{
    if (!frames.empty()) setSkin(frames.front());
    halo.setSkin(findOptionalSkin(u"circleBlur:1"));
}

void CollectiblePowerup::spawn(float x, float y, PlayerInfo* player, float z)
{
    RPCCollectiblePowerupSpawn(this, x, y, z, player).call();
}

// The variant is ignored, since a power-up has no kinds, and a dropped one is reserved for nobody.
void CollectiblePowerup::spawnAsDrop(int32_t, const V3& at)
{
    spawn(at.x, at.y, nullptr, at.z);
}

void CollectiblePowerup::local_spawn(float x, float y, float z, PlayerInfo* player)
{
    position = V3(x, y, z);
    setReservedPlayer(player);
    velocity = weaponPickupVelocity();
    // Has to follow setReservedPlayer. Reserved power-ups are left out here and again in collect,
    // which keeps the spawned and collected counts comparable.
    if (!reservedPlayer.isSet()) countPowerupSpawned();
}

void CollectiblePowerup::tick(double time, double dt)
{
    Collectible::tick(time, dt);
    drift(*this, velocity, dt);
    if (ServerScope scope; scope.runs()) removeWhenGone(velocity, true);
    if (ClientScope scope; scope.runs()) {
        animateFrames(frames, animationPhase, dt);
        // The halo is coloured and moved only while the reservation yields a PlayerInfo.
        if (auto* player = reservedPlayer.as<PlayerInfo>()) {
            halo.color = player->colourKey;
            halo.setPosition(position);
        }
    }
}

void CollectiblePowerup::render()
{
    // Drawn before the atom, so the halo lies behind it.
    if (reservedPlayer.isSet()) halo.render();
    Collectible::render();
}

void CollectiblePowerup::netSerializeState(Packet& packet)
{
    Collectible::netSerializeState(packet);
    packet.doFloat16(velocity.x);
    packet.doFloat16(velocity.y);
    if (packet.isReading()) velocity.z = 0.0f;
}

void CollectiblePowerup::collect(CollisionCircle* circle)
{
    // Taken before the base collect runs, so the count at the end goes by the reservation as it
    // stood on entry.
    const bool bReserved = reservedPlayer.isSet();
    Collectible::collect(circle);
    PlayerInfo* player = collectingPlayer(circle);
    if (PlayerObject* ship = pickupShip(player)) {
        const int32_t level = shipPowerLevel(*ship);
        // Keeps the weapon type and raises the level by one: 7 becomes 8.
        ship->setWeapon(ship->getWeaponType(), level + 1);
        player->giveBonus(5, level + 1);
        // level is still the old value here, so 19 means the ship has just reached 20, the same
        // step that gifts reward.
        if (level == 19) player->giveBonus(3, 0);
        playPositionalSound(static_cast<Sound*>(findOptionalResource(u"powerupWeaponSound")), position, 0.0f, 0.0f);
    }
    if (!bReserved) countPowerupCollected();
}
