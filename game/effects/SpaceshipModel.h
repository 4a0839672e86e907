// The drawn player ship: seven part sprites that share one frame chosen from the bank and heading,
// two side thrusters that grow with the bank, and the exhaust (main flames, a particle stream and,
// under water, air bubbles). Colours and paint jobs travel with the owning ship's state; frames,
// flames and particles are worked out on every peer. The profile form paints itself from the
// current profile for the front end's scenes.
#pragma once

#include "engine/core/object/ObjectRef.h"
#include "engine/media/animation/InterpolatedValue.h"
#include "engine/media/graphics/Renderable.h"

#include <memory>
#include <vector>

class Texture;

class SpaceshipExhaust : public Renderable
{
public:
    struct Particle : Renderable {
        float age = 0.0f;
        uint8_t startAlpha = 255;
        V3 from;
        V3 to;
        float rate = 1.3f;
    };

    SpaceshipExhaust();
    void tick(double time, double dt) override;
    void render() override;
    void setFlameSize(float length, float scale);
    void setColours(UColor main, UColor glow);
    // Every particle hidden at a random age: the stream starts gradually.
    void prewarm();
    void respawn(Particle& particle);
    void netSerializeState(Packet& packet) override;

    std::vector<std::unique_ptr<Particle>> particles;
    int count = 10;
    float flameScaleX = 1.0f;
    float flameScaleY = 1.0f;
    float flameLength = 16.0f;
    float particleSpeed = 100.0f;
    float flameScale = 1.0f;
    Renderable flameMain;
    Renderable flameGlow;
    ZeqBase bubbles;
};

class SpaceshipModel : public Renderable
{
public:
    static constexpr int PARTS = 7;
    enum Part { HULL, COCKPIT, FUSELAGE_PAINT, PODS_PAINT, WING_PAINT, SPECULAR, SPECULAR_OVERLAY };

    SpaceshipModel();
    void tick(double time, double dt) override;
    void render() override;
    void updateXform() override;
    void netSerializeState(Packet& packet) override;
    void netPostReplicate() override;

    void setModel(int32_t newModel);
    // Hull, cockpit, fuselage, pods and wing paint, specular, specular overlay, exhaust main and glow.
    void setColours(const uint32_t colours[9]);
    void setPaintJob(int32_t fuselage, int32_t pods, int32_t wing);
    // Mode 0 follows heading and bank, 1 the bank alone, 2 the heading alone.
    void setBanking(float newBank, int32_t mode);
    // The frame the parts show (-1 before any hull sheet is found).
    int32_t currentFrame() const { return frame; }

    int32_t model = 0;
    Texture* hullSheet = nullptr;
    Texture* cockpitSheet = nullptr;
    Texture* fuselagePaintSheet = nullptr;
    Texture* podsPaintSheet = nullptr;
    Texture* wingPaintSheet = nullptr;
    Texture* specularSheet = nullptr;
    float bank = 0.0f;
    float apparentBank = 0.0f;
    SpaceshipExhaust exhaust;
    Renderable thruster1;
    Renderable thruster2;
    Renderable parts[PARTS];
    int32_t fuselagePaint = 0;
    int32_t podsPaint = 0;
    int32_t wingPaint = 0;

private:
    void showFrame();
    int32_t frame = -1;
};

class ProfileSpaceshipModel : public SpaceshipModel
{
public:
    ProfileSpaceshipModel();
    void tick(double time, double dt) override;

    InterpolatedValue flameScale{4.0f, 1, true};
    float spin = 0.0f;
    ObjectRef follower{this};
    V3 followerOffset;
};

// Under water (background mode 2) the exhaust and thrusters change; decided by the running game.
bool spaceshipUnderWater();
