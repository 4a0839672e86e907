// The chained bubble: its calls, links, blinking, wobble and pop.
#include "game/enemies/bubbles/Bubble.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/media/images/Skin.h"
#include "engine/net/NetRole.h"
#include "game/enemies/EnemyCalls.h"
#include "game/enemies/bubbles/BubbleWobble.h"
#include "game/enemies/creatures/CreatureKit.h"
#include "game/enemies/navigation/Navigator.h"
#include "game/level/CollisionCircle.h"
#include "game/player/PlayerInfo.h"
#include "game/session/MyRootObject.h"
#include "game/shell/ResourceLookup.h"

namespace bubblecalls
{

class RPCBubbleConstruct : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCBubbleConstruct(ZeqBase* b = nullptr, ZeqBase* a = nullptr, ZeqBase* s = nullptr, float z = 0.0f, float d = 0.0f,
                       float v = 0.0f, float h = 0.0f)
        : RPC(true, true, false, b), anchor(a), second(s), size(z), startDelay(d), visible(v), hidden(h)
    {
    }
    // The field order is the wire format for both directions. The four numbers travel as 16-bit
    // floats, so a receiver may get them slightly rounded.
    void serialize(Packet& packet) override
    {
        serializeTarget<Bubble>(packet);
        packet.doPointer2(anchor);
        packet.doPointer2(second);
        packet.doFloat16(size);
        packet.doFloat16(startDelay);
        packet.doFloat16(visible);
        packet.doFloat16(hidden);
    }
    void execute() override
    {
        static_cast<Bubble*>(target)->local_construct(anchor, second, size, startDelay, visible, hidden);
    }
    ZeqBase* anchor;
    ZeqBase* second;
    float size;
    float startDelay;
    float visible;
    float hidden;
};

KZ5_DECLARE_OVERRIDE_CALL(RPCBubbleOnHitNoDamage, RPCEnemyOnHitNoDamage, Bubble);
KZ5_DECLARE_OVERRIDE_CALL(RPCBubbleOnKilled, RPCEnemyOnKilled, Bubble);
KZ5_DECLARE_OVERRIDE_CALL(RPCBubbleOnStateChange, RPCGameObjectOnStateChange, Bubble);

} // namespace bubblecalls

using namespace bubblecalls;

ZEQ_REGISTER_CLASS(Bubble, Enemy);
ZEQ_REGISTER_CLASS(RPCBubbleConstruct, RPC);
ZEQ_REGISTER_CLASS(RPCBubbleOnHitNoDamage, RPC);
ZEQ_REGISTER_CLASS(RPCBubbleOnKilled, RPC);
ZEQ_REGISTER_CLASS(RPCBubbleOnStateChange, RPC);

Bubble::Bubble() : wobble(bubble::WOBBLE_RATE, bubble::WOBBLE_EASING, false)
{
    bCountsInStatistics = false;
    // May be null when the content lacks the skin; local_construct then uses a width of 0 and the
    // scale falls back to 1.
    pSkin = findOptionalSkin(u"bubble:0");
}

void Bubble::construct(ZeqBase* anchor, ZeqBase* second, float size, float startDelay, float visible, float hidden)
{
    RPCBubbleConstruct(this, anchor, second, size, startDelay, visible, hidden).call();
}

// The three events with a Bubble body get their own call class; the rest go to Enemy's.
ClassRecord* Bubble::callClass(EnemyCall call) const
{
    switch (call) {
    case EnemyCall::HIT_NO_DAMAGE:
        return RPCBubbleOnHitNoDamage::staticClass();
    case EnemyCall::KILLED:
        return RPCBubbleOnKilled::staticClass();
    case EnemyCall::STATE_CHANGE:
        return RPCBubbleOnStateChange::staticClass();
    default:
        return Enemy::callClass(call);
    }
}

// Sets the bubble up from the call's values and starts the blinking. A null anchor leaves
// linksHold false, so the server pops such a bubble on its next tick.
void Bubble::local_construct(ZeqBase* anchor, ZeqBase* second, float size, float startDelay, float visible,
                             float hidden)
{
    Enemy::local_construct();
    anchorLink.set(anchor);
    secondLink.set(second);
    // Remembered apart from the link, because an empty secondLink alone could mean either that
    // none was given or that the object has died.
    bNeedsSecond = second != nullptr;
    visibleTime = visible;
    hiddenTime = hidden;
    setHealth(1, 0);
    const float width = pSkin ? pSkin->width : 0.0f;
    auto* circle = new CollisionCircle;
    if (NetRoleBase* role = NetRoleBase::current()) role->registerObject(circle, 0);
    // The radius is measured on the unscaled skin: a width of 200 gives 90.
    circle->attachTo(this, V3(), CIRCLE_SHARE * width);
    circle->netCallPostReplicate();
    circle->netCallPostReplicateTree();
    // With every hit scaled to nothing, the single point of health is not lost to shots; the
    // bubble goes through onKilled instead.
    circle->setDamageFactor(0.0f);
    // Drawn size x 2 wide.
    baseScale = bubble::scaleFromSkin(2.0f * size, pSkin, false, u"bubble");
    // Blinking begins with the hidden phase, and from there local_onStateChange keeps scheduling
    // the other state.
    netGotoState(STATE_HIDDEN, startDelay);
}

