// The game's root object with its players and controller, in games whose server and clients run
// in one process over the emulated local network.
#include "game/session/MyRootObject.h"

#include "engine/core/files/UserDataFile.h"
#include "engine/core/object/ClassRecord.h"
#include "engine/core/stream/ObjectPacket.h"
#include "engine/core/system/ZeqServices.h"
#include "game/enemies/Dock.h"
#include "game/player/PlayerObject.h"
#include "game/player/weapons/Satellite.h"
#include "game/player/weapons/SatelliteKinds.h"
#include "game/projectiles/Bullet.h"
#include "game/session/ContextHud.h"
#include "game/session/GameSessionHarness.h"
#include "game/session/ProfileData.h"
#include "game/session/ProfileManager.h"
#include "platform/KeyCodes.h"
#include "support/TestGlobal.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>

using namespace testsupport;
using namespace sessiontest;

namespace sessiontest
{
// An object no saved game holds; it counts how often it is made.
class TestUnsavedObject : public ZeqBase
{
    ZEQ_DECLARE_CLASS();

public:
    // Counting in the constructor also catches an object that a reader makes and throws away
    // again, which a look at the finished world would miss.
    TestUnsavedObject() { ++made; }
    // One count for the whole process, so a test that reads it sets it to zero first.
    static inline int32_t made = 0;
};

ZEQ_REGISTER_CLASS(TestUnsavedObject, ZeqBase);
ZEQ_REGISTER_CLASS(TestPauseMenu, Context);
// The three waves below build on others: one keeps the game in play and adds a queue, one ends at
// once and counts as a clean sweep, and the last is that same sweep kept out of the bonus.
ZEQ_REGISTER_CLASS(TestWaveQueues, TestWaveHolds);
ZEQ_REGISTER_CLASS(TestWaveSweeps, TestWaveEndsAtOnce);
ZEQ_REGISTER_CLASS(TestWaveSweepsExcluded, TestWaveSweeps);
} // namespace sessiontest

namespace
{

// One engine for each test, named after it. The games of a test share that engine, so its log
// lines add up from one game to the next within the test.
struct MyRootObjectTest : ::testing::Test {
    // GoogleTest sets the current test before it constructs the fixture, so the name can already
    // be read here.
    MyRootObjectTest() : engine(::testing::UnitTest::GetInstance()->current_test_info()->name()) {}
    NetTestEngine engine;
};

// Saves a game of that kind for the current profile: the controller's part, then a record's.
void saveGame(int32_t kind, int32_t score, const std::function<void(PlayerInfo&)>& adjust = nullptr)
{
    ObjectPacket packet;
    // A controller that belongs to no running game: its part of the save holds what a newly made
    // one has.
    GameController gc;
    gc.serializeSaveState(kind, packet);
    PlayerInfo record;
    record.score = score;
    // The adjustment comes after the score is set and before anything is written, so it can change
    // every value of the record, the score included.
    if (adjust) adjust(record);
    // A record always has its ship, whose part follows the record's.
    PlayerObject ship;
    // The ship is tied to the record from both sides, the record given to the ship here and the
    // ship to the record below, before the record writes itself.
    ship.local_setup(&record);
    record.ship.set(&ship);
    record.serializeSaveState(kind, packet);
    // A fatal failure leaves only this helper; the calling test runs on and fails later, where it
    // looks for the record.
    ASSERT_TRUE(global->profiles.getCurrentProfile().saveSavegamePacket(kind, packet));
}

// Drops the marks only and leaves the files where they are. Tests call it once their game has
// started, since the server looks for saved games at its start.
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
    // The contents alone, without the seal: putSavedGame adds the digest when it writes the file,
    // so a test can damage these bytes freely.
    std::vector<uint8_t> wave;
    std::vector<uint8_t> planet;
    // The controller's part, with which both begin.
    size_t controllerBytes = 0;
    // Where the wave save's first dock names its satellite: the satellite's index in the stream,
    // then its class.
    size_t satelliteAt = 0;
    // The class index is written in as many bytes as its value needs, so this width has to be
    // known to cut it out.
    size_t satelliteClassBytes = 0;
    // The wave save again, with the record or the ship as the satellite's child: an object named
    // before the satellite, which the list of children names by its index.
    std::vector<uint8_t> waveWithRecordInSatellite;
    std::vector<uint8_t> waveWithShipInSatellite;
};

// The bytes the packet itself writes for the number, so that searching and splicing in a save
// follow the stream's own encoding and do not repeat it here.
std::vector<uint8_t> varUInt(uint32_t value)
{
    ObjectPacket packet;
    packet.doVarUInt(value);
    return std::vector<uint8_t>(packet.data(), packet.data() + packet.getLength());
}

// Plays a solo game until its first wave is in play, docks a satellite, then writes the saves one
// after another from that same standing game. No frame runs between them, so they differ only in
// their kind or in what was moved on purpose. The game ends with the function; only bytes and
// offsets are handed back.
RealSaves writeRealSaves(NetTestEngine& engine)
{
    RealSaves saves;
    Game game(engine, NetRole::GAME_LOCAL);
    MyClient& client = game.addClient(u"Ace");
    // EXPECT and not ASSERT, here and below: GoogleTest's fatal checks return without a value and
    // cannot stand in a function that returns one.
    EXPECT_TRUE(game.runUntil([&] { return game.connected(client); }));
    EXPECT_TRUE(game.runUntil([&] { return Game::controller(client)->state == GameController::STATE_PLAYING; }, 30.0));
    GameController* gc = Game::controller(*game.server);
    PlayerInfo* record = Game::root(*game.server)->findPlayerInfoByConnection(client.hostUID);
    auto* ship = dynamic_cast<PlayerObject*>(record->ship.get());
    // Everything after this needs the ship. The saves go back empty with both offsets zero.
    if (!ship) {
        ADD_FAILURE() << "the player has no ship";
        return saves;
    }
    asRole(*game.server, [&] {
        gc->setWave(SAVED_WAVE);
        // The satellite takes the steps shotOf takes for a shot: it is registered, replicated and
        // added to its layer, all on the server. Only then does the dock take it.
        auto* satellite = new SatelliteMicrogun;
        game.server->registerObject(satellite, 0);
        satellite->netCallPostReplicate();
        satellite->netCallPostReplicateTree();
        gc->satelliteLayer->netAddChild(satellite);
        ship->getDock(0)->setDockedObject(satellite);
    });
    game.frame();
    game.frame();
    // Writes one save in the server's role. With bRecord false it stops after the controller's
    // part, which gives that part's length.
    auto save = [&](int32_t kind, bool bRecord) {
        std::vector<uint8_t> bytes;
        asRole(*game.server, [&] {
            ObjectPacket packet;
            gc->serializeSaveState(kind, packet);
            if (bRecord) record->serializeSaveState(kind, packet);
            // The bytes are copied out because the packet ends with the lambda.
            bytes.assign(packet.data(), packet.data() + packet.getLength());
        });
        return bytes;
    };
    saves.wave = save(SAVEGAME_WAVE, true);
    saves.planet = save(SAVEGAME_PLANET, true);
    // Moves the object from its own list to below the satellite, saves, and moves it back, so that
    // the next save again starts from the ordinary tree.
    auto saveWithInSatellite = [&](ZeqBase* object) {
        ZeqBase* satellite = ship->getDock(0)->getDockedObject();
        // The list is noted before the object leaves it, as it is needed again to put the object
        // back.
        BasicLink* list = object->parent;
        // Out of the old list first, then below the satellite: the object hangs in one place at a
        // time, and the same order is kept on the way back.
        list->removeChild(object);
        satellite->addChild(object);
        std::vector<uint8_t> bytes = save(SAVEGAME_WAVE, true);
        satellite->removeChild(object);
        list->addChild(object);
        return bytes;
    };
    saves.waveWithRecordInSatellite = saveWithInSatellite(record);
    saves.waveWithShipInSatellite = saveWithInSatellite(ship);
    // Both kinds of content start with the controller's part, so its length is also the offset at
    // which the record's part starts in saves.wave.
    saves.controllerBytes = save(SAVEGAME_WAVE, false).size();
    // The record, the ship and the first dock are numbered 1 to 3 before it: the satellite is the
    // fourth object of the stream.
    std::vector<uint8_t> reference = varUInt(4);
    // The class index is looked up at run time, since it depends on which classes are registered.
    const std::vector<uint8_t> satelliteClass = varUInt(uint32_t(SatelliteMicrogun::staticClass()->index));
    reference.insert(reference.end(), satelliteClass.begin(), satelliteClass.end());
    // The search begins after the controller's part, so bytes there that happen to look the same
    // cannot be taken for the dock's reference.
    auto found = std::search(saves.wave.begin() + long(saves.controllerBytes), saves.wave.end(), reference.begin(),
                             reference.end());
    EXPECT_NE(found, saves.wave.end()) << "no satellite in the first dock";
    // A second match would leave open which of the two is the dock's satellite, and the damaged
    // saves would then be cut or spliced at a place nobody knows.
    EXPECT_EQ(std::search(found + 1, saves.wave.end(), reference.begin(), reference.end()), saves.wave.end());
    saves.satelliteAt = size_t(found - saves.wave.begin());
    saves.satelliteClassBytes = satelliteClass.size();
    return saves;
}

