// The network service: its setting, the socket error names, this machine's addresses and the
// broadcast addresses of its networks, the emulated local network (exact delivery, a broadcast to
// one endpoint on its port, order, expiry by engine time, flushing, its bounds) and its place in
// the engine: it starts and stops with it and holds the current network role meanwhile.
#include "engine/net/ZeqNetwork.h"

#include "engine/core/files/MemoryIniFile.h"
#include "engine/core/object/NetRoleBase.h"
#include "engine/core/system/Logger.h"
#include "engine/core/system/TimeKeeper.h"
#include "engine/net/NetAddress.h"
#include "engine/runtime/Zeq.h"

#include "support/ManualTimeSource.h"
#include "support/TestEngine.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{

using testsupport::findLine;

constexpr uint32_t LOCALHOST = 0x7F000001;

// A bare engine with a log, the settings document, a hand-moved clock and the network service.
class ZeqNetworkTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        engine = std::make_unique<Zeq>(Zeq::Bare{});
        logPath = testsupport::makeTempDir("zeqnetwork") + "/test.log";
        engine->pLogger = new Logger(utf8ToWide(logPath));
        engine->pConfig = new MemoryIniFile();
        engine->pTimeKeeper = new TimeKeeper(clock);
    }

    void TearDown() override
    {
        delete engine->pZeqNetwork;
        engine->pZeqNetwork = nullptr;
        delete engine->pTimeKeeper;
        engine->pTimeKeeper = nullptr;
        delete engine->pConfig;
        engine->pConfig = nullptr;
        delete engine->pLogger;
        engine->pLogger = nullptr;
        engine.reset();
    }

    ZeqNetwork& start()
    {
        engine->pZeqNetwork = new ZeqNetwork();
        return *engine->pZeqNetwork;
    }

    // The log's entries without their time stamps.
    std::vector<std::string> logLines() const { return testsupport::readLogEntries(logPath); }

    // Sends `text` as a datagram.
    static void send(ZeqNetwork& net, const std::string& text, const NetAddress& from, const NetAddress& to)
    {
        net.sendEmulatedPacket(text.data(), static_cast<int32_t>(text.size()), from, to);
    }

    // The next datagram for `own` as text, or "-" when none is waiting.
    static std::string receive(ZeqNetwork& net, const NetAddress& own, NetAddress* sender = nullptr)
    {
        char buffer[256];
        int32_t length = -1;
        SocketAddressIPv4 from;
        if (!net.receiveEmulatedPacket(from, buffer, sizeof buffer, length, own)) return "-";
        if (sender) *sender = from;
        return std::string(buffer, static_cast<size_t>(length));
    }

    testsupport::ManualTimeSource clock;
    std::unique_ptr<Zeq> engine;
    std::string logPath;
};

TEST_F(ZeqNetworkTest, EmulationSettingIsWrittenWhenMissingAndReadBack)
{
    struct Row {
        const char16_t* stored; // null: no key yet
        bool bExpected;
        const char16_t* afterwards;
    };
    const Row rows[] = {
        {nullptr, true, u"Yes"},
        {u"Yes", true, u"Yes"},
        {u"No", false, u"No"},
        {u"yes", false, u"yes"}, // only a leading capital Y is true
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.stored ? N(row.stored) : "missing");
        MemoryIniFile config;
        if (row.stored) config.setString(u"ZeqNetwork", u"bEmulateLocalhost", row.stored);
        ZeqNetwork net(config);
        EXPECT_EQ(net.bEmulateLocalhost, row.bExpected);
        EXPECT_EQ(config.getString(u"ZeqNetwork", u"bEmulateLocalhost"), row.afterwards);
        EXPECT_EQ(net.nextEmulatedPort, 1);
        EXPECT_EQ(net.currentRole, nullptr);
    }
    MemoryIniFile fresh;
    {
        ZeqNetwork net(fresh);
    }
    EXPECT_NE(fresh.serialize().find("[ZeqNetwork]\r\nbEmulateLocalhost=Yes\r\n"), std::string::npos);

    auto lines = logLines();
    int started = findLine(lines, "ZeqNetwork::ZeqNetwork(): Starting...");
    ASSERT_GE(started, 0);
    int done = findLine(lines, "ZeqNetwork::ZeqNetwork(): Done.", started);
    int cleaning = findLine(lines, "ZeqNetwork::~ZeqNetwork(): Cleaning up...", done);
    EXPECT_GT(done, started);
    EXPECT_GT(cleaning, done);
    EXPECT_EQ(findLine(lines, "ZeqNetwork::~ZeqNetwork(): Done.", cleaning), cleaning + 1);
}

