// The building blocks wave formations are made of. A wave's `local_createWave` runs on every peer
// inside a call that every peer runs, so each peer builds the formation itself: every object gets
// the next free id in creation order and every call made meanwhile runs on this peer only. A
// formation reads as one block per step, in the order the objects are made (the order is what
// keeps the peers' ids equal):
//
//   spawnWaveObject  create, register, its construct call, publish (the two post-replicate calls)
//   spawnEnemy       the same with the enemy's own construct call
//   spawnGroupLeader an invisible NavEnemy that leads a group and never holds the wave
//   queueNavCommand  create, register, set up, publish, the extra calls, then onto the navigator
//   queueKill        a NavKill onto the navigator (no set-up, not published)
//   placeInLayer     into the controller's enemy layer (enemies, groups, queues) or its back
//                    layer (path runners); members, queued and held objects are in no layer
//   scaled           a fraction of a half visible size, multiplied in double, kept as a float
//
// Group members join with NavEnemy::addMember, queued enemies with the queue's add call, and the
// navigator's set-up (gotoPoint, setOrientation, setLoopMode) and looks are the classes' own calls.
#pragma once

#include "engine/core/object/NetRoleBase.h"
#include "engine/core/object/ZeqBase.h"
#include "engine/core/system/ErrorManager.h"
#include "game/enemies/navigation/Navigator.h"

class GameController;
class NavEnemy;
class NavKill;

namespace wavebuild
{

// Gives the object the current role's next free id.
inline void registerWaveObject(ZeqBase* object)
{
    NetRoleBase* role = NetRoleBase::current();
    ZEQ_ASSERT_TEXT(role != nullptr, "THEROLE!=NULL");
    role->registerObject(object, 0);
}

// Runs the object's post-replication on every peer, then its tree's.
inline void publish(ZeqBase* object)
{
    object->netCallPostReplicate();
    object->netCallPostReplicateTree();
}

// A new T, registered, constructed by `construct(T*)` and published.
template <class T, class Construct> T* spawnWaveObject(Construct&& construct)
{
    T* object = new T;
    registerWaveObject(object);
    construct(object);
    publish(object);
    return object;
}

// An enemy constructed by its own construct call (which makes its navigator).
template <class T> T* spawnEnemy()
{
    return spawnWaveObject<T>([](T* enemy) { enemy->construct(); });
}

// An invisible group leader: neither counted in the statistics nor holding the wave.
NavEnemy* spawnGroupLeader();

// A command of kind C made and set up by `setup(C*)`, published, given `extras(C*)` and queued
// on the navigator, which runs its commands one after the other.
template <class C, class Setup, class Extras> C* queueNavCommand(Navigator* navigator, Setup&& setup, Extras&& extras)
{
    C* command = new C;
    registerWaveObject(command);
    setup(command);
    publish(command);
    extras(command);
    navigator->addCommand(command);
    return command;
}

template <class C, class Setup> C* queueNavCommand(Navigator* navigator, Setup&& setup)
{
    return queueNavCommand<C>(navigator, static_cast<Setup&&>(setup), [](C*) {});
}

// Ends the owner when the navigator reaches it.
NavKill* queueKill(Navigator* navigator);

// Adds the object to the layer on every peer.
void placeInLayer(ZeqBase* object, ZeqBase* layer);

// The controller's layers for formations (of the current role's world).
ZeqBase* enemyLayer();
ZeqBase* enemyBackLayer();

// Half the visible width and height at the controller's zoom at this moment.
float halfVisibleWidth();
float halfVisibleHeight();

// A factor of a half size (1.15 × halfVisibleHeight), multiplied in double and stored as a float,
// so every peer places the formation on the same floats.
inline float scaled(double factor, float halfSize)
{
    return static_cast<float>(factor * static_cast<double>(halfSize));
}

} // namespace wavebuild