// The wave save with its first dock's satellite named by another class index.
std::vector<uint8_t> withSatelliteClass(const RealSaves& saves, uint32_t classIndex)
{
    // The added 1 keeps the byte with the satellite's index in the stream; only the class after it
    // is exchanged. With satelliteAt 200 and a class of two bytes, bytes 0 to 200 are kept here,
    // 201 and 202 are left out, and the copy below goes on from 203.
    std::vector<uint8_t> bytes(saves.wave.begin(), saves.wave.begin() + long(saves.satelliteAt) + 1);
    const std::vector<uint8_t> named = varUInt(classIndex);
    bytes.insert(bytes.end(), named.begin(), named.end());
    // The old class is skipped by its own width, not by that of the new one, which may be shorter
    // or longer. The rest of the save then follows unchanged.
    bytes.insert(bytes.end(), saves.wave.begin() + long(saves.satelliteAt + 1 + saves.satelliteClassBytes),
                 saves.wave.end());
    return bytes;
}

// The wave save whose first dock's satellite names that dock, already read, as its child, and
// ends there: the satellite does not read, and the dock it took in is set free again.
std::vector<uint8_t> withSatelliteTakingItsDock(const RealSaves& saves)
{
    // The place of the children's list is found by comparing two saves that differ only in the
    // satellite's child, so this helper needs no knowledge of the satellite's layout.
    const std::vector<uint8_t>& plain = saves.wave;
    const std::vector<uint8_t>& child = saves.waveWithRecordInSatellite;
    // The two differ first in the bit that says the satellite has children, then where its list
    // of children begins.
    auto differs = [&](size_t from) {
        size_t i = from;
        // Both ends are checked because the save with the child is the longer one. Without a
        // difference the result is the shorter length, or the start itself if that lies beyond it.
        while (i < plain.size() && i < child.size() && plain[i] == child[i])
            ++i;
        return i;
    };
    const size_t childrenBit = differs(0);
    // The search goes on one byte further, or it would stop at the same difference again.
    const size_t children = differs(childrenBit + 1);
    // The list belongs to the satellite, so it has to begin after the place where the dock names
    // it.
    EXPECT_GT(children, saves.satelliteAt);
    EXPECT_LT(children, plain.size());
    // Were the two saves alike, the first search would give plain.size() and the second one more.
    // Taking the smaller value keeps the copy within the save, and the failed check above reports
    // the rest.
    std::vector<uint8_t> bytes(plain.begin(), plain.begin() + long(std::min(children, plain.size())));
    // With this bit set the reader goes on to a list of children, which the plain save does not
    // have at this point.
    if (childrenBit < bytes.size()) bytes[childrenBit] = child[childrenBit];
    // The first dock is the third object named.
    const std::vector<uint8_t> dock = varUInt(3);
    // An object that was already read is named by its index alone, without a class after it.
    bytes.insert(bytes.end(), dock.begin(), dock.end());
    return bytes;
}

// The path depends on the profile that is current at the time of the call, so writing, checking
// and removing have to happen under the same profile.
std::string savedGamePath(int32_t kind)
{
    return N(global->profiles.getCurrentProfile().getSavegameFile(kind));
}

// Puts a saved game of that kind with these contents, sealed with the right digest, in the data
// folder and marks it as saved.
void putSavedGame(int32_t kind, const std::vector<uint8_t>& payload)
{
    // With a digest that fits the contents, a damaged save gets past the seal, and it is the
    // reading of its objects that has to refuse it.
    writeBytes(savedGamePath(kind), ProfileData::sealSavegame(payload.data(), payload.size()));
    // The file is written here directly and not through saveSavegamePacket, so the mark has to be
    // set by hand.
    ProfileData& profile = global->profiles.getCurrentProfile();
    (kind == SAVEGAME_WAVE ? profile.bSavedWave : profile.bSavedPlanet) = true;
}

// Removes the saved games, their kept copies and what the player has yet to be told.
void clearSavedGames()
{
    // Run before each case: expectWaveSaveKeptAside wants exactly one kept copy and one notice,
    // and leftovers of the case before would make it two.
    forgetSavedGames();
    for (int32_t kind : {SAVEGAME_WAVE, SAVEGAME_PLANET}) {
        // Removing a file that is not there is no error for std::filesystem::remove, so this also
        // works before anything was saved.
        std::filesystem::remove(savedGamePath(kind));
        for (const std::string& kept : keptDamagedCopies(savedGamePath(kind)))
            std::filesystem::remove(kept);
    }
    // Taking the notices empties them; the result is dropped on purpose.
    takeUserFileNotices();
}

// Counts for the whole process, not for one game, so a number means something only as the
// difference from an earlier count.
int32_t liveObjects()
{
    return zeq->masterList.countChildren();
}

// What a server's start leaves in the process: registered and live objects.
struct StartCounts {
    // The number of entries in the server's object map.
    size_t registered = 0;
    // The live objects that the start added to those there before it.
    int32_t live = 0;
    // Compares both counts at once, so a single EXPECT_EQ covers the whole start.
    bool operator==(const StartCounts&) const = default;
};

// liveBefore has to be counted before the game is made; otherwise the game's own objects drop out
// of the difference.
StartCounts countsAfterStart(const Game& game, int32_t liveBefore)
{
    return {game.server->objectMap.size(), liveObjects() - liveBefore};
}

// The wave save was kept aside byte for byte, named to the player and no longer marked, and the
// server started a new game without it.
void expectWaveSaveKeptAside(const std::vector<uint8_t>& payload, const std::vector<UString>& notices)
{
    // Only right after clearSavedGames and one start of a server: an older kept copy would count
    // as well.
    const std::vector<std::string> kept = keptDamagedCopies(savedGamePath(SAVEGAME_WAVE));
    // Stops the helper here if there is no copy, since kept[0] is read below. The test that called
    // it runs on.
    ASSERT_EQ(kept.size(), 1u);
    // Sealed the same way putSavedGame did it, so the comparison covers the whole file, digest
    // included, and not the contents alone.
    const std::vector<uint8_t> sealed = ProfileData::sealSavegame(payload.data(), payload.size());
    EXPECT_EQ(readByteVector(kept[0]), sealed);
    // The file was moved and not copied: nothing is left under the old name for the next start to
    // find.
    EXPECT_FALSE(std::filesystem::exists(savedGamePath(SAVEGAME_WAVE)));
    EXPECT_FALSE(global->profiles.getCurrentProfile().bSavedWave);
    ASSERT_EQ(notices.size(), 1u);
    // The whole text is compared: the save is named with its full path, the kept copy by its file
    // name alone.
    EXPECT_EQ(N(notices[0]), "The saved game in '" + savedGamePath(SAVEGAME_WAVE) +
                                 "' cannot be used (its objects cannot be read). The file is kept as '" +
                                 std::filesystem::path(kept[0]).filename().string() + "'; the defaults are in use.");
}

