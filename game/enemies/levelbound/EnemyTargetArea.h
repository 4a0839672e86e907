// The play area's twin of one solid circle of the loaded level (a collision circle of its
// collision list): one obstacle circle of the level circle's radius in both of the controller's
// circle lists, so that the ships' shots and crashes and the creatures' shots all meet it, while
// area damage and pickups pass it by. It takes no damage, follows the level circle as the level
// camera travels and is removed by the server once the circle lies wholly outside the view. The
// level-playing wave makes one for each collision circle that comes into view without one.
//
// Construct call, after the target:  the circle's editorObjectUID (signed variable-length integer).
// State after the world object's:    the same UID.
#pragma once

#include "engine/core/object/ObjectRef.h"
#include "game/level/GameObject.h"

#include <cstdint>

class EditorCollisionCircle;

class EnemyTargetArea : public GameObject
{
    ZEQ_DECLARE_CLASS();

public:
    EnemyTargetArea();

    // The creation a level's wave makes for a circle in view, in its order: registered, the
    // construct call, both post-replicate calls, into `container`; the circle then names it as
    // its twin. Server code.
    static EnemyTargetArea* spawnFor(EditorCollisionCircle* circle, ZeqBase* container);

    // Sender (every peer runs the body).
    void construct(int32_t uid);
    virtual void local_construct(int32_t uid);

    void tick(double time, double dt) override;
    // The level designer's icon, in the debug view only.
    void render() override;
    void netSerializeState(Packet& packet) override;
    // Both circle lists take its circle.
    void netPostReplicate() override;

    EditorCollisionCircle* getCircle() const;
    // Whether a circle at (x, y) of that radius lies wholly outside the rectangle (touching is in).
    static bool isWhollyOutside(float x, float y, float radius, float left, float top, float right, float bottom);

    ObjectRef editorCircle{this};
    int32_t editorCircleUid = -1;
};
