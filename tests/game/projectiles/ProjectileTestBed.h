// What the projectile tests share: a solo game on the two-peer bed with pictures for the shots,
// targets that record the damage they take, and the launch pattern that weapons follow.
#pragma once

#include "engine/core/files/ResourceManager.h"
#include "engine/core/object/RuntimeClassManager.h"
#include "game/level/CollisionCircle.h"
#include "game/level/GameObject.h"
#include "game/player/PlayerInfo.h"
#include "game/projectiles/Bullet.h"
#include "game/session/GameController.h"
#include "support/NetHarness.h"
#include "support/PeerGame.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace projectiletest
{

using testsupport::Peer;

// A target that notes every damage call and deals what it is given (nothing to an immune kind).
class Target : public GameObject
{
    ZEQ_DECLARE_CLASS();

public:
    struct Hit {
        int32_t attackerId;
        int32_t amount;
        int32_t kind;
        V3 at;
        int32_t circleId;
    };
    int32_t takeDamage(GameObject* attacker, int32_t amount, int32_t kindMask, const V3& at,
                       CollisionCircle* hitCircle) override
    {
        hits.push_back(
            Hit{attacker ? attacker->objectUID : 0, amount, kindMask, at, hitCircle ? hitCircle->objectUID : 0});
        return (static_cast<uint32_t>(kindMask) & immuneMask) ? 0 : amount;
    }
    std::vector<Hit> hits;
};

struct ProjectileTest : ::testing::Test {
    ProjectileTest() : engine(::testing::UnitTest::GetInstance()->current_test_info()->name())
    {
        game = std::make_unique<testsupport::PeerGame>(engine);
        // As the content cuts them: every frame 64 pixels wide, so 32 world units.
        game->addSprite(u"bulletHyperGun", 128, 32, 2);
        game->addSprite(u"bulletGatling", 64, 16, 1);
        game->addSprite(u"bulletMachineGun", 384, 16, 6);
        game->addSprite(u"bulletCorn", 128, 32, 2);
        game->addSprite(u"satelliteMicrogunBullet", 64, 16, 1);
        game->addSprite(u"thickLaserRed", 64, 32, 1);
        game->addSprite(u"flareMy", 192, 64, 3);
        setShipAside();
    }

    // The solo player's ship is kept out of the shots' way: state 0 (no entry, no crash tests) and
    // intangible, so the tests' own targets are all the shots can meet.
    void setShipAside()
    {
        game->on(Peer::SERVER, [&] {
            auto* ship = dynamic_cast<GameObject*>(game->player(Peer::SERVER)->ship.get());
            if (!ship) return;
            ship->netGotoState(0, 0.0);
            ship->setIntangible(true);
        });
        game->frames(2);
    }
    ~ProjectileTest() override { game.reset(); }

    GameController* gc(Peer peer) const { return game->controller(peer); }

    // A target with one circle, made on the server and filed in a circle list on both peers.
    Target* addTarget(const V3& at, float radius, bool bEnemy = true, uint32_t immune = 0)
    {
        Target* target = nullptr;
        game->on(Peer::SERVER, [&] {
            target = new Target;
            target->position = at;
            target->immuneMask = immune;
            target->updateXform();
            game->server->registerObject(target, 0);
            auto* circle = new CollisionCircle;
            game->server->registerObject(circle, 0);
            circle->attachTo(target, V3(), radius);
            gc(Peer::SERVER)->enemyLayer->netAddChild(target);
        });
        game->frames(2);
        for (Peer peer : {Peer::SERVER, Peer::CLIENT}) {
            Target* copy = game->copyOn(peer, target);
            EXPECT_NE(copy, nullptr);
            if (!copy) continue;
            copy->immuneMask = immune;
            GameController* controller = gc(peer);
            copy->addCollisionCirclesTo(bEnemy ? controller->enemyCircles : controller->playerCircles);
        }
        return target;
    }

    // The launch pattern of the weapons, as the server alone runs it: register, launch,
    // post-replication calls, then the player-shot layer.
    template <class T>
    T* fire(PlayerInfo* owner, const V3& at, float angle, float speed, const std::function<void(T*)>& prepare = {})
    {
        return game->create<T>(
            [&](T* shot) {
                if (prepare) prepare(shot);
                shot->launch(owner, at, angle, speed);
            },
            gc(Peer::SERVER)->playerShotLayer);
    }

    // Frames until the shot is gone from the server (or `limit` frames pass); the frames run.
    int runUntilRemoved(const ZeqBase* shot, int limit = 120)
    {
        const int32_t id = shot->objectUID;
        int n = 0;
        while (n < limit && game->server->lookupObject(id)) {
            game->frame();
            ++n;
        }
        return n;
    }

    static float readFloat16(const testsupport::SentCall& call)
    {
        auto packet = call.readArguments();
        float value = 0.0f;
        packet->doFloat16(value);
        EXPECT_FALSE(packet->hasReadError());
        return value;
    }

    testsupport::NetTestEngine engine;
    std::unique_ptr<testsupport::PeerGame> game;
};

} // namespace projectiletest
