// The super missile, the mine bomb and their explosion.
#include "game/player/SuperWeapons.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/stream/Packet.h"
#include "engine/core/stream/RPC.h"
#include "engine/media/audio/Sound.h"
#include "engine/media/images/Quad.h"
#include "engine/media/images/Texture.h"
#include "engine/net/NetRole.h"
#include "game/effects/EnergyPullFlare.h"
#include "game/effects/ExpandingRing.h"
#include "game/effects/LayeredEffectGroup.h"
#include "game/effects/SmokeEffects.h"
#include "game/player/PlayerInfo.h"
#include "game/session/GameController.h"
#include "game/shell/ResourceLookup.h"

#include <cmath>
#include <numbers>

namespace superweaponcalls
{

// Runs the two super weapons from launch to explosion. A missile flies from its launch point to
// the origin of the level and explodes there, while a mine stays put until its fuse runs out. In
// both cases the server scope decides the moment and sends the explode call, and local_explode
// then leads to one shared function that clears enemy shots, damages the enemies and shows the
// effects. The call templates hold the code common to both weapons, and the small classes derived
// from them give each weapon its own registered type.
template <class T> class RPCLaunch : public RPC
{
public:
    RPCLaunch(ZeqBase* o = nullptr, PlayerInfo* who = nullptr, float px = 0.0f, float py = 0.0f)
        : RPC(true, true, false, o), owner(who), x(px), y(py)
    {
    }
    void serialize(Packet& packet) override
    {
        serializeTarget<T>(packet);
        packet.doPointer(owner);
        packet.doFloat16(x);
        packet.doFloat16(y);
    }
    void execute() override { static_cast<T*>(target)->local_launch(owner, V3(x, y, 0.0f)); }
    PlayerInfo* owner;
    float x;
    float y;
};

// Carries no position: each peer explodes the weapon where its own copy stands.
template <class T> class RPCExplode : public RPC
{
public:
    explicit RPCExplode(ZeqBase* o = nullptr) : RPC(true, true, false, o) {}
    void serialize(Packet& packet) override { serializeTarget<T>(packet); }
    void execute() override { static_cast<T*>(target)->local_explode(); }
};

// The macro that declares a runtime class sits in this concrete class and not in the template, so
// each weapon's call can be registered under a name of its own.
class RPCSuperMineLaunch : public RPCLaunch<SuperMine>
{
    ZEQ_DECLARE_CLASS();

public:
    using RPCLaunch::RPCLaunch;
};

class RPCSuperMineExplode : public RPCExplode<SuperMine>
{
    ZEQ_DECLARE_CLASS();

public:
    using RPCExplode::RPCExplode;
};

class RPCSuperMissileLaunch : public RPCLaunch<SuperMissile>
{
    ZEQ_DECLARE_CLASS();

public:
    using RPCLaunch::RPCLaunch;
};

class RPCSuperMissileExplode : public RPCExplode<SuperMissile>
{
    ZEQ_DECLARE_CLASS();

public:
    using RPCExplode::RPCExplode;
};

} // namespace superweaponcalls

using namespace superweaponcalls;

ZEQ_REGISTER_CLASS(SuperMine, GameObject);
ZEQ_REGISTER_CLASS(RPCSuperMineLaunch, RPC);
ZEQ_REGISTER_CLASS(RPCSuperMineExplode, RPC);
ZEQ_REGISTER_CLASS(SuperMissile, GameObject);
ZEQ_REGISTER_CLASS(RPCSuperMissileLaunch, RPC);
ZEQ_REGISTER_CLASS(RPCSuperMissileExplode, RPC);

namespace
{

Sound* findSound(const char16_t* name)
{
    return dynamic_cast<Sound*>(findOptionalResource(name));
}

// Called from the local launch of both weapons, so a mine counts as a missile used.
void countMissileUsed()
{
    if (GameControllerView* gc = GameControllerView::current()) gc->waveStatistics.missilesUsed.add(1);
}

} // namespace

void superWeaponExplode(GameObject* source, const V3& at, bool bMissile)
{
    GameController* gc = GameController::current();
    if (!gc) return;
    // Shots and enemies are dealt with outside the client scope, so this part does not depend on
    // whether the peer presents anything.
    if (gc->enemyShotLayer) gc->enemyShotLayer->netDeleteChildren();
    gc->damageAllEnemies(source, 10000, 0, at);
    if (ClientScope scope; scope.runs()) {
        const int32_t detail = effectDetailLevel();
        // The ring is left out at the lowest detail. The missile's smoke is only thinned, from 40
        // puffs to 10, and the shake and the sound do not depend on detail.
        if (detail >= 1 && gc->effectsLayer) {
            if (auto* ring = dynamic_cast<Quad*>(findOptionalSkin(u"ringB:0")))
                gc->effectsLayer->addChild(
                    new ExpandingRing(ring, 6, at, bMissile ? 0xffff8000u : 0xff00c0ffu, 800.0f, 0.25, 1.25));
        }
        if (bMissile && gc->effectsLayer)
            gc->effectsLayer->addChild(new SmokeExplosionEffect(
                detail == 0 ? 10 : 40, at, 50.0f, 500.0f, 0.0f, 2.0f * std::numbers::pi_v<float>, 3.0f, 9.0f,
                0x80800000u, 0xffff0000u, 0x80ffff00u, nullptr, nullptr, nullptr, 1.0, 1.5));
        gc->shakeCamera(0.15f, 0.75f);
        playPositionalSound(findSound(u"explosionMissile"), at, 0.0f, 0.25f);
    }
}

