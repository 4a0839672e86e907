// Traffic files: a client's received data recorded and replayed into the same world, byte for
// byte; the replay's pace; and damaged files, which end the replay instead of stopping the program,
// hanging or allocating.
#include "engine/net/NetPlayback.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/stream/Packet.h"
#include "engine/input/ZeqInput.h"
#include "engine/net/Client.h"
#include "engine/net/NetConnection.h"
#include "engine/net/NetRandom.h"

#include "support/NetHarness.h"
#include "support/TestSupport.h"
#include "support/TestWorld.h"

#include <algorithm>
#include <fstream>

using namespace testsupport;

namespace
{

using Bytes = std::vector<uint8_t>;

// A client that keeps every data packet it executes.
class CapturingClient : public Client
{
public:
    explicit CapturingClient(int32_t gameType) : Client(gameType, u"KZ5", 0.01, u"guest", 0.05) {}
    void onMessage(Packet& data) override
    {
        received.emplace_back(data.data(), data.data() + data.getLength());
        Client::onMessage(data);
    }
    std::vector<Bytes> received;
};

std::unique_ptr<CapturingClient> makeReplay(const std::string& path)
{
    auto replay = std::make_unique<CapturingClient>(NetRole::GAME_PLAYBACK);
    replay->startPlayback(utf8ToWide(path));
    NetRoleBase::setCurrent(nullptr);
    return replay;
}

// Ticks the replay frame by frame until it quits or the frames run out; the frames it took.
int runReplay(NetTestEngine& engine, Client& replay, int frames = 400, double dt = 0.05)
{
    for (int i = 0; i < frames; ++i) {
        engine.frame(dt);
        replay.tick(engine.now(), dt);
        if (replay.quitReason != 0) return i + 1;
    }
    return frames;
}

// A traffic file with a header from a fresh generator and records of the given times and data.
std::string writeTraffic(const std::string& name, const std::vector<std::pair<double, Bytes>>& records)
{
    const std::string path = makeTempDir(name) + "/crash.KZ5.net";
    NetPlayback writer(utf8ToWide(path), NetPlayback::RECORD);
    NetRandom fresh;
    EXPECT_TRUE(writer.recordHeader(0x1234u, 0.05, fresh));
    for (const auto& [time, bytes] : records) {
        Packet data(PACKET_NETWORK, bytes.data(), static_cast<int32_t>(bytes.size()));
        data.time = time;
        writer.record(data);
    }
    return path;
}

TEST(NetPlaybackTest, RecordedSessionReplaysByteForByteIntoTheSameWorld)
{
    NetTestEngine engine("playback-session");
    const std::string path = makeTempDir("playback-session-file") + "/traffic.net";
    LocalGame game(engine);
    game.asServer([&] { worldOf(*game.server)->spawnShards(3); });
    game.frame();

    auto recorded = std::make_unique<CapturingClient>(NetRole::GAME_LAN);
    NetRoleBase::setCurrent(nullptr);
    ASSERT_TRUE(openConnection(*recorded));
    ASSERT_TRUE(recorded->startRecording(utf8ToWide(path)));
    recorded->start(game.server->connection->address);
    CapturingClient& client = *recorded;
    game.clients.push_back(std::move(recorded));
    ASSERT_TRUE(game.connectAll());
    for (int round = 0; round < 5; ++round) {
        game.asServer([&] {
            worldOf(*game.server)->spawnShards(round + 1);
            worldOf(*game.server)->shards()[0]->netDelete();
            worldOf(*game.server)->players()[0]->addScore(10 * round);
        });
        game.frame();
    }
    game.frame();
    game.frame();
    client.stopRecording();
    expectSameWorld(*game.server, client);

    auto replay = makeReplay(path);
    EXPECT_EQ(replay->hostUID, 0u); // recorded before the server gave the client its id
    EXPECT_DOUBLE_EQ(replay->tickPeriod, 0.05);
    runReplay(engine, *replay);
    EXPECT_EQ(replay->quitReason, NetRole::QUIT_PLAYBACK_FINISHED);
    EXPECT_EQ(replay->getQuitText(), u"Playback finished.");
    EXPECT_EQ(replay->received, client.received);
    expectSameWorld(client, *replay);
    EXPECT_EQ(replay->netRandom.index, client.netRandom.index);
    EXPECT_TRUE(std::equal(std::begin(replay->netRandom.state), std::end(replay->netRandom.state),
                           std::begin(client.netRandom.state)));
    EXPECT_EQ(replay->refusedMessages, 0);
}

TEST(NetPlaybackTest, RecordsPlayOnePerNetworkTickAtTheirRecordedSpacing)
{
    NetTestEngine engine("playback-pace");
    RuntimeClassManager::getInstance()->sortClasses();
    const std::string path = writeTraffic("playback-pace-file", {{10.0, {}}, {10.0, {}}, {12.5, {}}});
    engine.frame(0.0);
    auto replay = makeReplay(path);
    std::vector<double> played;
    const double start = engine.now();
    // Frames a little longer than the recorded tick period, so that every frame is a network tick.
    for (int i = 0; i < 80 && replay->quitReason == 0; ++i) {
        const size_t before = replay->received.size();
        engine.frame(0.06);
        replay->tick(engine.now(), 0.06);
        if (replay->received.size() > before) played.push_back(engine.now() - start);
    }
    ASSERT_EQ(played.size(), 3u);
    EXPECT_NEAR(played[0], 0.06, 1e-9); // the first network tick
    EXPECT_NEAR(played[1], 0.12, 1e-9); // due at once too, but one record a tick
    EXPECT_NEAR(played[2], 2.5, 0.061); // 2.5 s after the first
    EXPECT_EQ(replay->quitReason, NetRole::QUIT_PLAYBACK_FINISHED);
}

TEST(NetPlaybackTest, HoldingF11PlaysARecordEveryTickAndReleasingItKeepsTheSpacing)
{
    NetTestEngine engine("playback-f11");
    HeldKeys keys(engine);
    RuntimeClassManager::getInstance()->sortClasses();
    const std::string path =
        writeTraffic("playback-f11-file", {{0.0, {}}, {5.0, {}}, {10.0, {}}, {15.0, {}}, {17.0, {}}});
    engine.frame(0.0);
    auto replay = makeReplay(path);
    std::vector<double> played;
    const double start = engine.now();
    for (int i = 0; i < 200 && replay->quitReason == 0; ++i) {
        keys.next(i < 3 ? std::initializer_list<int32_t>{DIK_F11} : std::initializer_list<int32_t>{});
        const size_t before = replay->received.size();
        engine.frame(0.06);
        replay->tick(engine.now(), 0.06);
        if (replay->received.size() > before) played.push_back(engine.now() - start);
    }
    // Held over the first three ticks: each makes the next record due at once, so four records
    // play on the first four ticks; the last keeps its recorded 2 s from the moment the one before
    // it was made due.
    ASSERT_EQ(played.size(), 5u);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(played[static_cast<size_t>(i)], 0.06 * (i + 1), 1e-9) << i;
    EXPECT_NEAR(played[4] - played[2], 2.0, 0.061);
}

TEST(NetPlaybackTest, DamagedOrForeignFilesEndTheReplay)
{
    RuntimeClassManager::getInstance()->sortClasses();
    NetTestEngine engine("playback-damage");
    // A first record that makes the world's root, then an empty one.
    // The class index is a variable-length integer: one byte below 128, two up to 16,383.
    const uint32_t index = static_cast<uint32_t>(TestWorld::staticClass()->index);
    ASSERT_LT(index, 16384u);
    const Bytes makeRoot =
        index < 128 ? Bytes{0x01, static_cast<uint8_t>(index), 0x01}
                    : Bytes{0x01, static_cast<uint8_t>(index | 0x80), static_cast<uint8_t>(index >> 7), 0x01};
    const size_t m = makeRoot.size();
    const std::string good = writeTraffic("playback-good", {{1.0, makeRoot}, {1.0, {}}});
    const std::string text = readBytes(good);
    const Bytes original(text.begin(), text.end());
    ASSERT_EQ(original.size(), static_cast<size_t>(NetPlayback::HEADER_SIZE) + 12 + m + 12);

    auto patched = [&](size_t at, Bytes bytes) {
        Bytes b = original;
        std::copy(bytes.begin(), bytes.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
        return b;
    };
    auto cut = [&](size_t n) { return Bytes(original.begin(), original.begin() + static_cast<std::ptrdiff_t>(n)); };
    const uint8_t nan[8] = {0, 0, 0, 0, 0, 0, 0xF8, 0x7F};
    struct Row {
        const char* what;
        Bytes file;
        bool bHeaderTaken;
        int records; // data packets executed before the end
    };
    const Row rows[] = {
        {"header only", cut(NetPlayback::HEADER_SIZE), true, 0},
        {"cut inside the header", cut(100), false, 0},
        {"empty", {}, false, 0},
        {"cut inside the first length", cut(NetPlayback::HEADER_SIZE + 10), true, 0},
        {"cut inside the first data", cut(NetPlayback::HEADER_SIZE + 13), true, 0},
        {"cut inside the second time", cut(NetPlayback::HEADER_SIZE + 12 + m + 4), true, 1},
        {"cut inside the second length", cut(NetPlayback::HEADER_SIZE + 12 + m + 10), true, 1},
        {"another version", patched(32, {'0', '.', '0', '1', 0}), false, 0},
        {"another game", patched(0, {'K', 'Z', '4'}), false, 0},
        {"a generator of another size", patched(60, {0xC5, 0x09, 0, 0}), false, 0},
        {"a generator index outside its state", patched(64 + 2496, {0x72, 0x02, 0, 0}), false, 0},
        {"a tick period that is no number", patched(52, Bytes(nan, nan + 8)), false, 0},
        {"a first time that is no number", patched(NetPlayback::HEADER_SIZE, Bytes(nan, nan + 8)), true, 0},
        {"a record longer than a message can be", patched(NetPlayback::HEADER_SIZE + 8, {0x01, 0x00, 0x04, 0x00}), true,
         0},
        {"a negative length", patched(NetPlayback::HEADER_SIZE + 8, {0xFF, 0xFF, 0xFF, 0xFF}), true, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string path = makeTempDir("playback-row") + "/crash.KZ5.net";
        writeBytes(path, row.file);
        auto replay = makeReplay(path);
        EXPECT_EQ(replay->tickPeriod == 0.05 && replay->hostUID == 0x1234u, row.bHeaderTaken);
        const int frames = runReplay(engine, *replay, 10);
        EXPECT_EQ(replay->quitReason, NetRole::QUIT_PLAYBACK_FINISHED);
        // Ended on the first network tick, or on the second when a whole record came first and
        // the damage lies in the record after it.
        EXPECT_EQ(frames, std::string(row.what) == "cut inside the second length" ? 2 : 1);
        EXPECT_EQ(replay->received.size(), static_cast<size_t>(row.records));
        EXPECT_EQ(replay->refusedMessages, 0);
        EXPECT_EQ(replay->root != nullptr, row.records > 0);
    }
    // A whole record whose commands cannot be used ends the replay too, with the usual log line.
    auto refused = makeReplay(writeTraffic("playback-refused", {{1.0, {0x00}}, {2.0, makeRoot}}));
    EXPECT_EQ(runReplay(engine, *refused, 10), 1);
    EXPECT_EQ(refused->quitReason, NetRole::QUIT_PLAYBACK_FINISHED);
    EXPECT_EQ(refused->refusedMessages, 1);
    EXPECT_EQ(refused->root, nullptr);
    // A file that cannot be opened ends the replay on its first network tick.
    auto missing = makeReplay(makeTempDir("playback-missing") + "/none.net");
    EXPECT_EQ(runReplay(engine, *missing, 10), 1);
    EXPECT_EQ(missing->quitReason, NetRole::QUIT_PLAYBACK_FINISHED);
    // One replay per role.
    EXPECT_FATAL(missing->startPlayback(u"again.net"), "netPlayback==NULL");
}

TEST(NetPlaybackTest, HeaderCarriesTheRolesStateAndTheFileItsName)
{
    NetTestEngine engine("playback-header");
    RuntimeClassManager::getInstance()->sortClasses();
    NetRandom drawn;
    drawn.seed(42u);
    for (int i = 0; i < 700; ++i)
        drawn.next();
    const std::string path = makeTempDir("playback-header-file") + "/t.net";
    {
        NetPlayback writer(utf8ToWide(path), NetPlayback::RECORD);
        ASSERT_TRUE(writer.recordHeader(0xA1B2C3D4u, 0.001, drawn));
    }
    const std::string text = readBytes(path);
    const Bytes file(text.begin(), text.end());
    ASSERT_EQ(file.size(), static_cast<size_t>(NetPlayback::HEADER_SIZE));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.data())), "KZ5");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.data() + 32)), "0.01BETA");
    EXPECT_EQ(Bytes(file.begin() + 48, file.begin() + 52), (Bytes{0xD4, 0xC3, 0xB2, 0xA1}));
    EXPECT_EQ(Bytes(file.begin() + 60, file.begin() + 64), (Bytes{0xC4, 0x09, 0x00, 0x00}));
    const uint32_t index = static_cast<uint32_t>(drawn.index);
    EXPECT_EQ(Bytes(file.begin() + 2560, file.end()),
              (Bytes{static_cast<uint8_t>(index), static_cast<uint8_t>(index >> 8), 0, 0}));

    NetRandom restored;
    uint32_t host = 0;
    double period = 0.0;
    NetPlayback reader(utf8ToWide(path));
    reader.playbackHeader(&host, &period, &restored);
    EXPECT_EQ(host, 0xA1B2C3D4u);
    EXPECT_DOUBLE_EQ(period, 0.001);
    EXPECT_EQ(restored.index, drawn.index);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(restored.next(), drawn.next());
    EXPECT_TRUE(reader.bFinished); // no records

    const std::string defaultPath = wideToUtf8(NetPlayback::getNetLogFilePath());
    EXPECT_TRUE(defaultPath.ends_with("/Velmoran/KZ5/0.01BETA/crash.KZ5.net")) << defaultPath;
    Client recorder(NetRole::GAME_LAN, u"KZ5", 0.01, u"guest", 0.05);
    NetRoleBase::setCurrent(nullptr);
    ASSERT_TRUE(recorder.startRecording());
    recorder.stopRecording();
    EXPECT_EQ(readBytes(defaultPath).size(), static_cast<size_t>(NetPlayback::HEADER_SIZE));
}

} // namespace
