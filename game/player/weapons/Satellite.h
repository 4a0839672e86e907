// A companion pod: it floats and bounces inside the visible area with a glow until a ship docks
// it; docked, it follows its dock with eased motion; flung away again it floats once more and
// expires after 15 s afloat.
#pragma once

#include "engine/media/animation/InterpolatedValue.h"
#include "engine/media/animation/InterpolatedVector.h"
#include "engine/media/graphics/Vertex.h"
#include "game/level/GameObject.h"

class Satellite : public GameObject
{
    ZEQ_DECLARE_CLASS();

public:
    static constexpr int32_t TYPE_COUNT = 4;
    static constexpr double AFLOAT_TIME = 15.0;

    Satellite();
    ~Satellite() override;

    // A new, unregistered satellite of type 0-3 (null when its class is not part of the program);
    // fatal for any other type.
    static Satellite* createByType(int32_t type);

    void tick(double time, double dt) override;
    void render() override;
    void netSerializeState(Packet& packet) override;
    virtual void local_spawn(float x, float y);

    // Bodies.
    void local_installOnDock(Renderable* newDock);
    void local_setOffset(float value, float parameter);
    void local_setMotion(float x, float y, float vx, float vy);
    void local_expire();

    // Senders (every peer).
    void spawn(float x, float y);
    void installOnDock(Renderable* newDock);
    void setOffset(float value, float parameter);
    void setMotion(const V3& at, const V3& newVelocity);
    void expire();

    // Server: turns the velocity back inside the rectangle where the satellite has crossed an
    // edge moving outwards; true when it did.
    bool bounceInside(const FloatRect& area);

    int32_t armedFlag = 0;
    int32_t satelliteType = 0;
    // The ship's dock part it is installed on; clear while afloat.
    ObjectRef dock{this};
    InterpolatedVector dockPosition{3, 1.0f};
    InterpolatedValue dockBlend{1.0f, 3, false};
    float forwardOffset = 0.0f;
    float offsetParameter = 0.0f;
    bool bWrapAngle = false;
    V3 velocity;
    double lifetime = AFLOAT_TIME;
    // Drawn only while afloat.
    Renderable* glow;

    Renderable* getDock() const { return dynamic_cast<Renderable*>(dock.get()); }
    // The kind of dock it fits: the armed satellites set 1, the base 0.
    int32_t dockType() const { return armedFlag; }

private:
    GameObject* ownerShip() const;
};
