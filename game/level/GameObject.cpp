// World objects: replication, circles, the crash test, points and the world-event sounds.
#include "game/level/GameObject.h"

#include "engine/core/object/ObjectRefNode.h"
#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/stream/Packet.h"
#include "engine/core/stream/RPC.h"
#include "engine/core/system/ErrorManager.h"
#include "engine/core/system/ZeqServices.h"
#include "engine/core/text/GameRandom.h"
#include "engine/media/audio/Sound.h"
#include "engine/media/audio/SoundChannel.h"
#include "engine/media/audio/SoundStream.h"
#include "engine/media/graphics/ZeqGraphics.h"
#include "engine/net/NetRole.h"
#include "game/level/CollisionCircle.h"
#include "game/level/GameControllerView.h"
#include "game/level/GameObjectCalls.h"
#include "game/player/PlayerInfo.h"
#include "game/session/GameHelpers.h"
#include "platform/AudioLibrary.h"

#include <algorithm>
#include <cmath>

namespace objectcalls
{

// Changes to a world object travel as call objects: a sender such as netSetPosition builds one and
// calls it, serialize puts the target and then the arguments on the wire, and execute runs the
// matching local_ method, which does the actual change. netSerializeState carries the object's
// state as a whole instead, and updateXform brings the collision circles along when the object
// moves. checkCrashCollisions compares those circles with the controller's enemy circles and
// reports hits through the same kind of call. The sound functions at the end stand apart and share
// one test of whether this machine plays them.
class RPCGameObjectSetPlayerOwner : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCGameObjectSetPlayerOwner(ZeqBase* object = nullptr, PlayerInfo* who = nullptr)
        : RPC(true, true, false, object), player(who)
    {
    }
    // One body serves both directions, so target and player are written and read in this same
    // order; changing it changes the wire form for both ends.
    void serialize(Packet& packet) override
    {
        serializeTarget<GameObject>(packet);
        packet.doPointer(player);
    }
    void execute() override { static_cast<GameObject*>(target)->local_setPlayerOwner(player); }
    PlayerInfo* player;
};

class RPCGameObjectSetPosition : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCGameObjectSetPosition(ZeqBase* object = nullptr, float px = 0.0f, float py = 0.0f)
        : RPC(true, true, false, object), x(px), y(py)
    {
    }
    void serialize(Packet& packet) override
    {
        serializeTarget<GameObject>(packet);
        packet.doFloat16(x);
        packet.doFloat16(y);
    }
    void execute() override { static_cast<GameObject*>(target)->local_setPosition(x, y); }
    float x;
    float y;
};

class RPCGameObjectOnCrash : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCGameObjectOnCrash(ZeqBase* object = nullptr, CollisionCircle* own = nullptr, CollisionCircle* other = nullptr)
        : RPC(true, true, false, object), ownCircle(own), otherCircle(other)
    {
    }
    void serialize(Packet& packet) override
    {
        serializeTarget<GameObject>(packet);
        packet.doPointer(ownCircle);
        packet.doPointer(otherCircle);
    }
    // local_onCrash is virtual, so a cast to GameObject is enough to reach the target's own
    // override.
    void execute() override { static_cast<GameObject*>(target)->local_onCrash(ownCircle, otherCircle); }
    CollisionCircle* ownCircle;
    CollisionCircle* otherCircle;
};

// Ends in the same non-virtual local_setPlayerOwner as RPCGameObjectSetPlayerOwner; what differs
// is that the target is serialized as an OwnedObject.
class RPCOwnedObjectSetPlayerOwner : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCOwnedObjectSetPlayerOwner(ZeqBase* object = nullptr, PlayerInfo* who = nullptr)
        : RPC(true, true, false, object), player(who)
    {
    }
    void serialize(Packet& packet) override
    {
        serializeTarget<OwnedObject>(packet);
        packet.doPointer(player);
    }
    void execute() override { static_cast<OwnedObject*>(target)->local_setPlayerOwner(player); }
    PlayerInfo* player;
};

// Where world-event sounds are heard: not on a server, not on the second local client.
bool soundsPlayHere()
{
    // Without a role the negated test is true, so a world that runs with no network role still
    // plays its sounds.
    auto* role = THEROLE;
    return !(role && (role->isServer() || role->bSecondaryClient));
}

ZEQ_REGISTER_CLASS(RPCGameObjectSetPlayerOwner, RPC);
ZEQ_REGISTER_CLASS(RPCGameObjectSetPosition, RPC);
ZEQ_REGISTER_CLASS(RPCGameObjectOnCrash, RPC);
ZEQ_REGISTER_CLASS(RPCOwnedObjectSetPlayerOwner, RPC);

} // namespace objectcalls

using namespace objectcalls;

