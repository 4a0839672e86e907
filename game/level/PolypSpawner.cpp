// The vase's convulsions: count, timer and sound.
#include "game/level/PolypSpawner.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/stream/Packet.h"
#include "engine/core/stream/RPC.h"
#include "engine/media/audio/Sound.h"
#include "engine/media/graphics/Renderable.h"
#include "game/level/GameObject.h"
#include "game/shell/ResourceLookup.h"

namespace polypcalls
{

// Sets a vase of the level convulsing on a countdown. setup sends the vase's id in a call, and
// local_setup binds the vase through findLevelObject and loads the first delay. From then on tick
// counts down, triggers a convulsion with its sound and reloads the timer until the vase's count
// is reached. The lookup function has to be set before binding, or no vase is found.
class RPCPolypSpawnerSetup : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCPolypSpawnerSetup(ZeqBase* s = nullptr, int32_t id = 0) : RPC(true, true, false, s), uid(id) {}
    void serialize(Packet& packet) override
    {
        serializeTarget<PolypSpawner>(packet);
        packet.doVarInt(uid);
    }
    void execute() override { static_cast<PolypSpawner*>(target)->local_setup(uid); }
    int32_t uid;
};

ZEQ_REGISTER_CLASS(RPCPolypSpawnerSetup, RPC);

} // namespace polypcalls

using namespace polypcalls;

ZEQ_REGISTER_CLASS(PolypSpawner, ZeqBase);

std::function<ZeqBase*(int32_t uid)> PolypSpawner::findLevelObject;

void PolypSpawner::setup(int32_t uid)
{
    RPCPolypSpawnerSetup(this, uid).call();
}

void PolypSpawner::bind(int32_t uid)
{
    vaseUid = uid;
    ZeqBase* object = findLevelObject ? findLevelObject(uid) : nullptr;
    // The cast only tests the type; the reference keeps the ZeqBase pointer, since PolypVase is
    // not itself a ZeqBase.
    vase.set(dynamic_cast<PolypVase*>(object) ? object : nullptr);
}

void PolypSpawner::local_setup(int32_t uid)
{
    bind(uid);
    if (PolypVase* v = getVase()) timer = v->getFirstDelay();
}

void PolypSpawner::tick(double time, double dt)
{
    if (ClientScope scope; scope.runs()) {
        PolypVase* v = getVase();
        if (v && spawnCount < v->getConvulsionCount()) {
            timer -= dt;
            if (timer <= 0.0) {
                v->addConvulsion(v->getIntensity(), v->getTimeFactor());
                ++spawnCount;
                // The timer is set anew, not added to, so a tick makes at most one convulsion and
                // any overshoot is dropped: at -0.05 with an interval of 2.0 it restarts at 2.0,
                // not 1.95.
                timer = v->getInterval();
                if (auto* body = dynamic_cast<Renderable*>(vase.get()))
                    playPositionalSound(static_cast<Sound*>(findOptionalResource(u"vasePolypSpawn")), body->position,
                                        0.0f, 0.0f);
            }
        }
    }
    ZeqBase::tick(time, dt);
}

void PolypSpawner::netSerializeState(Packet& packet)
{
    ZeqBase::netSerializeState(packet);
    int32_t uid = vaseUid;
    packet.doVarInt(uid);
    // Uses bind and not local_setup, which would put the first delay in the timer.
    if (packet.isReading()) bind(uid);
    float t = static_cast<float>(timer);
    packet.doFloat16(t);
    if (packet.isReading()) timer = t;
    packet.doVarInt(spawnCount);
}
