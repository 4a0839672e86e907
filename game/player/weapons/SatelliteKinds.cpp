// The armed satellites' kinds: their shots, animations, ammunition displays and sounds.
#include "game/player/weapons/SatelliteKinds.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/stream/Packet.h"
#include "engine/core/text/GameRandom.h"
#include "engine/media/animation/Easing.h"
#include "engine/media/audio/Sound.h"
#include "engine/media/images/Skin.h"
#include "engine/media/images/Texture.h"
#include "engine/net/NetRole.h"
#include "game/effects/BurstShards.h"
#include "game/effects/SparkEffects.h"
#include "game/player/PlayerInfo.h"
#include "game/projectiles/BulletFlamethrower.h"
#include "game/projectiles/BulletRocket.h"
#include "game/projectiles/BulletStreaks.h"
#include "game/session/GameController.h"
#include "game/shell/Global.h"
#include "game/shell/ResourceLookup.h"

#include <algorithm>
#include <cmath>
#include <numbers>

// Sets up four satellites and carries out their shots and client-side show. A shot arrives through
// local_fire, which runs the base's part, makes the projectile with launchShot and then, on
// drawing peers, updates the displays and sounds. The trigger and firing calls mostly start or
// stop sounds and set a state, which tick turns into animation frames; render then draws the parts
// that tick has placed. barrelCounter and puffCounter decide where shots start or point, so they
// advance outside the client checks and travel in the serialized state: a peer with another count
// would place its shots differently.
ZEQ_REGISTER_CLASS(SatelliteMicrogun, ArmedSatellite);
ZEQ_REGISTER_CLASS(SatelliteFlamethrower, ArmedSatellite);
ZEQ_REGISTER_CLASS(SatelliteFluGun, ArmedSatellite);
ZEQ_REGISTER_CLASS(SatelliteRocket, ArmedSatellite);

namespace
{

// A missing sheet gives an empty list. The body animations test for that before they take a frame
// index modulo the list's size, which would otherwise divide by zero.
std::vector<Skin*> sheetFrames(const char16_t* name)
{
    Texture* sheet = findOptionalTexture(name);
    return sheet ? sheet->skins : std::vector<Skin*>();
}

Sound* soundNamed(const char16_t* name)
{
    return static_cast<Sound*>(findOptionalResource(name));
}

// A point given in the satellite's frame turned by `angle` about `at`.
V3 turned(const V3& at, float angle, float x, float y)
{
    // A plain rotation followed by a shift, with z left alone. For the point (10, 4), angle 0
    // gives at + (10, 4) and a quarter turn gives at + (-4, 10).
    const float c = std::cos(angle), s = std::sin(angle);
    return V3(at.x + c * x - s * y, at.y + s * x + c * y, at.z);
}

// The satellites' sparks and flames go beneath the shots.
void addLowEffect(ZeqBase* effect)
{
    GameControllerView* gc = GameControllerView::current();
    if (gc && gc->lowEffectLayer)
        gc->lowEffectLayer->addChild(effect);
    else
        addLocalEffect(effect);
}

bool drawingPeer()
{
    // The scope ends with this function, so callers get just the answer and do their drawing work
    // outside it.
    ClientScope scope;
    return scope.runs();
}

} // namespace

// Shared by the four local_fire bodies: creates the shot, lets the caller's launch set its start
// and course, then puts it into the game's shot layer. The owner is looked up here and handed to
// launch, which may get null when playerOwner holds no PlayerInfo.
template <class T, class Launch> T* ArmedSatellite::launchShot(Launch&& launch)
{
    NetRoleBase* role = NetRoleBase::current();
    auto* shot = new T;
    // Registration comes first, so the shot is already known to the role when launch and the
    // replicate calls run on it. Without a role it stays unregistered and the remaining steps
    // still run.
    if (role) role->registerObject(shot, 0);
    launch(*shot, playerOwner.as<PlayerInfo>());
    shot->netCallPostReplicate();
    shot->netCallPostReplicateTree();
    auto* gc = dynamic_cast<GameController*>(GameControllerView::current());
    // With no game controller or no shot layer there is nowhere for the shot to fly, so it is
    // deleted instead of being left without a parent.
    if (gc && gc->playerShotLayer)
        gc->playerShotLayer->netAddChild(shot);
    else
        shot->netDelete();
    return shot;
}

// ----- microgun -----

