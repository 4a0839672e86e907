// The jellyfish: its calls, the two meshes and their swimming pulse, the squish of a hit and the
// burst of bubbles at its death.
#include "game/enemies/jellyfish/Jellyfish.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/text/GameRandom.h"
#include "engine/media/images/Quad.h"
#include "engine/net/NetRole.h"
#include "game/effects/MeshSkin.h"
#include "game/effects/SmokeEffects.h"
#include "game/enemies/EnemyCalls.h"
#include "game/enemies/bosses/BossKit.h"
#include "game/enemies/creatures/CreatureKit.h"
#include "game/enemies/navigation/Navigator.h"
#include "game/level/CollisionCircle.h"
#include "game/projectiles/Bullet.h"
#include "game/shell/ResourceLookup.h"

#include <cmath>

namespace jellyfishcalls
{

class RPCJellyfishConstruct : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    explicit RPCJellyfishConstruct(ZeqBase* j = nullptr) : RPC(true, true, false, j) {}
    void serialize(Packet& packet) override { serializeTarget<Jellyfish>(packet); }
    void execute() override { static_cast<Jellyfish*>(target)->local_construct(); }
};

KZ5_DECLARE_OVERRIDE_CALL(RPCJellyfishOnHit, RPCEnemyOnHit, Jellyfish);
KZ5_DECLARE_OVERRIDE_CALL(RPCJellyfishOnKilled, RPCEnemyOnKilled, Jellyfish);

} // namespace jellyfishcalls

using namespace jellyfishcalls;

ZEQ_REGISTER_CLASS(Jellyfish, Enemy);
ZEQ_REGISTER_CLASS(JellyfishExtra, Jellyfish);
ZEQ_REGISTER_CLASS(RPCJellyfishConstruct, RPC);
ZEQ_REGISTER_CLASS(RPCJellyfishOnHit, RPC);
ZEQ_REGISTER_CLASS(RPCJellyfishOnKilled, RPC);

namespace
{

using creature::PI;
using creature::TWO_PI;

constexpr float CORONA_SIZE = 200.0f;
constexpr int32_t DROP_POWERUP = 0;
constexpr int32_t DROP_GIFT = 1;
constexpr float DROP_CHANCE = 1.0f / 30.0f;
// A frame the content lacks still gives a mesh of this size (units), so that nothing divides by 0.
constexpr float FALLBACK_SIZE = 64.0f;

// The bell's bulges: window width, the swelling (a quarter wider), the pull back (a fifth of the
// length) and the fade out over the front tenth.
constexpr float BULGE_WIDTH = 1.0f;
constexpr float BULGE_SWELL = 0.25f;
constexpr float BULGE_PULL = -0.2f;
constexpr float FADE_OUT_FROM = 0.9f;
constexpr float FADE_OUT_TO = 1.0f;
// The bell grows forward from the creature's position (keypad 4); the tentacles hang from their
// right edge (keypad 6), at this point of the creature's own frame.
constexpr int BELL_ANCHOR = 4;
constexpr int TENTACLE_ANCHOR = 6;
const V3 TENTACLE_MOUNT(5.0f, 0.0f, 0.0f);
// The tentacles' wave: units, cycles along and across, the free left end waving fully (half as
// much across), the right end still.
constexpr float WAVE_AMPLITUDE = 15.0f;
constexpr float WAVE_ALONG = TWO_PI;
constexpr float WAVE_ACROSS = PI / 2.0f;

constexpr int BUBBLES = 50;
constexpr float BUBBLE_SPEED_MIN = 10.0f;
constexpr float BUBBLE_SPEED_MAX = 100.0f;
constexpr float BUBBLE_SIZE_MIN = 4.0f;
constexpr float BUBBLE_SIZE_MAX = 6.0f;
// Each bubble lives 0.5 to 2 s: the burst takes rates, the inverse.
constexpr double BUBBLE_LIFE_MIN = 0.5;
constexpr double BUBBLE_LIFE_MAX = 2.0;

float wrapUnit(float x)
{
    float r = std::fmod(x, 1.0f);
    if (r < 0.0f) r += 1.0f;
    return r < 1.0f ? r : 0.0f;
}

MeshSkin* meshFrom(const char16_t* frameName, int knotsX, int knotsY)
{
    auto* mesh = new MeshSkin;
    mesh->init(knotsX, knotsY);
    if (auto* frame = dynamic_cast<Quad*>(findOptionalSkin(frameName)))
        mesh->setSourceQuad(frame, false, false, false);
    else
        mesh->setPlainSize(FALLBACK_SIZE, FALLBACK_SIZE);
    mesh->layoutStraight(-1.0f, -1.0f);
    return mesh;
}

} // namespace

