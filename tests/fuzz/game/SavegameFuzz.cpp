// Fuzz target "savegame": a saved game's contents, resumed the way the solo game resumes them. The
// first input byte picks the kind (wave or planet save), the rest is the contents. Each input is
// sealed with the right digest, put in the data folder as the game would find it and read by the
// game's own start of a solo server (MyRootObject::start): it resumes, with the record that waits
// for the solo player, or it is kept aside byte for byte, named to the player, and a new game
// starts with nothing of it left. A resumed game, saved again as the game saves it, runs a few
// frames; the copy must resume again and save to the same bytes. Before every input the world goes
// back to a server without a game, and the registry and the live objects must be back at what that
// holds. The whole input is also checked as a file of its own (almost always refused
// by its digest), and the sealed file must come back as a packet holding exactly its contents.
#include "FuzzTarget.h"

#include "engine/core/files/UserDataFile.h"
#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/stream/ObjectPacket.h"
#include "engine/core/system/ErrorManager.h"
#include "engine/core/system/ZeqServices.h"
#include "engine/net/NetConnection.h"
#include "engine/net/NetRole.h"
#include "game/enemies/Dock.h"
#include "game/online/MyServer.h"
#include "game/player/PlayerInfo.h"
#include "game/player/PlayerObject.h"
#include "game/player/weapons/SatelliteKinds.h"
#include "game/session/GameController.h"
#include "game/session/MyRootObject.h"
#include "game/session/ProfileData.h"
#include "support/NetHarness.h"
#include "support/TestGlobal.h"
#include "support/TestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <unistd.h>

namespace
{

// The game tells the player of each file it keeps aside on the error stream as well as in its log:
// a line for most inputs here, which would bury a finding's report. The stream is quiet while the
// game starts; the sanitizers and the driver write their reports to the descriptor itself, and a
// fatal error speaks again before it is reported.
FILE* loudStream = nullptr;
FILE* quietStream = nullptr;

void fail(const char* what)
{
    std::fprintf(loudStream ? loudStream : stderr, "savegame fuzz: %s\n", what);
    std::abort();
}

void check(bool condition, const char* what)
{
    if (!condition) fail(what);
}

// The scratch folders (the data home and the log) go with the program.
struct ScratchFolders {
    ~ScratchFolders()
    {
        if (folder.empty()) return;
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    std::string folder;
};
ScratchFolders scratch;

struct QuietErrors {
    QuietErrors() { stderr = quietStream; }
    ~QuietErrors() { stderr = loudStream; }
};

void quietenTheGamesErrorLines()
{
    loudStream = stderr;
    quietStream = std::fopen("/dev/null", "w");
    check(quietStream != nullptr, "no /dev/null");
    const ErrorManager::Hook fatal = ErrorManager::testHook();
    ErrorManager::setTestHook([fatal](const UString& message) {
        stderr = loudStream;
        if (fatal) fatal(message);
        std::abort();
    });
}

// What the server's world holds: registered objects, and live ones wherever they are.
struct Counts {
    size_t registered = 0;
    int32_t live = 0;
    bool operator==(const Counts&) const = default;
};

// A solo server on the emulated local network with the game's global object, in a data folder of
// its own; made once, since a role holds two stream buffers of 256 KiB. Between inputs it holds no
// game: `startGame` starts one as the server's start does, `endGame` removes it as the role's end
// would (the controller with its layers, then the records).
struct World {
    World()
    {
        quietenTheGamesErrorLines();
        const std::string home = testsupport::makeTempDir("data-home");
        scratch.folder = std::filesystem::path(home).parent_path().string();
        setenv("XDG_DATA_HOME", home.c_str(), 1);
        engine = std::make_unique<testsupport::NetTestEngine>("savegame");
        global = std::make_unique<testsupport::TestGlobal>();
        forgetSavedGames();
        server =
            std::make_unique<MyServer>(NetRole::GAME_LOCAL, MyRootObject::MAX_PLAYERS, nullptr, u"KZ5", 0.01, u"host");
        server->connection = NetConnection::open(NetAddress(NetAddress::LOCALHOST, 0));
        check(server->connection != nullptr, "no emulated connection");
        server->ownsConnection = true;
        server->start();
        NetRoleBase::setCurrent(nullptr);
        root = dynamic_cast<MyRootObject*>(server->root);
        check(root && root->gameController && !root->gameController->bResumedGame, "the server started no new game");
        newGame = counts();
        endGame();
        noGame = counts();
    }