TEST_F(ZeqNetworkTest, NamesEveryWinsockErrorAndLogsUnknownCodes)
{
    struct Row {
        int32_t code;
        const char16_t* name;
    };
    const Row rows[] = {
        {10004, u"WSAEINTR"},
        {10013, u"WSAEACCES"},
        {10035, u"WSAEWOULDBLOCK"},
        {10054, u"WSAECONNRESET"},
        {10071, u"WSAEREMOTE"},
        {10093, u"WSANOTINITIALISED"},
        {10110, u"WSA_E_NO_MORE"},
        {10112, u"WSAEREFUSED"},
        {11001, u"WSAHOST_NOT_FOUND"},
        {11024, u"WSA_QOS_EUNKOWNPSOBJ"},
        {11031, u"WSA_QOS_RESERVED_PETYPE"},
        // Codes between and beyond the named ones.
        {10005, u""},
        {10090, u""},
        {11000, u""},
        {11032, u""},
        {12345, u""},
        {-1, u""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.code);
        EXPECT_EQ(ZeqNetwork::getWSAErrorString(row.code), row.name);
    }
    int named = 0;
    for (int32_t code = 0; code < 20000; ++code) {
        if (code >= 10004 && code <= 11031 && !ZeqNetwork::getWSAErrorString(code).empty()) ++named;
    }
    EXPECT_EQ(named, 89);

    auto lines = logLines();
    EXPECT_GE(findLine(lines, "ZeqNetwork::getWSAErrorString(): Unknown WSA error: 00003039"), 0);
    EXPECT_GE(findLine(lines, "ZeqNetwork::getWSAErrorString(): Unknown WSA error: ffffffff"), 0);
    EXPECT_EQ(findLine(lines, "ZeqNetwork::getWSAErrorString(): Unknown WSA error: 00002733"), -1)
        << "10035 is named, not unknown";
}

TEST_F(ZeqNetworkTest, DeliversOnlyToTheExactAddressAndPort)
{
    ZeqNetwork& net = start();
    const NetAddress sender(LOCALHOST, 7);
    const NetAddress destination(LOCALHOST, 2);
    send(net, "hello", sender, destination);
    // Neighbours of the destination see nothing, and the datagram stays for its receiver.
    for (const NetAddress& other :
         {NetAddress(LOCALHOST, 1), NetAddress(LOCALHOST, 3), NetAddress(0x7F000002, 2), NetAddress(0, 2)}) {
        SCOPED_TRACE(N(other.toString()));
        EXPECT_EQ(receive(net, other), "-");
    }
    EXPECT_EQ(net.emulatedQueueLength(), 1u);
    NetAddress from;
    EXPECT_EQ(receive(net, destination, &from), "hello");
    EXPECT_EQ(from.toString(), u"127.0.0.1:7");
    EXPECT_EQ(from.family, 2);
    EXPECT_EQ(receive(net, destination), "-") << "delivered once";
    EXPECT_EQ(net.emulatedQueueLength(), 0u);
    EXPECT_EQ(net.emulatedQueueBytes(), 0u);
}