// The front end's in-game screens for one test.
struct InGameScreens {
    // The factories are static and so belong to all games of the process. The tests declare this
    // before their game, so the screens are there when it starts and are taken away only after it
    // has ended.
    InGameScreens()
    {
        MyRootObject::pauseMenuFactory = [] { return new TestPauseMenu; };
        MyRootObject::chatEntryFactory = [] { return new Context; };
    }
    ~InGameScreens()
    {
        // In the destructor, so the factories are also reset when a failed ASSERT leaves the test
        // early.
        MyRootObject::pauseMenuFactory = nullptr;
        MyRootObject::chatEntryFactory = nullptr;
    }
};

} // namespace

// Waves that end at once take the game through a whole planet in a short time. Each state change
// of the server is noticed inside the waiting condition, given two frames to reach the client, and
// then both worlds are compared; at the end the order of all states is checked as a whole.
TEST_F(MyRootObjectTest, SoloGameAgreesOnPlayersAndPlaysThroughAPlanet)
{
    WaveClassForTest waves(TestWaveEndsAtOnce::staticClass());
    // Notes every pickup that is made, which is how the single power-up of the second planet is
    // counted below.
    PlainPickups pickups;
    Game game(engine, NetRole::GAME_LOCAL);
    // A solo game ticks far more finely than a network game, whose period in the LAN test below is
    // 0.05.
    EXPECT_DOUBLE_EQ(game.server->tickPeriod, 0.001);
    MyClient& client = game.addClient(u"Ace");
    ASSERT_TRUE(game.runUntil([&] { return game.connected(client); }));
    EXPECT_TRUE(logHas(engine, "Player 'Ace' joined."));

    MyRootObject* serverRoot = Game::root(*game.server);
    MyRootObject* clientRoot = Game::root(client);
    ASSERT_NE(clientRoot, nullptr);
    // The join must look the same from both sides: one player, with index 0, the same name and a
    // controller that has its layers.
    for (MyRootObject* root : {serverRoot, clientRoot}) {
        EXPECT_EQ(root->countPlayers(), 1);
        PlayerInfo* record = root->findPlayerInfoByConnection(client.hostUID);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->index, 0);
        EXPECT_EQ(record->name, UString(u"Ace"));
        ASSERT_NE(root->gameController, nullptr);
        EXPECT_NE(root->gameController->shipLayer, nullptr);
    }
    // The message about the join is shown on the client's screen; the server counts none.
    EXPECT_EQ(clientRoot->systemMessages, 1);
    EXPECT_EQ(serverRoot->systemMessages, 0);

    // The flow runs only once a player is there; each state change leaves both worlds alike.
    GameController* serverGc = Game::controller(*game.server);
    GameController* clientGc = Game::controller(client);
    // A fresh game, ten waves of the first planet, the planet cleared, the next planet's first wave.
    std::vector<int32_t> expected{1, 2, 3, 4, 5, 6, 7};
    // The list above already holds the first wave, so nine rounds make ten waves. States 2, 3 and
    // 4 are missing from the round because they come back only with the next planet.
    for (int32_t w = 0; w < 9; ++w)
        expected.insert(expected.end(), {8, 9, 5, 6, 7});
    // With the 7 states of the start and 9 times 5 for the waves, these 10 make 62 entries. The
    // list stops at state 6, before the eleventh wave is in play.
    expected.insert(expected.end(), {8, 10, 9, 11, 12, 2, 3, 4, 5, 6});
    // Starts from the present state, so only changes from here on are compared.
    int32_t seen = serverGc->state;
    std::vector<UString> firstWaveLines;
    std::vector<UString> clearedLines;
    ASSERT_TRUE(game.runUntil(
        [&] {
            // The condition is used as a watcher: it runs frames of its own and makes checks, and
            // it returns true only when the history is long enough.
            if (serverGc->state != seen) {
                seen = serverGc->state;
                // Let the change reach the client before comparing.
                game.frame();
                game.frame();
                expectSameWorld(*game.server, client);
                EXPECT_EQ(clientGc->state, serverGc->state);
                EXPECT_EQ(clientGc->wave, serverGc->wave);
                if (seen == GameController::STATE_WAVE_START) {
                    EXPECT_EQ(clientGc->currentWave->objectUID, serverGc->currentWave->objectUID);
                    EXPECT_EQ(clientGc->currentWave->repeatIndex, serverGc->wave);
                    // The speed follows the wave within the planet, while repeatIndex above
                    // follows the wave of the whole game: 25 for the first wave of a planet, 250
                    // for its tenth.
                    EXPECT_FLOAT_EQ(clientGc->currentWave->starfieldSpeed, (serverGc->waveInPlanet + 1) * 25.0f);
                    // The wave counts from 0 but the text from 1, so wave 0 is announced as "Wave
                    // 1".
                    if (serverGc->wave == 0) firstWaveLines.push_back(clientGc->hudMessage(1)->text);
                }
                if (seen == GameController::STATE_PLANET_CLEARED) clearedLines.push_back(clientGc->hudMessage(2)->text);
            }
            // At least and not exactly, because more than one state may pass between two looks. A
            // history that grew too long then fails at the comparison below.
            return serverGc->stateHistory.size() >= expected.size();
        },
        120.0));
    EXPECT_EQ(serverGc->stateHistory, expected);
    // The client joined after the first state had been entered.
    const std::vector<int32_t> fromJoin(expected.end() - static_cast<long>(clientGc->stateHistory.size()),
                                        expected.end());
    // The client's history is held against the end of the expected list, as many entries as it
    // has. A state it missed or entered twice after joining would shift the rest and show here.
    EXPECT_EQ(clientGc->stateHistory, fromJoin);
    expectSameWorld(*game.server, client);
    // Ten waves counted from 0 are behind, so this is the eleventh.
    EXPECT_EQ(serverGc->wave, 10);
    EXPECT_TRUE(logHas(engine, "Wave is now 1"));
    EXPECT_TRUE(logHas(engine, "Wave is now 10"));
    EXPECT_EQ(firstWaveLines, std::vector<UString>{u"Wave 1"});
    EXPECT_EQ(clearedLines, std::vector<UString>{u"System Clear!"});
    // The second planet asks for weapon power 1: the bodiless ship gets one power-up, placed with
    // the shared generator on both roles, which stay in step.
    ASSERT_EQ(pickups.made.size(), 1u);
    EXPECT_EQ(pickups.made[0].first, GameController::PICKUP_POWERUP);
    for (GameController* gc : {serverGc, clientGc}) {
        // A first child that is also the last one means exactly one pickup in the layer.
        ASSERT_NE(gc->pickupLayer->getFirstChild(), nullptr);
        EXPECT_EQ(gc->pickupLayer->getFirstChild(), gc->pickupLayer->getLastChild());
    }
    // One draw more on either side would set the index or the state apart, so equal generators
    // show that both roles drew the same numbers through the whole planet.
    EXPECT_EQ(game.server->netRandom.index, client.netRandom.index);
    EXPECT_EQ(std::memcmp(game.server->netRandom.state, client.netRandom.state, sizeof client.netRandom.state), 0);
    // Message lines are the presenting peers' business.
    EXPECT_TRUE(serverGc->hudMessage(1)->text.empty());
}

