// What the formation tests add to the enemy bench: enemies made and held out of the tree for a
// queue to take, the twin of a server object on any peer, and the log's lines.
#pragma once

#include "game/enemies/Enemy.h"
#include "support/EnemyBench.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace formationtest
{

using testsupport::Peer;

struct FormationFixture : testsupport::EnemyBenchTest {
    GameController* gc(Peer peer) const { return bench->gc(peer); }
    testsupport::PeerGame& game() const { return *bench->game; }

    // Made by the creation protocol without a step: in the enemy layer, or (`bInLayer` false) in
    // no container at all.
    template <class T> T* make(const std::function<void(T*)>& construct, bool bInLayer = true)
    {
        return bench->game->create<T>(construct, bInLayer ? gc(Peer::SERVER)->enemyLayer : nullptr);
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

    // The server's object itself, or its twin on another peer.
    template <class T> T* on(Peer peer, T* serverObject) const
    {
        return peer == Peer::SERVER ? serverObject : bench->twin(serverObject, peer);
    }
    template <class T> T* twin(const T* object) const { return bench->twin(object); }
    void server(const std::function<void()>& code) { bench->onServer(code); }
    void step(int n = 1) { bench->step(n); }

    // Whether a line of the log holds the text.
    bool logged(const std::string& text) const
    {
        for (const std::string& line : engine.logLines())
            if (line.find(text) != std::string::npos) return true;
        return false;
    }
};

} // namespace formationtest
