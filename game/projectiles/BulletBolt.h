// The plain energy bolt that enemies and bosses fire at the ships: an animated sprite flying
// straight at a constant speed, tinted and scaled per shot, that strikes the first ship circle it
// touches. The layered bolt draws a second, separately tinted sprite over the first. The numbered
// classes only pick the animation.
#pragma once

#include "engine/media/graphics/Renderable.h"
#include "game/projectiles/Bullet.h"

class Texture;

class BulletBolt : public Bullet
{
    ZEQ_DECLARE_CLASS();

public:
    BulletBolt();

    void tick(double time, double dt) override;
    void netSerializeState(Packet& packet) override;
    void netPostReplicate() override;

    void launch(const V3& at, float angle, float launchSpeed, float launchScale, uint32_t colour);
    virtual void local_launch(const V3& at, float angle, float launchSpeed, float launchScale, uint32_t colour);

    // How far beyond a circle the bolt hurts it, in world units: it grows with the sprite.
    float reach() const { return scale.x * REACH_PER_SCALE; }
    static constexpr float REACH_PER_SCALE = 8.0f;

    Texture* skinGroup = nullptr;
    float animSpeed = 1.0f;
    float animPhase;
    float speed = 0.0f;
    // The sprite's scale after replication (the renderable's own scale is `scale`).
    float scaleFactor = 1.0f;

protected:
    // The frame of `group` at the current phase becomes `sprite`'s skin when it differs.
    void showFrame(Renderable& sprite, const Texture* group) const;
};

class BulletBoltLayered : public BulletBolt
{
    ZEQ_DECLARE_CLASS();

public:
    BulletBoltLayered();

    void tick(double time, double dt) override;
    void render() override;
    void netSerializeState(Packet& packet) override;

    void launchLayered(const V3& at, float angle, float launchSpeed, float launchScale, uint32_t colour,
                       uint32_t frontColour);
    virtual void local_launchLayered(const V3& at, float angle, float launchSpeed, float launchScale, uint32_t colour,
                                     uint32_t frontColour);

    Texture* frontGroup = nullptr;
    // Drawn over the bolt in the bolt's frame; never culled.
    Renderable frontSprite;
};

class BulletBolt1 : public BulletBoltLayered
{
    ZEQ_DECLARE_CLASS();

public:
    BulletBolt1();
};

class BulletBolt2 : public BulletBoltLayered
{
    ZEQ_DECLARE_CLASS();

public:
    BulletBolt2();
};

class BulletBolt3 : public BulletBolt
{
    ZEQ_DECLARE_CLASS();

public:
    BulletBolt3();
};

class BulletBolt4 : public BulletBolt
{
    ZEQ_DECLARE_CLASS();

public:
    BulletBolt4();
};

class BulletBolt5 : public BulletBolt
{
    ZEQ_DECLARE_CLASS();

public:
    BulletBolt5();
};
