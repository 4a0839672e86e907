// Weapons: fire timing with heat, power levels, the owner, the once-a-second usage record, and the
// steps that every fire pattern shares.
#include "game/player/weapons/Weapon.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/stream/Packet.h"
#include "engine/core/stream/RPC.h"
#include "engine/core/system/ErrorManager.h"
#include "engine/core/system/ZeqServices.h"
#include "engine/media/audio/Sound.h"
#include "engine/net/NetRole.h"
#include "game/level/GameControllerView.h"
#include "game/player/PlayerInfo.h"
#include "game/projectiles/Bullet.h"
#include "game/session/GameController.h"
#include "game/session/ProfileManager.h"
#include "game/shell/ResourceLookup.h"

#include <algorithm>
#include <cmath>

namespace weaponcalls
{

class RPCWeaponSetPlayerOwner : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCWeaponSetPlayerOwner(ZeqBase* w = nullptr, PlayerInfo* p = nullptr) : RPC(true, true, false, w), player(p) {}
    void serialize(Packet& packet) override
    {
        serializeTarget<Weapon>(packet);
        packet.doPointer(player);
    }
    void execute() override { static_cast<Weapon*>(target)->setPlayerOwner(player); }
    PlayerInfo* player;
};

ZEQ_REGISTER_CLASS(RPCWeaponSetPlayerOwner, RPC);

// The position in the list is the weapon type, 0 for IonWeapon up to 12 for CornWeapon, so a new
// name must keep the existing order. A name left out would leave a null last entry that still
// passes the range checks on TYPE_COUNT.
const char16_t* const kWeaponClasses[Weapon::TYPE_COUNT] = {
    u"IonWeapon",      u"NeutronWeapon", u"LaserWeapon",   u"GatlingWeapon", u"LightningWeapon",
    u"PlasmaWeapon",   u"ForkWeapon",    u"RailgunWeapon", u"SwarmWeapon",   u"PositronWeapon",
    u"HypergunWeapon", u"UziWeapon",     u"CornWeapon",
};

// False when there is no role at all, or one that is not a NetRole, so profile writes are then
// skipped.
bool isSoloGame()
{
    auto* role = dynamic_cast<NetRole*>(NetRoleBase::current());
    return role && role->gameType == NetRole::GAME_LOCAL;
}

} // namespace weaponcalls

using namespace weaponcalls;

ZEQ_REGISTER_CLASS(RPCWeaponFire, RPC);
ZEQ_REGISTER_CLASS(RPCWeaponSetPowerLevel, RPC);

ZEQ_REGISTER_CLASS(Weapon, GameObject);

void RPCWeaponFire::serialize(Packet& packet)
{
    serializeTarget<Weapon>(packet);
    packet.doFloat16(x);
    packet.doFloat16(y);
    packet.doFloat16(angle);
}

void RPCWeaponFire::execute()
{
    // Every shot belongs to a player; a weapon that has none yet cannot fire.
    auto* weapon = static_cast<Weapon*>(target);
    if (!weapon->playerOwner.isSet()) return;
    weapon->local_fire(V3(x, y, 0.0f), angle);
}

void RPCWeaponSetPowerLevel::serialize(Packet& packet)
{
    serializeTarget<Weapon>(packet);
    packet.doVarInt(level);
}

void RPCWeaponSetPowerLevel::execute()
{
    // Goes through the virtual body, so a weapon class that overrides setPowerLevel reacts on each
    // peer that runs the call.
    static_cast<Weapon*>(target)->setPowerLevel(level);
}

const char16_t* Weapon::className(int32_t type)
{
    return type >= 0 && type < TYPE_COUNT ? kWeaponClasses[type] : nullptr;
}

Weapon* Weapon::createByType(int32_t type)
{
    // The range check has to come before the table is indexed; an out-of-range type has no class
    // name to report.
    if (type < 0 || type >= TYPE_COUNT) ZEQ_ERROR(u"Unknown weapon type.");
    ClassRecord* record = RuntimeClassManager::getInstance()->findClassId(classIdOf(kWeaponClasses[type]));
    // An unregistered class, a record without a factory and a failed creation all end as null here
    // and share the one error below.
    Weapon* weapon = record && record->hasFactory() ? record->tryCreate<Weapon>() : nullptr;
    if (!weapon)
        ZEQ_ERROR(u"Weapon type %d needs the class %s, which this program does not hold.", type, kWeaponClasses[type]);
    return weapon;
}

