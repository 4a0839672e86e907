// Saved solo games: the restored record waits for its player, who takes it over and plays on from
// the planet's title with its extra-life steps where the difficulty has them; a saved game whose
// contents do not read (cut, flipped byte by byte, or with objects that break the saved tree) is
// kept aside byte for byte and named to the player, and a new game starts with nothing of it.
#include "game/session/MyRootObject.h"

#include "engine/core/files/UserDataFile.h"
#include "engine/core/object/ClassRecord.h"
#include "engine/core/stream/ObjectPacket.h"
#include "engine/core/system/ZeqServices.h"
#include "game/enemies/Dock.h"
#include "game/player/PlayerObject.h"
#include "game/player/weapons/SatelliteKinds.h"
#include "game/session/GameSessionHarness.h"
#include "game/session/ProfileData.h"
#include "game/session/ProfileManager.h"
#include "support/TestGlobal.h"
#include "support/TestSupport.h"
#include "tests/game/session/MyRootObjectFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using namespace testsupport;
using namespace sessiontest;

namespace sessiontest
{
// An object no saved game holds; it counts how often it is made.
class TestUnsavedObject : public ZeqBase
{
    ZEQ_DECLARE_CLASS();

public:
    TestUnsavedObject() { ++made; }
    static inline int32_t made = 0;
};

ZEQ_REGISTER_CLASS(TestUnsavedObject, ZeqBase);
} // namespace sessiontest