SatelliteMicrogun::SatelliteMicrogun()
    : bodySheet(sheetFrames(u"satelliteMicrogun")), ammoSheet(sheetFrames(u"satelliteMicrogunAmmo"))
{
    satelliteType = 0;
    // The displays follow the satellite anywhere on the screen: never culled.
    ammoIndicator.bSkipVisibility = true;
    muzzleFlash.bSkipVisibility = true;
    ammo = 125;
    spinUpTime = 0.75;
    repeatInterval = 0.095;
    minShotInterval = 0.1;
    if (!bodySheet.empty()) setSkin(bodySheet.front());
    muzzleFlash.setSkin(findOptionalSkin(u"satelliteMicrogunMuzzle:0"));
    // Start, end and current value agree, so the barrels turn at 40 frames a second from the first
    // spin-up. A later spin-down is what moves the value away from 0.025.
    frameTime.from = frameTime.to = 0.025f;
    frameTime.setValue(0.025f);
    flashLevel.setValue(0.0f);
}

int32_t SatelliteMicrogun::barrelOf(int32_t counter)
{
    // The remainders 0, 1, 2, 3 become -1, 0, 1, 2, and the 2 is folded back to 0 so that the
    // middle barrel fires between the two outer ones.
    const int32_t b = (counter % 4) - 1;
    return b == 2 ? 0 : b;
}

void SatelliteMicrogun::netPostReplicate()
{
    // local_fire refreshes the display just when a shot is made, so this call fills it before the
    // first one.
    updateAmmoDisplay(ammoIndicator, ammoSheet);
}

void SatelliteMicrogun::local_fire(const V3& at, float angle)
{
    ArmedSatellite::local_fire(at, angle);
    // Taken before the counter moves on, because the shot and its flash must use the same barrel.
    // With counter 2 this is 1, so the shot starts 10 units ahead and 4 to the side.
    const auto b = static_cast<float>(barrelOf(barrelCounter));
    const V3 muzzle = turned(at, angle, 10.0f, 4.0f * b);
    launchShot<BulletSatelliteMicrogun>(
        [&](BulletSatelliteMicrogun& shot, PlayerInfo* owner) { shot.launch(owner, muzzle, angle, 3000.0f); });
    kick(-8.0f, 4.0f);
    // Must stay above the client check: a peer that draws nothing still has to count its shots to
    // keep the barrel order in step.
    ++barrelCounter;
    if (!drawingPeer()) return;
    updateAmmoDisplay(ammoIndicator, ammoSheet);
    // Given in the satellite's own frame, unlike the shot's muzzle point; tick supplies the
    // satellite's matrix as the post-matrix.
    muzzleFlash.position = V3(20.0f, 4.0f * b, 0.0f);
    muzzleFlash.updateXform();
    // Jumps to a random brightness and then fades towards 0. gameRandom is drawn on drawing peers
    // alone here, so nothing the peers must agree on may depend on it.
    flashLevel.setValue(0.75f + 0.5f * gameRandom.getF());
    flashLevel.moveTo(0.0f, 0.0f);
    if (gameDetailLevel() >= 1 && gameRandom.next() % 10 == 0) {
        if (Skin* spark = findOptionalSkin(u"sparkB:0"))
            addLowEffect(new SparkStreakEffect(spark, 1, turned(at, angle, 20.0f, 4.0f * b), angle,
                                               std::numbers::pi_v<float> / 4.0f, 50.0f, 100.0f, 0.5f, 1.0f, 8.0));
    }
}

void SatelliteMicrogun::local_triggerDown()
{
    if (!drawingPeer()) return;
    // spinState is 0 at rest, 1 while spinning up, 2 while firing and 3 while spinning down. The
    // frame time is sent back to 0.025 because an earlier spin-down may have left it slower.
    spinState = 1;
    spinSound.play(soundNamed(u"satelliteMicrogunSpinUp"), position, 1.0f, 0.0, 1.0f);
    frameTime.moveTo(0.025f, 0.0f);
}

void SatelliteMicrogun::local_triggerUp()
{
    if (!drawingPeer()) return;
    spinState = 0;
    spinSound.stop(0.25);
}

void SatelliteMicrogun::local_startFiring()
{
    if (!drawingPeer()) return;
    fireLoop.play(soundNamed(u"satelliteMicrogunFireLoop"), position, 1.0f, 0.0, 1.0f);
    spinState = 2;
}

