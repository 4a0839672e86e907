// The pilot's threats: how far each kind of shot hurts, where a spinning or turning body goes,
// where a grenade blows up, and the watch that sees them all in the world frame by frame.
#include "game/session/autopilot/Threats.h"

#include "game/effects/ScrollingBeam.h"
#include "game/enemies/Enemy.h"
#include "game/enemies/bosses/mothership/BossMothershipVariants.h"
#include "game/enemies/hazards/Bomb.h"
#include "game/enemies/hazards/Feather.h"
#include "game/enemies/hazards/Fence.h"
#include "game/level/CollisionCircle.h"
#include "game/projectiles/BulletBolt.h"
#include "game/projectiles/BulletElectricityArc.h"
#include "game/projectiles/BulletEnergyBall.h"
#include "game/projectiles/BulletForceField.h"
#include "game/projectiles/BulletGrenade.h"
#include "game/projectiles/BulletRamboKnife.h"
#include "game/projectiles/BulletTaper.h"
#include "game/session/GameController.h"
#include "game/session/autopilot/World.h"

#include <algorithm>
#include <cmath>

namespace Autopilot
{

namespace
{

// Whether a fence that is off shows its warning: it switches on within the second, and a ship in
// its line when it does is struck the same tick.
bool fenceWarns(const Fence& fence)
{
    return fence.state == Fence::OFF && fence.warnCountdown <= 0.0;
}

// The room the pilot wants from a body: cover that need not be killed (the walls a wave's creatures
// hide behind) and cover fixed to something else (the sphere under a saucer, which sweeps along
// the bottom of the field with it) get the full room, as they never come down to the ship to be
// shot from close by, and a ship that skims them is rammed by the smallest lag.
float bodyMargin(const CollisionCircle& circle)
{
    auto* owner = dynamic_cast<const Enemy*>(circle.owner);
    return owner && ((owner->bOptional && !owner->bRequired) || mountOwner(*owner)) ? COVER_MARGIN : BODY_MARGIN;
}

// A large feather spins as it drifts, fast once shots have batted it: its circles, far out along
// the quill, swing round its middle, and told as moving in a line they would be dodged where
// they are not going.
void followSpin(const CollisionCircle& circle, Threat& threat)
{
    auto* feather = dynamic_cast<const Feather*>(circle.owner);
    if (!feather || feather->spin == 0.0f) return;
    threat.velocity = feather->velocity;
    threat.spin = feather->spin;
    threat.pivot = feather->position;
}

// How fast a way that went along `before` and now goes along `now` turns, in radians a second, `step`
// frames a second; none when either does not move.
float turnBetween(const V3& before, const V3& now, float step)
{
    if (length(before.x, before.y) <= 0.0f || length(now.x, now.y) <= 0.0f) return 0.0f;
    return std::atan2(before.x * now.y - before.y * now.x, before.x * now.x + before.y * now.y) * step;
}

} // namespace

float orbit(const Threat& threat)
{
    return length(threat.at.x - threat.pivot.x, threat.at.y - threat.pivot.y);
}

V3 placeAfter(const Threat& threat, float t)
{
    if (threat.spin == 0.0f) return V3(threat.at.x + threat.velocity.x * t, threat.at.y + threat.velocity.y * t, 0.0f);
    const float a = threat.spin * t;
    const float dx = threat.at.x - threat.pivot.x;
    const float dy = threat.at.y - threat.pivot.y;
    return V3(threat.pivot.x + threat.velocity.x * t + dx * std::cos(a) - dy * std::sin(a),
              threat.pivot.y + threat.velocity.y * t + dx * std::sin(a) + dy * std::cos(a), 0.0f);
}

void turnWith(Threat& threat, float turnRate)
{
    if (threat.spin != 0.0f || !(std::fabs(turnRate) >= LEAST_TURN && std::fabs(turnRate) <= MOST_TURN)) return;
    // Its circle's centre lies square to its way, its speed over the turn rate from it.
    const V3 v = threat.velocity;
    threat.pivot = V3(threat.at.x - v.y / turnRate, threat.at.y + v.x / turnRate, 0.0f);
    threat.spin = turnRate;
    threat.velocity = V3();
}

float fieldReach(const BulletForceField& field)
{
    const bool bClosing = static_cast<double>(field.progress) > 1.0 - field.fade;
    return bClosing ? field.currentRadius() : field.maxRadius;
}

std::optional<V3> grenadeBlast(const V3& at, const V3& velocity, const V3& fall, const FloatRect& view, float floor,
                               float within)
{
    // The grenade's own flight, step by step as the server ticks it.
    V3 p = at;
    V3 v = velocity;
    for (float t = 0.0f; t < within; t += FLIGHT_STEP) {
        v.x += fall.x * FLIGHT_STEP;
        v.y += fall.y * FLIGHT_STEP;
        p.x += v.x * FLIGHT_STEP;
        p.y += v.y * FLIGHT_STEP;
        if ((p.x < view.left && v.x < 0.0f) || (p.x > view.right && v.x > 0.0f)) v.x = -v.x;
        if (p.y < floor && v.y < 0.0f) {
            v = V3(v.x * 0.5f, -v.y * 0.5f, 0.0f);
            if (v.y < BulletGrenade::MIN_BOUNCE_SPEED) return V3(p.x, p.y, 0.0f);
        }
    }
    return std::nullopt;
}

// How the pilot reckons a kind of enemy shot: how far from its point it hurts the ship's circle,
// and what it threatens beyond that, in the `sight` the watch has of the view.
struct ShotModel {
    // A beam the pilot keeps clear of (see ThreatWatch::seeBeam), its points keyed by `key`.
    struct Beam {
        const void* key = nullptr;
        V3 from;
        float angle = 0.0f;
        float length = 0.0f;
        float nearHalf = 0.0f;
        float spread = 0.0f;
    };
    // A beam along its length, or a blast where it will blow up; neither when it threatens no more.
    struct Beyond {
        std::optional<Beam> beam;
        std::optional<Threat> blast;
    };
    // The view, and the floor grenades bounce off.
    struct Sight {
        FloatRect view;
        float floor = 0.0f;
    };
    // Whether `shot` is of the model's class, or of one derived from it.
    bool (*is)(const GameObject& shot);
    float (*reach)(const GameObject& shot);
    Beyond (*beyond)(const GameObject& shot, const Sight& sight);
};

namespace
{

template <class Kind> bool isA(const GameObject& shot)
{
    return dynamic_cast<const Kind*>(&shot) != nullptr;
}

// A model's answers for a shot its `is` has found to be of its class.
template <class Kind, float (*reach)(const Kind&)> float reachOf(const GameObject& shot)
{
    return reach(static_cast<const Kind&>(shot));
}
template <class Kind, ShotModel::Beyond (*beyond)(const Kind&, const ShotModel::Sight&)>
ShotModel::Beyond beyondOf(const GameObject& shot, const ShotModel::Sight& sight)
{
    return beyond(static_cast<const Kind&>(shot), sight);
}

float pointReach(const GameObject&)
{
    return SHOT_RADIUS;
}

ShotModel::Beyond nothingBeyond(const GameObject&, const ShotModel::Sight&)
{
    return {};
}

float ballReach(const BulletEnergyBall& ball)
{
    return std::fmax(ball.reach(), SHOT_RADIUS);
}

float boltReach(const BulletBolt& bolt)
{
    return std::fmax(bolt.reach(), SHOT_RADIUS);
}

ShotModel::Beyond taperBeam(const BulletTaper& taper, const ShotModel::Sight&)
{
    return {ShotModel::Beam{&taper, taper.position, taper.rotation.z, taper.beamLength,
                            taper.startWidth * 0.5f + SHOT_RADIUS, std::sin(taper.maxAperture) * 0.5f},
            std::nullopt};
}

ShotModel::Beyond grenadeBlastAt(const BulletGrenade& grenade, const ShotModel::Sight& sight)
{
    const std::optional<V3> blast = grenadeBlast(grenade.position, grenade.velocity, grenade.acceleration, sight.view,
                                                 sight.floor, GRENADE_FORESIGHT);
    if (!blast) return {};
    return {std::nullopt, Threat{*blast, V3(), BulletGrenade::BLAST_RADIUS}};
}

ShotModel::Beyond knifeBlade(const BulletRamboKnife& knife, const ShotModel::Sight&)
{
    // A knife cuts along its whole blade, which runs far beyond a shot's reach of its middle.
    if (!knife.pSkin) return {};
    const float blade = knife.pSkin->width * std::fabs(knife.scale.x);
    const float half = blade * 0.5f;
    const V3 rear(knife.position.x - half * std::cos(knife.travelAngle),
                  knife.position.y - half * std::sin(knife.travelAngle), 0.0f);
    return {ShotModel::Beam{&knife, rear, knife.travelAngle, blade, SHOT_RADIUS, 0.0f}, std::nullopt};
}

// The kinds of shot the pilot reckons beyond a point that hurts a little (SHOT_RADIUS), by class: a
// shot goes by the first whose class it is of.
const ShotModel SHOT_MODELS[] = {
    // A boss's energy ball and a bolt hurt far beyond their glow's middle.
    {isA<BulletEnergyBall>, reachOf<BulletEnergyBall, ballReach>, nothingBeyond},
    {isA<BulletBolt>, reachOf<BulletBolt, boltReach>, nothingBeyond},
    // A force field strikes across its whole disc, not at its centre alone.
    {isA<BulletForceField>, reachOf<BulletForceField, fieldReach>, nothingBeyond},
    // A taper beam hurts along its whole length, opening or open.
    {isA<BulletTaper>, pointReach, beyondOf<BulletTaper, taperBeam>},
    // A grenade's blast, where it will blow up, hurts far beyond its body.
    {isA<BulletGrenade>, pointReach, beyondOf<BulletGrenade, grenadeBlastAt>},
    // A thrown knife cuts along its whole blade.
    {isA<BulletRamboKnife>, pointReach, beyondOf<BulletRamboKnife, knifeBlade>},
};

const ShotModel* modelOf(const GameObject& shot)
{
    for (const ShotModel& model : SHOT_MODELS)
        if (model.is(shot)) return &model;
    return nullptr;
}

} // namespace

void findBeamers(const GameController& gc, std::set<const void*>& beamers)
{
    if (gc.enemyShotLayer)
        for (ZeqBase* c = gc.enemyShotLayer->getFirstChild(); c; c = static_cast<ZeqBase*>(c->next))
            if (auto* taper = dynamic_cast<const BulletTaper*>(c))
                if (auto* owner = dynamic_cast<const Enemy*>(taper->referenceObject.get())) beamers.insert(owner);
    if (gc.lowEffectLayer)
        for (ZeqBase* c = gc.lowEffectLayer->getFirstChild(); c; c = static_cast<ZeqBase*>(c->next))
            if (auto* warning = dynamic_cast<const ScrollingBeam*>(c))
                if (auto* owner = dynamic_cast<const Enemy*>(warning->followed.get())) beamers.insert(owner);
}

void ThreatWatch::see(const void* object, const V3& at, float radius, double dt, float margin)
{
    Seen now{at, V3()};
    if (auto it = seen.find(object); it != seen.end()) {
        if (dt > 0.0) {
            const float step = static_cast<float>(1.0 / dt);
            now.velocity = V3((at.x - it->second.at.x) * step, (at.y - it->second.at.y) * step, 0.0f);
            // An object put somewhere new, or a new one where an old one was, is not moving.
            if (length(now.velocity.x, now.velocity.y) > TOP_THREAT_SPEED) now.velocity = V3();
            now.turn = turnBetween(it->second.velocity, now.velocity, step);
        } else {
            now.velocity = it->second.velocity;
            now.turn = it->second.turn;
        }
    }
    seenNow[object] = now;
    threats.push_back(Threat{at, now.velocity, radius, margin});
}

bool ThreatWatch::startsAfresh(const GameController& gc) const
{
    return &gc != lastWorld || gc.time < lastTime;
}

const std::vector<Threat>& ThreatWatch::look(const GameController& gc, const void* shotAt)
{
    if (startsAfresh(gc)) {
        seen.clear();
        lastTime = gc.time;
        lastWorld = &gc;
    } else if (gc.time == lastTime && !threats.empty()) {
        return threats;
    }
    const double dt = gc.time - lastTime;
    threats.clear();
    seenNow.clear();
    shots.clear();
    if (gc.enemyShotLayer) {
        for (ZeqBase* c = gc.enemyShotLayer->getFirstChild(); c; c = static_cast<ZeqBase*>(c->next)) {
            auto* shot = dynamic_cast<const GameObject*>(c);
            if (!shot || shot->bDead) continue;
            const ShotModel* model = modelOf(*shot);
            shots.push_back(ShotSeen{shot, model});
            if (!shot->bIntangible) see(shot, shot->position, model ? model->reach(*shot) : SHOT_RADIUS, dt);
        }
    }
    // The circles an enemy crashes into the ship with, also those just beyond the view: the server
    // tests them once they are in it.
    forEachEnemyCircle(gc, [&](const CollisionCircle& circle) {
        // A bomb the ship sets off is shot from close below, with a body's room.
        const bool bShotAt = circle.owner == shotAt && dynamic_cast<const Bomb*>(circle.owner);
        see(&circle, circle.position, circle.radius, dt, bShotAt ? BODY_MARGIN : bodyMargin(circle));
        threats.back().bBody = true;
        followSpin(circle, threats.back());
        if (ridesCurve(circle.owner)) turnWith(threats.back(), seenNow[&circle].turn);
    });
    // Beams hurt along their whole length: fences that are on or about to be, the enemies' taper
    // beams, opening or open, and those about to be fired where a warning shows.
    if (gc.enemyLayer) lookForBeams(gc.enemyLayer, dt);
    lookForWarnings(gc, dt);
    lookForArcs(gc, dt);
    if (gc.enemyLayer) lookForBallCannons(gc.enemyLayer, dt);
    // Shots that hurt beyond their body: taper beams, grenades where they will blow up, knives.
    const ShotModel::Sight sight{gc.visibleArea, BulletGrenade::floorOf(gc.visibleArea.bottom, gc.pixelScale)};
    for (const ShotSeen& s : shots) {
        if (!s.model) continue;
        const ShotModel::Beyond beyond = s.model->beyond(*s.shot, sight);
        if (const std::optional<ShotModel::Beam>& b = beyond.beam)
            seeBeam(b->key, b->from, b->angle, b->length, b->nearHalf, b->spread, dt);
        if (beyond.blast) threats.push_back(*beyond.blast);
    }
    seen.swap(seenNow);
    lastTime = gc.time;
    return threats;
}

void ThreatWatch::seeBeam(const void* object, const V3& from, float angle, float length, float nearHalf, float spread,
                          double dt)
{
    const int32_t count = std::min(static_cast<int32_t>(std::max(length, 0.0f) / BEAM_SAMPLE) + 1, MAX_BEAM_SAMPLES);
    const float dx = std::cos(angle);
    const float dy = std::sin(angle);
    for (int32_t i = 0; i < count; ++i) {
        const float d = BEAM_SAMPLE * static_cast<float>(i);
        // Each point keeps a key of its own so that its movement is told from frame to frame.
        see(static_cast<const char*>(object) + i, V3(from.x + d * dx, from.y + d * dy, 0.0f), nearHalf + d * spread,
            dt);
    }
}

void ThreatWatch::lookForBeams(const ZeqBase* parent, double dt)
{
    for (ZeqBase* c = parent->getFirstChild(); c; c = static_cast<ZeqBase*>(c->next)) {
        if (c->bDead) continue;
        if (auto* fence = dynamic_cast<const Fence*>(c);
            fence && (fence->state == Fence::ON || fence->isHumming() || fenceWarns(*fence)))
            seeBeam(fence, fence->position, fence->rotation.z, fence->beamLength, SHOT_RADIUS, 0.0f, dt);
        lookForBeams(c, dt);
    }
}

void ThreatWatch::lookForWarnings(const GameController& gc, double dt)
{
    // The warnings are drawn on the client only, like the safe zone's ring.
    if (!gc.lowEffectLayer) return;
    const float reach = length(gc.visibleArea.right - gc.visibleArea.left, gc.visibleArea.top - gc.visibleArea.bottom);
    for (ZeqBase* c = gc.lowEffectLayer->getFirstChild(); c; c = static_cast<ZeqBase*>(c->next)) {
        auto* warning = dynamic_cast<const ScrollingBeam*>(c);
        if (!warning || warning->bDead) continue;
        seeBeam(warning, warning->position, warning->rotation.z, reach, WARNED_BEAM_WIDTH * 0.5f + SHOT_RADIUS,
                std::sin(WARNED_BEAM_APERTURE) * 0.5f, dt);
    }
}

void ThreatWatch::lookForArcs(const GameController& gc, double dt)
{
    // An electric arc stands where it was fired for its whole life and hurts along its band while
    // it burns: the ship keeps out of it from the moment it shows, as it fades in.
    if (!gc.enemyShotLayer) return;
    for (ZeqBase* c = gc.enemyShotLayer->getFirstChild(); c; c = static_cast<ZeqBase*>(c->next)) {
        auto* arc = dynamic_cast<const BulletElectricityArc*>(c);
        if (!arc || arc->bDead) continue;
        seeBeam(arc, arc->position, arc->travelAngle, arc->length, arc->hitWidth * 0.5f + SHOT_RADIUS, 0.0f, dt);
    }
}

void ThreatWatch::lookForBallCannons(const ZeqBase* parent, double dt)
{
    // While it sweeps, the space ship that fires aimed energy balls fires one every few seconds
    // from its mouth, each as wide as the ship's room to dodge, towards the ship but never far off
    // its firing line: one that leaves the mouth with the ship in front of it is a hit before the
    // ship can move. The ship keeps out of the first stretch of that cone and shoots the hull from
    // beside it; further on a ball is dodged like any shot.
    constexpr float BALL_REACH = BulletEnergyBall::REACH_PER_SCALE * BossMothership::BALL_SCALE;
    const float spread = std::tan(BossMothership::BALL_REACH);
    for (ZeqBase* c = parent->getFirstChild(); c; c = static_cast<ZeqBase*>(c->next)) {
        auto* boss = dynamic_cast<const BossMothershipVariant*>(c);
        if (!boss || boss->bDead || boss->timedKind != BossMothership::FIRE_ENERGY_BALL ||
            boss->state != boss->movingState)
            continue;
        const size_t first = threats.size();
        seeBeam(boss, boss->position, boss->firingAngle(), BALL_CANNON_REACH, BALL_REACH + SHOT_RADIUS, spread, dt);
        // The cone's points lie a sample apart, each far wider than that: together they stand for
        // one ball that may be fired, which must not outweigh the hull the ship would crash into.
        for (size_t i = first; i < threats.size(); ++i)
            threats[i].weight = std::fmin(BEAM_SAMPLE / (2.0f * threats[i].radius), 1.0f);
    }
}

} // namespace Autopilot