namespace
{

// Saves a game of that kind for the current profile: the controller's part, then a record's.
void saveGame(int32_t kind, int32_t score, const std::function<void(PlayerInfo&)>& adjust = nullptr)
{
    ObjectPacket packet;
    GameController gc;
    gc.serializeSaveState(kind, packet);
    PlayerInfo record;
    record.score = score;
    if (adjust) adjust(record);
    // A record always has its ship, whose part follows the record's.
    PlayerObject ship;
    ship.local_setup(&record);
    record.ship.set(&ship);
    record.serializeSaveState(kind, packet);
    ASSERT_TRUE(global->profiles.getCurrentProfile().saveSavegamePacket(kind, packet));
}

void forgetSavedGames()
{
    ProfileData& profile = global->profiles.getCurrentProfile();
    profile.bSavedWave = profile.bSavedPlanet = false;
}

// The wave the real saved games continue at.
constexpr int32_t SAVED_WAVE = 5;

// A solo game's saved games as the game writes them at a wave's end, with a microgun satellite in
// the ship's first dock.
struct RealSaves {
    std::vector<uint8_t> wave;
    std::vector<uint8_t> planet;
    // The controller's part, with which both begin.
    size_t controllerBytes = 0;
    // Where the wave save's first dock names its satellite: the satellite's index in the stream,
    // then its class.
    size_t satelliteAt = 0;
    size_t satelliteClassBytes = 0;
    // The wave save again, with the record or the ship as the satellite's child: an object named
    // before the satellite, which the list of children names by its index.
    std::vector<uint8_t> waveWithRecordInSatellite;
    std::vector<uint8_t> waveWithShipInSatellite;
};

std::vector<uint8_t> varUInt(uint32_t value)
{
    ObjectPacket packet;
    packet.doVarUInt(value);
    return std::vector<uint8_t>(packet.data(), packet.data() + packet.getLength());
}

RealSaves writeRealSaves(NetTestEngine& engine)
{
    RealSaves saves;
    Game game(engine, NetRole::GAME_LOCAL);
    MyClient& client = game.addClient(u"Ace");
    EXPECT_TRUE(game.runUntil([&] { return game.connected(client); }));
    EXPECT_TRUE(game.runUntil([&] { return Game::controller(client)->state == GameController::STATE_PLAYING; }, 30.0));
    GameController* gc = Game::controller(*game.server);
    PlayerInfo* record = Game::root(*game.server)->findPlayerInfoByConnection(client.hostUID);
    auto* ship = dynamic_cast<PlayerObject*>(record->ship.get());
    if (!ship) {
        ADD_FAILURE() << "the player has no ship";
        return saves;
    }
    asRole(*game.server, [&] {
        gc->setWave(SAVED_WAVE);
        auto* satellite = new SatelliteMicrogun;
        game.server->registerObject(satellite, 0);
        satellite->netCallPostReplicate();
        satellite->netCallPostReplicateTree();
        gc->satelliteLayer->netAddChild(satellite);
        ship->getDock(0)->setDockedObject(satellite);
    });
    game.frame();
    game.frame();
    auto save = [&](int32_t kind, bool bRecord) {
        std::vector<uint8_t> bytes;
        asRole(*game.server, [&] {
            ObjectPacket packet;
            gc->serializeSaveState(kind, packet);
            if (bRecord) record->serializeSaveState(kind, packet);
            bytes.assign(packet.data(), packet.data() + packet.getLength());
        });
        return bytes;
    };
    saves.wave = save(SAVEGAME_WAVE, true);
    saves.planet = save(SAVEGAME_PLANET, true);
    auto saveWithInSatellite = [&](ZeqBase* object) {
        ZeqBase* satellite = ship->getDock(0)->getDockedObject();
        BasicLink* list = object->parent;
        list->removeChild(object);
        satellite->addChild(object);
        std::vector<uint8_t> bytes = save(SAVEGAME_WAVE, true);
        satellite->removeChild(object);
        list->addChild(object);
        return bytes;
    };
    saves.waveWithRecordInSatellite = saveWithInSatellite(record);
    saves.waveWithShipInSatellite = saveWithInSatellite(ship);
    saves.controllerBytes = save(SAVEGAME_WAVE, false).size();
    // The record, the ship and the first dock are numbered 1 to 3 before it: the satellite is the
    // fourth object of the stream.
    std::vector<uint8_t> reference = varUInt(4);
    const std::vector<uint8_t> satelliteClass = varUInt(uint32_t(SatelliteMicrogun::staticClass()->index));
    reference.insert(reference.end(), satelliteClass.begin(), satelliteClass.end());
    auto found = std::search(saves.wave.begin() + long(saves.controllerBytes), saves.wave.end(), reference.begin(),
                             reference.end());
    EXPECT_NE(found, saves.wave.end()) << "no satellite in the first dock";
    EXPECT_EQ(std::search(found + 1, saves.wave.end(), reference.begin(), reference.end()), saves.wave.end());
    saves.satelliteAt = size_t(found - saves.wave.begin());
    saves.satelliteClassBytes = satelliteClass.size();
    return saves;
}

// The wave save with its first dock's satellite named by another class index.
std::vector<uint8_t> withSatelliteClass(const RealSaves& saves, uint32_t classIndex)
{
    std::vector<uint8_t> bytes(saves.wave.begin(), saves.wave.begin() + long(saves.satelliteAt) + 1);
    const std::vector<uint8_t> named = varUInt(classIndex);
    bytes.insert(bytes.end(), named.begin(), named.end());
    bytes.insert(bytes.end(), saves.wave.begin() + long(saves.satelliteAt + 1 + saves.satelliteClassBytes),
                 saves.wave.end());
    return bytes;
}

// The wave save whose first dock's satellite names that dock, already read, as its child, and
// ends there: the satellite does not read, and the dock it took in is set free again.
std::vector<uint8_t> withSatelliteTakingItsDock(const RealSaves& saves)
{
    const std::vector<uint8_t>& plain = saves.wave;
    const std::vector<uint8_t>& child = saves.waveWithRecordInSatellite;
    // The two differ first in the bit that says the satellite has children, then where its list
    // of children begins.
    auto differs = [&](size_t from) {
        size_t i = from;
        while (i < plain.size() && i < child.size() && plain[i] == child[i])
            ++i;
        return i;
    };
    const size_t childrenBit = differs(0);
    const size_t children = differs(childrenBit + 1);
    EXPECT_GT(children, saves.satelliteAt);
    EXPECT_LT(children, plain.size());
    std::vector<uint8_t> bytes(plain.begin(), plain.begin() + long(std::min(children, plain.size())));
    if (childrenBit < bytes.size()) bytes[childrenBit] = child[childrenBit];
    // The first dock is the third object named.
    const std::vector<uint8_t> dock = varUInt(3);
    bytes.insert(bytes.end(), dock.begin(), dock.end());
    return bytes;
}

std::string savedGamePath(int32_t kind)
{
    return N(global->profiles.getCurrentProfile().getSavegameFile(kind));
}

// Puts a saved game of that kind with these contents, sealed with the right digest, in the data
// folder and marks it as saved.
void putSavedGame(int32_t kind, const std::vector<uint8_t>& payload)
{
    writeBytes(savedGamePath(kind), ProfileData::sealSavegame(payload.data(), payload.size()));
    ProfileData& profile = global->profiles.getCurrentProfile();
    (kind == SAVEGAME_WAVE ? profile.bSavedWave : profile.bSavedPlanet) = true;
}

// Removes the saved games, their kept copies and what the player has yet to be told.
void clearSavedGames()
{
    forgetSavedGames();
    for (int32_t kind : {SAVEGAME_WAVE, SAVEGAME_PLANET}) {
        std::filesystem::remove(savedGamePath(kind));
        for (const std::string& kept : keptDamagedCopies(savedGamePath(kind)))
            std::filesystem::remove(kept);
    }
    takeUserFileNotices();
}

int32_t liveObjects()
{
    return zeq->masterList.countChildren();
}

// What a server's start leaves in the process: registered and live objects.
struct StartCounts {
    size_t registered = 0;
    int32_t live = 0;
    bool operator==(const StartCounts&) const = default;
};

StartCounts countsAfterStart(const Game& game, int32_t liveBefore)
{
    return {game.server->objectMap.size(), liveObjects() - liveBefore};
}

// The wave save was kept aside byte for byte, named to the player and no longer marked, and the
// server started a new game without it.
void expectWaveSaveKeptAside(const std::vector<uint8_t>& payload, const std::vector<UString>& notices)
{
    const std::vector<std::string> kept = keptDamagedCopies(savedGamePath(SAVEGAME_WAVE));
    ASSERT_EQ(kept.size(), 1u);
    const std::vector<uint8_t> sealed = ProfileData::sealSavegame(payload.data(), payload.size());
    EXPECT_EQ(readByteVector(kept[0]), sealed);
    EXPECT_FALSE(std::filesystem::exists(savedGamePath(SAVEGAME_WAVE)));
    EXPECT_FALSE(global->profiles.getCurrentProfile().bSavedWave);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(N(notices[0]), "The saved game in '" + savedGamePath(SAVEGAME_WAVE) +
                                 "' cannot be used (its objects cannot be read). The file is kept as '" +
                                 std::filesystem::path(kept[0]).filename().string() + "'; the defaults are in use.");
}

} // namespace

