// The base of the level's navigation-command editors: one object stands for one command of a
// placed enemy's navigator. Its kinds create their runtime command (spawnInGameNavCommandPartial);
// the base then ties the command to the object a placement spawned under the same sequence, and
// gives it its duration and its ramp. Commands are spawned only through a navigator: a trigger
// that names one would find no list to put it in.
#pragma once

#include "engine/core/object/NetRoleBase.h"
#include "engine/core/object/ObjectRef.h"
#include "game/level/model/A99Object.h"

#include <cstdint>

class NavCommand;

class EditorNavCommand : public A99Object
{
    ZEQ_DECLARE_CLASS();

public:
    // The easing types of the engine's animated values, by number; 0 is no ramp.
    static constexpr int32_t INTERPOLATION_COUNT = 18;

    EditorNavCommand();
    // After EditorObject's: pAttachedFormation, duration, influenceInterpolation, influenceRate.
    void addPropertiesTo(PropertyContainer* container) override;

    // The kind's command, then the base's steps: the parent, the duration when >= 0, the ramp when
    // its type is not 0. Each a remote call, so every peer that spawns does the same.
    ZeqBase* spawnInGameObject(int32_t& spawnSequence) override;
    // Creates, registers, sets up and records the kind's command, not yet queued. Abstract in the
    // base: a fatal error.
    virtual NavCommand* spawnInGameNavCommandPartial(int32_t& spawnSequence);
    // Whether the kind makes a command, so that a navigator may name it.
    virtual bool createsCommand() const { return false; }

    // In the editing view: a faint line to the placement the command is attached to.
    void render() override;

    ObjectRef pAttachedFormation{this};
    double duration = -1.0;
    int32_t influenceInterpolation = 0;
    float influenceRate = 1.0f;

protected:
    // The spawn protocol of a kind's command: a new T, registered (the next free id on every
    // peer), set up by `setUp` (its setup call), published, then recorded under the sequence.
    template <class T, class SetUp> T* spawnCommand(int32_t& spawnSequence, SetUp&& setUp)
    {
        auto* made = new T;
        NetRoleBase::current()->registerObject(made, 0);
        setUp(made);
        made->netCallPostReplicate();
        made->netCallPostReplicateTree();
        runtime_addSpawnedObject(spawnSequence, made);
        return made;
    }
};
