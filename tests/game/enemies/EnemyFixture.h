// What the enemy tests share: a server role with its root object, game controller and player
// records, a target enemy that remembers its hooks, a pickup that remembers what it was dropped as,
// and a shot owned by a player.
#pragma once

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/net/NetRole.h"
#include "game/enemies/Enemy.h"
#include "game/enemies/NavEnemy.h"
#include "game/level/CollisionCircle.h"
#include "game/online/MyServer.h"
#include "game/player/PlayerInfo.h"
#include "game/projectiles/pickups/Collectible.h"
#include "game/session/GameController.h"
#include "game/session/MyRootObject.h"
#include "support/NetHarness.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace enemytest
{

// A pickup of any class name, remembering the name and variant it was dropped as. Power-ups and
// gifts count themselves as spawned, as the real ones do in their spawn call.
class TestPickup : public Collectible
{
    ZEQ_DECLARE_CLASS();

public:
    void netSerializeState(Packet& packet) override;
    void spawnAsDrop(int32_t v, const V3& at) override;
    std::u16string kindName;
    int32_t variant = -1;
};

class TestEnemy : public Enemy
{
    ZEQ_DECLARE_CLASS();

public:
    // Points are a class constant, the same on every peer.
    TestEnemy() { points = 40; }
    void local_onHit(GameObject*, const V3&, bool killed) override { hits.push_back(killed); }
    void local_onHitNoDamage(GameObject*, const V3&) override { ++noDamageHits; }
    void local_onKilled(GameObject* killer) override
    {
        ++kills;
        Enemy::local_onKilled(killer);
    }
    void local_vanish() override { ++vanishes; }
    void local_fire(const V3&, int32_t parameter) override { shots.push_back(parameter); }
    GameObject* createDropItem(const char16_t* className) override;

    std::vector<bool> hits;
    int noDamageHits = 0;
    int kills = 0;
    int vanishes = 0;
    std::vector<int32_t> shots;
    // Class names of the items made, in order; the pickup remembers its own.
    std::vector<std::u16string> made;
};

// A server role's world with a root object, a controller and `players` connected player records.
struct ServerWorld {
    explicit ServerWorld(const std::string& name, int32_t players = 1, int32_t gameType = NetRole::GAME_LAN);
    ~ServerWorld();

    // A new enemy, registered, constructed, given health, in the enemy layer, on screen.
    template <class T = TestEnemy> T* spawn(int32_t health, const V3& at = V3(0.0f, 0.0f, 0.0f))
    {
        auto* e = new T;
        server->registerObject(e, 0);
        gc->enemyLayer->netAddChild(e);
        e->construct();
        e->setHealth(health, -1);
        e->position = at;
        e->updateXform();
        return e;
    }
    // A circle on the enemy for hits to name.
    CollisionCircle* circleOn(GameObject* owner, float damageFactor = 1.0f);
    // A shot of the player's (or of nobody).
    GameObject* shotOf(PlayerInfo* player);
    // A hit as the server decides it: the damage call, which every peer runs.
    void hit(Enemy* e, GameObject* shot, int32_t amount, int32_t kindMask = 0);
    PlayerInfo* player(int32_t i) const { return players[static_cast<size_t>(i)]; }

    testsupport::NetTestEngine engine;
    std::unique_ptr<MyServer> server;
    MyRootObject* root = nullptr;
    GameController* gc = nullptr;
    std::vector<PlayerInfo*> players;
};

} // namespace enemytest