// A wave that does not finish keeps the game in play until the only player is marked as out of
// lives, and the test then follows the end from the message to the reason both roles quit with.
TEST_F(MyRootObjectTest, SoloGameEndsOnceEveryPlayerIsOut)
{
    WaveClassForTest waves(TestWaveHolds::staticClass());
    Game game(engine, NetRole::GAME_LOCAL);
    MyClient& client = game.addClient(u"Ace");
    ASSERT_TRUE(game.runUntil([&] { return game.connected(client); }));
    GameController* serverGc = Game::controller(*game.server);
    GameController* clientGc = Game::controller(client);
    ASSERT_TRUE(game.runUntil([&] { return clientGc->state == GameController::STATE_PLAYING; }, 30.0));
    // A wave that is not finished keeps the game in play.
    game.runUntil([] { return false; }, 2.0);
    // The condition above never holds, so the full two seconds have passed by now.
    EXPECT_EQ(serverGc->state, GameController::STATE_PLAYING);

    // Once every player is out the game is over and both roles are told why they end.
    Game::root(*game.server)->findPlayerInfoByConnection(client.hostUID)->bOutOfLives = true;
    ASSERT_TRUE(game.runUntil([&] { return clientGc->state == GameController::STATE_GAME_OVER_MESSAGE; }, 30.0));
    game.frame();
    EXPECT_EQ(clientGc->hudMessage(2)->text, UString(u"Game Over!"));
    // Zero means that the client has not been told to quit, so any other value ends the wait and
    // the exact reason is checked after it.
    ASSERT_TRUE(game.runUntil([&] { return client.quitReason != 0; }, 30.0));
    EXPECT_EQ(client.quitReason, NetRole::QUIT_GAME_OVER);
    EXPECT_EQ(game.server->quitReason, NetRole::QUIT_GAME_OVER);
    const std::vector<int32_t> ending{7, 13, 14, 17, 18};
    // Only the last five states are compared, as the way up to play is covered by the test above.
    // State 7 is the play that the end starts from.
    EXPECT_EQ(std::vector<int32_t>(serverGc->stateHistory.end() - 5, serverGc->stateHistory.end()), ending);
    EXPECT_EQ(std::vector<int32_t>(clientGc->stateHistory.end() - 5, clientGc->stateHistory.end()), ending);
    expectSameWorld(*game.server, client);
}

TEST_F(MyRootObjectTest, PlayersTakeTheLowestFreeIdAndOnlyTheirOwnRecordsCalls)
{
    Game game(engine, NetRole::GAME_LAN);
    EXPECT_DOUBLE_EQ(game.server->tickPeriod, 0.05);
    MyClient& a = game.addClient(u"A");
    MyClient& b = game.addClient(u"B");
    MyClient& c = game.addClient(u"C");
    ASSERT_TRUE(game.runUntil([&] { return game.connected(a) && game.connected(b) && game.connected(c); }));
    MyRootObject* root = Game::root(*game.server);
    // The indexes follow the order in which the clients were added.
    EXPECT_EQ(root->findPlayerInfoByConnection(a.hostUID)->index, 0);
    EXPECT_EQ(root->findPlayerInfoByConnection(b.hostUID)->index, 1);
    EXPECT_EQ(root->findPlayerInfoByConnection(c.hostUID)->index, 2);
    EXPECT_EQ(root->countPlayers(), 3);

    // Calls on a record are the business of its own player alone.
    PlayerInfo* recordOfA = root->findPlayerInfoByConnection(a.hostUID);
    Node* nodeOfA = nullptr;
    Node* nodeOfB = nullptr;
    // The server's list of nodes is walked to find the two that stand for the clients, as
    // server_acceptsCall takes the node a call came from.
    for (Node* n = game.server->firstNode(); n; n = static_cast<Node*>(static_cast<ZeqBase*>(n->next))) {
        if (n->nodeUID == a.hostUID) nodeOfA = n;
        if (n->nodeUID == b.hostUID) nodeOfB = n;
    }
    ASSERT_TRUE(nodeOfA && nodeOfB);
    // Both calls carry the same flags and differ only in the object they name, so any difference
    // in the answers comes from that object.
    RPC onRecord(true, false, true, recordOfA);
    RPC onRoot(true, false, true, root);
    EXPECT_TRUE(root->server_acceptsCall(onRecord, nodeOfA));
    EXPECT_FALSE(root->server_acceptsCall(onRecord, nodeOfB));
    EXPECT_TRUE(root->server_acceptsCall(onRoot, nodeOfB));
    // A call on a record without a node has no player it could belong to and is refused.
    EXPECT_FALSE(root->server_acceptsCall(onRecord, nullptr));

    // The id is read before the client goes, because the record is then looked for by it alone.
    const uint32_t leaving = b.hostUID;
    game.removeClient(b);
    ASSERT_TRUE(game.runUntil([&] { return !root->findPlayerInfoByConnection(leaving); }));
    EXPECT_TRUE(logHas(engine, "Player 'B' left."));
    MyClient& d = game.addClient(u"D");
    ASSERT_TRUE(game.runUntil([&] { return game.connected(d); }));
    // B had index 1 while A keeps 0 and C keeps 2. The newcomer gets the 1 that became free and
    // not 3.
    EXPECT_EQ(root->findPlayerInfoByConnection(d.hostUID)->index, 1);
    game.frame();
    game.frame();
    for (auto& client : game.clients) {
        expectSameWorld(*game.server, *client);
        EXPECT_EQ(Game::root(*client)->countPlayers(), 3);
    }
}

namespace
{

// How many of the objects of the ids a peer still holds are ships, shots and satellites.
struct LeftBehind {
    int32_t ships = 0;
    int32_t shots = 0;
    int32_t satellites = 0;
};

// Counts by type what the role still finds under the ids. An id without an object gives null,
// dynamic_cast leaves null as it is, and so it adds nothing to any count.
LeftBehind objectsOf(const NetRole& role, const std::vector<int32_t>& ids)
{
    LeftBehind found;
    for (int32_t id : ids) {
        ZeqBase* o = role.lookupObject(id);
        found.ships += dynamic_cast<PlayerObject*>(o) != nullptr;
        found.shots += dynamic_cast<Bullet*>(o) != nullptr;
        found.satellites += dynamic_cast<Satellite*>(o) != nullptr;
    }
    return found;
}

// A plain shot of the player in the shot layer, made on the server and replicated to every peer: it
// stays where it is until something removes it.
Bullet* shotOf(Game& game, PlayerInfo* owner)
{
    // Set inside the lambda, which runs in the server's role, and handed out afterwards.
    Bullet* shot = nullptr;
    asRole(*game.server, [&] {
        shot = new Bullet;
        game.server->registerObject(shot, 0);
        shot->setPlayerOwner(owner);
        shot->netCallPostReplicate();
        shot->netCallPostReplicateTree();
        Game::controller(*game.server)->playerShotLayer->netAddChild(shot);
    });
    // This is the server's object. Other peers hold their own under the same objectUID, which is
    // why the test compares ids and not pointers.
    return shot;
}

} // namespace

// Looks at the same ids before and after a player leaves, on the server and on the player who
// stays: first everything is there, then nothing of the one who left is, while the other player's
// shot is untouched.
TEST_F(MyRootObjectTest, APlayerWhoLeavesTakesItsShipSatellitesAndShotsWithItOnEveryPeer)
{
    WaveClassForTest waves(TestWaveHolds::staticClass());
    Game game(engine, NetRole::GAME_LAN);
    MyClient& stayer = game.addClient(u"A");
    MyClient& leaver = game.addClient(u"B");
    ASSERT_TRUE(game.runUntil([&] { return game.connected(stayer) && game.connected(leaver); }));
    MyRootObject* root = Game::root(*game.server);
    PlayerInfo* staying = root->findPlayerInfoByConnection(stayer.hostUID);
    PlayerInfo* leaving = root->findPlayerInfoByConnection(leaver.hostUID);
    auto* ship = dynamic_cast<PlayerObject*>(leaving->ship.get());
    ASSERT_NE(ship, nullptr);

    // Two shots in flight and a satellite at the ship's first dock; one shot of the other player.
    Bullet* first = shotOf(game, leaving);
    // Made between the two shots of the player who leaves, so removing those has to step over one
    // that stays.
    Bullet* other = shotOf(game, staying);
    Bullet* second = shotOf(game, leaving);
    Satellite* satellite = nullptr;
    asRole(*game.server, [&] {
        satellite = new Satellite;
        game.server->registerObject(satellite, 0);
        satellite->netCallPostReplicate();
        satellite->netCallPostReplicateTree();
        Game::controller(*game.server)->satelliteLayer->netAddChild(satellite);
        ship->getDock(0)->setDockedObject(satellite);
    });
    game.frame();
    game.frame();
    // The ids are collected while the objects live; after the player has left, the pointers must
    // not be used any more.
    const std::vector<int32_t> ids = {leaving->objectUID, ship->objectUID, first->objectUID, second->objectUID,
                                      satellite->objectUID};
    const int32_t otherShot = other->objectUID;
    // Without this look beforehand the test would also pass if the objects had never reached the
    // other peer. The casts give both entries the one type that the list needs.
    for (const NetRole* role : {static_cast<const NetRole*>(game.server.get()), static_cast<const NetRole*>(&stayer)}) {
        const LeftBehind before = objectsOf(*role, ids);
        ASSERT_EQ(before.ships, 1);
        ASSERT_EQ(before.shots, 2);
        ASSERT_EQ(before.satellites, 1);
    }

    const uint32_t gone = leaver.hostUID;
    game.removeClient(leaver);
    ASSERT_TRUE(game.runUntil([&] { return !root->findPlayerInfoByConnection(gone); }));
    game.frame();
    game.frame();
    for (const NetRole* role : {static_cast<const NetRole*>(game.server.get()), static_cast<const NetRole*>(&stayer)}) {
        for (int32_t id : ids)
            EXPECT_EQ(role->lookupObject(id), nullptr) << "object " << id << (role->isServer() ? " on the server" : "");
        // The other player's shot has to survive on both peers, so clearing the whole layer would
        // not pass.
        EXPECT_NE(dynamic_cast<Bullet*>(role->lookupObject(otherShot)), nullptr);
        EXPECT_EQ(Game::root(*role)->countPlayers(), 1);
    }
    expectSameWorld(*game.server, stayer);
}