void Weapon::arm(Weapon* weapon, PlayerInfo* owner, int32_t level)
{
    if (!weapon) return;
    // The owner goes first because its body resets the level to 0; sent after netSetPowerLevel it
    // would wipe out the wanted level.
    weapon->netSetPlayerOwnerAndLevel(owner);
    weapon->netCallPostReplicate();
    weapon->netCallPostReplicateTree();
    weapon->netSetPowerLevel(level);
}

float Weapon::levelFactor(int32_t level)
{
    // Level 7 gives 0.7 and level 15 is held at 1. The starting level of -1 is held at 0.
    return std::clamp(static_cast<float>(level) / 10.0f, 0.0f, 1.0f);
}

float Weapon::soundPitchOffset(int32_t level)
{
    // Level 5 gives 0.5 * 0.5 - 0.25 = 0, the sound at its own pitch; lower levels sound deeper
    // and higher ones brighter.
    return 0.5f * levelFactor(level) - 0.25f;
}

V3 Weapon::muzzlePoint(const V3& at, float h, float f, float s)
{
    const float c = std::cos(h);
    const float n = std::sin(h);
    // Turns the offset (f, s) by h. At h = 0 the muzzle is at (x + f, y + s); at a quarter turn f
    // points along +y and s along -x.
    return V3(at.x + f * c - s * n, at.y + f * n + s * c, at.z);
}

void Weapon::registerShot(Bullet* shot)
{
    // Peers must register the shots of a volley in the same order, or the same shot would get
    // different ids on them.
    if (auto* role = THEROLE) role->registerObject(shot, 0);
}

void Weapon::placeShot(Bullet* shot)
{
    shot->netCallPostReplicate();
    shot->netCallPostReplicateTree();
    auto* gc = dynamic_cast<GameController*>(GameControllerView::current());
    if (gc && gc->playerShotLayer) {
        gc->playerShotLayer->netAddChild(shot);
    } else {
        // No game to fly in: the shot must not outlive the volley unowned.
        shot->netDelete();
    }
}

void Weapon::recoilShip(float amount, float rate)
{
    // The cast gives null both for an absent ship and for one that is not a WeaponMount; either
    // way there is no recoil.
    if (auto* mount = dynamic_cast<WeaponMount*>(getShip())) mount->recoil(amount, rate);
}

void Weapon::countVolley()
{
    // Adding as unsigned lets the counter wrap from the largest value to the smallest, where a
    // signed overflow would be undefined.
    shotCounter = static_cast<int32_t>(static_cast<uint32_t>(shotCounter) + 1u);
}

void Weapon::playFireSound(const UString& name, const V3& at, float pitchOffset)
{
    if (ClientScope scope; scope.runs())
        playPositionalSound(static_cast<Sound*>(findOptionalResource(name)), at, pitchOffset, pitchOffset);
}

void Weapon::fire(const V3& at, float angle)
{
    RPCWeaponFire(this, at, angle).call();
}

void Weapon::netSetPlayerOwnerAndLevel(PlayerInfo* player)
{
    // Only the owner travels. The level part happens in setPlayerOwner, which asks for level 0.
    RPCWeaponSetPlayerOwner(this, player).call();
}

void Weapon::netSetPowerLevel(int32_t level)
{
    RPCWeaponSetPowerLevel(this, level).call();
}

void Weapon::setPlayerOwner(PlayerInfo* player)
{
    netSetPlayerOwner(player);
    netSetPowerLevel(0);
}

void Weapon::setPowerLevel(int32_t level)
{
    powerLevel = level;
    ServerScope scope;
    // Level 0 is not saved because each change of owner passes through it, and saving it would
    // erase the level kept in the profile.
    if (!scope.runs() || !isSoloGame() || level <= 0) return;
    if (ProfileManager* profiles = PlayerInfo::currentProfiles()) profiles->getCurrentProfile().powerLevel = level;
}

