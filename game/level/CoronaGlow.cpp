// The key carrier's glow: appear, fade, removal.
#include "game/level/CoronaGlow.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/stream/Packet.h"
#include "engine/core/stream/RPC.h"
#include "engine/media/images/Quad.h"
#include "engine/media/images/Skin.h"
#include "game/effects/GlowSprite.h"
#include "game/shell/ResourceLookup.h"

namespace coronacalls
{

// Carries the wanted size rather than the finished scale factor, so each peer works out the factor
// from its own sprite's width in local_setSize.
class RPCCoronaGlowSetSize : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCCoronaGlowSetSize(ZeqBase* glow = nullptr, float s = 0.0f) : RPC(true, true, false, glow), size(s) {}
    void serialize(Packet& packet) override
    {
        serializeTarget<CoronaGlow>(packet);
        packet.doFloat16(size);
    }
    void execute() override { static_cast<CoronaGlow*>(target)->local_setSize(size); }
    float size;
};

class RPCCoronaGlowOnStateChange : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    explicit RPCCoronaGlowOnStateChange(ZeqBase* glow = nullptr) : RPC(true, true, false, glow) {}
    void serialize(Packet& packet) override { serializeTarget<CoronaGlow>(packet); }
    void execute() override { static_cast<CoronaGlow*>(target)->local_onStateChange(); }
};

ZEQ_REGISTER_CLASS(RPCCoronaGlowSetSize, RPC);
ZEQ_REGISTER_CLASS(RPCCoronaGlowOnStateChange, RPC);

} // namespace coronacalls

using namespace coronacalls;

ZEQ_REGISTER_CLASS(CoronaGlow, GameObject);

Renderable* CoronaGlow::makeGlowSprite(const char16_t* frameName, double phaseRate)
{
    // A missing frame and a skin that is not a Quad both leave source null, and the plain sprite
    // then has no skin. A Quad without a texture still becomes the plain sprite's skin.
    auto* source = dynamic_cast<Quad*>(findOptionalSkin(frameName));
    if (source && source->texture) return new GlowSprite(0.0f, phaseRate, source);
    auto* plain = new Renderable;
    plain->setSkin(source);
    return plain;
}

CoronaGlow::CoronaGlow() : sprite(makeGlowSprite(u"godcorona2:0", 4.0))
{
    sprite->color = 0xFFFFFFA0u;
    // Zero scale keeps the glow invisible until a client tick derives the scale from intensity and
    // sizeFactor.
    sprite->scale = V3(0.0f, 0.0f, 1.0f);
}

CoronaGlow::~CoronaGlow()
{
    delete sprite;
}

void CoronaGlow::setSize(float size)
{
    RPCCoronaGlowSetSize(this, size).call();
}

void CoronaGlow::netOnStateChange()
{
    RPCCoronaGlowOnStateChange(this).call();
}

void CoronaGlow::local_setSize(float size)
{
    const float width = sprite->pSkin ? sprite->pSkin->width : 0.0f;
    // Turns a size in world units into a scale: size 120 on a skin 60 wide gives 2. Without a
    // usable width the size itself is the factor.
    sizeFactor = width > 0.0f ? size / width : size;
    // Starts the appear, fade, gone cycle; until a size arrives sizeFactor is 0 and nothing shows.
    netGotoState(STATE_APPEAR, 0.0);
}

void CoronaGlow::local_onStateChange()
{
    // Each state sets the start value before the move, so the fade does not depend on how far the
    // last one got, and then schedules its successor.
    switch (state) {
    case STATE_APPEAR:
        intensity.setValue(0.0f);
        intensity.moveTo(1.0f, 0.0f);
        netGotoState(STATE_FADE, SHOW_TIME);
        break;
    case STATE_FADE:
        intensity.setValue(1.0f);
        intensity.moveTo(0.0f, 0.0f);
        netGotoState(STATE_GONE, FADE_TIME);
        break;
    case STATE_GONE:
        // Removal is the server's decision; a peer without that role leaves bDead alone here.
        if (ServerScope scope; scope.runs()) bDead = true;
        break;
    default:
        break;
    }
}

void CoronaGlow::tick(double time, double dt)
{
    GameObject::tick(time, dt);
    if (ClientScope scope; scope.runs()) {
        intensity.tick(time, dt);
        const float s = intensity.value * sizeFactor;
        sprite->scale = V3(s, s, 1.0f);
        sprite->tick(time, dt);
    }
}

void CoronaGlow::render()
{
    // The position is copied at draw time, so a move made after the tick still shows. The
    // transform must be rebuilt after it.
    sprite->position = position;
    sprite->updateXform();
    sprite->render();
}

void CoronaGlow::netSerializeState(Packet& packet)
{
    GameObject::netSerializeState(packet);
    packet.doVarInt(state);
    packet.doVarInt(stateGoto);
    float inState = static_cast<float>(timeInState);
    packet.doFloat16(inState);
    // Written back only when reading, so sending does not round the sender's own double.
    if (packet.isReading()) timeInState = inState;
    intensity.netSerializeState(packet);
    // The factor travels directly because calling setSize for a newcomer would restart the cycle.
    packet.doFloat16(sizeFactor);
}