// Takes the number of objects and the size of the initial state as a measure, lets a hundred
// visitors come and go one after another, and takes the measure again. Anything a visitor left
// behind would add up a hundredfold.
TEST_F(MyRootObjectTest, AHundredPlayersWhoJoinAndLeaveLeaveTheWorldAsOnePlayerMadeIt)
{
    WaveClassForTest waves(TestWaveHolds::staticClass());
    Game game(engine, NetRole::GAME_LAN);
    MyClient& stayer = game.addClient(u"A");
    ASSERT_TRUE(game.runUntil([&] { return game.connected(stayer); }));
    GameController* serverGc = Game::controller(*game.server);
    // The measure is taken only when the game is in play and the first ship is active; before that
    // the world still changes by itself.
    ASSERT_TRUE(game.runUntil([&] { return serverGc->state == GameController::STATE_PLAYING; }, 30.0));
    auto* ownShip =
        dynamic_cast<PlayerObject*>(Game::root(stayer)->findPlayerInfoByConnection(stayer.hostUID)->ship.get());
    ASSERT_TRUE(game.runUntil([&] { return ownShip->state == PlayerObject::ACTIVE; }, 10.0));
    game.runUntil([] { return false; }, 0.5);
    // The length of what the server writes as its initial state, a measure of the world that also
    // covers the contents of the objects and not only their number.
    auto initialState = [&] {
        Packet snapshot(PACKET_NETWORK);
        asRole(*game.server, [&] { game.server->writeInitialState(&snapshot); });
        return snapshot.getLength();
    };
    const size_t objects = game.server->objectMap.size();
    const int32_t stateBytes = initialState();

    MyRootObject* root = Game::root(*game.server);
    const double start = engine.now();
    for (int i = 0; i < 100; ++i) {
        SCOPED_TRACE(i);
        MyClient& visitor = game.addClient(u"B");
        ASSERT_TRUE(game.runUntil([&] { return game.connected(visitor); }, 5.0));
        // The id is copied because the visitor is gone when the record is looked for.
        const uint32_t gone = visitor.hostUID;
        game.removeClient(visitor);
        ASSERT_TRUE(game.runUntil([&] { return !root->findPlayerInfoByConnection(gone); }, 5.0));
    }
    game.runUntil([] { return false; }, 0.5);

    EXPECT_EQ(game.server->objectMap.size(), objects);
    // The same objects under the same ids; only the next free id, which the root's state carries,
    // may take a byte more.
    EXPECT_LE(initialState(), stateBytes + 1);
    // The player who stayed was not told to quit by any of the departures.
    EXPECT_EQ(stayer.quitReason, 0);
    EXPECT_EQ(root->countPlayers(), 1);
    expectSameWorld(*game.server, stayer);
    // The comings and goings wrote a line of each kind a second past the first few, not one each
    // (the first player's own join wrote one more).
    const double seconds = engine.now() - start;
    // A longer run would raise the allowed number of lines towards the hundred that logging
    // without a limit would write, and the check would then prove nothing.
    ASSERT_LT(seconds, 60.0);
    const auto lines = engine.logLines();
    // The cast cuts off the fraction: a run of 10.7 seconds allows MAX_PLAYERS + 12 lines of each
    // kind.
    const long most = MyRootObject::MAX_PLAYERS + static_cast<long>(seconds) + 2;
    for (const char* text :
         {"server_playerConnected(): Player 'B' joined.", "server_playerDisconnected(): Player 'B' left.",
          "Server::onConnect(): Sending initial client state", "Accepting connection..."}) {
        // The texts are searched for within the lines, so whatever else a line carries does not
        // matter.
        const auto count = std::count_if(lines.begin(), lines.end(),
                                         [&](const std::string& l) { return l.find(text) != std::string::npos; });
        EXPECT_LE(count, most) << text;
    }
    // So did the screen of the player who stayed: a message for each line.
    EXPECT_LE(Game::root(stayer)->systemMessages, 2 * most);
}