    // The live objects leave out the connection's traffic records, one a second of the last ten.
    Counts counts() const
    {
        return {server->objectMap.size(), zeq->masterList.countChildren() - server->connection->countHistory()};
    }
    ProfileData& profile() const { return global->profiles.getCurrentProfile(); }
    std::string savedGamePath(int32_t kind) const { return wideToUtf8(profile().getSavegameFile(kind)); }
    void forgetSavedGames() const { profile().bSavedWave = profile().bSavedPlanet = false; }

    // The file in the data folder, marked in the profile as the only saved game.
    void putSavedGame(int32_t kind, const std::vector<uint8_t>& sealed) const
    {
        testsupport::writeBytes(savedGamePath(kind), sealed);
        forgetSavedGames();
        (kind == SAVEGAME_WAVE ? profile().bSavedWave : profile().bSavedPlanet) = true;
    }
    // The game in the world, as the game saves it at a wave's end: the controller's part, then the
    // waiting record's.
    std::vector<uint8_t> saveGame(int32_t kind) const
    {
        ObjectPacket packet;
        NetRoleBase::setCurrent(server.get());
        root->gameController->serializeSaveState(kind, packet);
        waitingRecord()->serializeSaveState(kind, packet);
        NetRoleBase::setCurrent(nullptr);
        return std::vector<uint8_t>(packet.data(), packet.data() + packet.getLength());
    }
    void startGame()
    {
        QuietErrors quiet;
        NetRoleBase::setCurrent(server.get());
        root->start();
        NetRoleBase::setCurrent(nullptr);
    }
    void endGame()
    {
        NetRoleBase::setCurrent(server.get());
        if (root->gameController) root->gameController->netDelete();
        if (root->playerInfoList) root->playerInfoList->netDelete();
        root->gameController = nullptr;
        root->playerInfoList = nullptr;
        server->flush();
        NetRoleBase::setCurrent(nullptr);
    }
    void frame()
    {
        constexpr double FRAME = 0.02;
        engine->frame(FRAME);
        server->tick(engine->now(), FRAME);
        NetRoleBase::setCurrent(nullptr);
    }
    PlayerInfo* waitingRecord() const { return root->findPlayerInfoByConnection(PlayerInfo::NO_CONNECTION); }