// The navigator and the wobble are advanced first, so the transform is built from this tick's
// values. Width is multiplied and height divided by the same factor, which leaves the drawn area
// unchanged.
void Bubble::tick(double time, double dt)
{
    Navigator* nav = getNavigator();
    if (nav) nav->tick(time, dt);
    wobble.tick(time, dt);
    const float f = bubble::squash(wobble.value);
    scale = V3(baseScale * f, baseScale / f, 1.0f);
    if (nav) position = nav->position;
    updateXform();
    if (ServerScope scope; scope.runs()) {
        if (linksHold()) {
            auto* anchor = dynamic_cast<GameObject*>(anchorLink.get());
            // Called only on a difference, so an unchanged anchor does not set the flag again each
            // tick.
            if (anchor && anchor->bIntangible != bIntangible) setIntangible(anchor->bIntangible);
        } else if (!bDead) {
            // The test of bDead keeps a bubble that is already dead, whose links are still lost,
            // from being popped again on later ticks.
            popForLostLink();
        }
    }
    Enemy::tick(time, dt);
}

// The player is drawn on the server alone, as separate draws on the peers could credit different
// ships. Without a root object or a player the killer is null as well.
void Bubble::popForLostLink()
{
    MyRootObject* root = MyRootObject::current();
    PlayerInfo* player = root ? root->findRandomPlayerInfo_local() : nullptr;
    // A player between ships has nothing to credit: the bubble pops without a killer.
    onKilled(player ? dynamic_cast<GameObject*>(player->ship.get()) : nullptr);
}

void Bubble::netSerializeState(Packet& packet)
{
    Enemy::netSerializeState(packet);
    packet.doVarInt(state);
    packet.doVarInt(stateGoto);
    float t = static_cast<float>(timeInState);
    packet.doFloat16(t);
    ZeqBase* anchor = anchorLink.get();
    ZeqBase* second = secondLink.get();
    packet.doPointer2(anchor);
    packet.doPointer2(second);
    packet.doBool(bNeedsSecond);
    float visible = static_cast<float>(visibleTime);
    float hidden = static_cast<float>(hiddenTime);
    packet.doFloat16(visible);
    packet.doFloat16(hidden);
    packet.doFloat16(baseScale);
    // A sender stops here, so its own times keep the precision that the 16-bit copies lose. The
    // need for a second object and the base scale were read straight into their members.
    if (!packet.isReading()) return;
    timeInState = t;
    anchorLink.set(anchor);
    secondLink.set(second);
    visibleTime = visible;
    hiddenTime = hidden;
}

void Bubble::netPostReplicate()
{
    Enemy::netPostReplicate();
    // A joiner has not run the state change that set this flag, so it is derived again from the
    // replicated state.
    bHidden = state == STATE_HIDDEN;
}

// Each state schedules the other, so the blinking goes on by itself: with 3 s visible and 1.5 s
// hidden a round takes 4.5 s. The circles are switched along with the picture, which makes a
// hidden bubble impossible to hit.
void Bubble::local_onStateChange()
{
    bHidden = state == STATE_HIDDEN;
    for (ZeqBase* c = circles.getFirstChild(); c; c = static_cast<ZeqBase*>(c->next))
        if (auto* circle = dynamic_cast<CollisionCircle*>(c)) circle->setEnabled(state == STATE_VISIBLE);
    if (state == STATE_HIDDEN) {
        if (ClientScope scope; scope.runs()) playPositionalSound(creature::sound(u"bubblePop"), position, 0.0f, 0.5f);
        netGotoState(STATE_VISIBLE, hiddenTime);
    } else {
        netGotoState(STATE_HIDDEN, visibleTime);
    }
}

void Bubble::local_onHitNoDamage(GameObject*, const V3& at)
{
    bubble::startWobble(wobble);
    if (ClientScope scope; scope.runs()) playPositionalSound(creature::sound(u"bubbleGlop"), at, 0.0f, 1.0f);
}

void Bubble::local_onKilled(GameObject* killer)
{
    // Read before Enemy's handling runs, so nothing done there can alter the choice. A hidden
    // bubble dies silently, having made its pop when it vanished.
    const bool bVisible = state == STATE_VISIBLE;
    Enemy::local_onKilled(killer);
    if (!bVisible) return;
    if (ClientScope scope; scope.runs()) playPositionalSound(creature::sound(u"bubblePop"), position, 0.0f, 0.5f);
}
