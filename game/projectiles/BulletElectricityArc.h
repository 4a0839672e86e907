// A boss's electric arc: a crackling beam of fixed length standing at a point along one direction.
// It fades in, burns at full strength, fades out and goes; only while it burns does it hurt the
// ships its band touches, on every tick. It ends at once when the object that launched it is gone.
// The sweeping arc also turns from a start angle to a target angle over its life.
#pragma once

#include "engine/media/animation/InterpolatedValue.h"
#include "game/effects/LoopingSound.h"
#include "game/projectiles/Bullet.h"

class ElectricityArcSkin;
class Quad;
class Sound;

class BulletElectricityArc : public Bullet
{
    ZEQ_DECLARE_CLASS();

public:
    BulletElectricityArc();

    void tick(double time, double dt) override;
    void netSerializeState(Packet& packet) override;
    // Builds the arc's skin; fatal for a class without a sprite source.
    void netPostReplicate() override;

    void launch(ZeqBase* launcher, const V3& at, float angle, double launchRate, double launchFade);
    virtual void local_launch(ZeqBase* launcher, const V3& at, float angle, double launchRate, double launchFade);

    // The strength at a progress: rising over the first `fade`, 1 while burning, falling over the
    // last `fade`; `burning` tells the middle phase.
    static float intensity(float progress, double fade, bool* burning);

    ElectricityArcSkin* arcSkin() const;

    Sound* sound = nullptr;
    Quad* classprop_pRefQuad = nullptr;
    float soundPitch = 1.0f;
    float taper = 0.0f;
    float scrollSpeed = 0.0f;
    float length = 0.0f;
    float width = 1.0f;
    float hitWidth = 0.0f;
    // The arc object's x and y scale, set by each class (the renderable's own scale is `scale`).
    float arcScale = 1.0f;
    LoopingSound loop;
    ObjectRef emitter{this};
    float progress = 0.0f;
    double rate = 0.0;
    double fade = 0.0;

protected:
    // The class's sound and sprite source by name; a name the content lacks leaves it unset.
    void useContent(const UString& soundName, const UString& quadName);
};

class BulletElectricityArcSweeping : public BulletElectricityArc
{
    ZEQ_DECLARE_CLASS();

public:
    BulletElectricityArcSweeping();

    void tick(double time, double dt) override;
    void netSerializeState(Packet& packet) override;

    void launchSweeping(ZeqBase* launcher, const V3& at, float startAngle, float targetAngle, double launchRate,
                        double launchFade);
    virtual void local_launchSweeping(ZeqBase* launcher, const V3& at, float startAngle, float targetAngle,
                                      double launchRate, double launchFade);

    InterpolatedValue sweep{0.0f, 6, true};
};

class BulletElectricityArc1 : public BulletElectricityArc
{
    ZEQ_DECLARE_CLASS();

public:
    BulletElectricityArc1();
};

class BulletElectricityArc5 : public BulletElectricityArc
{
    ZEQ_DECLARE_CLASS();

public:
    BulletElectricityArc5();
};

class BulletElectricityArcSweeping1 : public BulletElectricityArcSweeping
{
    ZEQ_DECLARE_CLASS();

public:
    BulletElectricityArcSweeping1();
};
