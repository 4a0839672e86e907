// The main creature: its calls, construction, skins, flight and looks, hits, death and eggs.
#include "game/enemies/creatures/Quoblin.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/stream/Packet.h"
#include "engine/core/system/ErrorManager.h"
#include "engine/core/text/GameRandom.h"
#include "engine/media/images/Texture.h"
#include "engine/net/NetRole.h"
#include "game/enemies/EnemyCalls.h"
#include "game/enemies/creatures/CreatureKit.h"
#include "game/enemies/creatures/Egg5.h"
#include "game/enemies/navigation/Navigator.h"
#include "game/level/CollisionCircle.h"
#include "game/player/PlayerInfo.h"
#include "game/projectiles/Bullet.h"
#include "game/session/GameController.h"
#include "game/session/MyRootObject.h"
#include "game/shell/ResourceLookup.h"

#include <algorithm>
#include <cmath>

namespace quoblincalls
{

// Gives the creature's own calls the same delivery flags and a typed target. The cast checks
// nothing, so a call built on this class must be given a Quoblin.
class RPCQuoblinCall : public RPC
{
public:
    explicit RPCQuoblinCall(ZeqBase* q) : RPC(true, true, false, q) {}
    Quoblin* quoblin() const { return static_cast<Quoblin*>(target); }
};

class RPCQuoblinConstruct : public RPCQuoblinCall
{
    ZEQ_DECLARE_CLASS();

public:
    // The default argument lets the class be made without a target, which serialize() then fills
    // in on reading. The other calls here do the same.
    explicit RPCQuoblinConstruct(ZeqBase* q = nullptr) : RPCQuoblinCall(q) {}
    void serialize(Packet& packet) override { serializeTarget<Quoblin>(packet); }
    void execute() override { quoblin()->local_construct(); }
};

class RPCQuoblinSetBodySkin : public RPCQuoblinCall
{
    ZEQ_DECLARE_CLASS();

public:
    RPCQuoblinSetBodySkin(ZeqBase* q = nullptr, int32_t s = 0, int32_t f = 0) : RPCQuoblinCall(q), style(s), frame(f) {}
    void serialize(Packet& packet) override
    {
        serializeTarget<Quoblin>(packet);
        packet.doVarInt(style);
        // The frame is not checked on arrival, unlike the style: updateSkinStyle() wraps any
        // number into the frames of the sheet.
        packet.doVarInt(frame);
        // Our own senders never name another body: one that arrives is damaged data.
        if (packet.isReading() && (style < 0 || style >= Quoblin::BODY_STYLES)) packet.setReadError();
    }
    void execute() override { quoblin()->local_setBodySkin(style, frame); }
    int32_t style;
    int32_t frame;
};

class RPCQuoblinSetTint : public RPCQuoblinCall
{
    ZEQ_DECLARE_CLASS();

public:
    RPCQuoblinSetTint(ZeqBase* q = nullptr, float v = 0.0f) : RPCQuoblinCall(q), value(v) {}
    void serialize(Packet& packet) override
    {
        serializeTarget<Quoblin>(packet);
        // Sent as given. The clamp to 0 .. 1 is in local_setTint(), so it covers values that
        // arrive as well as local ones.
        packet.doFloat16(value);
    }
    void execute() override { quoblin()->local_setTint(value); }
    float value;
};

class RPCQuoblinSetFace : public RPCQuoblinCall
{
    ZEQ_DECLARE_CLASS();

public:
    RPCQuoblinSetFace(ZeqBase* q = nullptr, int32_t s = 0) : RPCQuoblinCall(q), style(s) {}
    void serialize(Packet& packet) override
    {
        serializeTarget<Quoblin>(packet);
        // An unknown face number is let through, and updateSkinStyle() then leaves the face sheet
        // as it was.
        packet.doVarInt(style);
    }
    void execute() override { quoblin()->local_setFace(style); }
    int32_t style;
};

class RPCQuoblinSetLookMode : public RPCQuoblinCall
{
    ZEQ_DECLARE_CLASS();

public:
    RPCQuoblinSetLookMode(ZeqBase* q = nullptr, int32_t m = 0) : RPCQuoblinCall(q), mode(m) {}
    void serialize(Packet& packet) override
    {
        serializeTarget<Quoblin>(packet);
        // An unknown mode is let through too: decideLook() then chooses no new look.
        packet.doVarInt(mode);
    }
    void execute() override { quoblin()->local_setLookMode(mode); }
    int32_t mode;
};

// callClass() hands out these three in place of the general enemy calls, so that their target is
// typed as a Quoblin.
KZ5_DECLARE_OVERRIDE_CALL(RPCQuoblinFire, RPCEnemyFire, Quoblin);
KZ5_DECLARE_OVERRIDE_CALL(RPCQuoblinOnHit, RPCEnemyOnHit, Quoblin);
KZ5_DECLARE_OVERRIDE_CALL(RPCQuoblinOnKilled, RPCEnemyOnKilled, Quoblin);

} // namespace quoblincalls