void SatelliteMicrogun::local_stopFiring()
{
    if (!drawingPeer()) return;
    spinState = 3;
    // Stretches the frame time from 0.025 to 0.1, so the barrels slow to a quarter of their speed
    // before tick puts them to rest.
    frameTime.moveTo(0.1f, 0.0f);
    fireLoop.stop(0.25);
    playPositionalSound(soundNamed(u"satelliteMicrogunSpinDown"), position, 0.0f, 0.0f);
}

void SatelliteMicrogun::tick(double time, double dt)
{
    ArmedSatellite::tick(time, dt);
    if (!drawingPeer()) return;
    if (spinState != 0) {
        frameTime.tick(time, dt);
        frameTimer += dt;
        // The timer restarts from zero without carrying the excess, so a long tick advances one
        // frame at most. frameDuration is sampled at a frame change, so an eased frame time takes
        // effect from the next frame on.
        if (frameTimer >= frameDuration) {
            frameTimer = 0.0;
            if (!bodySheet.empty()) frameIndex = (frameIndex + 1) % static_cast<int32_t>(bodySheet.size());
            frameDuration = frameTime.value;
            // Tested at a frame change, so a spin-down ends on a whole frame and the sprite keeps
            // showing it.
            if (spinState == 3 && frameTime.progress >= 1.0f) spinState = 0;
        }
        if (!bodySheet.empty()) setSkin(bodySheet[static_cast<size_t>(frameIndex)]);
    }
    if (flashLevel.value > 0.0f) {
        const float level = flashLevel.value;
        // Alpha is clamped but the scale is not: level 1.2 draws fully opaque at 1.2 times the
        // size, level 0.5 at alpha 127 and half the size. Drawing values are set before the level
        // advances, so a new flash shows its full strength once.
        muzzleFlash.color = (static_cast<uint32_t>(255.0f * std::clamp(level, 0.0f, 1.0f)) << 24) | 0x00FFFFFFu;
        muzzleFlash.scale = V3(level, level, 1.0f);
        muzzleFlash.setPostMatrix(xform);
        flashLevel.tick(time, dt);
    }
    followSatellite(ammoIndicator);
    fireLoop.updatePan(position);
}

void SatelliteMicrogun::render()
{
    // Drawn before the body, which therefore covers the flash where they overlap.
    if (flashLevel.value > 0.0f) muzzleFlash.render();
    ArmedSatellite::render();
    ammoIndicator.render();
}

void SatelliteMicrogun::netSerializeState(Packet& packet)
{
    ArmedSatellite::netSerializeState(packet);
    // The base's fields come first and the counter last; both ends of the connection must keep
    // this order. It lets a newly joined peer go on with the right barrel.
    packet.doVarInt(barrelCounter);
}

// ----- flamethrower -----

SatelliteFlamethrower::SatelliteFlamethrower()
    : bodySheet(sheetFrames(u"satelliteFlamethrower")), ammoSheet(sheetFrames(u"satelliteFlamethrowerAmmo"))
{
    satelliteType = 1;
    // The displays follow the satellite anywhere on the screen: never culled.
    ammoIndicator.bSkipVisibility = true;
    ammo = 100;
    spinUpTime = 0.25;
    repeatInterval = 0.095;
    minShotInterval = 0.1;
    // The lowest detail setting doubles the gap between decorative flames, from at most 40 a
    // second to at most 20. The real shots are not affected.
    if (global && global->configuration.detail == 0) puffInterval = 0.05;
    if (!bodySheet.empty()) setSkin(bodySheet.front());
}

void SatelliteFlamethrower::netPostReplicate()
{
    updateAmmoDisplay(ammoIndicator, ammoSheet);
}

void SatelliteFlamethrower::local_fire(const V3& at, float angle)
{
    ArmedSatellite::local_fire(at, angle);
    // Sways the aim by up to 0.05 radians to either side. Counters 0, 1, 2 and 3 give about 0.050,
    // 0.027, -0.021 and -0.049: it looks irregular, yet peers with the same counter get the same
    // angle without drawing a random number.
    const float w = std::cos(static_cast<float>(puffCounter)) * 0.05f;
    launchShot<BulletFlamethrower>(
        [&](BulletFlamethrower& shot, PlayerInfo* owner) { shot.launch(owner, at, angle + w); });
    kick(-2.0f, 4.0f);
    ++puffCounter;
    if (drawingPeer()) updateAmmoDisplay(ammoIndicator, ammoSheet);
}

void SatelliteFlamethrower::local_triggerDown()
{
    if (drawingPeer()) playPositionalSound(soundNamed(u"satelliteFlamethrowerFire"), position, -0.1f, 0.1f);
}

