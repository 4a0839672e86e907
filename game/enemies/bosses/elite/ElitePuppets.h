// The two elite creature bosses as puppets: a body, a head running through its frames, two bent
// limbs and two swinging limbs (SpecialNeeds adds a body overlay that wobbles in an 8 x 8 wave),
// all drawn at the puppet's origin and placed by its world matrix, so the sheet frames' origins
// decide where each part sits. A walk cycle bobs and squashes the figure, the limbs swing with
// it, a hit shakes it and scatters feathers, and a kill bursts it and clears every enemy shot.
// Neither moves nor attacks on its own: the armed subclasses add the script and the attacks.
//
// Construct call: the target only. The hit and kill calls are the enemy's under each class's
// own names. State after the enemy's: the walk phase as a 16-bit float.
#pragma once

#include "engine/core/text/UColor.h"
#include "engine/media/graphics/Renderable.h"
#include "game/enemies/Enemy.h"

#include <cstdint>
#include <limits>

class BendQuad;
class MeshSkin;
class Texture;

// What tells the two puppets apart: their sheets, damage masks, limb motion, sounds and death.
struct ElitePuppetLook {
    const char16_t* className;
    const char16_t* body;
    const char16_t* overlay; // none for SpecialForces
    const char16_t* bentLimb;
    const char16_t* swingLimbs[2];
    const char16_t* head;
    uint32_t weakKinds;
    uint32_t resistedKinds;
    // SpecialForces faces along its tilt (orientation 2); SpecialNeeds turns a quarter turn back
    // when its navigator faces its direction of travel.
    bool bTiltOrientation;
    // SpecialNeeds: the second bent limb moves against the first and both swinging limbs sway
    // together.
    bool bMirroredMotion;
    const char16_t* stepSounds[2]; // none for SpecialNeeds
    float pluckPitch[2];
    // The death burst: `sparkBursts` effects of `sparksEach` sparks; colours, the last two drawn
    // at random for each burst when bRandomTail.
    int32_t sparkBursts;
    int32_t sparksEach;
    UColor sparkColours[6];
    bool bRandomTail;
    const char16_t* ring;
    int32_t ringTiling;
    UColor ringColour;
    UColor flareColours[2];
    const char16_t* deathSound;
    float deathPitch[2];
};

// Not a class of the registry: SpecialForces and SpecialNeeds are registered as enemies.
class ElitePuppet : public Enemy
{
public:
    explicit ElitePuppet(const ElitePuppetLook& look);

    void tick(double time, double dt) override;
    // Bent limbs, swinging limbs, body, overlay, head, then the enemy's own drawing.
    void render() override;
    void netSerializeState(Packet& packet) override;
    // Also places every part by the puppet's world matrix.
    void updateXform() override;
    void local_construct() override;
    void local_onHit(GameObject* attacker, const V3& at, bool killed) override;
    void local_onKilled(GameObject* killer) override;
    int32_t fullHealth() const override { return initialHealth; }

    BendQuad* bentSkin(int32_t i) const;
    MeshSkin* overlaySkin() const;
    // The head frame of a phase in [0, 1) with n frames: floor(n x 2 x min(p, 1 - p)), at most
    // n - 1 (the first frame to the last and back).
    static int32_t headFrame(int32_t n, float phase);
    // The script's log line for a state.
    void logState() const;

    const ElitePuppetLook& look;
    float puppetScale = 1.0f;
    int32_t initialHealth = 0;
    Renderable body;
    Renderable bodyOverlay;
    Renderable bentLimbs[2];
    Renderable swingLimbs[2];
    Texture* headFrames;
    Renderable head;
    float headPhase = 0.0f;
    // 1 right after a hit, falling by 2 a second; rendering peers only.
    float hurt = 0.0f;
    // Physical time of the last feather burst; the first hit always scatters.
    double lastFeatherTime = -std::numeric_limits<double>::infinity();
    float walkPhase = 0.0f;
    // Game seconds since construction, for the state log.
    double age = 0.0;

private:
    void buildOverlay();
    void animateParts(double time, double dt, float c);
};

class SpecialForces : public ElitePuppet
{
    ZEQ_DECLARE_CLASS();

public:
    SpecialForces();
    // Sender.
    void construct();
    ClassRecord* callClass(EnemyCall call) const override;
};

class SpecialNeeds : public ElitePuppet
{
    ZEQ_DECLARE_CLASS();

public:
    SpecialNeeds();
    // Sender.
    void construct();
    ClassRecord* callClass(EnemyCall call) const override;
};