using MyRootObjectSavedGameTest = MyRootObjectTest;

TEST_F(MyRootObjectSavedGameTest, ASavedSoloGameWaitsForItsPlayerAndResumesAtThePlanetTitle)
{
    TestGlobal testGlobal;
    WaveClassForTest waves(TestWaveHolds::staticClass());
    saveGame(SAVEGAME_PLANET, 500);
    saveGame(SAVEGAME_WAVE, 12345);
    Game game(engine, NetRole::GAME_LOCAL);
    forgetSavedGames();
    EXPECT_TRUE(logHas(engine, "Found savegame type 0. "));
    EXPECT_FALSE(logHas(engine, "Found savegame type 1. "));

    // The restored record waits: nobody plays it, so nothing ticks yet.
    MyRootObject* serverRoot = Game::root(*game.server);
    GameController* serverGc = Game::controller(*game.server);
    PlayerInfo* waiting = serverRoot->findPlayerInfoByConnection(PlayerInfo::NO_CONNECTION);
    ASSERT_NE(waiting, nullptr);
    EXPECT_EQ(waiting->name, UString(u"DummyPlayer"));
    EXPECT_EQ(waiting->score.get(), 12345);
    EXPECT_EQ(serverRoot->countPlayers(), 0);
    EXPECT_TRUE(serverGc->bResumedGame);
    const std::vector<int32_t> waitingStates{1, 0};
    EXPECT_EQ(serverGc->stateHistory, waitingStates);

    // The solo player takes the record over and play resumes with the planet's title.
    MyClient& client = game.addClient(u"Ace");
    ASSERT_TRUE(game.runUntil([&] { return game.connected(client); }));
    EXPECT_EQ(serverRoot->findPlayerInfoByConnection(client.hostUID), waiting);
    EXPECT_EQ(waiting->name, UString(u"Ace"));
    EXPECT_EQ(waiting->index, 0);
    EXPECT_EQ(serverRoot->countPlayers(), 1);
    GameController* clientGc = Game::controller(client);
    ASSERT_TRUE(game.runUntil([&] { return clientGc->state == GameController::STATE_PLAYING; }, 30.0));
    const std::vector<int32_t> resumed{1, 0, 4, 5, 6, 7};
    EXPECT_EQ(serverGc->stateHistory, resumed);
    EXPECT_TRUE(clientGc->bResumedGame);
    PlayerInfo* clientRecord = Game::root(client)->findPlayerInfoByConnection(client.hostUID);
    ASSERT_NE(clientRecord, nullptr);
    EXPECT_EQ(clientRecord->name, UString(u"Ace"));
    EXPECT_EQ(clientRecord->score.get(), 12345);
    game.frame();
    game.frame();
    expectSameWorld(*game.server, client);
}

