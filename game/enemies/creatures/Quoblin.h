// The game's main creature: a flying body in one of several outfits, with flapping wings and a
// head that looks about, drifting along its navigator's path. It recoils and plucks when shot,
// drops eggs down the screen when the server's attack timer says, and bursts into smoke, a
// feather and a squeal when killed. One creature in two hundred carries three gold coins.
//
// State after the enemy's: bodyStyle, faceStyle and bodyFrame as variable-length integers, the
// tint as one byte, lookMode as a variable-length integer. A body style outside 0-2 is damaged
// data, in a copy as in the body-skin call.
#pragma once

#include "engine/media/animation/InterpolatedValue.h"
#include "engine/media/animation/InterpolatedVector.h"
#include "engine/media/graphics/Renderable.h"
#include "game/enemies/Enemy.h"

#include <cstdint>

class SoundGroup;
class Texture;

class Quoblin : public Enemy
{
    ZEQ_DECLARE_CLASS();

public:
    enum BodyStyle : int32_t { BODY_PLAIN = 0, BODY_PILOT = 1, BODY_METAL = 2, BODY_STYLES = 3 };
    enum LookMode : int32_t { LOOK_FIXED = 0, LOOK_RANDOM = 1, LOOK_AT_PLAYER = 2 };
    // The unlockable that dresses the plain body in underwear.
    static constexpr int32_t UNLOCKABLE_UNDERWEAR = 14;

    Quoblin();

    // Senders (every peer runs the bodies).
    void construct();
    void setBodySkin(int32_t style, int32_t frame);
    void setTint(float value);
    void setFace(int32_t style);
    void setLookMode(int32_t mode);

    void local_construct() override;
    void netPostReplicate() override;
    void tick(double time, double dt) override;
    void render() override;
    void netSerializeState(Packet& packet) override;
    void local_onHit(GameObject* attacker, const V3& at, bool killed) override;
    void local_onKilled(GameObject* killer) override;
    // The egg drop.
    void local_fire(const V3& at, int32_t parameter) override;
    ClassRecord* callClass(EnemyCall call) const override;

    void local_setBodySkin(int32_t style, int32_t frame);
    void local_setTint(float value);
    void local_setFace(int32_t style);
    void local_setLookMode(int32_t mode);
    // The body, face and colour the styles, frame and tint give.
    void updateSkinStyle();

    int32_t healthBase = 100;
    int32_t healthPerPlanet = 100;
    int32_t pointsBase = 1000;
    int32_t pointsPerPlanet = 100;
    // Also scales the egg's start offset.
    float baseScale = 1.0f;
    // Wing beats per second.
    float flapRate = 1.0f;
    SoundGroup* hitSounds;
    // Added to the frequency factor of the hit and death sounds.
    float pitchOffset = 0.0f;
    Texture* wingSkins;
    Texture* faceSkins = nullptr;
    int32_t lookMode = LOOK_FIXED;
    // The head's look angle relative to the body.
    InterpolatedValue headAngle{2.0f, 1, true};
    double nextLookTime = 0.0;
    int32_t bodyStyle = BODY_PLAIN;
    uint8_t tint = 255;
    int32_t bodyFrame = 0;
    int32_t faceStyle = 0;
    float flapPhase;
    InterpolatedVector knockbackOffset{3, 4.0f};
    Renderable wings;
    Renderable face;

private:
    // Client side: the head's next look, when its time has come.
    void decideLook(double time);
};
