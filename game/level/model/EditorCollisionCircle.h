// A solid round area of the level. The level-playing wave gives each circle that comes into view
// a counterpart in the game (targetArea), which the collision and counting rules use. A trigger
// must not name it: it spawns nothing itself.
#pragma once

#include "engine/core/object/ObjectRef.h"
#include "game/level/model/A99Object.h"

class EditorCollisionCircle : public A99Object
{
    ZEQ_DECLARE_CLASS();

public:
    // The editing view files the class in the level's collisionList.
    void setHomeList(EditorLevel* level) override;
    EditorCollisionCircle();
    // After EditorObject's: circleRadius.
    void addPropertiesTo(PropertyContainer* container) override;
    // In the editing view: its outline (while hulls are shown or while it is edited).
    void render() override;
    // In the editing view: T held sets the radius to the pointer's distance.
    bool onEvent(ObjectEvent* event) override;

    float circleRadius = 50.0f;
    ObjectRef targetArea{this};
};
