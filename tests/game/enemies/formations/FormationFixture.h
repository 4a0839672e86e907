// What the formation tests share: the two-peer game with helpers that make enemies the way the
// waves do (created, registered, constructed and replicated on the server, then put where they
// belong), find an object's twin on the client and run the game for a number of frames.
#pragma once

#include "engine/core/object/NetRoleBase.h"
#include "game/enemies/Enemy.h"
#include "game/session/GameController.h"
#include "support/NetHarness.h"
#include "support/PeerGame.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace formationtest
{

using testsupport::Peer;

struct FormationFixture : ::testing::Test {
    FormationFixture() : engine(::testing::UnitTest::GetInstance()->current_test_info()->name())
    {
        game = std::make_unique<testsupport::PeerGame>(engine);
    }
    ~FormationFixture() override { game.reset(); }

    GameController* gc(Peer peer) const { return game->controller(peer); }

    // A new object of class T made on the server: registered, set up by `construct` (its construct
    // call), post-replicated and, unless `bInLayer` is false, put into the enemy layer.
    template <class T> T* make(const std::function<void(T*)>& construct, bool bInLayer = true)
    {
        T* object = nullptr;
        game->on(Peer::SERVER, [&] {
            object = new T;
            game->server->registerObject(object, 0);
            construct(object);
            object->netCallPostReplicate();
            object->netCallPostReplicateTree();
            if (bInLayer) gc(Peer::SERVER)->enemyLayer->netAddChild(object);
        });
        return object;
    }
    // An enemy with health, kept out of the tree for a queue to take. A plain enemy is required by
    // the wave but stays where it is; an anchor follows its navigator but is not required.
    template <class T = Enemy> T* makeHeldEnemy()
    {
        return make<T>(
            [](T* e) {
                e->construct();
                e->setHealth(100, -1);
            },
            false);
    }

    template <class T> T* twin(const T* object) const { return game->copyOn(Peer::CLIENT, object); }
    template <class T> T* on(Peer peer, T* serverObject) const
    {
        return peer == Peer::SERVER ? serverObject : twin(serverObject);
    }
    void server(const std::function<void()>& code) { game->on(Peer::SERVER, code); }
    // Whether a line of the log holds the text.
    bool logged(const std::string& text) const
    {
        for (const std::string& line : engine.logLines())
            if (line.find(text) != std::string::npos) return true;
        return false;
    }

    testsupport::NetTestEngine engine;
    std::unique_ptr<testsupport::PeerGame> game;
};

} // namespace formationtest
