// The editor object that creates objects of the game when a trigger point fires it, and keeps
// what it created under each spawn sequence, so that placements spawned together find each
// other's objects by the same index.
//
// The spawn protocol of every subclass, on every peer inside the trigger's call: create the game
// object, register it (the next free id), send its construct calls, then netCallPostReplicate and
// netCallPostReplicateTree, record it under the current sequence and return it; the trigger then
// adds it to getSpawnedObjectList() with netAddChild.
#pragma once

#include "engine/core/object/ZeqBase.h"
#include "game/level/model/EditorObject.h"

#include <cstdint>

class Skin;

// The editor's icon of that name, or none when the icons are not loaded (a tool, a test).
Skin* editorIcon(const UChar* name);

class A99Object : public EditorObject
{
    ZEQ_DECLARE_CLASS();

public:
    A99Object();
    ~A99Object() override;

    // Creates this placement's object of the game (or none) under the spawn sequence, which a
    // subclass may advance. The base is abstract: a fatal error.
    virtual ZeqBase* spawnInGameObject(int32_t& spawnSequence);
    // The list the created objects join. The base has none: a fatal error.
    virtual ZeqBase* getSpawnedObjectList();
    // Whether the class overrides spawnInGameObject: only such a class may be named by a trigger.
    virtual bool canSpawn() const { return false; }

    // Records the object under the sequence: replaces the entry there, or pads with empty entries
    // up to it. A negative sequence is our own fault.
    void runtime_addSpawnedObject(int32_t sequence, ZeqBase* object);
    // The object recorded under the sequence; a sequence not recorded, or an entry that holds
    // nothing, is our own fault.
    ZeqBase* runtime_getSpawnedObject(int32_t sequence);
    // The same without the fatal error: none when nothing is recorded there.
    ZeqBase* findSpawnedObject(int32_t sequence);
    int32_t spawnedCount() const;

    // ObjectRefNode entries, one per spawn sequence.
    ZeqBase spawnedObjects;
};
