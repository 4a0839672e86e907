// The egg: launch, flight, the break line, the hit and the splat.
#include "game/enemies/creatures/Egg5.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/stream/Packet.h"
#include "engine/core/text/GameRandom.h"
#include "engine/media/animation/Camera.h"
#include "engine/media/graphics/Context.h"
#include "engine/media/images/Texture.h"
#include "engine/net/NetRole.h"
#include "game/effects/EggBreak.h"
#include "game/enemies/creatures/CreatureKit.h"
#include "game/level/CollisionCircle.h"
#include "game/projectiles/EnemyShot.h"
#include "game/session/GameController.h"
#include "game/session/GameHelpers.h"
#include "game/shell/ResourceLookup.h"

#include <cmath>

namespace eggcalls
{

// Only x and y of the start point travel: execute() rebuilds the vector with z 0, so a depth
// passed to the sender is not kept.
class RPCEgg5Launch : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCEgg5Launch(ZeqBase* egg = nullptr, const V3& at = V3(), float a = 0.0f, float s = 0.0f, float z = 0.0f,
                  bool first = false)
        : RPC(true, true, false, egg), x(at.x), y(at.y), angle(a), speed(s), size(z), bFirstFrame(first)
    {
    }
    // One routine serves writing and reading, so the order and width of these fields are the wire
    // format. A change has to reach both ends together.
    void serialize(Packet& packet) override
    {
        serializeTarget<Egg5>(packet);
        packet.doFloat16(x);
        packet.doFloat16(y);
        packet.doFloat16(angle);
        packet.doFloat16(speed);
        packet.doFloat16(size);
        packet.doBool(bFirstFrame);
    }
    void execute() override
    {
        static_cast<Egg5*>(target)->local_launch(V3(x, y, 0.0f), angle, speed, size, bFirstFrame);
    }
    float x;
    float y;
    float angle;
    float speed;
    float size;
    bool bFirstFrame;
};

// Carries no position. The splat and the crack appear where the receiver's own egg has flown to by
// its own ticks.
class RPCEgg5Break : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    explicit RPCEgg5Break(ZeqBase* egg = nullptr) : RPC(false, true, false, egg) {}
    void serialize(Packet& packet) override { serializeTarget<Egg5>(packet); }
    void execute() override { static_cast<Egg5*>(target)->local_break(); }
};

} // namespace eggcalls

using namespace eggcalls;

ZEQ_REGISTER_CLASS(Egg5, Bullet);
ZEQ_REGISTER_CLASS(RPCEgg5Launch, RPC);
ZEQ_REGISTER_CLASS(RPCEgg5Break, RPC);

namespace
{

// The sheet holds a pair of frames per size step, each step twice the size of the one before.
constexpr float SIZE_STEP_TOLERANCE = 1.01f;

} // namespace

// The margin is drawn here and is neither launched nor serialized, so peers may hold different
// ones. That does no harm to agreement, because tick() asks for the break line only in its server
// branch. A draw of 0.25 gives 16 * 0.25 - 16 = -12 units.
Egg5::Egg5() : breakMargin(16.0f * gameRandom.getF() - 16.0f), sizes(findOptionalTexture(u"egg"))
{
    // A frame to show until local_launch() picks the one that fits the size.
    pSkin = creature::frameOf(sizes, 0);
}

// The order counts: the launch call names the egg as its target, so the egg is registered before
// it is launched. Without a controller or a shot layer the egg is still returned, but filed
// nowhere.
Egg5* Egg5::drop(const V3& at, float angle, float speed, float size, bool bFirstFrame)
{
    auto* egg = new Egg5;
    if (NetRoleBase* role = NetRoleBase::current()) role->registerObject(egg, 0);
    egg->launch(at, angle, speed, size, bFirstFrame);
    egg->netCallPostReplicate();
    egg->netCallPostReplicateTree();
    GameControllerView* gc = GameControllerView::current();
    if (gc && gc->enemyShotLayer) gc->enemyShotLayer->netAddChild(egg);
    return egg;
}

