// The enemies' bolts: launch, straight flight, the swept point test against the ships and the
// animation on drawing peers.
#include "game/projectiles/BulletBolt.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/stream/Packet.h"
#include "engine/core/text/GameRandom.h"
#include "engine/media/images/Skin.h"
#include "engine/media/images/Texture.h"
#include "game/level/CollisionCircle.h"
#include "game/projectiles/EnemyShot.h"
#include "game/shell/ResourceLookup.h"

namespace boltcalls
{

// Flies the enemies' bolts in a straight line and strikes the players' circles. A launch call
// gives a bolt its heading, speed, scale and colour; each peer then advances its own copy in tick,
// where the server part looks for contacts and the client part animates. Scale is stored at launch
// and applied in netPostReplicate, so the launch must come before it. The layered bolts add a
// front sprite that borrows the transform and animation phase of the back one, and the numbered
// kinds choose the sheets.
class RPCBulletBoltLaunch : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCBulletBoltLaunch(ZeqBase* bolt = nullptr, float px = 0.0f, float py = 0.0f, float a = 0.0f, float s = 0.0f,
                        float sc = 0.0f, uint32_t c = 0)
        : RPC(true, true, false, bolt), x(px), y(py), angle(a), speed(s), scale(sc), colour(c)
    {
    }
    void serialize(Packet& packet) override
    {
        serializeTarget<BulletBolt>(packet);
        serializeArguments(packet);
    }
    void execute() override
    {
        static_cast<BulletBolt*>(target)->local_launch(V3(x, y, 0.0f), angle, speed, scale, colour);
    }
    // Kept apart from the target so that the layered call can write its own target type first and
    // still share this block.
    void serializeArguments(Packet& packet)
    {
        packet.doFloat16(x);
        packet.doFloat16(y);
        packet.doFloat16(angle);
        packet.doFloat16(speed);
        packet.doFloat16(scale);
        packet.doInt32(colour);
    }
    float x;
    float y;
    float angle;
    float speed;
    float scale;
    uint32_t colour;
};

// Extends the plain launch by the front colour. It overrides execute as well, since the inherited
// body would launch the bolt without setting that colour.
class RPCBulletBoltLayeredLaunch : public RPCBulletBoltLaunch
{
    ZEQ_DECLARE_CLASS();

public:
    RPCBulletBoltLayeredLaunch(ZeqBase* bolt = nullptr, float px = 0.0f, float py = 0.0f, float a = 0.0f,
                               float s = 0.0f, float sc = 0.0f, uint32_t c = 0, uint32_t front = 0)
        : RPCBulletBoltLaunch(bolt, px, py, a, s, sc, c), frontColour(front)
    {
    }
    void serialize(Packet& packet) override
    {
        // The base serialize is not used, because it would name the target as a plain BulletBolt.
        serializeTarget<BulletBoltLayered>(packet);
        serializeArguments(packet);
        packet.doInt32(frontColour);
    }
    void execute() override
    {
        static_cast<BulletBoltLayered*>(target)->local_launchLayered(V3(x, y, 0.0f), angle, speed, scale, colour,
                                                                     frontColour);
    }
    uint32_t frontColour;
};

} // namespace boltcalls

using namespace boltcalls;

ZEQ_REGISTER_CLASS(BulletBolt, Bullet);
ZEQ_REGISTER_CLASS(BulletBoltLayered, BulletBolt);
ZEQ_REGISTER_CLASS(BulletBolt1, BulletBoltLayered);
ZEQ_REGISTER_CLASS(BulletBolt2, BulletBoltLayered);
ZEQ_REGISTER_CLASS(BulletBolt3, BulletBolt);
ZEQ_REGISTER_CLASS(BulletBolt4, BulletBolt);
ZEQ_REGISTER_CLASS(BulletBolt5, BulletBolt);
ZEQ_REGISTER_CLASS(RPCBulletBoltLaunch, RPC);
ZEQ_REGISTER_CLASS(RPCBulletBoltLayeredLaunch, RPC);

// A random starting phase keeps bolts launched together from animating in step. It affects drawing
// only and is not part of the serialized state.
BulletBolt::BulletBolt() : animPhase(gameRandom.getF())
{
    // Stands in until showFrame finds a frame in the kind's own sheet.
    pSkin = findOptionalSkin(u"debugGroup:0");
}

void BulletBolt::launch(const V3& at, float angle, float launchSpeed, float launchScale, uint32_t colour)
{
    RPCBulletBoltLaunch(this, at.x, at.y, angle, launchSpeed, launchScale, colour).call();
}

void BulletBolt::local_launch(const V3& at, float angle, float launchSpeed, float launchScale, uint32_t colour)
{
    enemyshot::aim(*this, at, angle, true);
    speed = launchSpeed;
    // Only stored here; the transform takes the scale in netPostReplicate.
    scaleFactor = launchScale;
    color = colour;
}

void BulletBolt::netPostReplicate()
{
    Bullet::netPostReplicate();
    // Runs on the stored factor, so it works alike whether the factor came from the launch or from
    // serialized state.
    setScaleXY(scaleFactor);
}