using namespace quoblincalls;

ZEQ_REGISTER_CLASS_ID(Quoblin, Enemy, 0x1fba92f5);
ZEQ_REGISTER_CLASS_ID(RPCQuoblinConstruct, RPC, 0x9bea861d);
ZEQ_REGISTER_CLASS_ID(RPCQuoblinSetBodySkin, RPC, 0xe4a5a8cc);
ZEQ_REGISTER_CLASS_ID(RPCQuoblinSetTint, RPC, 0xef0ea834);
ZEQ_REGISTER_CLASS_ID(RPCQuoblinSetFace, RPC, 0x9b2c9b04);
ZEQ_REGISTER_CLASS_ID(RPCQuoblinSetLookMode, RPC, 0x1ba732ce);
ZEQ_REGISTER_CLASS(RPCQuoblinFire, RPC);
ZEQ_REGISTER_CLASS(RPCQuoblinOnHit, RPC);
ZEQ_REGISTER_CLASS(RPCQuoblinOnKilled, RPC);

namespace
{

constexpr float CIRCLE_RADIUS = 16.0f;
const V3 CIRCLE_OFFSET(0.0f, -4.0f, 0.0f);
// One in this many creatures is the rare one with three gold coins.
constexpr uint32_t RARE_ODDS = 200;
// These numbers are slots in dropChance and dropCount. A chance and its count must be set under
// the same one.
constexpr int32_t DROP_GOLD_COIN = 6;
constexpr int32_t DROP_POWERUP = 0;
constexpr int32_t DROP_GIFT = 1;
constexpr int32_t DROP_FOOD_1 = 2;
constexpr int32_t DROP_RANDOM_FOOD = 15;
constexpr int32_t DROP_FOOD_0 = 16;
// Units the body bobs to either side of its heading as the wings beat.
constexpr float BOB = 4.0f;
// Units a hit pushes the creature.
constexpr float RECOIL = 8.0f;
// Units in front of the body, down the screen, where an egg starts.
constexpr float EGG_OFFSET = 10.0f;
// Seconds between the looks of each mode.
constexpr double FIXED_LOOK_PAUSE = 10.0;
constexpr double PLAYER_LOOK_PAUSE = 0.25;

const char16_t* const BODY_SHEETS[Quoblin::BODY_STYLES] = {u"quoblinBodyZigzag", u"quoblinBodyPilot",
                                                           u"quoblinBodyMetal"};
const char16_t* const FACE_SHEETS[] = {u"quoblinFace", u"quoblinFacePilotHelmet", u"quoblinFaceDiveHelmet",
                                       u"quoblinFaceElmo"};

// i wrapped into 0 .. n - 1 (a negative index counts back from the end).
int32_t wrapFrame(int32_t i, int32_t n)
{
    // The remainder takes the sign of i in C++, hence the correction: with n = 8, index 10 gives
    // 2, and -1 gives -1 and then 7. n must not be 0.
    const int32_t r = i % n;
    return r < 0 ? r + n : r;
}

} // namespace

// These are starting values: the variants' constructors run afterwards and overwrite some of them.
// The random flapPhase lasts only until local_construct() replaces it with a shared draw.
Quoblin::Quoblin()
    : hitSounds(creature::soundGroup(u"quoblinPlucks")), wingSkins(findOptionalTexture(u"quoblinWings")),
      flapPhase(gameRandom.getF())
{
    weakMask = Bullet::DAMAGE_CORN;
    resistMask = 0;
    bMayCarryKey = true;
    coronaSize = 200.0f;
    fireIntervalMin = 3.0;
    fireIntervalMax = 30.0;
    dropChance[DROP_RANDOM_FOOD] = 0.05f;
    dropCount[DROP_RANDOM_FOOD] = 1;
    dropChance[DROP_FOOD_0] = 0.8f;
    dropCount[DROP_FOOD_0] = 1;
}

// ---- senders ----