void SatelliteFlamethrower::local_startFiring()
{
    if (!drawingPeer()) return;
    fireLoop.play(soundNamed(u"satelliteFlamethrowerFireLoop"), position, 1.0f, 0.0, 1.0f);
    // Turns on both the body frames and the decorative flames in tick.
    bAnimating = 1;
}

void SatelliteFlamethrower::local_stopFiring()
{
    if (!drawingPeer()) return;
    bAnimating = 0;
    fireLoop.stop(0.5);
}

void SatelliteFlamethrower::tick(double time, double dt)
{
    ArmedSatellite::tick(time, dt);
    if (!drawingPeer()) return;
    if (bAnimating) {
        frameTimer += dt;
        if (frameTimer >= frameDuration) {
            frameTimer = 0.0;
            if (!bodySheet.empty()) {
                frameIndex = (frameIndex + 1) % static_cast<int32_t>(bodySheet.size());
                setSkin(bodySheet[static_cast<size_t>(frameIndex)]);
            }
        }
        puffTimer += dt;
        if (puffTimer >= puffInterval) {
            puffTimer = 0.0;
            if (findOptionalTexture(u"explosion")) {
                const V3 at = turned(position, rotation.z, 20.0f, 0.0f);
                // Uses the shots' sway formula. As the counter has already moved past the last
                // shot, these flames lean the way the next shot will.
                const float centre = rotation.z + std::cos(static_cast<float>(puffCounter)) * 0.05f;
                addLowEffect(new ExplosionSpriteEffect(at.x, at.y, at.z, 300.0f, 350.0f, centre,
                                                       std::numbers::pi_v<float> / 32.0f, 0.75f, 1.25f, 1.0, 1.5));
            }
        }
    }
    followSatellite(ammoIndicator);
    fireLoop.updatePan(position);
}

void SatelliteFlamethrower::render()
{
    ArmedSatellite::render();
    ammoIndicator.render();
}

void SatelliteFlamethrower::netSerializeState(Packet& packet)
{
    ArmedSatellite::netSerializeState(packet);
    // Carries the sway on to a peer that joins later, so its next flame leaves at the same angle
    // as elsewhere.
    packet.doVarInt(puffCounter);
}

// ----- flu gun -----

SatelliteFluGun::SatelliteFluGun()
    : bodySheet(sheetFrames(u"satelliteFlugun")), ammoSheet(sheetFrames(u"satelliteFlugunAmmo"))
{
    satelliteType = 2;
    // The displays follow the satellite anywhere on the screen: never culled.
    ammoIndicator.bSkipVisibility = true;
    ammo = 15;
    spinUpTime = 0.0;
    repeatInterval = 1.0;
    minShotInterval = 0.35;
    if (!bodySheet.empty()) setSkin(bodySheet.front());
}

void SatelliteFluGun::netPostReplicate()
{
    updateAmmoDisplay(ammoIndicator, ammoSheet);
}

void SatelliteFluGun::local_fire(const V3& at, float angle)
{
    ArmedSatellite::local_fire(at, angle);
    const V3 muzzle = turned(at, angle, 20.0f, 0.0f);
    launchShot<BulletFluGlop>(
        [&](BulletFluGlop& shot, PlayerInfo* owner) { shot.launch(owner, muzzle, angle, 256.0f); });
    kick(-8.0f, 2.0f);
    if (!drawingPeer()) return;
    updateAmmoDisplay(ammoIndicator, ammoSheet);
    playPositionalSound(soundNamed(u"satelliteFluGunFire"), at, -0.25f, 0.25f);
}

void SatelliteFluGun::local_startFiring()
{
    if (!drawingPeer()) return;
    fireLoop.play(soundNamed(u"satelliteFluGunFireLoop"), position, 1.0f, 0.0, 1.0f);
    bLooping = 1;
}

void SatelliteFluGun::local_stopFiring()
{
    if (!drawingPeer()) return;
    bLooping = 0;
    fireLoop.stop(0.25);
}