// A search of the local network: a datagram to a broadcast address of the machine's networks
// reaches one endpoint on its port, whatever that endpoint's address; a multicast group, another
// network's broadcast address or another port reach none.
TEST_F(ZeqNetworkTest, DeliversABroadcastToOneEndpointOnItsPort)
{
    ZeqNetwork& net = start();
    net.setInterfaceLister([] {
        return std::vector<platform::InterfaceAddress>{{LOCALHOST, 0xFF000000u}, {0x0A140003u, 0xFFFF0000u}};
    });
    const NetAddress searcher(0x0A140003u, 6000), game(0x0A140001u, 23016), other(0x0A140002u, 23017);
    struct Row {
        uint32_t to;
        uint16_t port;
        const char* reaches; // "game", "other" or "-"
    };
    const Row rows[] = {
        {0xFFFFFFFFu, 23016, "game"},                             // the limited broadcast
        {0x0A14FFFFu, 23016, "game"},                             // the /16's broadcast address
        {0xFFFFFFFFu, 23017, "other"}, {0xE0000001u, 23016, "-"}, // a multicast group
        {0x0A15FFFFu, 23016, "-"},                                // a network this machine is not on
        {0xFFFFFFFFu, 23018, "-"},                                // a port nobody holds
    };
    for (const Row& row : rows) {
        const NetAddress to(row.to, row.port);
        SCOPED_TRACE(N(to.toString()));
        send(net, "search", searcher, to);
        NetAddress from;
        const std::string atGame = receive(net, game, &from);
        const std::string atOther = receive(net, other);
        EXPECT_EQ(atGame, std::string(row.reaches) == "game" ? "search" : "-");
        EXPECT_EQ(atOther, std::string(row.reaches) == "other" ? "search" : "-");
        if (atGame != "-") {
            EXPECT_EQ(from.toString(), u"10.20.0.3:6000");
        }
        // One receiver takes it: it is gone for everyone else.
        EXPECT_EQ(receive(net, game), "-");
        net.flushEmulatedPackets(to);
    }
    EXPECT_EQ(net.emulatedQueueLength(), 0u);
}

TEST_F(ZeqNetworkTest, KeepsTheOrderOfEachReceiversDatagrams)
{
    ZeqNetwork& net = start();
    const NetAddress server(LOCALHOST, 1), a(LOCALHOST, 2), b(LOCALHOST, 3);
    send(net, "a1", server, a);
    send(net, "b1", server, b);
    send(net, "a2", server, a);
    send(net, "b2", server, b);
    send(net, "a3", server, a);
    EXPECT_EQ(receive(net, a), "a1");
    EXPECT_EQ(receive(net, a), "a2");
    EXPECT_EQ(receive(net, b), "b1");
    EXPECT_EQ(receive(net, a), "a3");
    EXPECT_EQ(receive(net, b), "b2");
    EXPECT_EQ(receive(net, a), "-");
    // An empty datagram is a datagram too.
    send(net, "", b, a);
    EXPECT_EQ(receive(net, a), "");
    EXPECT_EQ(receive(net, a), "-");
}