void Quoblin::construct()
{
    // The body reads healthBase and healthPerPlanet when it runs, so a creator that changes them
    // must do so before this call.
    RPCQuoblinConstruct(this).call();
}

void Quoblin::setBodySkin(int32_t style, int32_t frame)
{
    RPCQuoblinSetBodySkin(this, style, frame).call();
}

void Quoblin::setTint(float value)
{
    RPCQuoblinSetTint(this, value).call();
}

void Quoblin::setFace(int32_t style)
{
    RPCQuoblinSetFace(this, style).call();
}

void Quoblin::setLookMode(int32_t mode)
{
    RPCQuoblinSetLookMode(this, mode).call();
}

// The variants answer FIRE with classes of their own and pass the other calls down to here.
ClassRecord* Quoblin::callClass(EnemyCall call) const
{
    switch (call) {
    case EnemyCall::FIRE:
        return RPCQuoblinFire::staticClass();
    case EnemyCall::HIT:
        return RPCQuoblinOnHit::staticClass();
    case EnemyCall::KILLED:
        return RPCQuoblinOnKilled::staticClass();
    default:
        return Enemy::callClass(call);
    }
}

// ---- construction and looks ----

void Quoblin::local_construct()
{
    Enemy::local_construct();
    // On planet 3 the default values give 100 * 3 + 100 = 400 health.
    setHealth(healthPerPlanet * creature::planet() + healthBase, -1);
    // Both draws in this body come from the shared generator, and peers agree on the results only
    // if they make the same draws in the same order. A draw made on the server or the clients
    // alone does not belong here.
    if (creature::sharedRandomI(RARE_ODDS) == 0) {
        dropChance[DROP_GOLD_COIN] = 1.0f;
        dropCount[DROP_GOLD_COIN] = 3;
    }
    // Every peer flaps in step.
    flapPhase = creature::sharedRandomF(1.0f);
    // The circle is what shots and ships are tested against. It is registered and attached before
    // its post-replicate calls, the same order the eggs follow.
    auto* circle = new CollisionCircle;
    if (NetRoleBase* role = NetRoleBase::current()) role->registerObject(circle, 0);
    circle->attachTo(this, CIRCLE_OFFSET, CIRCLE_RADIUS);
    circle->netCallPostReplicate();
    circle->netCallPostReplicateTree();
}

// Works out what depends on the planet and the campaign. Points on planet 3 are 3 * 100 + 1000 =
// 1300. A variant that wants other points has to set them after calling this.
void Quoblin::netPostReplicate()
{
    Enemy::netPostReplicate();
    points = creature::planet() * pointsPerPlanet + pointsBase;
    const float p = creature::campaignProgress();
    // The chance grows with progress: from 1 in 45 at progress 0 to 1 in 30 at progress 1. The
    // gift below goes from 1 in 50 to 1 in 30.
    dropChance[DROP_POWERUP] = 1.0f / (45.0f - 15.0f * p);
    dropCount[DROP_POWERUP] = 1;
    dropChance[DROP_GIFT] = 1.0f / (50.0f - 20.0f * p);
    dropCount[DROP_GIFT] = 1;
    dropChance[DROP_FOOD_1] = 1.0f / 70.0f;
    dropCount[DROP_FOOD_1] = 1;
    // netSerializeState() fills in only the numbers of the look. This call turns them into skins
    // and a colour.
    updateSkinStyle();
}

void Quoblin::local_setBodySkin(int32_t style, int32_t frame)
{
    bodyStyle = style;
    bodyFrame = frame;
    updateSkinStyle();
}

void Quoblin::local_setTint(float value)
{
    // Truncated, not rounded; no number counts as 0.
    const float v = value > 0.0f ? std::min(value, 1.0f) : 0.0f;
    // A value of 0.5 gives 127.5 and is stored as 127; anything from 1 upwards gives 255.
    tint = static_cast<uint8_t>(255.0f * v);
    updateSkinStyle();
}

void Quoblin::local_setFace(int32_t style)
{
    faceStyle = style;
    updateSkinStyle();
}

void Quoblin::local_setLookMode(int32_t mode)
{
    // The new mode waits for nextLookTime, so a head in the fixed mode may keep its look for up to
    // 10 more seconds.
    lookMode = mode;
}