void BulletBolt::showFrame(Renderable& sprite, const Texture* group) const
{
    Skin* frame = enemyshot::frameAt(group, animPhase);
    // A missing frame leaves the last picture standing, and an unchanged one saves rebuilding the
    // transform.
    if (!frame || frame == sprite.pSkin) return;
    sprite.pSkin = frame;
    sprite.updateXform();
}

void BulletBolt::tick(double time, double dt)
{
    const float step = static_cast<float>(dt);
    // Moves before the contact test, so the test sees this tick's position. A speed of 300 and a
    // dt of 0.02 give a step of 6 units.
    position = enemyshot::advance(position, travelDirection, speed * step);
    updateXform();
    if (ServerScope scope; scope.runs()) {
        const float extra = reach();
        // The bolt is tested as a point, with its reach passed as the extra margin.
        auto touches = [&](const CollisionCircle& c) { return c.sweepHitsPoint(position, extra); };
        // The false selects the players' circles. At most one circle is hit in a tick, even when
        // several overlap the bolt.
        if (CollisionCircle* circle = firstTouchedCircle(false, touches)) hitTarget(circle);
        // Follows the contact test, so a bolt leaving the view can still hit in that same tick.
        removeWhenOutOfView();
    }
    if (ClientScope scope; scope.runs()) {
        // At an animSpeed of 4, a step of 0.02 adds 0.08 to the phase before it is wrapped.
        animPhase = enemyshot::wrapPhase(animSpeed * step + animPhase);
        showFrame(*this, skinGroup);
    }
    // Called last, so the base works with the new position. It names GameObject and so bypasses
    // any tick in Bullet.
    GameObject::tick(time, dt);
}

void BulletBolt::netSerializeState(Packet& packet)
{
    GameObject::netSerializeState(packet);
    packet.doFloat16(speed);
    packet.doFloat16(scaleFactor);
    // Goes through a local and back, so that one body both writes the colour and takes in a
    // received one.
    uint32_t colour = color;
    packet.doInt32(colour);
    color = colour;
}

BulletBoltLayered::BulletBoltLayered()
{
    // The front sprite has no visibility test of its own; it is drawn along with the bolt it
    // belongs to.
    frontSprite.bSkipVisibility = true;
}

void BulletBoltLayered::launchLayered(const V3& at, float angle, float launchSpeed, float launchScale, uint32_t colour,
                                      uint32_t frontColour)
{
    RPCBulletBoltLayeredLaunch(this, at.x, at.y, angle, launchSpeed, launchScale, colour, frontColour).call();
}

void BulletBoltLayered::local_launchLayered(const V3& at, float angle, float launchSpeed, float launchScale,
                                            uint32_t colour, uint32_t frontColour)
{
    // The shared launch sets everything but the front, whose colour is kept in the sprite itself.
    local_launch(at, angle, launchSpeed, launchScale, colour);
    frontSprite.color = frontColour;
}

void BulletBoltLayered::tick(double time, double dt)
{
    // Must run first: it moves the bolt and advances the phase, both of which the front layer
    // reads below.
    BulletBolt::tick(time, dt);
    if (ClientScope scope; scope.runs()) {
        // Places the front in the bolt's local space at the back skin's origin; the bolt's
        // transform, set as post matrix, then carries it along with travel, turn and scale.
        frontSprite.position = pSkin ? pSkin->origin : V3();
        frontSprite.updateXform();
        frontSprite.setPostMatrix(xform);
        // Both layers use the same animPhase, so they stay in step although their frames come from
        // different sheets.
        showFrame(frontSprite, frontGroup);
    }
}

void BulletBoltLayered::render()
{
    // The back is drawn before the front, which therefore lies on top.
    BulletBolt::render();
    frontSprite.render();
}

void BulletBoltLayered::netSerializeState(Packet& packet)
{
    BulletBolt::netSerializeState(packet);
    // Appended after the base state; a reader must take the two colours in the same order.
    uint32_t colour = frontSprite.color;
    packet.doInt32(colour);
    frontSprite.color = colour;
}

BulletBolt1::BulletBolt1()
{
    skinGroup = enemyshot::sheet(u"bulletBolt1Back");
    frontGroup = enemyshot::sheet(u"bulletBolt1Front");
    animSpeed = 4.0f;
}

BulletBolt2::BulletBolt2()
{
    skinGroup = enemyshot::sheet(u"bulletBolt2Back");
    frontGroup = enemyshot::sheet(u"bulletBolt2Front");
    animSpeed = 4.0f;
}

// This kind and the two after it have a single layer, so they set no front sheet and are launched
// with one colour.
BulletBolt3::BulletBolt3()
{
    skinGroup = enemyshot::sheet(u"bulletBolt3");
    animSpeed = 4.0f;
}

BulletBolt4::BulletBolt4()
{
    skinGroup = enemyshot::sheet(u"bulletBolt4");
    animSpeed = 4.0f;
}

BulletBolt5::BulletBolt5()
{
    skinGroup = enemyshot::sheet(u"bulletBolt5");
    animSpeed = 4.0f;
}