    std::unique_ptr<testsupport::NetTestEngine> engine;
    std::unique_ptr<testsupport::TestGlobal> global;
    std::unique_ptr<MyServer> server;
    MyRootObject* root = nullptr;
    // A new game's world, and the server's without a game.
    Counts newGame;
    Counts noGame;
};

World& world()
{
    static World* made = nullptr;
    if (!made) made = new World;
    return *made;
}

constexpr int32_t SAVED_WAVE = 5;

// The kind byte, then the contents.
fuzz::Input withKind(int32_t kind, const uint8_t* contents, size_t size)
{
    fuzz::Input input{static_cast<uint8_t>(kind)};
    input.insert(input.end(), contents, contents + size);
    return input;
}

// Saved games as the game writes them, from a game at a later wave whose waiting record's ship has
// a microgun satellite in its first dock, and cuts of them.
void seedSavegames(std::vector<fuzz::Input>& seeds)
{
    World& w = world();
    w.startGame();
    NetRoleBase::setCurrent(w.server.get());
    GameController* gc = w.root->gameController;
    gc->setWave(SAVED_WAVE);
    auto* record = new PlayerInfo;
    w.server->registerObject(record, 0);
    record->construct(PlayerInfo::NO_CONNECTION, w.root->getAvailablePlayerID(), u"Ace");
    record->netCallPostReplicate();
    record->netCallPostReplicateTree();
    w.root->playerInfoList->netAddChild(record);
    record->score = 123450;
    auto* ship = dynamic_cast<PlayerObject*>(record->ship.get());
    check(ship && ship->getDock(0), "the record has no ship with a dock");
    auto* satellite = new SatelliteMicrogun;
    w.server->registerObject(satellite, 0);
    satellite->netCallPostReplicate();
    satellite->netCallPostReplicateTree();
    gc->satelliteLayer->netAddChild(satellite);
    ship->getDock(0)->setDockedObject(satellite);
    for (int32_t kind : {SAVEGAME_WAVE, SAVEGAME_PLANET}) {
        ObjectPacket packet;
        gc->serializeSaveState(kind, packet);
        const size_t controllerBytes = static_cast<size_t>(packet.getLength());
        record->serializeSaveState(kind, packet);
        const uint8_t* bytes = packet.data();
        const size_t size = static_cast<size_t>(packet.getLength());
        seeds.push_back(withKind(kind, bytes, size));
        seeds.push_back(withKind(kind, bytes, controllerBytes));
        seeds.push_back(withKind(kind, bytes, (controllerBytes + size) / 2));
        seeds.push_back(withKind(kind, bytes, size - 1));
        fuzz::Input longer = withKind(kind, bytes, size);
        longer.push_back(0x02);
        seeds.push_back(longer);
    }
    NetRoleBase::setCurrent(nullptr);
    w.endGame();
}

// The kept copy holds the sealed file, the file and its mark are gone, and the player is told.
void expectKeptAside(World& w, int32_t kind, const std::vector<uint8_t>& sealed)
{
    const std::string path = w.savedGamePath(kind);
    const std::vector<std::string> kept = testsupport::keptDamagedCopies(path);
    check(kept.size() == 1, "the saved game that did not read was not kept aside once");
    check(testsupport::readByteVector(kept[0]) == sealed, "the kept copy differs from the saved game");
    check(!std::filesystem::exists(path), "the saved game that did not read is still there");
    check(!w.profile().bSavedWave && !w.profile().bSavedPlanet, "the saved game that did not read is still marked");
    const std::vector<UString> notices = takeUserFileNotices();
    check(notices.size() == 1 && wideToUtf8(notices[0]).find("its objects cannot be read") != std::string::npos,
          "the player is not told that the saved game cannot be read");
    std::filesystem::remove(kept[0]);
}

void runSavegame(const uint8_t* data, size_t size)
{
    // The whole input as a file of its own.
    std::unique_ptr<ObjectPacket> packet = ProfileData::parseSavegame(data, size);
    if (size == 0) return;

    const int32_t kind = (data[0] & 1) ? SAVEGAME_PLANET : SAVEGAME_WAVE;
    const uint8_t* contents = data + 1;
    const size_t contentBytes = size - 1;
    const std::vector<uint8_t> sealed = ProfileData::sealSavegame(contents, contentBytes);
    packet = ProfileData::parseSavegame(sealed.data(), sealed.size());
    check(packet != nullptr, "a correctly sealed saved game was refused");
    check(packet->getLength() == static_cast<int32_t>(contentBytes) &&
              (contentBytes == 0 || std::memcmp(packet->data(), contents, contentBytes) == 0),
          "the packet does not hold the saved contents");
    packet.reset();

    World& w = world();
    check(w.root->gameController == nullptr && w.counts() == w.noGame, "the last game left objects behind");
    w.putSavedGame(kind, sealed);

    w.startGame();
    GameController* gc = w.root->gameController;
    check(gc != nullptr, "the start left no controller");
    if (PlayerInfo* waiting = w.waitingRecord()) {
        check(gc->bResumedGame, "a record waits in a game that was not resumed");
        check(dynamic_cast<PlayerObject*>(waiting->ship.get()) != nullptr, "the resumed record has no ship");
        check(takeUserFileNotices().empty(), "a resumed saved game was reported");
        check(std::filesystem::exists(w.savedGamePath(kind)), "a resumed saved game was moved");
        check(testsupport::keptDamagedCopies(w.savedGamePath(kind)).empty(), "a resumed saved game was kept aside");
        const std::vector<uint8_t> saved = w.saveGame(kind);
        // The resumed game runs on: what the contents set reaches the world's objects.
        for (int i = 0; i < 3; ++i)
            w.frame();
        std::filesystem::remove(w.savedGamePath(kind));
        // What resumed, saved again as the game saves it, resumes again to the same saved game.
        w.endGame();
        w.putSavedGame(kind, ProfileData::sealSavegame(saved.data(), saved.size()));
        w.startGame();
        check(w.waitingRecord() != nullptr, "a resumed game, saved again, does not resume");
        check(w.saveGame(kind) == saved, "a resumed game, saved again, resumes to another game");
        std::filesystem::remove(w.savedGamePath(kind));
    } else {
        check(!gc->bResumedGame, "a resumed game without its record");
        check(gc->wave == 0, "a new game took the wave of the saved game that did not read");
        check(w.counts() == w.newGame, "the saved game that did not read left objects behind");
        expectKeptAside(w, kind, sealed);
    }
    w.forgetSavedGames();
    w.endGame();
    check(w.counts() == w.noGame, "the game left objects behind");
}

} // namespace

KZ5_FUZZ_TARGET(savegame, seedSavegames, runSavegame);