// What the addresses of a machine on three networks (and a point-to-point link, and a network held on
// its loopback device) are to it.
TEST_F(ZeqNetworkTest, TellsThisMachinesAddressesBroadcastsAndOneEndpoints)
{
    const std::vector<platform::InterfaceAddress> interfaces = {{LOCALHOST, 0xFF000000u, true},
                                                                {0xC0000202u, 0xFFFFFF00u},
                                                                {0x0A4D0001u, 0xFFFF0000u},
                                                                {0x0A090909u, 0xFFFFFFFFu},
                                                                {0xC6120001u, 0xFFFE0000u, true}};
    struct Row {
        uint32_t address;
        uint16_t port;
        bool bThisMachine;
        bool bMany;
        bool bOneEndpoint;
    };
    const Row rows[] = {
        {LOCALHOST, 23016, true, false, true},     {0x7F000005u, 23016, true, false, true}, // all of 127.0.0.0/8
        {0xC0000202u, 23016, true, false, true},                                            // an interface's address
        {0x0A4D0001u, 40000, true, false, true},                                            // another interface's
        {0x0A090909u, 40000, true, false, true},                                            // a point-to-point link's
        {0xC0000203u, 23016, false, false, true},  // a neighbour on its network
        {0x0A4D00FFu, 23016, false, false, true},  // .255 is a host's in a /16
        {0xC00002FFu, 23016, false, true, false},  // the /24's broadcast address
        {0x0A4DFFFFu, 23016, false, true, false},  // the /16's
        {0xC0000200u, 23016, false, true, false},  // the /24's own address
        {0x7FFFFFFFu, 23016, true, true, false},   // loopback's broadcast address
        {0xFFFFFFFFu, 23016, false, true, false},  // the limited broadcast
        {0xE0000001u, 23016, false, true, false},  // a multicast group
        {0xEFFFFFFAu, 1900, false, true, false},   // another
        {0x00000000u, 23016, false, false, false}, // unspecified
        {0x00000005u, 23016, false, false, false}, // this network, 0.0.0.0/8
        {0xC0000203u, 0, false, false, false},     // port 0
        {0x0A090908u, 23016, false, false, true},  // no broadcast beside a /32
        {0x08080808u, 53, false, false, true},     // a host of the internet
        {0xC6130002u, 23016, true, false, true},   // all of the loopback device's 198.18.0.0/15
    };
    for (const Row& row : rows) {
        const NetAddress a(row.address, row.port);
        SCOPED_TRACE(N(a.toString()));
        EXPECT_EQ(ZeqNetwork::isThisMachine(a, interfaces), row.bThisMachine);
        EXPECT_EQ(ZeqNetwork::isBroadcastOrMulticast(a, interfaces), row.bMany);
        EXPECT_EQ(ZeqNetwork::isOneEndpoint(a, interfaces), row.bOneEndpoint);
    }
    EXPECT_FALSE(ZeqNetwork::isOnLink(NetAddress(0xC6130002u, 23016), interfaces))
        << "the loopback device's network holds no neighbours";
}

TEST_F(ZeqNetworkTest, ReadsTheInterfaceListAgainOnlyOnceItHasAged)
{
    ZeqNetwork& net = start();
    int reads = 0;
    net.setInterfaceLister([&] {
        ++reads;
        return std::vector<platform::InterfaceAddress>{{0x0A000000u + static_cast<uint32_t>(reads), 0xFF000000u}};
    });
    const NetAddress second(0x0A000002u, 1);
    EXPECT_EQ(ZeqNetwork::engineInterfaces().front().address, 0x0A000001u);
    EXPECT_FALSE(ZeqNetwork::isThisMachine(second, ZeqNetwork::engineInterfaces()));
    clock.advance(ZeqNetwork::INTERFACE_LIST_AGE - 0.1);
    EXPECT_EQ(net.interfaceAddresses().front().address, 0x0A000001u);
    EXPECT_EQ(reads, 1);
    clock.advance(0.1);
    EXPECT_TRUE(ZeqNetwork::isThisMachine(second, ZeqNetwork::engineInterfaces())) << "an address gained meanwhile";
    EXPECT_EQ(reads, 2);
}