TEST_F(MyRootObjectSavedGameTest, ASavedGameWhoseContentsDoNotReadIsKeptAsideAndTheGameStartsWithoutIt)
{
    TestGlobal testGlobal;
    WaveClassForTest waves(TestWaveHolds::staticClass());
    const RealSaves saves = writeRealSaves(engine);
    ASSERT_GT(saves.satelliteAt, saves.controllerBytes);
    clearSavedGames();
    const int32_t liveBefore = liveObjects();
    StartCounts fresh;
    {
        Game game(engine, NetRole::GAME_LOCAL);
        fresh = countsAfterStart(game, liveBefore);
    }

    auto plus = [](std::vector<uint8_t> bytes, std::initializer_list<uint8_t> more) {
        bytes.insert(bytes.end(), more);
        return bytes;
    };
    auto cut = [](const std::vector<uint8_t>& bytes, size_t n) {
        return std::vector<uint8_t>(bytes.begin(), bytes.begin() + long(n));
    };
    struct Case {
        const char* name;
        std::vector<uint8_t> wave;
        // Resumed as it is; otherwise kept aside, and the planet save is there to be resumed instead.
        bool bReads;
        bool bPlanetSave;
    };
    const Case cases[] = {
        {"as written", saves.wave, true, false},
        {"a byte left over", plus(saves.wave, {0x02}), false, false},
        {"cut after the controller's part", cut(saves.wave, saves.controllerBytes), false, false},
        {"cut before the first dock's satellite", cut(saves.wave, saves.satelliteAt), false, false},
        {"cut inside the satellite", cut(saves.wave, saves.satelliteAt + 4), false, false},
        {"a dock holding an object that is no satellite",
         withSatelliteClass(saves, uint32_t(TestUnsavedObject::staticClass()->index)), false, false},
        {"a dock holding a class that does not exist", withSatelliteClass(saves, 0x3fff), false, false},
        {"a satellite that takes its dock in and does not read", withSatelliteTakingItsDock(saves), false, false},
        {"a satellite that takes the record in", saves.waveWithRecordInSatellite, false, false},
        {"a satellite in the ship's dock that takes the ship in", saves.waveWithShipInSatellite, false, false},
        {"a satellite that takes the record in, then a byte left over", plus(saves.waveWithRecordInSatellite, {0x02}),
         false, false},
        {"bytes left over beside a planet save that reads", plus(saves.wave, {0x02, 0x03}), false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearSavedGames();
        putSavedGame(SAVEGAME_WAVE, c.wave);
        if (c.bPlanetSave) putSavedGame(SAVEGAME_PLANET, saves.planet);
        const size_t logBefore = engine.logLines().size();
        TestUnsavedObject::made = 0;
        const int32_t live = liveObjects();
        Game game(engine, NetRole::GAME_LOCAL);
        const std::vector<UString> notices = takeUserFileNotices();
        std::vector<std::string> log = engine.logLines();
        log.erase(log.begin(), log.begin() + long(logBefore));
        auto logged = [&](const std::string& text) { return findLine(log, text) >= 0; };
        EXPECT_EQ(TestUnsavedObject::made, 0);
        EXPECT_TRUE(logged("MyRootObject::start(): Found savegame type 0. "));

        MyRootObject* serverRoot = Game::root(*game.server);
        GameController* serverGc = Game::controller(*game.server);
        PlayerInfo* waiting = serverRoot->findPlayerInfoByConnection(PlayerInfo::NO_CONNECTION);
        const bool bResumes = c.bReads || c.bPlanetSave;
        EXPECT_EQ(waiting != nullptr, bResumes);
        EXPECT_EQ(serverGc->bResumedGame, bResumes);
        // A new game takes nothing of the saved game that did not read.
        EXPECT_EQ(serverGc->wave, bResumes ? SAVED_WAVE : 0);
        if (c.bReads) {
            EXPECT_TRUE(notices.empty());
            EXPECT_TRUE(std::filesystem::exists(savedGamePath(SAVEGAME_WAVE)));
            // The satellite is back in the first dock.
            auto* ship = waiting ? dynamic_cast<PlayerObject*>(waiting->ship.get()) : nullptr;
            ASSERT_NE(ship, nullptr);
            EXPECT_NE(dynamic_cast<SatelliteMicrogun*>(ship->getDock(0)->getDockedObject()), nullptr);
        } else {
            expectWaveSaveKeptAside(c.wave, notices);
            EXPECT_TRUE(logged("MyRootObject::start(): Found savegame type 1. ") == c.bPlanetSave);
        }
        if (!bResumes) {
            // Nothing of the reading is left: the world is a new game's, a new game's objects alone.
            EXPECT_EQ(serverGc->stateHistory, std::vector<int32_t>{1});
            EXPECT_EQ(serverRoot->playerInfoList->getFirstChild(), nullptr);
            EXPECT_EQ(countsAfterStart(game, live), fresh);
        }

        // The player plays on, in the resumed game or a new one.
        MyClient& client = game.addClient(u"Ace");
        ASSERT_TRUE(game.runUntil([&] { return game.connected(client); }));
        GameController* clientGc = Game::controller(client);
        ASSERT_TRUE(game.runUntil([&] { return clientGc->state == GameController::STATE_PLAYING; }, 30.0));
        EXPECT_EQ(clientGc->bResumedGame, bResumes);
        game.frame();
        game.frame();
        expectSameWorld(*game.server, client);
    }
    clearSavedGames();
}

TEST_F(MyRootObjectSavedGameTest, EveryCutAndEveryFlippedByteOfASavedGameResumesOrIsKeptAsideForANewGame)
{
    TestGlobal testGlobal;
    WaveClassForTest waves(TestWaveHolds::staticClass());
    const RealSaves saves = writeRealSaves(engine);
    clearSavedGames();
    const int32_t liveBefore = liveObjects();
    StartCounts fresh;
    {
        Game game(engine, NetRole::GAME_LOCAL);
        fresh = countsAfterStart(game, liveBefore);
    }

    struct Damaged {
        std::vector<uint8_t> bytes;
        // A resumed game is played on: its values reach the world (the controller's two statistics
        // records at the end of its part only reach the career's).
        bool bPlayed;
    };
    const size_t statistics = saves.controllerBytes - 2 * sizeof(GameStatistics);
    std::vector<Damaged> damaged;
    for (size_t n = 0; n < saves.wave.size(); ++n)
        damaged.push_back({std::vector<uint8_t>(saves.wave.begin(), saves.wave.begin() + long(n)), false});
    for (size_t i = 0; i < saves.wave.size(); ++i)
        for (uint8_t flip : {0x01, 0x80, 0xff}) {
            damaged.push_back({saves.wave, i < statistics || i >= saves.controllerBytes});
            damaged.back().bytes[i] ^= flip;
        }
    int32_t resumed = 0, keptAside = 0, played = 0;
    for (size_t d = 0; d < damaged.size(); ++d) {
        SCOPED_TRACE("damaged save " + std::to_string(d));
        clearSavedGames();
        putSavedGame(SAVEGAME_WAVE, damaged[d].bytes);
        const int32_t live = liveObjects();
        {
            Game game(engine, NetRole::GAME_LOCAL);
            const std::vector<UString> notices = takeUserFileNotices();
            PlayerInfo* waiting = Game::root(*game.server)->findPlayerInfoByConnection(PlayerInfo::NO_CONNECTION);
            if (waiting) {
                ++resumed;
                EXPECT_TRUE(Game::controller(*game.server)->bResumedGame);
                EXPECT_TRUE(notices.empty());
            } else {
                ++keptAside;
                expectWaveSaveKeptAside(damaged[d].bytes, notices);
                EXPECT_FALSE(Game::controller(*game.server)->bResumedGame);
                EXPECT_EQ(countsAfterStart(game, live), fresh);
            }
            if (waiting && damaged[d].bPlayed) {
                ++played;
                MyClient& client = game.addClient(u"Ace");
                ASSERT_TRUE(game.runUntil([&] { return game.connected(client); }));
                GameController* clientGc = Game::controller(client);
                ASSERT_TRUE(game.runUntil([&] { return clientGc->state == GameController::STATE_PLAYING; }, 30.0));
                game.runUntil([] { return false; }, 0.5);
            }
        }
        // Whatever was read went with the game.
        ASSERT_EQ(liveObjects(), live);
    }
    // Every cut stops short of the end, and most flips land in values that still read.
    EXPECT_GE(keptAside, int32_t(saves.wave.size()));
    EXPECT_GT(resumed, int32_t(saves.wave.size()));
    clearSavedGames();
}

TEST_F(MyRootObjectSavedGameTest, AResumedRecordTakesTheDifficultysExtraLifeStepWhereTheSavedOneIsNoneOfThem)
{
    TestGlobal testGlobal;
    struct Case {
        int32_t next;
        int32_t step;
        bool bKept;
    };
    // A new game at the first difficulty gives its first extra life at 1,000,000 points, and one
    // every 1,000,000 after it.
    const Case cases[] = {
        {9000000, 3000000, true}, {30000000, 10000000, true}, {INT32_MIN, 1, false},        {-5, 999999, false},
        {5000000, 0, false},      {5000000, -1000000, false}, {INT32_MAX, 10000001, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.next) + " every " + std::to_string(c.step));
        saveGame(SAVEGAME_WAVE, 100, [&](PlayerInfo& record) {
            record.nextExtraLifeScore = c.next;
            record.extraLifeStep = c.step;
        });
        Game game(engine, NetRole::GAME_LOCAL);
        forgetSavedGames();
        PlayerInfo* waiting = Game::root(*game.server)->findPlayerInfoByConnection(PlayerInfo::NO_CONNECTION);
        ASSERT_NE(waiting, nullptr);
        EXPECT_EQ(waiting->score.get(), 100);
        EXPECT_EQ(waiting->nextExtraLifeScore.get(), c.bKept ? c.next : 1000000);
        EXPECT_EQ(waiting->extraLifeStep.get(), c.bKept ? c.step : 1000000);
    }
}
