// What the enemy-shot tests share: ships stood in for by targets in the player-circle list, the
// pictures the shots look up, and the launch pattern of the enemies (no owner, enemy-shot layer).
#pragma once

#include "tests/game/projectiles/ProjectileTestBed.h"

#include <functional>

namespace projectiletest
{

struct EnemyShotTest : ProjectileTest {
    EnemyShotTest()
    {
        game->addSprite(u"debugGroup", 64, 64, 1);
        for (const char16_t* name : {u"bulletBolt1Back", u"bulletBolt1Front", u"bulletBolt3", u"bulletBolt5"})
            game->addSprite(name, 256, 32, 4);
        game->addSprite(u"bulletDroppings", 128, 32, 4);
        game->addSprite(u"specialForcesLimbs", 640, 128, 5);
        game->addSprite(u"sun", 64, 64, 1);
        game->addSprite(u"godcorona2", 64, 64, 1);
        game->addSprite(u"torpedo", 256, 32, 4);
        game->addSprite(u"electroBeam1", 256, 128, 4);
        game->addSprite(u"electroBeam5", 256, 32, 1);
        game->addSprite(u"taperBeamBlue", 128, 32, 1);
        game->addSprite(u"taperBeamGold", 128, 32, 1);
        game->addSprite(u"taperBeamPink", 128, 32, 1);
        game->addSprite(u"quobling", 64, 64, 1);
        game->addSprite(u"quoblinLaunch", 64, 64, 1);
        game->addSprite(u"bulletPollen", 32, 32, 1);
        game->addSprite(u"smoke", 64, 64, 1);
        game->addSprite(u"explosion", 64, 64, 1);
        game->addSprite(u"sparkB", 64, 16, 2);
        game->addSprite(u"feather", 512, 32, 16);
        game->addSprite(u"airBubble", 128, 32, 8);
    }

    // A ship stand-in: a target with one circle in the player-circle list of both peers.
    // Its circle is settled: it has stood still for a frame, so no sweep runs from where it was made.
    Target* addShip(const V3& at, float radius)
    {
        Target* ship = addTarget(at, radius, false);
        settle(ship);
        return ship;
    }
    // Moves a ship on the server (its circle sweeps from where it was this frame).
    void moveShip(Target* ship, const V3& to)
    {
        game->on(Peer::SERVER, [&] {
            Target* s = game->copyOn(Peer::SERVER, ship);
            s->position = to;
            s->updateXform();
        });
    }
    void settle(Target* ship)
    {
        for (Peer peer : {Peer::SERVER, Peer::CLIENT})
            game->on(peer, [&] { game->copyOn(peer, ship)->updateXform(); });
        game->frame();
    }

    // An object that launches beams; in no circle list.
    Target* addEmitter()
    {
        Target* emitter = nullptr;
        game->on(Peer::SERVER, [&] {
            emitter = new Target;
            game->server->registerObject(emitter, 0);
            gc(Peer::SERVER)->enemyLayer->netAddChild(emitter);
        });
        game->frames(2);
        return emitter;
    }

    // The enemies' launch pattern, run by the server alone: register, launch, the post-replication
    // calls, then the enemy-shot layer.
    template <class T> T* launch(const std::function<void(T*)>& launchCall)
    {
        return game->create<T>(launchCall, gc(Peer::SERVER)->enemyShotLayer);
    }

    size_t hitsOn(Peer peer, Target* target) const { return game->copyOn(peer, target)->hits.size(); }
    bool alive(Peer peer, int32_t id) const { return game->role(peer).lookupObject(id) != nullptr; }
};

} // namespace projectiletest