// Every setter of the look ends here, so the skins, the face and the colours are worked out from
// the stored numbers in one place. It can be called again at any time, since it changes none of
// those numbers.
void Quoblin::updateSkinStyle()
{
    // Tested ahead of the next line, which uses the style as an index into BODY_SHEETS.
    if (bodyStyle < 0 || bodyStyle >= BODY_STYLES) ZEQ_ERROR(u"Unknown body skin.");
    UString bodyName = BODY_SHEETS[bodyStyle];
    GameControllerView* gc = GameControllerView::current();
    // Only the sheet's name changes. bodyStyle stays plain, so what is serialized does not depend
    // on the unlockable.
    if (bodyStyle == BODY_PLAIN && gc && gc->hasUnlockable(UNLOCKABLE_UNDERWEAR)) bodyName = u"quoblinBodyUnderwear";
    const Texture* body = findOptionalTexture(bodyName);
    // The test for frames also protects wrapFrame() from dividing by 0 when the sheet has none.
    if (const int32_t n = creature::frameCount(body); n > 0) {
        Skin* frame = creature::frameOf(body, wrapFrame(bodyFrame, n));
        if (frame && frame != pSkin) {
            pSkin = frame;
            updateXform();
        }
    }
    // A number outside the list keeps the earlier face sheet, which is null until a first one is
    // set.
    if (faceStyle >= 0 && faceStyle < static_cast<int32_t>(std::size(FACE_SHEETS)))
        faceSkins = findOptionalTexture(FACE_SHEETS[faceStyle]);
    // The tint goes into all three colour channels under full alpha, which makes a grey: 127
    // (0x7F) gives 0xFF7F7F7F. At 255 the colour is white.
    color = 0xFF000000u | static_cast<uint32_t>(tint) << 16 | static_cast<uint32_t>(tint) << 8 | tint;
    wings.color = face.color = color;
}

// ---- flight ----

void Quoblin::tick(double time, double dt)
{
    Navigator* nav = getNavigator();
    // The navigator moves first, because its heading and position are read below for this same
    // tick.
    if (nav) nav->tick(time, dt);
    // The phase stays below 1: at 0.9, with 2 beats a second and a step of 0.1 seconds, it becomes
    // 1.1 and wraps to 0.1.
    flapPhase = std::fmod(flapRate * static_cast<float>(dt) + flapPhase, 1.0f);
    const int32_t wingFrame = creature::forthAndBackFrame(creature::frameCount(wingSkins), flapPhase);
    const float u = std::cos(creature::TWO_PI * flapPhase);
    const float s = 1.0f + u / 32.0f;
    // The body stretches one way as it shrinks the other, so its area holds. At u = 1 the width is
    // 1.031 and the height 0.970 times baseScale.
    scale = V3(baseScale * s, baseScale / s, 1.0f);
    float h = nav ? nav->heading : 0.0f;
    // In this mode the art is turned back a quarter: a heading of pi/2 gives rotation 0.
    if (nav && nav->orientationMode == Navigator::ORIENT_DIRECTION) h -= creature::PI / 2.0f;
    const V3 from = nav ? nav->position : position;
    const float side = h + creature::PI / 2.0f;
    // With a navigator, bob and recoil are added to its position and not to last tick's result, so
    // they do not pile up. At h = 0 the side direction is pi/2, and u = 1 puts the body 4 units
    // lower in y.
    position = V3(from.x + knockbackOffset.value.x - BOB * u * std::cos(side),
                  from.y + knockbackOffset.value.y - BOB * u * std::sin(side), from.z + knockbackOffset.value.z);
    rotation = V3(0.0f, 0.0f, h);
    updateXform();

    // The head, the wing frames and the placing of both parts are for show only, so the server
    // skips them. The parts copy the position, rotation and scale already set above for this tick.
    if (ClientScope scope; scope.runs()) {
        if (time > nextLookTime) decideLook(time);
        headAngle.tick(time, dt);
        const float a = wrapAngle(headAngle.value);
        const int32_t m = creature::frameCount(faceSkins);
        // Spreads a full turn over the sheet: with 16 frames, a quarter turn gives frame 4. The
        // minimum holds an angle that comes out as a whole turn on the last frame.
        const int32_t faceFrame = std::min(static_cast<int32_t>(static_cast<float>(m) * a / creature::TWO_PI), m - 1);
        if (Skin* f = creature::frameOf(faceSkins, faceFrame)) face.pSkin = f;
        if (Skin* w = creature::frameOf(wingSkins, wingFrame)) wings.pSkin = w;
        for (Renderable* part : {&wings, &face}) {
            part->position = position;
            part->rotation = rotation;
            part->scale = scale;
            part->updateXform();
        }
    }
    // Advanced after the position has used it, so its change shows from the next tick.
    knockbackOffset.tick(time, dt);
    Enemy::tick(time, dt);
}