TEST_F(MyRootObjectTest, ASavedSoloGameWaitsForItsPlayerAndResumesAtThePlanetTitle)
{
    TestGlobal testGlobal;
    WaveClassForTest waves(TestWaveHolds::staticClass());
    // Both kinds are saved, with different scores, so the score of the restored record tells which
    // of them was read. The wave save goes first, and the planet save is then not even looked at.
    saveGame(SAVEGAME_PLANET, 500);
    saveGame(SAVEGAME_WAVE, 12345);
    Game game(engine, NetRole::GAME_LOCAL);
    // The server has read its save by now, so the marks can go.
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
    // The waiting record is there but does not count as a player.
    EXPECT_EQ(serverRoot->countPlayers(), 0);
    EXPECT_TRUE(serverGc->bResumedGame);
    const std::vector<int32_t> waitingStates{1, 0};
    // A new game has only state 1 at this point; the 0 after it marks the game that waits to be
    // resumed.
    EXPECT_EQ(serverGc->stateHistory, waitingStates);

    // The solo player takes the record over and play resumes with the planet's title.
    MyClient& client = game.addClient(u"Ace");
    ASSERT_TRUE(game.runUntil([&] { return game.connected(client); }));
    // The same object as before: the player gets the restored record itself and not a new one with
    // copied values.
    EXPECT_EQ(serverRoot->findPlayerInfoByConnection(client.hostUID), waiting);
    EXPECT_EQ(waiting->name, UString(u"Ace"));
    EXPECT_EQ(waiting->index, 0);
    EXPECT_EQ(serverRoot->countPlayers(), 1);
    GameController* clientGc = Game::controller(client);
    ASSERT_TRUE(game.runUntil([&] { return clientGc->state == GameController::STATE_PLAYING; }, 30.0));
    // A new game runs through 1, 2, 3, 4 up to play. The resumed one goes from its waiting state 0
    // straight to 4.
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

// Starts a server once for each damaged save and checks three things: what was said and kept, that
// the world equals the one of a plain new game, and that a player can join and play. The save as
// written runs through the same steps, which proves that the bytes were good before they were
// damaged.
TEST_F(MyRootObjectTest, ASavedGameWhoseContentsDoNotReadIsKeptAsideAndTheGameStartsWithoutIt)
{
    TestGlobal testGlobal;
    WaveClassForTest waves(TestWaveHolds::staticClass());
    const RealSaves saves = writeRealSaves(engine);
    // The satellite has to lie in the record's part, or the cuts below would not fall where their
    // names say.
    ASSERT_GT(saves.satelliteAt, saves.controllerBytes);
    clearSavedGames();
    // A start without any saved game is measured once. Every refused save has to end with the same
    // numbers.
    const int32_t liveBefore = liveObjects();
    StartCounts fresh;
    {
        Game game(engine, NetRole::GAME_LOCAL);
        fresh = countsAfterStart(game, liveBefore);
    }

    // Takes the bytes by value, so the save they come from stays as it was for the next case.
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
    // Except for the first, every wave save here must be refused: for its length, for the class in
    // the dock, or for an object that hangs below the satellite although it was named before it.
    // The last case alone has a planet save beside it.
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
        // The engine keeps the lines of all games in this test. Without this mark, a line of an
        // earlier case would pass for one of the present start.
        const size_t logBefore = engine.logLines().size();
        TestUnsavedObject::made = 0;
        const int32_t live = liveObjects();
        Game game(engine, NetRole::GAME_LOCAL);
        // Taken right after the start, so they hold what the server had to say about the saved
        // games and nothing later.
        const std::vector<UString> notices = takeUserFileNotices();
        std::vector<std::string> log = engine.logLines();
        log.erase(log.begin(), log.begin() + long(logBefore));
        auto logged = [&](const std::string& text) { return findLine(log, text) >= 0; };
        // Holds for every case, but matters for the dock that names this class: the reader has to
        // refuse a class that does not fit before it makes an object of it.
        EXPECT_EQ(TestUnsavedObject::made, 0);
        EXPECT_TRUE(logged("MyRootObject::start(): Found savegame type 0. "));

        MyRootObject* serverRoot = Game::root(*game.server);
        GameController* serverGc = Game::controller(*game.server);
        PlayerInfo* waiting = serverRoot->findPlayerInfoByConnection(PlayerInfo::NO_CONNECTION);
        // With a good planet save the game is still a resumed one, although its wave save was
        // refused.
        const bool bResumes = c.bReads || c.bPlanetSave;
        EXPECT_EQ(waiting != nullptr, bResumes);
        EXPECT_EQ(serverGc->bResumedGame, bResumes);
        // A new game takes nothing of the saved game that did not read.
        EXPECT_EQ(serverGc->wave, bResumes ? SAVED_WAVE : 0);
        if (c.bReads) {
            EXPECT_TRUE(notices.empty());
            // A save that was resumed stays on the disk.
            EXPECT_TRUE(std::filesystem::exists(savedGamePath(SAVEGAME_WAVE)));
            // The satellite is back in the first dock.
            auto* ship = waiting ? dynamic_cast<PlayerObject*>(waiting->ship.get()) : nullptr;
            ASSERT_NE(ship, nullptr);
            EXPECT_NE(dynamic_cast<SatelliteMicrogun*>(ship->getDock(0)->getDockedObject()), nullptr);
        } else {
            expectWaveSaveKeptAside(c.wave, notices);
            // An equality, so it also demands that the planet save is not mentioned where there is
            // none.
            EXPECT_TRUE(logged("MyRootObject::start(): Found savegame type 1. ") == c.bPlanetSave);
        }
        if (!bResumes) {
            // Nothing of the reading is left: the world is a new game's, a new game's objects alone.
            EXPECT_EQ(serverGc->stateHistory, std::vector<int32_t>{1});
            // The list of records is empty: the half-read record was taken out again and nobody
            // has joined yet.
            EXPECT_EQ(serverRoot->playerInfoList->getFirstChild(), nullptr);
            // Compares the registered and the live objects with the plain start, so an object that
            // was read and then forgotten shows even if nothing in the tree points to it.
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

// Tries every length shorter than the save and three flips of each byte. Two outcomes are allowed,
// a resumed game or a save kept aside with a plain new game; anything between them fails, and so
// does an object left alive after the game.
TEST_F(MyRootObjectTest, EveryCutAndEveryFlippedByteOfASavedGameResumesOrIsKeptAsideForANewGame)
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
    // The two records are the last thing in the controller's part. If that part had 1000 bytes and
    // a record 100, they would start at 800, and flips in 800 to 999 would not be played on.
    const size_t statistics = saves.controllerBytes - 2 * sizeof(GameStatistics);
    std::vector<Damaged> damaged;
    // Begins with length 0, a sealed file without contents, and ends one byte short of the whole
    // save.
    for (size_t n = 0; n < saves.wave.size(); ++n)
        damaged.push_back({std::vector<uint8_t>(saves.wave.begin(), saves.wave.begin() + long(n)), false});
    for (size_t i = 0; i < saves.wave.size(); ++i)
        for (uint8_t flip : {0x01, 0x80, 0xff}) {
            damaged.push_back({saves.wave, i < statistics || i >= saves.controllerBytes});
            // No flip value is zero, so the byte always changes: 0x05 becomes 0x04, 0x85 or 0xfa.
            damaged.back().bytes[i] ^= flip;
        }
    int32_t resumed = 0, keptAside = 0, played = 0;
    // The number in a failure leads back to the damage. For a save of N bytes, d below N is the
    // cut to d bytes; above that, (d - N) / 3 is the byte that was changed and the remainder picks
    // the flip.
    for (size_t d = 0; d < damaged.size(); ++d) {
        SCOPED_TRACE("damaged save " + std::to_string(d));
        clearSavedGames();
        putSavedGame(SAVEGAME_WAVE, damaged[d].bytes);
        // Counted before the game is made and compared after it has ended, which is why the game
        // lives in a block of its own.
        const int32_t live = liveObjects();
        {
            Game game(engine, NetRole::GAME_LOCAL);
            const std::vector<UString> notices = takeUserFileNotices();
            PlayerInfo* waiting = Game::root(*game.server)->findPlayerInfoByConnection(PlayerInfo::NO_CONNECTION);
            // Which outcome a flip has is left open, but all signs have to agree: a waiting record
            // goes with a resumed game and no notice.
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
                // Damaged values that were read must not keep the game from getting into play.
                ASSERT_TRUE(game.runUntil([&] { return clientGc->state == GameController::STATE_PLAYING; }, 30.0));
                game.runUntil([] { return false; }, 0.5);
            }
        }
        // Whatever was read went with the game.
        ASSERT_EQ(liveObjects(), live);
    }
    // Every cut stops short of the end, and most flips land in values that still read.
    EXPECT_GE(keptAside, int32_t(saves.wave.size()));
    // There are three flips for each byte, so more than a third of them have to be resumed. A
    // reader that refused everything would fail here.
    EXPECT_GT(resumed, int32_t(saves.wave.size()));
    clearSavedGames();
}

// Saves a record with each pair of values and looks at what the restored one has. The step decides
// for both: if it is refused, the next score goes back to the start as well.
TEST_F(MyRootObjectTest, AResumedRecordTakesTheDifficultysExtraLifeStepWhereTheSavedOneIsNoneOfThem)
{
    TestGlobal testGlobal;
    struct Case {
        int32_t next;
        int32_t step;
        // Steps of 3,000,000 and 10,000,000 are kept, while 999,999 and 10,000,001, which miss a
        // real step by one, are not.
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
        // The values go in before the record is written, so they come back through the ordinary
        // reading.
        saveGame(SAVEGAME_WAVE, 100, [&](PlayerInfo& record) {
            record.nextExtraLifeScore = c.next;
            record.extraLifeStep = c.step;
        });
        Game game(engine, NetRole::GAME_LOCAL);
        forgetSavedGames();
        PlayerInfo* waiting = Game::root(*game.server)->findPlayerInfoByConnection(PlayerInfo::NO_CONNECTION);
        ASSERT_NE(waiting, nullptr);
        EXPECT_EQ(waiting->score.get(), 100);
        // For 5,000,000 with a step of 0 the score alone would look usable, yet it is replaced by
        // 1,000,000 together with the step.
        EXPECT_EQ(waiting->nextExtraLifeScore.get(), c.bKept ? c.next : 1000000);
        EXPECT_EQ(waiting->extraLifeStep.get(), c.bKept ? c.step : 1000000);
    }
}

TEST_F(MyRootObjectTest, EscapeOpensOnePauseMenuForEveryoneAndTheGameStandsStill)
{
    WaveClassForTest waves(TestWaveHolds::staticClass());
    // Before the game, so the pause menu has its factory when the key arrives.
    InGameScreens screens;
    Game game(engine, NetRole::GAME_LOCAL);
    MyClient& client = game.addClient(u"Ace");
    ASSERT_TRUE(game.runUntil([&] { return game.connected(client); }));
    GameController* serverGc = Game::controller(*game.server);
    GameController* clientGc = Game::controller(client);
    ASSERT_TRUE(game.runUntil([&] { return clientGc->state == GameController::STATE_PLAYING; }, 30.0));
    // As under an input script: the peer that draws the overlay logs it.
    testsupport::TestGlobal switches;
    // Switched on only now, after the game has started; the lines counted at the end come from
    // here on.
    switches.testSwitches.bLogScreens = true;

    // The player's escape key reaches the server as the record's newly pressed key.
    MyRootObject* serverRoot = Game::root(*game.server);
    MyRootObject* clientRoot = Game::root(client);
    PlayerInfo* record = serverRoot->findPlayerInfoByConnection(client.hostUID);
    record->pressedKey = MyRootObject::KEY_ESCAPE;
    // The highest number there is: no input frame can come after it.
    record->lastInputFrame = INT32_MAX;
    game.frame();
    game.frame();
    ASSERT_NE(serverRoot->contextOverlay, nullptr);
    ASSERT_NE(clientRoot->contextOverlay, nullptr);
    // Kept as a number, since the overlay itself is gone when the last checks run.
    const int32_t menuId = serverRoot->contextOverlay->objectUID;
    EXPECT_EQ(clientRoot->contextOverlay->objectUID, menuId);
    // The cast holds because the factory of InGameScreens makes a TestPauseMenu.
    EXPECT_EQ(static_cast<TestPauseMenu*>(clientRoot->contextOverlay)->activations, 1);
    EXPECT_TRUE(clientGc->bMenuOverlayOpen);
    expectSameWorld(*game.server, client);

    // Nothing of the game moves while it is open, and the key opens no second menu.
    const double frozenAt = serverGc->timeInState;
    game.runUntil([] { return false; }, 1.0);
    // A full second has passed for the engine, but the time in the state has not moved at all.
    EXPECT_DOUBLE_EQ(serverGc->timeInState, frozenAt);
    EXPECT_EQ(serverRoot->contextOverlay->objectUID, menuId);

    // A stale id closes nothing; the menu's own id closes it on every peer.
    asRole(*game.server, [&] { serverRoot->closeOverlay(menuId + 1000); });
    game.frame();
    // An id that is not the open menu's leaves the menu open on the server.
    EXPECT_NE(serverRoot->contextOverlay, nullptr);
    asRole(*game.server, [&] { serverRoot->closeOverlay(menuId); });
    game.frame();
    game.frame();
    EXPECT_EQ(serverRoot->contextOverlay, nullptr);
    EXPECT_EQ(clientRoot->contextOverlay, nullptr);
    EXPECT_FALSE(clientGc->bMenuOverlayOpen);
    // The key that closed the menu does not open it again, and the game goes on.
    game.runUntil([] { return false; }, 0.5);
    EXPECT_EQ(record->pressedKey, 0);
    EXPECT_EQ(serverRoot->contextOverlay, nullptr);
    EXPECT_GT(serverGc->timeInState, frozenAt);
    expectSameWorld(*game.server, client);
    int opened = 0, closed = 0;
    for (const std::string& line : engine.logLines()) {
        // Position 0 as the only place to look makes rfind a test for how the line begins.
        opened += line.rfind("MyRootObject::local_setOverlay(): Overlay: ", 0) == 0 &&
                  line.find("TestPauseMenu") != std::string::npos;
        closed += line == "MyRootObject::local_removeOverlay(): Overlay closed";
    }
    // Both peers held the overlay, yet each line stands once, because only the peer that draws it
    // writes them.
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(closed, 1);
}

TEST_F(MyRootObjectTest, TheChatKeyOpensAChatEntryOnlyInNetworkGames)
{
    TestGlobal testGlobal;
    // Set here so that the test does not rest on a default key.
    testGlobal.configuration.chatKey = DIK_F5 + 1;
    InGameScreens screens;
    for (int32_t type : {NetRole::GAME_LAN, NetRole::GAME_LOCAL}) {
        // Made anew for each type of game, so no key stays down from the round before.
        HeldKeys keys(engine);
        Game game(engine, type);
        MyClient& client = game.addClient(u"Ace");
        ASSERT_TRUE(game.runUntil([&] { return game.connected(client); }));
        MyRootObject* clientRoot = Game::root(client);
        // One frame with the key down, then one without it. The entry must be absent after the
        // first and appear with the second.
        keys.next({testGlobal.configuration.chatKey});
        game.frame();
        EXPECT_EQ(clientRoot->chatEntry, nullptr) << "opens when the key is let go";
        keys.next({});
        game.frame();
        EXPECT_EQ(clientRoot->chatEntry != nullptr, type == NetRole::GAME_LAN) << type;
        EXPECT_EQ(clientRoot->gameController->bChatEntryOpen, type == NetRole::GAME_LAN) << type;
        // The entry belongs to the player's own screen, so the server has none in either type of
        // game.
        EXPECT_EQ(Game::root(*game.server)->chatEntry, nullptr);
        if (clientRoot->chatEntry) {
            // Stands in for the player finishing the entry; the next frame then removes it and
            // clears the controller's flag.
            clientRoot->chatEntry->bDone = true;
            keys.next({});
            game.frame();
            EXPECT_EQ(clientRoot->chatEntry, nullptr);
            EXPECT_FALSE(clientRoot->gameController->bChatEntryOpen);
        }
    }
}

TEST_F(MyRootObjectTest, QueuedObjectsJoinTheEnemiesTangibleOnEveryPeer)
{
    WaveClassForTest waves(TestWaveQueues::staticClass());
    Game game(engine, NetRole::GAME_LOCAL);
    MyClient& client = game.addClient(u"Ace");
    ASSERT_TRUE(game.runUntil([&] { return game.connected(client); }));
    GameController* clientGc = Game::controller(client);
    ASSERT_TRUE(game.runUntil([&] { return clientGc->state == GameController::STATE_PLAYING; }, 30.0));
    game.frame();
    for (NetRole* role : std::initializer_list<NetRole*>{game.server.get(), &client}) {
        // The cast holds because every wave of this game is of the class set above.
        auto* wave = static_cast<TestWaveQueues*>(Game::controller(*role)->currentWave);
        ASSERT_NE(wave->queued, nullptr);
        // Intangible while it waited in the queue, part of the formation since.
        EXPECT_TRUE(wave->bQueuedIntangible);
        EXPECT_EQ(wave->queued->getParent(), Game::controller(*role)->enemyLayer);
        EXPECT_FALSE(wave->queued->bIntangible);
        // The queue is empty again, so the object was moved to the enemies and does not stand in
        // both lists.
        EXPECT_EQ(Game::controller(*role)->pendingObjects->getFirstChild(), nullptr);
    }
    expectSameWorld(*game.server, client);
}

// Three waves that end by themselves: a clean sweep, an end without one, and a sweep that is kept
// out of the bonus. Only the first may show a bonus.
TEST_F(MyRootObjectTest, ACleanSweepEarnsEveryPlayerTheBonusUnlessTheWaveIsKeptOutOfIt)
{
    struct Case {
        ClassRecord* wave;
        bool bBonus;
    };
    for (const Case& c : {Case{TestWaveSweeps::staticClass(), true}, Case{TestWaveEndsAtOnce::staticClass(), false},
                          Case{TestWaveSweepsExcluded::staticClass(), false}}) {
        WaveClassForTest waves(c.wave);
        Game game(engine, NetRole::GAME_LOCAL);
        MyClient& client = game.addClient(u"Ace");
        ASSERT_TRUE(game.runUntil([&] { return game.connected(client); }));
        GameController* clientGc = Game::controller(client);
        // The history is searched and not the present state, since the end of a wave may already
        // have passed when the condition looks.
        auto contains = [](const std::vector<int32_t>& states, int32_t s) {
            return std::find(states.begin(), states.end(), s) != states.end();
        };
        ASSERT_TRUE(
            game.runUntil([&] { return contains(clientGc->stateHistory, GameController::STATE_WAVE_END); }, 30.0));
        game.frame();
        auto* hud = dynamic_cast<ContextHud*>(clientGc->hudContext);
        ASSERT_NE(hud, nullptr);
        // The bonus shows on the player's own screen.
        EXPECT_EQ(hud->bonusList.getFirstChild() != nullptr, c.bBonus) << N(c.wave->name);
    }
}

TEST_F(MyRootObjectTest, APlayerJoiningDuringPlayReceivesTheWaveBeingPlayed)
{
    WaveClassForTest waves(TestWaveHolds::staticClass());
    Game game(engine, NetRole::GAME_LAN);
    MyClient& first = game.addClient(u"A");
    ASSERT_TRUE(game.runUntil([&] { return game.connected(first); }));
    GameController* serverGc = Game::controller(*game.server);
    ASSERT_TRUE(game.runUntil([&] { return serverGc->state == GameController::STATE_PLAYING; }, 30.0));
    // Changed on the server alone, after the wave was made. The late client can have this value
    // only if it received the wave as it stands now and did not make a new one.
    serverGc->currentWave->zoom = 2.0f;

    MyClient& late = game.addClient(u"B");
    ASSERT_TRUE(game.runUntil([&] { return game.connected(late); }));
    game.runUntil([] { return false; }, 0.5);
    GameController* lateGc = Game::controller(late);
    ASSERT_NE(lateGc->currentWave, nullptr);
    // The same id as on the server, so later calls that name the wave reach it here too.
    EXPECT_EQ(lateGc->currentWave->objectUID, serverGc->currentWave->objectUID);
    EXPECT_EQ(lateGc->currentWave->getClass(), TestWaveHolds::staticClass());
    EXPECT_FLOAT_EQ(lateGc->currentWave->zoom, 2.0f);
    EXPECT_EQ(lateGc->state, GameController::STATE_PLAYING);
    EXPECT_EQ(lateGc->stateGoto, serverGc->stateGoto);
    EXPECT_EQ(lateGc->stateLeft, 0.0) << "the server's call makes the next change";
    EXPECT_GT(lateGc->timeInState, 0.5);
    EXPECT_EQ(lateGc->planet, serverGc->planet);
    EXPECT_EQ(lateGc->waveInPlanet, serverGc->waveInPlanet);
    EXPECT_EQ(lateGc->enemyLayer, lateGc->layer(8));
    // The layers are numbered from 1, and LAYER_COUNT itself is the last.
    for (int32_t n = 1; n <= GameController::LAYER_COUNT; ++n)
        EXPECT_EQ(lateGc->layer(n)->objectUID, serverGc->layer(n)->objectUID) << n;
    EXPECT_EQ(lateGc->overlayContext->objectUID, serverGc->overlayContext->objectUID);
    EXPECT_EQ(lateGc->worldContext->objectUID, serverGc->worldContext->objectUID);
    for (auto& client : game.clients)
        expectSameWorld(*game.server, *client);
}

// The keys are pressed on the client only. The lives and missiles then have to agree on both
// peers, and the server has to count each press.
TEST_F(MyRootObjectTest, CheatKeysGiveEveryPlayerALifeOrAMissileAndAreCounted)
{
    TestGlobal testGlobal;
    testGlobal.configuration.bCheatKeys = true;
    WaveClassForTest waves(TestWaveHolds::staticClass());
    HeldKeys keys(engine);
    Game game(engine, NetRole::GAME_LOCAL);
    MyClient& client = game.addClient(u"Ace");
    ASSERT_TRUE(game.runUntil([&] { return game.connected(client); }));
    PlayerInfo* serverRecord = Game::root(*game.server)->findPlayerInfoByConnection(client.hostUID);
    PlayerInfo* clientRecord = Game::root(client)->findPlayerInfoByConnection(client.hostUID);
    // Read before the first press, so the test asks for the difference and does not depend on what
    // a new player starts with.
    const int32_t lives = serverRecord->lives.get();
    const int32_t missiles = serverRecord->missiles.get();
    // One press for a life and two for missiles: one life more, two missiles more and three
    // counted cheats.
    for (int32_t key : {DIK_F5, DIK_F6, DIK_F6}) {
        keys.next({key});
        game.frame();
        // Letting go between the presses makes the second F6 a new press and not the same key held
        // down.
        keys.next({});
        game.frame();
    }
    game.frame();
    game.frame();
    for (PlayerInfo* record : {serverRecord, clientRecord}) {
        EXPECT_EQ(record->lives.get(), lives + 1);
        EXPECT_EQ(record->missiles.get(), missiles + 2);
    }
    EXPECT_EQ(Game::controller(*game.server)->cheatCount.get(), 3);
}

// Runs the same key press twice, in release and in debug mode, each with a game, a list of pickups
// and held keys of its own.
TEST_F(MyRootObjectTest, ThePickupCheatDropsAPowerUpAndInDebugModeAlsoRaisesEveryWeaponAndDropsAGift)
{
    TestGlobal testGlobal;
    testGlobal.configuration.bCheatKeys = true;
    WaveClassForTest waves(TestWaveHolds::staticClass());
    for (bool bRelease : {true, false}) {
        SCOPED_TRACE(bRelease ? "release" : "debug");
        // The engine outlives the games of both rounds, so the mode is set before each game and
        // put back to release at the end.
        engine.engine->bRelease = bRelease;
        PlainPickups pickups;
        HeldKeys keys(engine);
        Game game(engine, NetRole::GAME_LOCAL);
        MyClient& client = game.addClient(u"Ace");
        ASSERT_TRUE(game.runUntil([&] { return game.connected(client); }));
        PlayerInfo* serverRecord = Game::root(*game.server)->findPlayerInfoByConnection(client.hostUID);
        PlayerInfo* clientRecord = Game::root(client)->findPlayerInfoByConnection(client.hostUID);
        // Waits for the client's ship too, because the weapon is compared on both peers.
        ASSERT_TRUE(game.runUntil([&] { return dynamic_cast<PlayerObject*>(clientRecord->ship.get()) != nullptr; }));
        auto* serverShip = dynamic_cast<PlayerObject*>(serverRecord->ship.get());
        ASSERT_NE(serverShip, nullptr);
        const int32_t type = serverShip->getWeaponType();
        const int32_t level = serverShip->getWeaponLevel();
        // Whatever was made before the key press does not count.
        pickups.made.clear();

        keys.next({DIK_F7});
        game.frame();
        keys.next({});
        for (int n = 0; n < 3; ++n)
            game.frame();

        ASSERT_EQ(pickups.made.size(), bRelease ? 1u : 2u);
        EXPECT_EQ(pickups.made[0].first, GameController::PICKUP_POWERUP);
        if (!bRelease) {
            // The kind of the gift is not fixed, so only its range is checked, 0 to 12 with both
            // ends.
            EXPECT_GE(pickups.made[1].first, 0);
            EXPECT_LE(pickups.made[1].first, 12);
        }
        for (PlayerInfo* record : {serverRecord, clientRecord}) {
            auto* ship = dynamic_cast<PlayerObject*>(record->ship.get());
            ASSERT_NE(ship, nullptr);
            // The weapon keeps its type in both modes; only its level may change, by one in debug
            // mode.
            EXPECT_EQ(ship->getWeaponType(), type);
            EXPECT_EQ(ship->getWeaponLevel(), bRelease ? level : level + 1);
        }
        // One press is one cheat, even in debug mode, where it has several effects.
        EXPECT_EQ(Game::controller(*game.server)->cheatCount.get(), 1);
    }
    engine.engine->bRelease = true;
}
