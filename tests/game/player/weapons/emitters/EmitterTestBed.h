// What the emitter tests share: the weapon bed with enemy targets that note the damage they take
// and can be made to die from it, and the pictures the beams and flashes look up.
#pragma once

#include "engine/core/object/ChildIterator.h"
#include "game/level/CollisionCircle.h"
#include "game/level/GameObject.h"
#include "tests/game/player/weapons/WeaponTestBed.h"

#include <vector>

namespace emittertest
{

using testsupport::Peer;

// A target that notes each damage call; with `bDiesOnHit` the first hit kills it.
class Target : public GameObject
{
    ZEQ_DECLARE_CLASS();

public:
    int32_t takeDamage(GameObject*, int32_t amount, int32_t kindMask, const V3&, CollisionCircle*) override
    {
        hits.push_back({amount, kindMask});
        if (hitLog) ++*hitLog;
        if (bDiesOnHit) bDead = true;
        return amount;
    }
    std::vector<std::pair<int32_t, int32_t>> hits;
    bool bDiesOnHit = false;
    // Counts hits where a target that dies can still be read from (it is deleted once dead).
    int32_t* hitLog = nullptr;
};

struct EmitterTest : weapontest::WeaponPeerTest {
    EmitterTest()
    {
        game->addSprite(u"laser", 256, 64, 4);
        game->addSprite(u"bulletUzi", 128, 16, 2);
        game->addSprite(u"flareSmall", 192, 64, 3);
        for (Peer peer : {Peer::SERVER, Peer::CLIENT})
            game->controller(peer)->zoom = 1.0f;
        mountShip();
        placeShip(V3(0.0f, 0.0f, 0.0f), 0.0f);
    }

    void placeShip(const V3& at, float heading)
    {
        ship.position = at;
        ship.travelAngle = heading;
        ship.rotation = V3(0.0f, 0.0f, heading);
        ship.updateXform();
    }

    // An enemy (or, with bSolid, a level's collision area) with one circle, listed on the server.
    Target* addTarget(const V3& at, float radius, bool bSolid = false)
    {
        Target* target = nullptr;
        game->on(Peer::SERVER, [&] {
            target = new Target;
            target->position = at;
            target->updateXform();
            game->server->registerObject(target, 0);
            auto* circle = new CollisionCircle;
            game->server->registerObject(circle, 0);
            circle->attachTo(target, V3(), radius);
            game->controller(Peer::SERVER)->enemyLayer->netAddChild(target);
        });
        game->frames(2);
        Target* copy = game->copyOn(Peer::SERVER, target);
        copy->addCollisionCirclesTo(game->controller(Peer::SERVER)->enemyCircles);
        if (CollisionCircle* circle = circleOf(copy)) {
            circle->bObstacle = bSolid;
            circle->bInView = true;
        }
        return copy;
    }

    CollisionCircle* circleOf(Target* target) const
    {
        return dynamic_cast<CollisionCircle*>(target->circles.getFirstChild());
    }

    int32_t shotsFired() const { return game->controller(Peer::SERVER)->waveStatistics.shotsFired.get(); }

    // The weapon's children of one class on a peer, in child order.
    template <class T> std::vector<T*> outlets(Peer peer, Weapon* weapon) const
    {
        std::vector<T*> result;
        Weapon* copy = game->copyOn(peer, weapon);
        if (!copy) return result;
        for (ChildIterator it(copy); !it.bDone; it.next())
            if (auto* outlet = dynamic_cast<T*>(it.current)) result.push_back(outlet);
        return result;
    }
};

} // namespace emittertest