ZEQ_REGISTER_CLASS(RPCGameObjectSetIntangible, RPC);
ZEQ_REGISTER_CLASS(RPCGameObjectOnStateChange, RPC);

ZEQ_REGISTER_CLASS(GameObject, Renderable);
ZEQ_REGISTER_CLASS(OwnedObject, GameObject);

GameObject::GameObject() = default;

// Each pass reads the last child afresh, so the loop relies on netDelete taking the circle off the
// list; a circle left in place would keep it from ending.
GameObject::~GameObject()
{
    // The circles die with the object.
    while (ZeqBase* circle = circles.getLastChild())
        circle->netDelete();
}

void GameObject::render()
{
    if (!bDrawChildrenFirst) {
        // The object, then what it carries over it (a group's members, a weapon's beams).
        Renderable::render();
        ZeqBase::render();
        return;
    }
    // Children under the object: draw them, then the object alone.
    for (ZeqBase* child = getFirstChild(); child; child = static_cast<ZeqBase*>(child->next))
        child->render();
    // With both ends of the child list cleared, Renderable::render finds no children and can't
    // draw them again over the object. Both pointers must be put back afterwards, or the object
    // would lose its children.
    BasicLink* first = firstChild;
    BasicLink* last = lastChild;
    firstChild = lastChild = nullptr;
    Renderable::render();
    firstChild = first;
    lastChild = last;
}

void GameObject::netSerializeState(Packet& packet)
{
    ZeqBase::netSerializeState(packet);
    ZeqBase* owner = playerOwner.get();
    packet.doPointer2(owner);
    if (packet.isReading()) {
        // Only a player's record owns an object; received data that names anything else is damaged.
        if (owner && !dynamic_cast<PlayerInfo*>(owner)) {
            packet.setReadError();
            owner = nullptr;
        }
        playerOwner.set(owner);
    }
    // Only the values of the plane travel: x, y, the turn about z and two scales. The reader fills
    // in the rest, z as 0 and the z scale as 1, so other values there do not survive the trip.
    float px = position.x, py = position.y, rz = rotation.z, sx = scale.x, sy = scale.y;
    packet.doFloat16(px);
    packet.doFloat16(py);
    packet.doFloat16(rz);
    packet.doFloat16(sx);
    packet.doFloat16(sy);
    if (packet.isReading()) {
        position = V3(px, py, 0.0f);
        rotation = V3(0.0f, 0.0f, rz);
        scale = V3(sx, sy, 1.0f);
        updateXform();
    }
    packet.doFloat16(travelAngle);
    // The direction is not sent but derived from the angle, so the two agree after a read: angle 0
    // gives (1, 0, 0).
    if (packet.isReading()) travelDirection = V3(std::cos(travelAngle), std::sin(travelAngle), 0.0f);
    packet.doBool(bIntangible);
    circles.netSerializeState(packet);
}

void GameObject::updateXform()
{
    // The object's own transform comes first, so that the circles work out their world positions
    // from the new one.
    Renderable::updateXform();
    for (ZeqBase* child = circles.getFirstChild(); child; child = static_cast<ZeqBase*>(child->next))
        if (auto* circle = CollisionCircle::from(child)) circle->updateWorldPosition();
}

int32_t GameObject::takeDamage(GameObject*, int32_t, int32_t, const V3&, CollisionCircle*)
{
    // The base object ignores its arguments and takes no damage; a class that can be hurt has to
    // override this.
    return 0;
}

PlayerInfo* GameObject::getPlayerOwner() const
{
    auto* player = playerOwner.as<PlayerInfo>();
    ZEQ_ASSERT_TEXT(player != nullptr, "playerOwner!=NULL");
    return player;
}

int32_t GameObject::calcFinalPoints(int32_t basePoints)
{
    static const int32_t factors[3] = {1, 3, 9};
    GameControllerView* gc = GameControllerView::current();
    int32_t difficulty = gc ? gc->difficulty : 0;
    ZEQ_ASSERT_TEXT(difficulty <= 2, "GC->difficulty<=2");
    // Without a controller the difficulty counts as 0, and a negative one is raised to 0 so that
    // it can't index before the table. With 100 base points, difficulty 0 gives 100, 1 gives 300
    // and 2 gives 900.
    return basePoints * factors[std::max(difficulty, 0)];
}

void GameObject::setIntangible(bool value)
{
    RPCGameObjectSetIntangible(this, value).call();
}

void GameObject::notifyCrash(CollisionCircle* ownCircle, CollisionCircle* otherCircle)
{
    RPCGameObjectOnCrash(this, ownCircle, otherCircle).call();
}

void GameObject::addCollisionCirclesTo(ZeqBase& list)
{
    // A circle has a single next link, already used by its place in circles, so it can't stand in
    // a second list itself. The reference node stands there for it.
    for (ZeqBase* child = circles.getFirstChild(); child; child = static_cast<ZeqBase*>(child->next))
        list.addChild(new ObjectRefNode(child));
}