// Each known mode sets nextLookTime itself. An unknown one leaves it alone, so tick() asks again
// every time until the mode changes.
void Quoblin::decideLook(double time)
{
    switch (lookMode) {
    case LOOK_FIXED:
        // The angle is relative to the body, so the head keeps this look while the body turns.
        headAngle.setValue(-creature::PI / 2.0f);
        nextLookTime = time + FIXED_LOOK_PAUSE;
        break;
    case LOOK_RANDOM: {
        headAngle.moveTo(creature::TWO_PI * gameRandom.getF(), 2.0f);
        // The next look comes after 0.5 to 2 seconds; a draw of 0.5 gives 1.25.
        nextLookTime = time + 0.5 + 1.5 * static_cast<double>(gameRandom.getF());
        break;
    }
    case LOOK_AT_PLAYER: {
        // A player whose ship is gone is no one to look at; the head tries again soon.
        NetRole* role = THEROLE;
        MyRootObject* root = MyRootObject::current();
        PlayerInfo* local = role && role->isClient() && root ? root->findLocalPlayerInfo() : nullptr;
        // atan2 gives the direction on the screen, and taking off rotation.z makes it relative to
        // the body. For a ship straight below (-pi/2) and a body turned by pi/4, the head goes to
        // -3pi/4.
        if (auto* ship = local ? dynamic_cast<GameObject*>(local->ship.get()) : nullptr)
            headAngle.moveTo(std::atan2(ship->position.y - position.y, ship->position.x - position.x) - rotation.z,
                             2.0f);
        nextLookTime = time + PLAYER_LOOK_PAUSE;
        break;
    }
    default:
        break;
    }
}

// The order is the layering: wings behind the body, face in front of it.
void Quoblin::render()
{
    wings.render();
    Enemy::render();
    face.render();
}

void Quoblin::netSerializeState(Packet& packet)
{
    Enemy::netSerializeState(packet);
    // Read into a local first, so that a damaged style never reaches bodyStyle and the sheet
    // lookup.
    int32_t style = bodyStyle;
    packet.doVarInt(style);
    if (packet.isReading()) {
        if (style < 0 || style >= BODY_STYLES)
            packet.setReadError();
        else
            bodyStyle = style;
    }
    packet.doVarInt(faceStyle);
    packet.doVarInt(bodyFrame);
    packet.doBytes(&tint, 1);
    packet.doVarInt(lookMode);
}

// ---- hits, death and eggs ----

void Quoblin::local_onHit(GameObject* attacker, const V3& at, bool killed)
{
    // A killing hit gets no recoil or pluck, since local_onKilled() has its own smoke and sound.
    if (killed) return;
    creature::recoil(knockbackOffset, position, attacker, at, RECOIL);
    // The recoil above is not limited to clients, because it moves the body's position; the sound
    // is.
    if (ClientScope scope; scope.runs())
        playPositionalSound(creature::pick(hitSounds), at, pitchOffset, pitchOffset + 0.2f);
}

// The enemy's own handling runs on every peer that gets the call, and the effects on clients only.
// The feather is left out at detail level 0.
void Quoblin::local_onKilled(GameObject* killer)
{
    Enemy::local_onKilled(killer);
    if (ClientScope scope; scope.runs()) {
        creature::addDeathSmoke(position, 10.0f, 50.0f, 0xFF808080u, 0xFFFFFFFFu, 1.0, 2.0);
        if (gameDetailLevel() >= 1) creature::addFeather(3, position);
        playPositionalSound(creature::pick(creature::soundGroup(u"quoblinDies")), position, pitchOffset,
                            pitchOffset + 0.2f);
    }
}

void Quoblin::local_fire(const V3& at, int32_t)
{
    const float a = creature::downTheScreen();
    const float p = creature::campaignProgress();
    // The shared draw is meant to give each peer's egg the same speed. At progress 0 it lies
    // between 50 and 100 units a second, at progress 1 between 50 and 300.
    const float speed = 50.0f + creature::sharedRandomF(200.0f * p + 50.0f);
    const float reach = EGG_OFFSET * baseScale;
    // Size 1 needs no halving in local_launch(), so the egg uses the first pair of frames, and
    // true picks the first of the two.
    Egg5::drop(V3(at.x + reach * std::cos(a), at.y + reach * std::sin(a), at.z), a, speed, 1.0f, true);
    playPositionalSound(creature::sound(u"eggDrop"), at, -0.25f, 0.25f);
}
