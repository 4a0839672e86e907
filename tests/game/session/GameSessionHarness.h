// The headless game of the session tests: a server and its clients of one game type in one
// process over the emulated local network, ticked together frame by frame, and the test-only
// waves, overlays and pickup makers that stand in for the game's own. The test program that
// includes this registers the classes declared here.
#pragma once

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/media/graphics/Context.h"
#include "engine/net/NetConnection.h"
#include "engine/net/Node.h"
#include "game/level/GameObject.h"
#include "game/online/MyServer.h"
#include "game/player/PlayerInfo.h"
#include "game/session/GameController.h"
#include "game/session/MyRootObject.h"
#include "game/waves/Wave.h"
#include "support/NetHarness.h"
#include "support/TestWaves.h"
#include "support/TestWorld.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace sessiontest
{

using testsupport::NetTestEngine;
using testsupport::openConnection;

// The waves that end at once and that hold are the shared test waves (support/TestWaves.h).
using ::TestWaveEndsAtOnce;
using ::TestWaveHolds;

// A wave whose formation is one object that joins the world through the queue.
class TestWaveQueues : public TestWaveHolds
{
    ZEQ_DECLARE_CLASS();

public:
    void local_createWave() override
    {
        queued = new GameObject;
        THEROLE->registerObject(queued, 0);
        controller()->queueObject(queued);
        bQueuedIntangible = queued->bIntangible;
    }
    GameObject* queued = nullptr;
    bool bQueuedIntangible = false;
};

// Waves that end at once and count for the clean-sweep bonus, or are kept out of it.
class TestWaveSweeps : public TestWaveEndsAtOnce
{
    ZEQ_DECLARE_CLASS();

public:
    TestWaveSweeps() { bCleanSweep = true; }
};

class TestWaveSweepsExcluded : public TestWaveSweeps
{
    ZEQ_DECLARE_CLASS();

public:
    TestWaveSweepsExcluded() { bCleanSweepExcluded = true; }
};

// An overlay that remembers being shown.
class TestPauseMenu : public Context
{
    ZEQ_DECLARE_CLASS();

public:
    void onActivate(bool) override { ++activations; }
    int32_t activations = 0;
};

// Every global wave is played by one test class; the repeat index counts the waves before it.
using testwaves::WaveClassForTest;

// Pickups are plain registered objects; the test counts them.
struct PlainPickups {
    PlainPickups()
    {
        GameController::pickupFactory = [this](int32_t giftType, const V3& at, PlayerInfo*) {
            ZeqBase* pickup = new ZeqBase;
            THEROLE->registerObject(pickup, 0);
            made.push_back({giftType, at});
            return pickup;
        };
    }
    ~PlainPickups() { GameController::pickupFactory = nullptr; }
    std::vector<std::pair<int32_t, V3>> made;
};

// A server and its clients of one game type, ticked together frame by frame.
struct Game {
    Game(NetTestEngine& e, int32_t type) : engine(e), gameType(type)
    {
        RuntimeClassManager::getInstance()->sortClasses();
        server = std::make_unique<MyServer>(type, 16, nullptr, u"KZ5", 0.01, u"host");
        NetRoleBase::setCurrent(nullptr);
        openConnection(*server);
        server->start();
        NetRoleBase::setCurrent(nullptr);
    }
    ~Game()
    {
        NetRoleBase::setCurrent(nullptr);
        clients.clear();
        server.reset();
    }
    MyClient& addClient(const UString& name)
    {
        clients.push_back(std::make_unique<MyClient>(gameType, nullptr, u"KZ5", 0.01, name));
        NetRoleBase::setCurrent(nullptr);
        openConnection(*clients.back());
        clients.back()->start(server->connection->address);
        NetRoleBase::setCurrent(nullptr);
        return *clients.back();
    }
    void removeClient(MyClient& client)
    {
        NetRoleBase::setCurrent(nullptr);
        clients.erase(std::remove_if(clients.begin(), clients.end(), [&](auto& c) { return c.get() == &client; }),
                      clients.end());
    }
    void frame(double dt = 0.02)
    {
        engine.frame(dt);
        server->tick(engine.now(), dt);
        for (auto& c : clients)
            c->tick(engine.now(), dt);
    }
    bool runUntil(const std::function<bool()>& done, double seconds = 20.0, double dt = 0.02)
    {
        for (double t = 0.0; t < seconds; t += dt) {
            if (done()) return true;
            frame(dt);
        }
        return done();
    }
    bool connected(MyClient& client) const
    {
        return client.firstNode() && !client.bAwaitingInitialState &&
               root(*server)->findPlayerInfoByConnection(client.hostUID);
    }
    static MyRootObject* root(const NetRole& role) { return dynamic_cast<MyRootObject*>(role.root); }
    static GameController* controller(const NetRole& role) { return root(role)->gameController; }

    NetTestEngine& engine;
    int32_t gameType;
    std::unique_ptr<MyServer> server;
    std::vector<std::unique_ptr<MyClient>> clients;
};

// Makes the calls of `role`'s world as its own code does.
template <class F> void asRole(NetRole& role, F&& f)
{
    NetRoleBase::setCurrent(&role);
    f();
    NetRoleBase::setCurrent(nullptr);
}

inline bool logHas(const NetTestEngine& engine, const std::string& text)
{
    for (const std::string& line : engine.logLines())
        if (line.find(text) != std::string::npos) return true;
    return false;
}

} // namespace sessiontest
