// The space-ship boss's attack routine: the twelve kinds of its fire call. Every peer runs the call
// and makes the shots and creatures of the attack itself, from the boss's own launch points and
// the shared generator's draws in a fixed order; the looks are made only where they are drawn.
#include "engine/core/text/GameRandom.h"
#include "engine/media/effects/BurstEffects.h"
#include "engine/media/effects/FlareFlash.h"
#include "engine/media/images/Quad.h"
#include "engine/net/NetRole.h"
#include "game/effects/EnergyPullFlare.h"
#include "game/effects/ScrollingBeam.h"
#include "game/effects/ScrollingQuad.h"
#include "game/enemies/bosses/mothership/BossMothership.h"
#include "game/enemies/creatures/CreatureKit.h"
#include "game/enemies/creatures/Egg5.h"
#include "game/enemies/creatures/QuoblinVariants.h"
#include "game/enemies/creatures/Quobling.h"
#include "game/enemies/hazards/Feather.h"
#include "game/enemies/navigation/NavCurveCommands.h"
#include "game/enemies/navigation/NavHoldCommands.h"
#include "game/enemies/navigation/Navigator.h"
#include "game/player/PlayerInfo.h"
#include "game/projectiles/BulletBolt.h"
#include "game/projectiles/BulletElectricityArc.h"
#include "game/projectiles/BulletEnergyBall.h"
#include "game/projectiles/BulletTaper.h"
#include "game/session/GameController.h"
#include "game/session/GameHelpers.h"
#include "game/session/MyRootObject.h"
#include "game/shell/ResourceLookup.h"

#include <algorithm>
#include <cmath>

namespace
{

constexpr float PI = creature::PI;

// The cannon: its charge point and mouth in the boss's own frame, the charge flare's colours,
// growth, fade, seconds and size, and the arc's rate and fade.
constexpr float CHARGE_Y = -225.0f;
constexpr float MOUTH_Y = -190.0f;
constexpr UColor CHARGE_STREAKS = 0xc0f34e42u;
constexpr UColor CHARGE_FLARE = 0xc0fea85du;
constexpr double ARC_RATE = 0.2;
constexpr double ARC_FADE = 0.05;
constexpr UColor CANNON_FLASH = 0xfffea85du;
// Flash size per unit of zoom and age per second (it lasts 5 s); the long tremble while it burns.
constexpr float CANNON_FLASH_SIZE = 6.0f;
constexpr double CANNON_FLASH_RATE = 0.2;
constexpr float CANNON_SHAKE = 0.02f;
constexpr float CANNON_SHAKE_TIME = 5.0f;

// The feather swarm: 20 feathers just beyond the boss's edge.
constexpr int32_t FEATHERS = 20;

// Eggs from the tubes: units a second and size; the puff of sparks at the tube.
constexpr float EGG_SPEED = 200.0f;
constexpr float EGG_SIZE = 5.0f;

// The bolt fan and the creatures leave from an ellipse under the hull: 200 by 100 units, 90 below.
constexpr int32_t FAN_BOLTS = 8;
constexpr float FAN_SPREAD = 0.32f * PI;
constexpr float FAN_RX = 200.0f;
constexpr float FAN_RY = 100.0f;
constexpr float FAN_Y = -90.0f;
constexpr float BOLT_SPEED = 256.0f;
constexpr float BOLT_SCALE = 2.0f;
constexpr UColor BOLT_COLOUR = 0xff0080ffu;

// The creatures: four a volley, swaying along a curve to beyond the opposite edge.
constexpr int32_t CREATURES = 4;
constexpr float CREATURE_SPEED = 300.0f;
constexpr float SWAY_AMPLITUDE = 20.0f;
constexpr double SWAY_RATE = PI;
constexpr float SWAY_FOLLOW = 0.25f;
constexpr float CREATURE_TANGENT = 400.0f;
constexpr int32_t ARMOURED_BODY = 2;
constexpr uint32_t BODY_FRAMES = 48;
constexpr int32_t LOOK_AT_PLAYER = 2;
// The armoured ones leave the view enlarged by this much on every side.
constexpr float EXIT_MARGIN = 50.0f;

// The warning beams: scroll, anchor (middle of the left edge), colour, seconds.
constexpr float WARNING_SCROLL = -0.25f;
constexpr int WARNING_ANCHOR = 4;
constexpr UColor WARNING_COLOUR = 0xffff99ffu;
constexpr double STAGGERED_WARNING_TIME = 1.0;
constexpr double STAGGER = 0.25;
constexpr double WARNING_TIME = 2.0;

// The taper beams and their flashes.
constexpr float TAPER_APERTURE = PI / 16.0f;
constexpr double TAPER_RATE = 1.0;
constexpr double TAPER_FADE = 0.25;
constexpr float TAPER_FLASH_SIZE = 3.0f;
constexpr double TAPER_FLASH_RATE = 1.0;

constexpr float BALL_SPEED = 256.0f;
constexpr UColor BALL_COLOUR = 0xffffffffu;
constexpr float BALL_SHAKE = 0.1f;
constexpr float BALL_SHAKE_TIME = 1.0f;

void fileShot(ZeqBase* shot)
{
    shot->netCallPostReplicate();
    shot->netCallPostReplicateTree();
    if (GameControllerView* gc = GameControllerView::current(); gc && gc->enemyShotLayer)
        gc->enemyShotLayer->netAddChild(shot);
}

template <class T> T* registered(T* object)
{
    if (NetRoleBase* role = NetRoleBase::current()) role->registerObject(object, 0);
    return object;
}

float zoomOf(const GameController* gc)
{
    return gc ? gc->zoom : 1.0f;
}

} // namespace