Jellyfish::Jellyfish()
{
    bMayCarryKey = true;
    coronaSize = CORONA_SIZE;
    points = POINTS;
    dropChance[DROP_POWERUP] = DROP_CHANCE;
    dropCount[DROP_POWERUP] = 1;
    dropChance[DROP_GIFT] = DROP_CHANCE;
    dropCount[DROP_GIFT] = 1;

    MeshSkin* bell = meshFrom(u"jellyfish:0", BELL_KNOTS_X, BELL_KNOTS_Y);
    bell->updateVertexBuffer();
    pSkin = bell;
    bOwnsSkin = true;

    MeshSkin* curtain = meshFrom(u"jellyfish:1", TENTACLE_KNOTS, TENTACLE_KNOTS);
    curtain->setOriginAnchor(TENTACLE_ANCHOR);
    // The straight curtain is the rest state every wave starts from.
    curtain->freezeGrid();
    curtain->updateVertexBuffer();
    tentacleSprite.pSkin = curtain;
    tentacleSprite.bOwnsSkin = true;

    if (ClientScope scope; scope.runs()) pulsePhase = gameRandom.getF();
    updateMeshes();
}

JellyfishExtra::JellyfishExtra()
{
    bCountsInStatistics = false;
    points = 1;
}

void Jellyfish::construct()
{
    RPCJellyfishConstruct(this).call();
}

ClassRecord* Jellyfish::callClass(EnemyCall call) const
{
    switch (call) {
    case EnemyCall::HIT:
        return RPCJellyfishOnHit::staticClass();
    case EnemyCall::KILLED:
        return RPCJellyfishOnKilled::staticClass();
    default:
        return Enemy::callClass(call);
    }
}

void Jellyfish::local_construct()
{
    Enemy::local_construct();
    setHealth(MAX_HEALTH, -1);
    auto* circle = new CollisionCircle;
    boss::registerNew(circle);
    circle->attachTo(this, V3(), CIRCLE_RADIUS);
    circle->netCallPostReplicate();
    circle->netCallPostReplicateTree();
}

MeshSkin* Jellyfish::bellMesh() const
{
    return dynamic_cast<MeshSkin*>(pSkin);
}

MeshSkin* Jellyfish::tentacleMesh() const
{
    return dynamic_cast<MeshSkin*>(tentacleSprite.pSkin);
}

void Jellyfish::bulgeCentres(float phase, float& a, float& b)
{
    const float c = wrapUnit(phase);
    const float d = wrapUnit(phase - 0.5f);
    a = 2.0f * (1.0f - c * c) - 0.5f;
    b = 2.0f * (1.0f - d * d) - 0.5f;
}

void Jellyfish::tick(double time, double dt)
{
    if (Navigator* nav = getNavigator()) {
        nav->tick(time, dt);
        position = nav->position;
        rotation = V3(0.0f, 0.0f, nav->heading);
    }
    updateXform();
    if (ClientScope scope; scope.runs()) {
        pulsePhase = wrapUnit(pulsePhase + PULSE_RATE * static_cast<float>(dt));
        updateMeshes();
    }
    Enemy::tick(time, dt);
}

void Jellyfish::updateMeshes()
{
    float a = 0.0f, b = 0.0f;
    bulgeCentres(pulsePhase, a, b);
    if (MeshSkin* bell = bellMesh()) {
        // The same counts keep the knots and reset every column to thickness 1 and offset 0.
        bell->init(BELL_KNOTS_X, BELL_KNOTS_Y);
        for (float centre : {a, b}) {
            bell->addThicknessBulge(centre, BULGE_WIDTH, BULGE_SWELL, 0.0f, 0.0f, FADE_OUT_FROM, FADE_OUT_TO);
            bell->addOffsetBulge(centre, BULGE_WIDTH, BULGE_PULL, 0.0f, 0.0f, FADE_OUT_FROM, FADE_OUT_TO);
        }
        bell->layoutStraight(-1.0f, -1.0f);
        bell->setOriginAnchor(BELL_ANCHOR);
        bell->updateVertexBuffer();
        // The bell's origin moved with its rear column: the tentacles hang from where it is now.
        updateXform();
    }
    if (MeshSkin* curtain = tentacleMesh()) {
        curtain->unfreezeGrid();
        curtain->applyWave(2.0f * TWO_PI * pulsePhase, WAVE_AMPLITUDE, WAVE_ALONG, WAVE_ACROSS, 1.0f, 0.5f, 0.0f, 0.0f,
                           1.0f, 0.5f, 0.0f, 0.0f);
        curtain->updateVertexBuffer();
    }
    tentacleSprite.position = local2world(TENTACLE_MOUNT);
    tentacleSprite.rotation = rotation;
    tentacleSprite.updateXform();
}

void Jellyfish::render()
{
    tentacleSprite.render();
    Enemy::render();
}

void Jellyfish::local_onHit(GameObject*, const V3& at, bool killed)
{
    if (killed) return;
    if (ClientScope scope; scope.runs())
        playPositionalSound(creature::pick(creature::soundGroup(u"impactSquishes")), at, -0.5f, 0.0f);
}

void Jellyfish::local_onKilled(GameObject* killer)
{
    Enemy::local_onKilled(killer);
    ClientScope scope;
    if (!scope.runs()) return;
    addLocalEffect(new BubbleBurstEffect(BUBBLES, position, BUBBLE_SPEED_MIN, BUBBLE_SPEED_MAX, 0.0f, TWO_PI,
                                         BUBBLE_SIZE_MIN, BUBBLE_SIZE_MAX, 0xffffffffu, 1.0 / BUBBLE_LIFE_MAX,
                                         1.0 / BUBBLE_LIFE_MIN));
    playPositionalSound(creature::sound(u"explosionUnderwater"), position, -0.1f, 0.1f);
}
