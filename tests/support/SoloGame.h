// A solo game as the program plays it: the game's server role and its one client in one process
// over the emulated local network, ticked together frame by frame.
#pragma once

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/net/NetConnection.h"
#include "engine/net/NetRole.h"
#include "game/online/MyServer.h"
#include "game/player/PlayerInfo.h"
#include "game/session/GameController.h"
#include "game/session/MyRootObject.h"
#include "support/NetHarness.h"
#include "support/TestWorld.h"

#include <functional>
#include <memory>

namespace testsupport
{

// Builds a server and a client on one test engine, connects the client to the address of the
// server's connection, and steps both by hand. Nothing advances between calls: `frame` moves the
// engine on, then ticks the server and then the client at the same engine time, and the waiting
// helpers are loops over it. The current role is global state, cleared after each setup step and
// set only around work done on one role's behalf. The engine is held by reference, so it must
// outlive this object.
struct SoloGame {
    explicit SoloGame(NetTestEngine& e) : engine(e)
    {
        RuntimeClassManager::getInstance()->sortClasses();
        server = std::make_unique<MyServer>(NetRole::GAME_LOCAL, 16, nullptr, u"KZ5", 0.01, u"host");
        NetRoleBase::setCurrent(nullptr);
        openConnection(*server);
        server->start();
        client = std::make_unique<MyClient>(NetRole::GAME_LOCAL, nullptr, u"KZ5", 0.01, u"Ace");
        NetRoleBase::setCurrent(nullptr);
        openConnection(*client);
        client->start(server->connection->address);
        NetRoleBase::setCurrent(nullptr);
    }
    ~SoloGame()
    {
        NetRoleBase::setCurrent(nullptr);
        client.reset();
        server.reset();
    }
    void frame(double dt = 0.02)
    {
        engine.frame(dt);
        server->tick(engine.now(), dt);
        client->tick(engine.now(), dt);
    }
    bool runUntil(const std::function<bool()>& done, double seconds = 30.0)
    {
        // The condition is tested before each frame, so one that already holds costs no frame.
        // With `seconds` 0.05 the loop runs at t = 0, 0.02 and 0.04: three frames, then the last
        // test below sees what the third one did.
        for (double t = 0.0; t < seconds; t += 0.02) {
            if (done()) return true;
            frame();
        }
        return done();
    }
    // Runs `f` as the server's own code.
    void asServer(const std::function<void()>& f)
    {
        // Afterwards no role is current, whichever was before the call.
        NetRoleBase::setCurrent(server.get());
        f();
        NetRoleBase::setCurrent(nullptr);
    }
    // Null while the role has no root object, or one of another type; `serverGc`, `clientGc` and
    // `player` dereference the result, so call them only once the root exists.
    static MyRootObject* root(const NetRole& role) { return dynamic_cast<MyRootObject*>(role.root); }
    GameController* serverGc() const { return root(*server)->gameController; }
    GameController* clientGc() const { return root(*client)->gameController; }
    PlayerInfo* player(NetRole& role) const
    {
        NetRoleBase::setCurrent(&role);
        PlayerInfo* p = root(role)->findSoloPlayerInfo();
        NetRoleBase::setCurrent(nullptr);
        return p;
    }
    bool playing()
    {
        // The order of the tests matters: the client's root and its controller may still be null
        // in the first frames.
        return runUntil(
            [&] { return root(*client) && clientGc() && clientGc()->state == GameController::STATE_PLAYING; });
    }

    NetTestEngine& engine;
    std::unique_ptr<MyServer> server;
    std::unique_ptr<MyClient> client;
};

} // namespace testsupport