GameObject* Weapon::getShip() const
{
    auto* player = playerOwner.as<PlayerInfo>();
    return player ? dynamic_cast<GameObject*>(player->ship.get()) : nullptr;
}

void Weapon::shoot()
{
    if (GameObject* ship = getShip()) fire(ship->position, ship->travelAngle);
}

void Weapon::shootWithHeat(double time, float heat)
{
    // Heat is paid as coolant, before the shot: at coolant 80 a shot of heat 5 leaves 75 to be
    // set.
    if (auto* mount = dynamic_cast<WeaponMount*>(getShip())) mount->setCoolant(mount->getCoolant() - heat);
    shoot();
    lastShotTime = time;
    // The count restarts at zero and drops any overshoot. With an interval of 0.10 and ticks of
    // 0.04 a shot comes every third tick, 0.12 apart.
    timeSinceShot = 0.0;
}

void Weapon::tick(double time, double dt)
{
    if (ServerScope scope; scope.runs()) {
        const bool wasFiring = bFiring;
        // Cleared first and set again only in the branches that keep a burst going, so a released
        // button, a lost ship or overheating all end the burst the same way.
        bFiring = false;
        GameObject* ship = getShip();
        auto* mount = dynamic_cast<WeaponMount*>(ship);
        // A ship that is not a WeaponMount never counts as overheated.
        const bool ready = ship && ship->state == SHIP_ACTIVE && !(mount && mount->isOverheated());
        auto* player = playerOwner.as<PlayerInfo>();
        if (ready && player && player->bFire) {
            if (!wasFiring) {
                // Measured from the last shot, so tapping the button cannot beat the delay: after
                // a shot at 10.00 with a delay of 0.15, a press at 10.10 starts nothing until
                // 10.15.
                if (time >= lastShotTime + startDelay) {
                    timeSinceShot = 0.0;
                    bFiring = true;
                    // A beam weapon's emitters must be on before the burst's first hit test.
                    startFiring();
                    shootWithHeat(time, heatPerShot * 0.5f);
                }
            } else {
                timeSinceShot += dt;
                bFiring = true;
                // At most one shot per tick, even when dt spans several intervals.
                if (timeSinceShot >= fireInterval) shootWithHeat(time, heatPerShot);
            }
        } else if (wasFiring) {
            // Runs once per burst, since bFiring is already false when the next tick reads it.
            stopFiring();
        }
        // Called whether or not the weapon fires; the record measures time carried, not shots.
        if (isSoloGame()) recordUse(dt);
    }
    GameObject::tick(time, dt);
}

void Weapon::recordUse(double dt)
{
    statisticsTimer += dt;
    if (statisticsTimer < statisticsPeriod) return;
    // Reset before the checks below, so a period that cannot be recorded is dropped and not
    // carried over.
    statisticsTimer = 0.0;
    ProfileManager* profiles = PlayerInfo::currentProfiles();
    GameControllerView* gc = GameControllerView::current();
    if (!profiles || !gc || weaponType < 0 || weaponType >= TYPE_COUNT) return;
    // The table is one flat array of difficulty rows. Without the wave limit, a high wave would
    // land in the next difficulty's row.
    if (gc->difficulty < 0 || gc->difficulty >= DIFFICULTY_COUNT || gc->wave < 0 || gc->wave >= STATISTICS_WAVE_COUNT)
        return;
    GameStatistics& stats =
        profiles->getCurrentProfile().waveStatistics[gc->difficulty * STATISTICS_WAVE_COUNT + gc->wave];
    stats.weaponSeconds[weaponType] += 1;
    stats.playSeconds += 1;
    // The frame rate and level are summed once per recorded period, so dividing by playSeconds
    // gives their averages.
    stats.frameRateSum += zeq ? zeq->fps : 0.0;
    stats.powerLevelSum += getPowerLevel();
}

void Weapon::netSerializeState(Packet& packet)
{
    GameObject::netSerializeState(packet);
    powerLevel.netSerialize(packet);
    packet.doFloat16(heatPerShot);
    // The flag itself is not sent. Both ends must have it set alike, or the reader would lose its
    // place in the packet.
    if (bHasShotCounter) packet.doVarInt(shotCounter);
}
