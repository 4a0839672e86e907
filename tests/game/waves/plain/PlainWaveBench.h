// The bench the plain waves' tests share: the enemy bench with a global wave started through the
// start-wave switch at a chosen screen size, the formation line as each peer logged it, and the
// objects of the formation found by class on any peer.
#pragma once

#include "engine/net/NetRole.h"
#include "game/session/GameController.h"
#include "game/session/ProfileData.h"
#include "support/CreatureResources.h"
#include "support/EnemyBench.h"
#include "support/TestGlobal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace plainwavetest
{

using namespace testsupport;

inline int countLines(const std::vector<std::string>& lines, const std::string& text)
{
    return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                          [&](const std::string& l) { return l.find(text) != std::string::npos; }));
}

// Every descendant of `root` of class T (children first to last, depth first).
template <class T> void collect(ZeqBase* root, std::vector<T*>& found)
{
    for (ZeqBase* c = root ? root->getFirstChild() : nullptr; c; c = static_cast<ZeqBase*>(c->next)) {
        if (auto* t = dynamic_cast<T*>(c)) found.push_back(t);
        collect(c, found);
    }
}

template <class T> std::vector<T*> childrenOf(ZeqBase* parent)
{
    std::vector<T*> found;
    for (ZeqBase* c = parent ? parent->getFirstChild() : nullptr; c; c = static_cast<ZeqBase*>(c->next))
        if (auto* t = dynamic_cast<T*>(c)) found.push_back(t);
    return found;
}

class PlainWaveTest : public ::testing::Test
{
public:
    PlainWaveTest() : engine(::testing::UnitTest::GetInstance()->current_test_info()->name()) { forgetSavedGames(); }
    ~PlainWaveTest() override
    {
        bench.reset();
        forgetSavedGames();
    }

    // The bench once the ship is in, the screen `width` x `height`, the game started at `wave`.
    void makeBench(int32_t wave, int32_t width = 800, int32_t height = 480, int32_t gameType = NetRole::GAME_LOCAL)
    {
        game.testSwitches.startWave = wave;
        PeerGameOptions options;
        options.gameType = gameType;
        bench = std::make_unique<EnemyBench>(engine, options, false);
        // The campaign's own wave classes, not the bed's stand-in.
        GameController::waveFactory = nullptr;
        addCreatureResources(*bench->game);
        bench->setScreenSize(width, height);
        // Low on the screen, out of the formations' way.
        bench->placeShip(V3(0.0f, -0.8f * static_cast<float>(height) / 2.0f, 0.0f));
        ASSERT_LT(gc(Peer::SERVER)->state, GameController::STATE_WAVE_BUILD) << "built before the bench was ready";
    }
    // Then on to the build: both peers logged the line that begins with `formation`.
    void startBench(int32_t wave, const std::string& formation, int32_t width = 800, int32_t height = 480,
                    int32_t gameType = NetRole::GAME_LOCAL)
    {
        makeBench(wave, width, height, gameType);
        ASSERT_TRUE(bench->stepUntil([&] { return countLines(engine.logLines(), formation) == 2; }, 30.0))
            << formationLines();
    }

    // The wave's title as the client shows it when the wave starts.
    UString titleAtStart()
    {
        EXPECT_TRUE(
            bench->stepUntil([&] { return gc(Peer::CLIENT)->state == GameController::STATE_WAVE_START; }, 20.0));
        return gc(Peer::CLIENT)->hudMessage(2)->text;
    }

    // The formation lines logged so far, for a failure's message.
    std::string formationLines() const
    {
        std::string out;
        for (const std::string& line : engine.logLines())
            if (line.find("logFormation") != std::string::npos) out += line + "\n";
        return out;
    }

    GameController* gc(Peer peer) const { return bench->gc(peer); }
    NetRole& role(Peer peer) const { return bench->game->role(peer); }
    template <class T = ZeqBase> T* lookup(Peer peer, int32_t id) const
    {
        return dynamic_cast<T*>(role(peer).lookupObject(id));
    }
    ZeqBase* enemyLayer(Peer peer) const { return gc(peer)->layer(GameController::ENEMY_LAYER); }
    ZeqBase* backLayer(Peer peer) const { return gc(peer)->layer(GameController::ENEMY_BACK_LAYER); }

    // Objects of class T that the peer holds, by id order.
    template <class T> std::vector<T*> all(Peer peer) const
    {
        std::vector<T*> found;
        for (const ObjectEntry& e : bench->game->objects(peer, T::staticClass()))
            if (auto* t = lookup<T>(peer, e.id)) found.push_back(t);
        return found;
    }

    // A second player joins after the build: the joiner logs the same line, and every peer holds
    // the same objects and generators.
    void expectLateJoinerAgrees(const std::string& formation)
    {
        const int before = countLines(engine.logLines(), formation);
        ASSERT_TRUE(bench->game->join());
        EXPECT_EQ(countLines(engine.logLines(), formation), before + 1) << "the joiner's too\n" << formationLines();
        for (Peer peer : {Peer::CLIENT, Peer::JOINER}) {
            SCOPED_TRACE(static_cast<int>(peer));
            bench->game->expectSameObjects(peer);
            bench->game->expectSameRandom(peer);
        }
    }

    NetTestEngine engine;
    TestGlobal game;
    std::unique_ptr<EnemyBench> bench;

private:
    // A game saves when a wave ends; the next test must not resume it.
    void forgetSavedGames()
    {
        for (int kind : {SAVEGAME_WAVE, SAVEGAME_PLANET})
            std::filesystem::remove(wideToUtf8(
                game.profiles.getCurrentProfile().getSavegameFile(kind, game.profiles.getProfilesFilePath())));
    }
};

} // namespace plainwavetest
