// The swarm weapon's rhythm by level, its volleys and their paths.
#include "game/player/weapons/SwarmWeapon.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/stream/Packet.h"
#include "engine/media/audio/Sound.h"
#include "engine/net/NetRole.h"
#include "game/level/GameControllerView.h"
#include "game/player/PlayerInfo.h"
#include "game/projectiles/BulletSwarm.h"
#include "game/session/GameController.h"
#include "game/shell/ResourceLookup.h"

// Turns the power level into a firing rhythm and each shot call into four wandering projectiles.
// setPowerLevel derives the interval and heat, and local_fire builds the volley, gives each shot
// its path and hands it to the game's shot layer. The paths come from the role's netRandom, so
// peers must make the same draws in the same order.
ZEQ_REGISTER_CLASS(SwarmWeapon, Weapon);
// Known by id only: shots and levels travel as the base's calls.
ZEQ_REGISTER_CLASS(RPCSwarmWeaponFire, RPC);
ZEQ_REGISTER_CLASS(RPCSwarmWeaponSetPowerLevel, RPC);

SwarmWeapon::SwarmWeapon()
{
    weaponType = TYPE;
}

void SwarmWeapon::netSerializeState(Packet& packet)
{
    Weapon::netSerializeState(packet);
    packet.doFloat32(fireInterval);
    packet.doFloat32(startDelay);
}

void SwarmWeapon::setPowerLevel(int32_t level)
{
    Weapon::setPowerLevel(level);
    const float c = levelFactor(level);
    // From factor 0 to factor 1 the interval falls from 0.25 to 0.049 s and the heat from 0.1 to
    // 0.03. Set after the base's call, so these values stand.
    fireInterval = 0.25f - 0.201f * c;
    heatPerShot = 0.1f - 0.07f * c;
}

void SwarmWeapon::local_fire(const V3& at, float h)
{
    const int32_t p = getPowerLevel();
    PlayerInfo* owner = getPlayerOwner();
    NetRole* role = THEROLE;
    for (int32_t i = 0; p >= 0 && role && i < 4; ++i) {
        // Spreads the volley evenly over 40 units: -20, -6.7, 6.7 and 20.
        const float across = static_cast<float>(i) / 3.0f * 40.0f - 20.0f;
        BulletSwarm* shot = p < 20 ? static_cast<BulletSwarm*>(new BulletSwarm0) : new BulletSwarm1;
        registerShot(shot);
        shot->launch(owner, muzzlePoint(at, h, -20.0f, across), h, SHOT_SPEED);
        shot->netCallPostReplicate();
        shot->netCallPostReplicateTree();
        // Three wanders to either side of the axis, 200 units apart, each drawn as its vertex goes.
        const V3 tangent(75.0f, 0.0f, 0.0f);
        shot->addPathVertex(V3(0.0f, 0.0f, 0.0f), tangent);
        for (int32_t k = 1; k <= 3; ++k) {
            // Three draws a shot, twelve a volley. They happen before the layer is checked and
            // outside the client scope; skipping them on one peer would shift its later draws.
            const float r = role->netRandom.getF(200.0f);
            shot->addPathVertex(V3(200.0f * static_cast<float>(k), r - 100.0f, 0.0f), tangent);
        }
        auto* gc = dynamic_cast<GameController*>(GameControllerView::current());
        if (gc && gc->playerShotLayer)
            gc->playerShotLayer->netAddChild(shot);
        else
            shot->netDelete(); // no game to fly in
    }
    recoilShip(-16.0f, 4.0f);
    if (ClientScope scope; scope.runs()) {
        // The middle of the sound's range rises from -0.25 at factor 0 to 0.25 at factor 1.
        const double m = 0.5 * static_cast<double>(levelFactor(p)) - 0.25;
        playPositionalSound(static_cast<Sound*>(findOptionalResource(u"swarmWeaponSound")), at,
                            static_cast<float>(m - 0.05), static_cast<float>(m + 0.05));
    }
}