// ---- missile ----

SuperMissile::SuperMissile()
{
    exhaust.spreadWidth = 16.0f;
    // The exhaust has no speed until the first client tick gives it the missile's own.
    exhaust.speed = 0.0f;
    frames = findOptionalTexture(u"superMissile");
    if (frames && !frames->skins.empty()) setSkin(frames->skins[0]);
}

void SuperMissile::launch(PlayerInfo* owner, const V3& at)
{
    RPCSuperMissileLaunch(this, owner, at.x, at.y).call();
}

void SuperMissile::local_launch(PlayerInfo* owner, const V3& at)
{
    sendPlayerOwner(owner);
    position = at;
    updateXform();
    // The heading from the launch point to the origin. From (300, 400) it gives the direction
    // (-0.6, -0.8).
    const float h = std::atan2(-at.y, -at.x);
    travelAngle = h;
    travelDirection = V3(std::cos(h), std::sin(h), 0.0f);
    rotation.z = h;
    // The transform is brought up to date again because the rotation was set after the first
    // update.
    updateXform();
    // Starts the exhaust at the launch point. Later ticks move it to the tail.
    exhaust.emitterX = at.x;
    exhaust.emitterY = at.y;
    exhaust.emitterZ = at.z;
    countMissileUsed();
}

void SuperMissile::tick(double time, double dt)
{
    const float step = static_cast<float>(dt);
    // The speed is raised before the move, so the first step already includes the acceleration.
    // The direction is fixed at launch and z does not change.
    speed += acceleration * step;
    position =
        V3(position.x + travelDirection.x * speed * step, position.y + travelDirection.y * speed * step, position.z);
    updateXform();
    if (ServerScope scope; scope.runs()) {
        // Compares the squared distance from the origin with the squared radius, which needs no
        // root.
        if (position.x * position.x + position.y * position.y + position.z * position.z <
            EXPLODE_RADIUS * EXPLODE_RADIUS) {
            // The call goes out before the missile is marked dead, while it is still a valid
            // target.
            RPCSuperMissileExplode(this).call();
            bDead = true;
        }
    }
    if (ClientScope scope; scope.runs()) {
        // The phase runs through 0 to 1 three times a second and stays below 1, which keeps the
        // frame index inside the list. With 8 frames a phase of 0.5 gives 3.5, cut to frame 3.
        animationPhase = std::fmod(animationPhase + 3.0f * step, 1.0f);
        if (frames && !frames->skins.empty()) {
            const auto n = static_cast<int32_t>(frames->skins.size());
            Skin* skin = frames->skins[static_cast<size_t>(static_cast<int32_t>(float(n - 1) * animationPhase))];
            if (pSkin != skin) setSkin(skin);
        }
        // A point 13 units behind the centre, turned and moved with the missile. It relies on the
        // updateXform call above; without it the exhaust would trail one step behind.
        const V3 tail = local2world(V3(-13.0f, 0.0f, 0.0f));
        exhaust.emitterX = tail.x;
        exhaust.emitterY = tail.y;
        exhaust.emitterZ = tail.z;
        exhaust.direction = travelAngle + std::numbers::pi_v<float>;
        exhaust.speed = speed;
        exhaust.tick(time, dt);
    }
    ZeqBase::tick(time, dt);
}

void SuperMissile::render()
{
    exhaust.render();
    GameObject::render();
}

void SuperMissile::netSerializeState(Packet& packet)
{
    GameObject::netSerializeState(packet);
    // Speed grows during the flight, so a peer that receives the state needs the current value to
    // go on from. It follows the base state, and reading and writing share this order.
    packet.doFloat16(speed);
}

void SuperMissile::local_explode()
{
    superWeaponExplode(this, position, true);
}

// ---- mine ----

void SuperMine::launch(PlayerInfo* owner, const V3& at)
{
    RPCSuperMineLaunch(this, owner, at.x, at.y).call();
}

void SuperMine::local_launch(PlayerInfo* owner, const V3& at)
{
    sendPlayerOwner(owner);
    position = at;
    updateXform();
    countMissileUsed();
    if (ClientScope scope; scope.runs()) {
        // The flare is a child of the mine, so it belongs to the mine and not to the effects
        // layer.
        addChild(new EnergyPullFlare(at, 0xc0ff0000u, 0xc0ffff00u, 6.0, 1.0, -1.0, 2.0f));
        playPositionalSound(findSound(u"superMine"), at, 0.0f, 0.0f);
    }
}

void SuperMine::tick(double time, double dt)
{
    if (ServerScope scope; scope.runs()) {
        // The fuse burns only in the server scope. Other peers wait for the explode call and do
        // not time the explosion themselves.
        fuse -= dt;
        if (fuse <= 0.0) {
            RPCSuperMineExplode(this).call();
            bDead = true;
        }
    }
    ZeqBase::tick(time, dt);
}

void SuperMine::local_explode()
{
    superWeaponExplode(this, position, false);
}
