// An enemy's taper beam: a textured strip from the firing object along a heading across the whole
// view, opening from nothing to a given angle, staying open and closing again over a fixed time,
// with a looping hum. While fully open it strikes the first ship circle inside its cone, on every
// tick. It ends at the end of its time or when the firing object is gone.
#pragma once

#include "game/effects/LoopingSound.h"
#include "game/projectiles/Bullet.h"

class Quad;
class Sound;

class BulletTaper : public Bullet
{
    ZEQ_DECLARE_CLASS();

public:
    BulletTaper();

    void tick(double time, double dt) override;
    void netSerializeState(Packet& packet) override;
    // Builds the strip; fatal for a class without a reference quad.
    void netPostReplicate() override;

    void launch(ZeqBase* reference, const V3& at, float angle, float aperture, double launchRate, double launchFade);
    virtual void local_launch(ZeqBase* reference, const V3& at, float angle, float aperture, double launchRate,
                              double launchFade);

    // The beam's aperture now, and whether it is fully open.
    float aperture(bool* bOpen) const;
    // The strip's length, near width and far width in the beam's own units.
    void stripShape(float apertureNow, float* stripLength, float* nearWidth, float* farWidth) const;

    Sound* sound = nullptr;
    Quad* classprop_pRefQuad = nullptr;
    float startWidth = 0.0f;
    float scrollSpeed = 0.0f;
    bool bTaperedGrid = false;
    float pitch = 1.0f;
    // The beam's x and y scale (the renderable's own scale is `scale`).
    float beamScale = 1.0f;
    LoopingSound loop;
    float beamLength = 0.0f;
    ObjectRef referenceObject{this};
    float maxAperture = 0.0f;
    float progress = 0.0f;
    double rate = 0.0;
    double fade = 0.0;

protected:
    void useContent(const UString& soundName, const UString& quadName);
};

class BulletTaperBlue : public BulletTaper
{
    ZEQ_DECLARE_CLASS();

public:
    BulletTaperBlue();
};

class BulletTaperGold : public BulletTaper
{
    ZEQ_DECLARE_CLASS();

public:
    BulletTaperGold();
};

class BulletTaperPink : public BulletTaper
{
    ZEQ_DECLARE_CLASS();

public:
    BulletTaperPink();
};

class BulletTaperElectro : public BulletTaper
{
    ZEQ_DECLARE_CLASS();

public:
    BulletTaperElectro();
};

class BulletTaperRings : public BulletTaper
{
    ZEQ_DECLARE_CLASS();

public:
    BulletTaperRings();
};
