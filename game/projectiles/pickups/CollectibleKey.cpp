// The key: spawn, fall and bounces, and the profile's key count.
#include "game/projectiles/pickups/CollectibleKey.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/stream/Packet.h"
#include "engine/core/stream/RPC.h"
#include "engine/core/text/GameRandom.h"
#include "engine/media/audio/Sound.h"
#include "engine/net/NetRole.h"
#include "game/level/CoronaGlow.h"
#include "game/level/GameControllerView.h"
#include "game/player/PlayerInfo.h"
#include "game/session/ProfileManager.h"
#include "game/shell/ResourceLookup.h"

#include <algorithm>
#include <cmath>

namespace keycalls
{

// Runs the key from its drop to the profile's key count. spawn and syncMotion send RPCs whose
// execute calls local_spawn or local_syncMotion on the target key. tick advances the animation,
// lets the key fall and, under the server scope, sends its motion after a bounce. The glow is a
// separate sprite owned by the key, ticked with it and placed just before drawing. collect updates
// the profile before it gives the bonus, because the bonus carries the key count.
class RPCCollectibleKeySpawn : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCCollectibleKeySpawn(ZeqBase* item = nullptr, float px = 0.0f, float py = 0.0f, float pz = 0.0f)
        : RPC(true, true, false, item), x(px), y(py), z(pz)
    {
    }
    void serialize(Packet& packet) override
    {
        serializeTarget<CollectibleKey>(packet);
        packet.doFloat16(x);
        packet.doFloat16(y);
        // Only x and y are sent; a key spawned from a packet starts at z 0.
        if (packet.isReading()) z = 0.0f;
    }
    void execute() override { static_cast<CollectibleKey*>(target)->local_spawn(x, y, z); }
    float x, y, z;
};

class RPCCollectibleKeySyncMotion : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCCollectibleKeySyncMotion(ZeqBase* item = nullptr, float px = 0.0f, float py = 0.0f, float pvx = 0.0f,
                                float pvy = 0.0f)
        : RPC(true, true, false, item), x(px), y(py), vx(pvx), vy(pvy)
    {
    }
    void serialize(Packet& packet) override
    {
        serializeTarget<CollectibleKey>(packet);
        packet.doFloat16(x);
        packet.doFloat16(y);
        packet.doFloat16(vx);
        packet.doFloat16(vy);
    }
    void execute() override { static_cast<CollectibleKey*>(target)->local_syncMotion(x, y, vx, vy); }
    float x, y, vx, vy;
};

ZEQ_REGISTER_CLASS(RPCCollectibleKeySpawn, RPC);
ZEQ_REGISTER_CLASS(RPCCollectibleKeySyncMotion, RPC);

} // namespace keycalls

using namespace keycalls;

ZEQ_REGISTER_CLASS(CollectibleKey, Collectible);

// The glow comes back as a raw pointer that this key owns until its destructor, and later methods
// use it without a null test.
CollectibleKey::CollectibleKey()
    : frames(textureFrames(u"key")), animationPhase(gameRandom.getF()),
      glow(CoronaGlow::makeGlowSprite(u"godcorona2:0", 4.0))
{
    glow->color = 0xFFFFFFA0u;
    glow->scale = V3(0.4f, 0.4f, 1.0f);
    points = 11111;
}

CollectibleKey::~CollectibleKey()
{
    // The key is the glow's owner, so nothing else may delete it or keep it longer than the key.
    delete glow;
}

void CollectibleKey::spawn(float x, float y, float z)
{
    RPCCollectibleKeySpawn(this, x, y, z).call();
}

void CollectibleKey::spawnAsDrop(int32_t, const V3& at)
{
    spawn(at.x, at.y, at.z);
}

void CollectibleKey::syncMotion()
{
    RPCCollectibleKeySyncMotion(this, position.x, position.y, velocity.x, velocity.y).call();
}

// Replaces position and velocity outright, with z forced to 0 in both.
void CollectibleKey::local_syncMotion(float x, float y, float vx, float vy)
{
    position = V3(x, y, 0.0f);
    updateXform();
    velocity = V3(vx, vy, 0.0f);
}

// Draws the launch velocity as the call executes and counts the key as spawned for the wave.
void CollectibleKey::local_spawn(float x, float y, float z)
{
    const V3 v = randomLaunchVelocity();
    position = V3(x, y, z);
    updateXform();
    velocity = v;
    if (GameControllerView* gc = GameControllerView::current()) gc->waveStatistics.keysSpawned.add(1);
}

void CollectibleKey::tick(double time, double dt)
{
    Collectible::tick(time, dt);
    glow->tick(time, dt);
    // One animation cycle lasts one unit of time. A phase of 0.9 with a dt of 0.25 gives 1.15,
    // which wraps to 0.15.
    animationPhase = static_cast<float>(std::fmod(static_cast<double>(animationPhase) + dt, 1.0));
    // fmod keeps the sign of its first argument, so a negative sum has to be lifted back into
    // range to avoid a negative index.
    if (animationPhase < 0.0f) animationPhase += 1.0f;
    if (!frames.empty()) {
        const auto n = static_cast<int32_t>(frames.size());
        // With 8 frames a phase of 0.6 gives 4.8 and so frame 4. The min matters when the phase
        // rounds up to 1.0 as a float, which would otherwise give index 8.
        const int32_t index = std::min(n - 1, static_cast<int32_t>(std::floor(static_cast<float>(n) * animationPhase)));
        if (pSkin != frames[static_cast<size_t>(index)]) setSkin(frames[static_cast<size_t>(index)]);
    }
    fall(velocity, acceleration, dt);
    updateXform();
    if (ServerScope scope; scope.runs()) {
        // Tested after the fall step, so the motion sent out is the one corrected by the bounce.
        if (bounceOffEdges(velocity)) syncMotion();
    }
}

void CollectibleKey::render()
{
    // Copied at draw time, so the glow sits on the key wherever tick or a motion sync last put it.
    // It is drawn first and lies behind the key.
    glow->position = position;
    glow->updateXform();
    glow->render();
    Collectible::render();
}

void CollectibleKey::netSerializeState(Packet& packet)
{
    Collectible::netSerializeState(packet);
    packet.doFloat16(velocity.x);
    packet.doFloat16(velocity.y);
    if (packet.isReading()) velocity.z = 0.0f;
}

void CollectibleKey::collect(CollisionCircle* circle)
{
    Collectible::collect(circle);
    PlayerInfo* player = collectingPlayer(circle);
    // Without a collecting player nothing below happens: no profile count, bonus, sound or wave
    // count.
    if (!player) return;
    ProfileManager* profiles = PlayerInfo::currentProfiles();
    if (ClientScope scope; scope.runs()) {
        // Only the machine whose own player took the key adds it to its profile, and not when that
        // player is out of lives.
        if (profiles && player->isLocalRecord() && !player->bOutOfLives)
            profiles->getCurrentProfile().keyCount.counter.add(1);
    }
    // Has to come after the add above: a profile at 4 keys that gains this one passes 5. Without
    // profiles it passes 0.
    player->giveBonus(12, profiles ? profiles->getCurrentProfile().keyCount.counter.get() : 0);
    if (ClientScope scope; scope.runs())
        playSoundWithVolume(static_cast<Sound*>(findOptionalResource(u"keyCollect")), 1.0f);
    if (GameControllerView* gc = GameControllerView::current()) gc->waveStatistics.keysCollected.add(1);
}