// A datagram leaves at once unless it goes to a neighbour on one of this machine's networks that
// the machine has not resolved; the list of resolved neighbours is read again once it has aged.
TEST_F(ZeqNetworkTest, OnlyDatagramsToUnresolvedNeighboursWaitForTheirAddress)
{
    ZeqNetwork& net = start();
    net.setInterfaceLister([] {
        return std::vector<platform::InterfaceAddress>{
            {LOCALHOST, 0xFF000000u}, {0x0A140001u, 0xFFFF0000u}, {0x0A090909u, 0xFFFFFFFFu}};
    });
    std::vector<uint32_t> resolved = {0x0A140003u, 0x0A140002u};
    int reads = 0;
    net.setNeighbourLister([&] {
        ++reads;
        return resolved;
    });
    struct Row {
        const char* what;
        uint32_t address;
        bool bAtOnce;
    };
    const Row rows[] = {
        {"this machine", 0x0A140001u, true},
        {"loopback", 0x7F000009u, true},
        {"a resolved neighbour", 0x0A140002u, true},
        {"another, listed out of order", 0x0A140003u, true},
        {"a neighbour not resolved", 0x0A140004u, false},
        {"the far end of the network", 0x0A14FFFEu, false},
        {"behind a router", 0x0A400001u, true},
        {"beside a point-to-point link", 0x0A090908u, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(net.leavesAtOnce(NetAddress(row.address, 5000)), row.bAtOnce);
        EXPECT_EQ(ZeqNetwork::engineLeavesAtOnce(NetAddress(row.address, 5000)), row.bAtOnce);
    }
    EXPECT_EQ(reads, 1);
    resolved.push_back(0x0A140004u);
    clock.advance(ZeqNetwork::NEIGHBOUR_LIST_AGE - 0.01);
    EXPECT_FALSE(net.leavesAtOnce(NetAddress(0x0A140004u, 5000)));
    clock.advance(0.01);
    EXPECT_TRUE(net.leavesAtOnce(NetAddress(0x0A140004u, 5000))) << "resolved meanwhile";
    EXPECT_EQ(reads, 2);
}

// Without a lister of a test's own, the list comes from the watcher's reads on its own thread: a
// neighbour counts as resolved once a read lists it. A table that cannot be read is said once in
// the log, however many reads fail, and a table cut at its bound once too.
TEST_F(ZeqNetworkTest, TheSystemsNeighbourTableIsReadOffTheFrameAndAFailureIsSaidOnce)
{
    ZeqNetwork& net = start();
    net.setInterfaceLister([] { return std::vector<platform::InterfaceAddress>{{0x0A140001u, 0xFFFF0000u}}; });
    struct Shared {
        std::mutex mutex;
        platform::NeighbourList next;
        int reads = 0;
    };
    auto shared = std::make_shared<Shared>();
    shared->next.failure = "Operation not permitted";
    net.setNeighbourReader([shared] {
        std::lock_guard<std::mutex> lock(shared->mutex);
        ++shared->reads;
        return shared->next;
    });
    const NetAddress neighbour(0x0A140002u, 5000);
    auto readsDone = [shared] {
        std::lock_guard<std::mutex> lock(shared->mutex);
        return shared->reads;
    };
    // Asks, a few times a millisecond, until `n` reads have begun and the answer is `expected`.
    auto askUntil = [&](int n, bool expected) {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        bool answer = !expected;
        while (std::chrono::steady_clock::now() < giveUp) {
            answer = net.leavesAtOnce(neighbour);
            if (readsDone() >= n && answer == expected) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return answer;
    };
    const std::string failed = "ZeqNetwork::latestNeighbours(): Cannot read the system's neighbour table: Operation "
                               "not permitted; every neighbour counts as unresolved.";
    auto count = [this](const std::string& line) {
        const auto lines = logLines();
        return std::count(lines.begin(), lines.end(), line);
    };
    EXPECT_FALSE(askUntil(3, false));
    EXPECT_EQ(count(failed), 1);
    {
        std::lock_guard<std::mutex> lock(shared->mutex);
        shared->next = platform::NeighbourList{{0x0A140002u}, "", true};
    }
    EXPECT_TRUE(askUntil(readsDone() + 1, true)) << "listed by the watcher's last read";
    askUntil(readsDone() + 2, true);
    EXPECT_EQ(count(failed), 1);
    EXPECT_EQ(count("ZeqNetwork::latestNeighbours(): The system's neighbour table holds more than 65536 entries; the "
                    "neighbours past them count as unresolved."),
              1);
    EXPECT_FALSE(net.leavesAtOnce(NetAddress(0x0A140003u, 5000))) << "not listed";
}

TEST_F(ZeqNetworkTest, DatagramsExpireAfterOneSecondOfEngineTime)
{
    ZeqNetwork& net = start();
    const NetAddress from(LOCALHOST, 1), a(LOCALHOST, 2), b(LOCALHOST, 3);
    send(net, "early", from, a);
    clock.advance(0.9);
    EXPECT_EQ(receive(net, a), "early") << "0.9 s old";

    send(net, "late-a", from, a);
    send(net, "late-b", from, b);
    clock.advance(0.5);
    send(net, "fresh-a", from, a);
    clock.advance(0.6);
    // 1.1 s after the first two: gone for everyone, whoever looks first.
    EXPECT_EQ(receive(net, b), "-");
    EXPECT_EQ(net.emulatedQueueLength(), 1u) << "the datagram for a expired too";
    EXPECT_EQ(receive(net, a), "fresh-a");
}

TEST_F(ZeqNetworkTest, FlushDropsExactlyTheAddressesDatagramsAndLogsTheRest)
{
    ZeqNetwork& net = start();
    const NetAddress from(LOCALHOST, 9), gone(LOCALHOST, 2), other(LOCALHOST, 3), otherHost(0x7F000002, 2);
    send(net, "x", from, gone);
    send(net, "y", from, other);
    send(net, "z", from, gone);
    send(net, "w", from, otherHost);
    net.flushEmulatedPackets(gone);
    EXPECT_EQ(net.emulatedQueueLength(), 2u);
    EXPECT_EQ(receive(net, gone), "-");
    EXPECT_EQ(receive(net, other), "y");
    EXPECT_EQ(receive(net, otherHost), "w");
    EXPECT_GE(findLine(logLines(), "ZeqNetwork::flushEmulatedPackets(): Flushed packets for 127.0.0.1:2, queue "
                                   "length is now 2."),
              0);
}

TEST_F(ZeqNetworkTest, ReceiveCopiesNoMoreThanTheBufferHolds)
{
    ZeqNetwork& net = start();
    const NetAddress from(LOCALHOST, 1), to(LOCALHOST, 2);
    std::string big(100, 'q');
    send(net, big, from, to);
    char buffer[16 + 4];
    std::fill(std::begin(buffer), std::end(buffer), '#');
    int32_t length = -1;
    SocketAddressIPv4 sender;
    ASSERT_TRUE(net.receiveEmulatedPacket(sender, buffer, 16, length, to));
    EXPECT_EQ(length, 16);
    EXPECT_EQ(std::string(buffer, 16), std::string(16, 'q'));
    EXPECT_EQ(std::string(buffer + 16, 4), "####");
    EXPECT_EQ(net.emulatedQueueLength(), 0u) << "the rest of a datagram is not kept";
}

TEST_F(ZeqNetworkTest, QueueDropsItsOldestDatagramsBeyondItsLimits)
{
    ZeqNetwork& net = start();
    const NetAddress from(LOCALHOST, 1), to(LOCALHOST, 2), nobody(LOCALHOST, 40);
    // By count: a sender whose datagrams nobody reads.
    const size_t extra = 10;
    for (size_t i = 0; i < ZeqNetwork::MAX_EMULATED_PACKETS + extra; ++i)
        send(net, std::to_string(i), from, nobody);
    EXPECT_EQ(net.emulatedQueueLength(), ZeqNetwork::MAX_EMULATED_PACKETS);
    EXPECT_EQ(receive(net, nobody), std::to_string(extra));
    net.flushEmulatedPackets(nobody);

    // By bytes: large datagrams fill the allowance long before the count.
    const size_t large = 0x40000;
    const size_t fit = ZeqNetwork::MAX_EMULATED_BYTES / large;
    std::vector<uint8_t> bytes(large);
    for (size_t i = 0; i < fit + 2; ++i) {
        bytes[0] = static_cast<uint8_t>(i);
        net.sendEmulatedPacket(bytes.data(), static_cast<int32_t>(large), from, to);
    }
    EXPECT_EQ(net.emulatedQueueLength(), fit);
    EXPECT_LE(net.emulatedQueueBytes(), ZeqNetwork::MAX_EMULATED_BYTES);
    std::vector<uint8_t> buffer(large);
    int32_t length = 0;
    SocketAddressIPv4 sender;
    ASSERT_TRUE(net.receiveEmulatedPacket(sender, buffer.data(), static_cast<int32_t>(large), length, to));
    EXPECT_EQ(buffer[0], 2) << "the two oldest made room";

    // One datagram larger than the whole allowance is refused and displaces nothing.
    size_t before = net.emulatedQueueLength();
    std::vector<uint8_t> huge(ZeqNetwork::MAX_EMULATED_BYTES + 1);
    net.sendEmulatedPacket(huge.data(), static_cast<int32_t>(huge.size()), from, to);
    EXPECT_EQ(net.emulatedQueueLength(), before);

    // Each overflow is logged once, not once per dropped datagram.
    auto lines = logLines();
    int first = findLine(lines, "ZeqNetwork::sendEmulatedPacket(): Emulated network queue is full");
    ASSERT_GE(first, 0);
    int second = findLine(lines, "ZeqNetwork::sendEmulatedPacket(): Emulated network queue is full", first + 1);
    ASSERT_GT(second, first);
    EXPECT_EQ(findLine(lines, "ZeqNetwork::sendEmulatedPacket(): Emulated network queue is full", second + 1), -1);
}

// A role that only needs to exist to be current.
struct BystanderRole : NetRoleBase {
    BystanderRole() : NetRoleBase(true) {}
    void registerObject(ZeqBase*, int32_t) override {}
    void unregisterObject(ZeqBase*) override {}
    ZeqBase* findObject(int32_t) override { return nullptr; }
    ZeqBase* lookupObject(int32_t) const override { return nullptr; }
    void sendRPC(RPC&) override {}
    void netDeleteObject(ZeqBase*) override {}
};

TEST_F(ZeqNetworkTest, ServiceHoldsTheCurrentRoleWhileItExists)
{
    BystanderRole before;
    NetRoleBase::setCurrent(&before);
    ZeqNetwork& net = start();
    EXPECT_EQ(NetRoleBase::current(), nullptr) << "the service starts with no role";
    {
        BystanderRole role;
        NetRoleBase::setCurrent(&role);
        EXPECT_EQ(net.currentRole, &role);
        net.currentRole = nullptr;
        EXPECT_EQ(NetRoleBase::current(), nullptr);
        net.currentRole = &role;
    }
    EXPECT_EQ(net.currentRole, nullptr) << "a role going away is no longer current";

    delete engine->pZeqNetwork;
    engine->pZeqNetwork = nullptr;
    EXPECT_EQ(NetRoleBase::current(), &before) << "without the service the process-wide slot holds it";
    NetRoleBase::setCurrent(nullptr);
}

TEST(ZeqNetworkEngineTest, EngineStartsTheServiceAfterTheConsoleAndStopsItAtStepTwo)
{
    testsupport::TestEngine engine("zeqnetwork-engine");
    ZeqNetwork* net = engine->pZeqNetwork;
    ASSERT_NE(net, nullptr);
    EXPECT_TRUE(net->bEmulateLocalhost);
    BystanderRole role;
    NetRoleBase::setCurrent(&role);
    EXPECT_EQ(net->currentRole, &role);
    NetRoleBase::setCurrent(nullptr);

    auto lines = engine.shutdown();
    int started = findLine(lines, "ZeqNetwork::ZeqNetwork(): Starting...");
    EXPECT_GT(started, findLine(lines, "Console::Console(): Starting console..."));
    EXPECT_LT(started, findLine(lines, "Zeq::Zeq(): Started."));
    int step2 = findLine(lines, "Zeq::~Zeq(): 2...");
    ASSERT_GT(step2, 0);
    EXPECT_EQ(lines[step2 + 1], "ZeqNetwork::~ZeqNetwork(): Cleaning up...");
    EXPECT_EQ(lines[step2 + 2], "ZeqNetwork::~ZeqNetwork(): Done.");
    EXPECT_EQ(lines[step2 + 3], "Zeq::~Zeq(): 3...");
    EXPECT_NE(engine.settingsFile().find("[ZeqNetwork]\r\nbEmulateLocalhost=Yes\r\n"), std::string::npos);
}

TEST(ZeqNetworkEngineTest, SavedSettingTurnsEmulationOff)
{
    testsupport::TestEngine engine("zeqnetwork-off", "\xEF\xBB\xBF[ZeqNetwork]\r\nbEmulateLocalhost=No\r\n\r\n");
    ASSERT_NE(engine->pZeqNetwork, nullptr);
    EXPECT_FALSE(engine->pZeqNetwork->bEmulateLocalhost);
    engine.shutdown();
    EXPECT_NE(engine.settingsFile().find("bEmulateLocalhost=No\r\n"), std::string::npos);
}

} // namespace