void Egg5::launch(const V3& at, float angle, float speed, float size, bool bFirstFrame)
{
    RPCEgg5Launch(this, at, angle, speed, size, bFirstFrame).call();
}

void Egg5::local_launch(const V3& at, float angle, float speed, float size, bool bFirstFrame)
{
    // Comes ahead of the velocity, which is built from travelDirection on the next line.
    enemyshot::aim(*this, at, angle, true);
    velocity = V3(travelDirection.x * speed, travelDirection.y * speed, 0.0f);
    const int32_t n = creature::frameCount(sizes);
    int32_t i = 0;
    float s = size;
    // Each step moves on one pair of frames and halves the scale, so the drawn size stays the
    // same. Size 4 on a sheet of 6 frames goes to i = 2, s = 2 and then i = 4, s = 1. On a sheet
    // of 4 frames it stops at i = 2 and the last pair is drawn at scale 2. The tolerance keeps a
    // size a hair above 1 on the first pair.
    while (s > SIZE_STEP_TOLERANCE && i < n - 2) {
        i += 2;
        s *= 0.5f;
    }
    scale = V3(s, s, scale.z);
    // bFirstFrame chooses within the pair. If the sheet has no such frame, the egg keeps the skin
    // it had.
    if (Skin* frame = creature::frameOf(sizes, bFirstFrame ? i : i + 1)) pSkin = frame;
    updateXform();
}

float Egg5::breakLine() const
{
    auto* gc = dynamic_cast<GameController*>(GameControllerView::current());
    if (!gc) return 0.0f;
    const Camera* camera = gc->worldContext ? gc->worldContext->camera : nullptr;
    const float eye = camera ? std::fabs(camera->eye.z) : 0.0f;
    const float halfWidth = static_cast<float>(gameScreenWidth()) / 2.0f;
    // This value is a divisor below, so a view scale of 0 counts as 1.
    const float view = gc->viewScale != 0.0f ? gc->viewScale : 1.0f;
    // With the eye 400 units away, a screen 800 wide and view scale 1, the rise is 12.5 * (1 + 400
    // / 400 / 1) = 25. At view scale 2 it is 12.5 * 1.5 = 18.75.
    return gc->visibleArea.bottom + 12.5f * (1.0f + eye / halfWidth / view) + breakMargin;
}

// Every peer moves the egg, but only the server goes on to settle its end. Each later test is
// skipped once bDead is set, so an egg that breaks in this step cannot also hit a ship.
void Egg5::tick(double time, double dt)
{
    const float step = static_cast<float>(dt);
    position = V3(position.x + velocity.x * step, position.y + velocity.y * step, position.z);
    updateXform();
    if (ServerScope scope; scope.runs()) {
        removeWhenOutOfView();
        if (!bDead && position.y < breakLine()) {
            RPCEgg5Break(this).call();
            // Set along with the call, so the next tick does not send a second break.
            bDead = true;
        }
        if (!bDead) {
            // The egg counts as a point, with radius 0, at the place this tick's move has brought
            // it to.
            auto touches = [&](const CollisionCircle& c) { return c.sweepHitsPoint(position, 0.0f); };
            if (CollisionCircle* circle = firstTouchedCircle(false, touches)) {
                hitTarget(circle);
                bDead = true;
            }
        }
    }
    GameObject::tick(time, dt);
}

// The splat needs both the layer and its resource, while the crack is asked for either way. The
// splat is added as a plain local child, so each peer that runs this makes its own.
void Egg5::local_break()
{
    GameControllerView* gc = GameControllerView::current();
    if (gc && gc->lowEffectLayer && findOptionalResource(u"eggBreak"))
        gc->lowEffectLayer->addChild(new EggBreak(position.x, position.y, position.z));
    playPositionalSound(creature::sound(u"eggBreakSound"), position, -0.25f, 0.0f);
}

void Egg5::netSerializeState(Packet& packet)
{
    GameObject::netSerializeState(packet);
    packet.doFloat16(velocity.x);
    packet.doFloat16(velocity.y);
    // Runs on writing as well as reading, so both ends hold the same flat velocity without sending
    // z.
    velocity.z = 0.0f;
}