void BossMothership::local_fire(const V3& at, int32_t kind)
{
    GameController* gc = gameController();
    const float zoom = zoomOf(gc);
    const float hw = halfWidth();
    const float hh = halfHeight();
    const float ahead = firingAngle();
    // One tube's taper beam and flash, along the tube's aim.
    auto taper = [&](int32_t side, int32_t i) {
        const V3 tube = bossPoint(tubeOffset(side, i).x, tubeOffset(side, i).y);
        auto* beam = registered(new BulletTaperPink);
        beam->launch(this, tube, ahead + aimOffsets[2 * i + side], TAPER_APERTURE, TAPER_RATE, TAPER_FADE);
        fileShot(beam);
        if (ClientScope scope; scope.runs())
            addLocalEffect(new FlareFlash(findOptionalSkin(u"flareSmall:0"), tube, WARNING_COLOUR,
                                          TAPER_FLASH_SIZE * zoom, TAPER_FLASH_RATE));
    };
    // The warning beam of every tube, tube pair i shown `stagger` x i seconds late.
    auto warnings = [&](double lifetime, double stagger) {
        ClientScope scope;
        auto* source = dynamic_cast<Quad*>(findOptionalSkin(u"warningBeam:0"));
        if (!scope.runs() || !gc || !gc->lowEffectLayer || !source) return;
        for (int32_t side = 0; side < 2; ++side)
            for (int32_t i = 0; i < TUBES_PER_SIDE; ++i) {
                auto* beam = new ScrollingBeam(WARNING_SCROLL, source);
                beam->follow(this);
                beam->quad()->setLength(static_cast<float>(gameScreenWidth()));
                beam->quad()->setOriginAnchor(WARNING_ANCHOR);
                beam->position = bossPoint(tubeOffset(side, i).x, tubeOffset(side, i).y);
                beam->rotation = V3(0.0f, 0.0f, ahead + aimOffsets[2 * i + side]);
                beam->setScaleXY(zoom);
                beam->lifetime = lifetime;
                beam->delay = stagger * static_cast<double>(i);
                beam->color = WARNING_COLOUR;
                beam->updateXform();
                gc->lowEffectLayer->addChild(beam);
            }
    };
    // A creature's way from the launch ellipse at angle a to E, then its end.
    auto sendAlong = [&](Enemy* creature, float a, const V3& end) {
        const V3 start = bossPoint(FAN_RX * std::cos(a), FAN_RY * std::sin(a) + FAN_Y);
        const float b = a + rotation.z;
        const V3 tangent(CREATURE_TANGENT * std::cos(b), CREATURE_TANGENT * std::sin(b), 0.0f);
        auto* sway = registered(new NavCurveSine);
        sway->setup(CREATURE_SPEED, false, SWAY_AMPLITUDE, SWAY_RATE, creature::sharedRandomF(creature::TWO_PI),
                    SWAY_FOLLOW);
        sway->netCallPostReplicate();
        sway->netCallPostReplicateTree();
        sway->addCurveVertex(start, tangent);
        sway->addCurveVertex(end, tangent);
        Navigator* nav = creature->getNavigator();
        if (nav) nav->addCommand(sway);
        auto* kill = registered(new NavKill);
        kill->netCallPostReplicate();
        kill->netCallPostReplicateTree();
        if (nav) nav->addCommand(kill);
    };
    // A launch angle within 0.16 pi of straight down the boss's own frame.
    auto launchAngle = [] { return creature::sharedRandomF(1.0f) * FAN_SPREAD - FAN_SPREAD / 2.0f - HALF_PI; };

    switch (kind) {
    case FIRE_CHARGE: {
        ClientScope scope;
        if (!scope.runs()) return;
        addLocalEffect(
            new EnergyPullFlare(bossPoint(0.0f, CHARGE_Y), CHARGE_STREAKS, CHARGE_FLARE, 6.0, 1.0, 3.0, 4.0f));
        playPositionalSound(creature::sound(u"chargeWarning2"), at, 0.0f, 0.0f);
        return;
    }
    case FIRE_CANNON: {
        const V3 mouth = bossPoint(0.0f, MOUTH_Y);
        auto* arc = registered(new BulletElectricityArc5);
        arc->launch(this, mouth, ahead, ARC_RATE, ARC_FADE);
        fileShot(arc);
        if (ClientScope scope; scope.runs()) {
            addLocalEffect(new FlareFlash(findOptionalSkin(u"flareBig:0"), mouth, CANNON_FLASH,
                                          CANNON_FLASH_SIZE * zoom, CANNON_FLASH_RATE));
            if (gc) gc->local_shakeCamera(CANNON_SHAKE, CANNON_SHAKE_TIME);
        }
        return;
    }
    case FIRE_FEATHERS:
        for (int32_t n = 0; n < FEATHERS; ++n) {
            const float a = creature::sharedRandomF(0.65f) + 0.35f;
            const float xr = creature::sharedRandomF(1.8f * hw) - 0.9f * hw;
            const float yr = creature::sharedRandomF(1.8f * hh) - 0.9f * hh;
            const float speed = creature::sharedRandomF(150.0f) + 100.0f;
            auto* feather = registered(new FeatherExtra);
            const V3 from(1.1f * hw * static_cast<float>(sideX) + static_cast<float>(sideY) * xr,
                          1.15f * hh * static_cast<float>(sideY) + static_cast<float>(sideX) * yr, 0.0f);
            feather->launch(from, speed, ahead, zoom * a, 0);
            feather->netCallPostReplicate();
            feather->netCallPostReplicateTree();
            netAddChild(feather);
        }
        return;
    case FIRE_EGG_PAIR: {
        const int32_t p = tubePair(volleyCounter);
        ++volleyCounter;
        for (int32_t side = 0; side < 2; ++side) {
            const V3 tube = bossPoint(tubeOffset(side, p).x, tubeOffset(side, p).y);
            Egg5::drop(tube, ahead, EGG_SPEED, EGG_SIZE, false);
            ClientScope scope;
            if (!scope.runs()) continue;
            if (gc && gc->lowEffectLayer)
                gc->lowEffectLayer->addChild(
                    new SparkExplosion(3, tube, 200.0f, ahead, PI / 4.0f, 0xffffffffu, 0.4f, 2.0f, 100.0f));
            playPositionalSound(creature::sound(u"tubePop"), at, 0.25f, 0.25f);
        }
        return;
    }
    case FIRE_BOLT_FAN:
        for (int32_t i = 0; i < FAN_BOLTS; ++i) {
            const float a = static_cast<float>(i + 1) / 9.0f * FAN_SPREAD - FAN_SPREAD / 2.0f - HALF_PI;
            const V3 from = bossPoint(FAN_RX * std::cos(a), FAN_RY * std::sin(a) + FAN_Y);
            auto* bolt = registered(new BulletBolt4);
            bolt->launch(from, headingOffset + a, BOLT_SPEED, BOLT_SCALE, BOLT_COLOUR);
            fileShot(bolt);
            playPositionalSound(creature::sound(u"zap9"), from, 0.0f, 0.0f);
        }
        return;
    case FIRE_SMALL_CREATURES:
        for (int32_t n = 0; n < CREATURES; ++n) {
            const float xr = creature::sharedRandomF(2.0f * hw) - hw;
            const float yr = creature::sharedRandomF(2.0f * hh) - hh;
            const float a = launchAngle();
            const V3 end(-(1.1f * hw * static_cast<float>(sideX) + static_cast<float>(sideY) * xr),
                         -(1.15f * hh * static_cast<float>(sideY) + static_cast<float>(sideX) * yr), 0.0f);
            auto* young = registered(new QuoblingExtra);
            young->construct();
            young->netCallPostReplicate();
            young->netCallPostReplicateTree();
            netAddChild(young);
            sendAlong(young, a, end);
        }
        playPositionalSound(creature::sound(u"zap5"), at, 0.0f, 0.0f);
        return;
    case FIRE_ARMOURED_CREATURES:
        for (int32_t n = 0; n < CREATURES; ++n) {
            const float a = launchAngle();
            const float e = creature::sharedRandomF(1.5f * PI) - 0.75f * PI;
            FloatRect area = gc ? gc->visibleArea : FloatRect{-hw, hh, hw, -hh};
            const V3 centre((area.left + area.right) / 2.0f, (area.top + area.bottom) / 2.0f, 0.0f);
            area = FloatRect{area.left - EXIT_MARGIN, area.top + EXIT_MARGIN, area.right + EXIT_MARGIN,
                             area.bottom - EXIT_MARGIN};
            const V3 end = rayExitPoint(ahead + e, centre, area);
            auto* armoured = registered(new QuoblinArmoredExtra);
            armoured->construct();
            armoured->netCallPostReplicate();
            armoured->netCallPostReplicateTree();
            netAddChild(armoured);
            armoured->setBodySkin(ARMOURED_BODY, static_cast<int32_t>(creature::sharedRandomI(BODY_FRAMES)));
            armoured->setLookMode(LOOK_AT_PLAYER);
            sendAlong(armoured, a, end);
        }
        playPositionalSound(creature::sound(u"zap5"), at, 0.0f, 0.0f);
        return;
    case FIRE_STAGGERED_WARNINGS:
        warnings(STAGGERED_WARNING_TIME, STAGGER);
        return;
    case FIRE_TAPER_PAIR: {
        const int32_t p = tubePair(volleyCounter - 1);
        for (int32_t side = 0; side < 2; ++side)
            taper(side, p);
        return;
    }
    case FIRE_WARNINGS:
        warnings(WARNING_TIME, 0.0);
        return;
    case FIRE_TAPER_BARRAGE:
        for (int32_t side = 0; side < 2; ++side)
            for (int32_t i = 0; i < TUBES_PER_SIDE; ++i)
                taper(side, i);
        return;
    case FIRE_ENERGY_BALL: {
        const V3 mouth = bossPoint(0.0f, MOUTH_Y);
        if (ServerScope scope; scope.runs()) {
            MyRootObject* root = MyRootObject::current();
            PlayerInfo* player = root ? root->findRandomPlayerInfo_local() : nullptr;
            // A player between ships is no target: the cannon sounds, but nothing leaves it.
            const auto* ship = player ? dynamic_cast<GameObject*>(player->ship.get()) : nullptr;
            if (ship) {
                const float towards = std::atan2(ship->position.y - mouth.y, ship->position.x - mouth.x);
                const float d = std::clamp(angleDifference(ahead, towards), -BALL_REACH, BALL_REACH);
                auto* ball = registered(new BulletEnergyBall);
                ball->launch(mouth, ahead + d, BALL_SPEED, BALL_SCALE, BALL_COLOUR);
                fileShot(ball);
            }
        }
        playPositionalSound(creature::sound(u"mothershipCannon"), at, 0.0f, 0.0f);
        if (gc) gc->shakeCamera(BALL_SHAKE, BALL_SHAKE_TIME);
        return;
    }
    default:
        // Damaged or unknown: no attack.
        return;
    }
}
