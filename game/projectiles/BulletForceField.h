// An enemy's force field: a textured ring round a fixed point that grows from nothing to a radius,
// stays and shrinks back over a fixed time, humming. In every phase it strikes the first ship
// circle that reaches into its current disc, the hole of the ring included. It ends at the end of
// its time or when the object that made it is gone.
#pragma once

#include "game/effects/LoopingSound.h"
#include "game/projectiles/Bullet.h"

class MeshSkin;
class Quad;
class Sound;

class BulletForceField : public Bullet
{
    ZEQ_DECLARE_CLASS();

public:
    BulletForceField();

    void tick(double time, double dt) override;
    void netSerializeState(Packet& packet) override;
    // Builds the ring mesh; fatal for a class without a reference quad.
    void netPostReplicate() override;

    void launch(ZeqBase* reference, const V3& at, float radius, double launchRate, double launchFade);
    virtual void local_launch(ZeqBase* reference, const V3& at, float radius, double launchRate, double launchFade);

    // The disc's radius now.
    float currentRadius() const;
    // The ring's width: the width factor times the reference quad's height.
    float ringWidth() const;

    Sound* sound = nullptr;
    Quad* classprop_pRefQuad = nullptr;
    float pitch = 1.0f;
    float spin = 0.0f;
    float ringWidthFactor = 1.0f;
    LoopingSound loop;
    ObjectRef referenceObject{this};
    float maxRadius = 0.0f;
    float progress = 0.0f;
    double rate = 0.0;
    double fade = 0.0;

protected:
    void useContent(const UString& soundName, const UString& quadName);
};

class BulletForceFieldElectro : public BulletForceField
{
    ZEQ_DECLARE_CLASS();

public:
    BulletForceFieldElectro();
};

class BulletForceFieldGold : public BulletForceField
{
    ZEQ_DECLARE_CLASS();

public:
    BulletForceFieldGold();
};
