// The large egg the waves fly through their formations. It cracks a frame further at each damage
// stage, spins when shots strike it off centre (the server decides the spin and tells the
// clients), and may hold a creature inside, intangible, until it breaks: the creature then joins
// the game where the shell broke, and an optional floating coin drifts down the screen. A shell
// removed without breaking takes what it holds with it. The bonus kind always drops a coin too.
//
// Construct call, after the target: scale as a 16-bit float, floatingCoinType as a variable-length
// integer. Contents call: the held object (or none) as an object reference. Spin call (to the
// clients): the rotation angle and spinRate as 16-bit floats.
// State after the enemy's: full health as a variable-length integer, the contents reference,
// spinRate as a 16-bit float, floatingCoinType as a variable-length integer.
#pragma once

#include "engine/core/object/ObjectRef.h"
#include "game/enemies/EnemyDamageStage.h"

#include <cstdint>
#include <functional>

class Texture;

class EggShell : public EnemyDamageStage
{
    ZEQ_DECLARE_CLASS();

public:
    EggShell();
    // Whatever the shell still holds goes with it.
    ~EggShell() override;

    // Senders: the first two run on every peer, the spin on the clients.
    void construct(float scale, int32_t coinType);
    void setContents(GameObject* object);
    void setSpin(float angle, float rate);

    using EnemyDamageStage::local_construct;
    virtual void local_construct(float scale, int32_t coinType);
    void local_setContents(GameObject* object);
    void local_setSpin(float angle, float rate);

    void tick(double time, double dt) override;
    void netSerializeState(Packet& packet) override;
    void netPostReplicate() override;
    void local_onHit(GameObject* attacker, const V3& at, bool killed) override;
    void local_onKilled(GameObject* killer) override;
    void updateDamageStageSkin() override;
    void onDamageStageChanged() override;
    ClassRecord* callClass(EnemyCall call) const override;
    // What the shell holds lives outside the object tree until the break.
    void forEachHeldObject(const std::function<void(ZeqBase*)>& visit) const override;

    GameObject* getContents() const;
    // The frequency offset of the crack at the current stage: 0.15 after the first crack, falling
    // by 0.4 towards the last stage.
    float crackPitch() const;

    Texture* shellSheet;
    // A reference, so that a creature deleted first (at the end of a wave, or by the server) is
    // simply no longer held.
    ObjectRef contents{this};
    // Radians per second; positive turns the rotation angle up.
    float spinRate = 0.0f;
    int32_t floatingCoinType = 0;
};

class EggShellBonus : public EggShell
{
    ZEQ_DECLARE_CLASS();

public:
    EggShellBonus();
};