void SatelliteFluGun::tick(double time, double dt)
{
    ArmedSatellite::tick(time, dt);
    if (!drawingPeer()) return;
    // While looping, the phase wraps once a second, the same length as repeatInterval. After
    // firing stops it runs on to 1 and stays there, so the movement finishes instead of breaking
    // off.
    animPhase = bLooping ? static_cast<float>(std::fmod(static_cast<double>(animPhase) + dt, 1.0))
                         : std::min(animPhase + static_cast<float>(dt), 1.0f);
    // Folds the phase into a rise and a fall, playing the sheet forwards and then backwards. With
    // 8 frames, phase 0.25 shows frame 4, phase 0.5 would give 8 and is held to 7, and phase 1
    // rests on frame 0.
    const float p = animPhase < 0.5f ? animPhase : 1.0f - animPhase;
    if (!bodySheet.empty()) {
        const auto n = static_cast<int32_t>(bodySheet.size());
        const int32_t frame = std::min(static_cast<int32_t>(static_cast<float>(n) * 2.0f * p), n - 1);
        setSkin(bodySheet[static_cast<size_t>(frame)]);
    }
    followSatellite(ammoIndicator);
    fireLoop.updatePan(position);
}

void SatelliteFluGun::render()
{
    ArmedSatellite::render();
    ammoIndicator.render();
}

// ----- rocket -----

SatelliteRocket::SatelliteRocket()
{
    satelliteType = 3;
    ammo = 3;
    spinUpTime = 0.0;
    // Far longer than a press is likely to last, so holding the trigger gives one rocket.
    repeatInterval = 999.0;
    minShotInterval = 3.0;
    for (Renderable* r : {&rocket1, &rocket2, &rocket3})
        r->setSkin(findOptionalSkin(u"satelliteRocket:0"));
    // Begins with the reload complete, so a new satellite shows its rockets in their final places.
    reload.from = reload.to = 1.0f;
    reload.setValue(1.0f);
}

void SatelliteRocket::local_fire(const V3& at, float angle)
{
    ArmedSatellite::local_fire(at, angle);
    launchShot<BulletRocket>([&](BulletRocket& shot, PlayerInfo* owner) { shot.launch(owner, at, angle, 100.0f); });
    // Restarts the reload, which at 0.33 a second takes about three seconds, in line with
    // minShotInterval.
    reload.setValue(0.0f);
    reload.moveTo(1.0f, 0.0f);
    if (drawingPeer()) playPositionalSound(soundNamed(u"satelliteRocketFire"), position, 0.0f, 0.0f);
}

void SatelliteRocket::tick(double time, double dt)
{
    ArmedSatellite::tick(time, dt);
    if (!drawingPeer()) return;
    reload.tick(time, dt);
    // The rack stands still for the first half of the reload and moves during the second: reload
    // 0.5 gives 0, 0.75 gives 0.5 and 1 gives 1.
    const float t = std::clamp((reload.value - 0.5f) * 2.0f, 0.0f, 1.0f);
    const int32_t remaining = ammo - shotCount;
    struct Place {
        Renderable* sprite;
        V3 from, to;
        float scale;
        uint32_t alpha, grey;
        int32_t hiddenAt;
    };
    // Each rocket starts with the place, size and shade in which the one before it in the table
    // ends. At a shot the remaining sprites jump back one place, which looks as if the front
    // rocket had left, and then slide forward. Change an end value and the next row's start value
    // together, or the jump becomes visible.
    const Place places[3] = {
        {&rocket1, V3(-15.0f, 10.0f, 0.0f), V3(-10.0f, 10.0f, 0.0f), 0.5f * t, static_cast<uint32_t>(255.0f * t), 128u,
         2},
        {&rocket2, V3(-10.0f, 10.0f, 0.0f), V3(-5.0f, -10.0f, 0.0f), 0.5f + 0.25f * t, 255u,
         static_cast<uint32_t>(128.0f + 76.0f * t), 1},
        {&rocket3, V3(-5.0f, -10.0f, 0.0f), V3(0.0f, 0.0f, 0.0f), 0.75f + 0.25f * t, 255u,
         static_cast<uint32_t>(204.0f + 51.0f * t), 0},
    };
    for (const Place& p : places) {
        // With 3 left all are shown, with 2 rocket1 is hidden, with 1 rocket3 alone remains, and
        // with 0 the rack is empty.
        p.sprite->bHidden = remaining <= p.hiddenAt;
        p.sprite->position = easeInterpolate(p.from, p.to, t, 1);
        p.sprite->scale = V3(p.scale, p.scale, 1.0f);
        p.sprite->color = (p.alpha << 24) | (p.grey << 16) | (p.grey << 8) | p.grey;
        p.sprite->setPostMatrix(xform);
    }
}

void SatelliteRocket::render()
{
    ArmedSatellite::render();
    // Back to front, so the nearest and brightest rocket covers those behind it.
    rocket1.render();
    rocket2.render();
    rocket3.render();
}