void GameObject::checkCrashCollisions()
{
    ZEQ_ASSERT_TEXT(!THEROLE || THEROLE->isServer(), "THEROLE->isServer()");
    GameControllerView* gc = GameControllerView::current();
    if (!gc) return;
    for (ZeqBase* child = circles.getFirstChild(); child; child = static_cast<ZeqBase*>(child->next)) {
        auto* own = CollisionCircle::from(child);
        if (!own || !own->bEnabled) continue;
        for (ZeqBase* node = gc->enemyCircles.getFirstChild(); node; node = static_cast<ZeqBase*>(node->next)) {
            auto* ref = static_cast<ObjectRefNode*>(node);
            auto* other = CollisionCircle::from(ref->ref.get());
            if (!other || !other->bEnabled || !other->bInView) continue;
            // A circle without an owner is skipped before its owner is read, and the circles of an
            // intangible owner don't count. This object's own bIntangible is not consulted here.
            if (!other->owner || other->owner->bIntangible) continue;
            if (!own->overlapsSwept(*other)) continue;
            notifyCrash(own, other);
            // Ends the search for this own circle only; the next one starts again at the head of
            // the enemy list. An object with three enabled circles can therefore send up to three
            // calls in one pass.
            break;
        }
    }
}

void GameObject::replicateStateChange()
{
    // The state goes out ahead of the call because local_onStateChange takes no argument: an
    // override can learn the new state only from the object.
    netSetState(state);
    RPCGameObjectOnStateChange(this).call();
}

void GameObject::local_setPlayerOwner(PlayerInfo* player)
{
    playerOwner.set(player);
}

void GameObject::sendPlayerOwner(PlayerInfo* player)
{
    RPCGameObjectSetPlayerOwner(this, player).call();
}

void GameObject::local_setPosition(float x, float y)
{
    position = V3(x, y, 0.0f);
    // Needed after any direct change of position, or the circles would stay at the old place and
    // hit tests would use it.
    updateXform();
}

void GameObject::netSetPosition(float x, float y)
{
    RPCGameObjectSetPosition(this, x, y).call();
}

void GameObject::netSetPlayerOwner(PlayerInfo* player)
{
    RPCGameObjectSetPlayerOwner(this, player).call();
}

void OwnedObject::setPlayerOwner(PlayerInfo* player)
{
    RPCOwnedObjectSetPlayerOwner(this, player).call();
}

float positionalPan(float x, int32_t screenWidth)
{
    // Half the width, at least 1 so that the division below can't be by zero. On a screen 1024
    // wide h is 512: x = 256 gives u = 768 / 1024 = 0.75 and a pan of 0.5, while x = -512 or
    // further left gives -1.
    int32_t h = std::max(screenWidth / 2, 1);
    float u = std::clamp((x + static_cast<float>(h)) / (2.0f * static_cast<float>(h)), 0.0f, 1.0f);
    return std::clamp(2.0f * u - 1.0f, -1.0f, 1.0f);
}

std::function<void(const WorldSound&)> worldSoundListener;

void playSoundWithVolume(Sound* sound, float volume)
{
    if (!sound || !soundsPlayHere()) return;
    const float v = std::clamp(volume, 0.0f, 1.0f);
    // The listener is tested first because calling an empty std::function throws. It gets the
    // clamped volume, before a channel exists.
    if (worldSoundListener) worldSoundListener(WorldSound{sound, false, 1.0f, 0.0f, v});
    SoundChannel channel(sound);
    channel.setVolume(v, 0.0);
    channel.play();
}

void playPositionalSound(Sound* sound, const V3& at, float pitchMin, float pitchMax)
{
    if (!sound || !soundsPlayHere()) return;
    const float pan = positionalPan(at.x, gameScreenWidth());
    // Drawn after the early return, so the generator advances only where the sound is played, and
    // it does so even when both pitch limits are equal.
    const float r = static_cast<float>(gameRandom.next()) / 65536.0f;
    // The limits are offsets from the normal factor 1: with 0.1 and 0.3, a draw of 32768 gives r =
    // 0.5 and a factor of 1.2.
    const float frequency = 1.0f + pitchMin + (pitchMax - pitchMin) * r;
    if (worldSoundListener) worldSoundListener(WorldSound{sound, true, frequency, pan, 1.0f});
    SoundChannel channel(sound);
    if (channel.hChannel) BASS_ChannelSetAttribute(channel.hChannel, BASS_ATTRIB_PAN, pan);
    channel.setFrequency(frequency, 0.0);
    channel.play();
}

void playStreamFromStart(SoundStream* stream)
{
    if (!stream || !soundsPlayHere()) return;
    stream->play(0.0f);
}
