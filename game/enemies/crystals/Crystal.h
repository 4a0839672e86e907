// The crystals: long formations that block shots and ships and are chipped away a piece at a time.
// Their health falls through one damage stage per frame of the sheet "crystal"; each stage shows
// the next frame, switches off one more of the seven circles from the tip inwards and throws
// shards from the piece that broke off. `CrystalScenery` stands where the level places it and
// keeps there as the level camera travels; the cave boss thrusts `CrystalThrown` out of a point
// (CrystalThrown.h).
//
// Construct calls: the target only (Crystal); the placement's editor object id as a signed
// variable-length integer (CrystalScenery). Hit and kill: the enemy's calls under the family's
// names. State after the enemy's: the stage reference health; a scenery crystal then its
// placement's editor object id.
#pragma once

#include "engine/core/text/V3.h"
#include "game/enemies/EnemyDamageStage.h"

#include <cstdint>
#include <functional>

class Texture;

class Crystal : public EnemyDamageStage
{
    ZEQ_DECLARE_CLASS();

public:
    static constexpr int32_t MAX_HEALTH = 6000;
    static constexpr int32_t CIRCLES = 7;

    // As many stages as the sheet has frames (one at least, so that a missing sheet is no fault).
    Crystal();

    // Sender.
    void construct();

    void tick(double time, double dt) override;
    void render() override;
    void local_construct() override;
    void local_onHit(GameObject* attacker, const V3& at, bool killed) override;
    void local_onKilled(GameObject* killer) override;
    ClassRecord* callClass(EnemyCall call) const override;
    void updateDamageStageSkin() override;
    void onDamageStageChanged() override;

    // The crystal's circles in attachment order (circle 0 at the base, 6 at the tip).
    CollisionCircle* circle(int32_t i) const;

    Renderable crystalPart;
    Texture* crystalSheet = nullptr;

protected:
    // Client side: `count` shards from circle i's place (nothing when the crystal has no such circle).
    void throwShards(int32_t i, int count);
};

// What a scenery crystal reads of the level's placement that made it, every tick: the placement
// in level space, its turn and size, its tint, and the camera-rail distance beyond which the
// crystal goes (0: never). The level's crystal placement implements it.
class CrystalPlacement
{
public:
    virtual ~CrystalPlacement() = default;
    virtual V3 getCrystalPosition() const = 0;
    virtual V3 getCrystalRotation() const = 0;
    virtual V3 getCrystalScale() const = 0;
    virtual uint32_t getCrystalColour() const = 0;
    virtual float getDisappearRail() const = 0;
};

class CrystalScenery : public Crystal
{
    ZEQ_DECLARE_CLASS();

public:
    static constexpr int32_t STAGE_POINTS = 2500;
    static constexpr int32_t POINTS = 25000;

    CrystalScenery();

    // Sender: binds the crystal to the placement with that editor object id.
    void construct(int32_t placementUid);

    void tick(double time, double dt) override;
    void netSerializeState(Packet& packet) override;
    void netPostReplicate() override;
    virtual void local_construct(int32_t placementUid);

    CrystalPlacement* getPlacement() const;

    // The loaded level's misc-list object with an editor object id, or null (replaceable, as a test
    // bench has no level file).
    static std::function<ZeqBase*(int32_t uid)> findPlacement;

    ObjectRef placement{this};
    int32_t placementUid = 0;
    bool bSeen = false;

private:
    using Crystal::local_construct;
    void bind(int32_t uid);
};
