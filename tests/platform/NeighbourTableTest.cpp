// The resolved neighbours read from the system's table (in a private network namespace with entries
// in every state, where the system allows one), and the watcher that reads them on a thread of its
// own: when asked and older than the age asked for, never keeping the caller waiting.
#include "platform/NeighbourTable.h"

#include "PrivateNetwork.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{

using namespace platform;
using privatenetwork::RouteSocket;
using privatenetwork::runInPrivateNetwork;

// In a namespace of its own: a pair of virtual devices, each with an address, and neighbour
// entries in every state the system lets one set, added out of order. The table lists exactly
// those with a link-layer address, sorted; a read that stops at two entries says it was cut.
TEST(NeighbourTableTest, ReadsExactlyTheResolvedNeighboursOfTheSystemsTable)
{
    struct Row {
        const char* device;
        uint32_t address;
        uint16_t state;
        bool bResolved;
    };
    // 198.51.100.0/24 and 203.0.113.0/24 are kept for documentation: no machine anywhere holds them.
    const Row rows[] = {
        {"kz5near", 0xC6336409u, NUD_PERMANENT, true},   {"kz5near", 0xC6336403u, NUD_STALE, true},
        {"kz5near", 0xC6336404u, NUD_INCOMPLETE, false}, {"kz5near", 0xC6336407u, NUD_REACHABLE, true},
        {"kz5near", 0xC6336405u, NUD_FAILED, false},     {"kz5near", 0xC6336408u, NUD_NOARP, true},
        {"kz5far", 0xCB007102u, NUD_PERMANENT, true},
    };
    std::string skip, failure;
    NeighbourList whole, cut;
    const std::string noNamespace = runInPrivateNetwork([&] {
        RouteSocket route;
        if (const int e = route.addVethPair("kz5near", "kz5far")) {
            skip = "no virtual Ethernet pair in a private namespace: " + socketErrorText(socketErrorCode(e));
            return;
        }
        int e = route.addAddress("kz5near", 0xC6336401u, 24);
        if (!e) e = route.addAddress("kz5far", 0xCB007101u, 24);
        if (!e) e = route.setUp("kz5far", true);
        if (!e) e = route.setUp("kz5near", true);
        const uint8_t mac[6] = {0x02, 0x00, 0x00, 0x00, 0x00, 0x07};
        for (const Row& row : rows)
            if (!e) e = route.addNeighbour(row.device, row.address, row.state, row.bResolved ? mac : nullptr);
        if (e) {
            failure = "setting up the devices: " + socketErrorText(socketErrorCode(e));
            return;
        }
        whole = readResolvedNeighbours();
        cut = readResolvedNeighbours(2);
    });
    if (!noNamespace.empty()) GTEST_SKIP() << noNamespace;
    if (!skip.empty()) GTEST_SKIP() << skip;
    ASSERT_EQ(failure, "");
    EXPECT_EQ(whole.failure, "");
    EXPECT_FALSE(whole.bCut);
    EXPECT_EQ(whole.addresses,
              (std::vector<uint32_t>{0xC6336403u, 0xC6336407u, 0xC6336408u, 0xC6336409u, 0xCB007102u}));
    EXPECT_EQ(cut.failure, "");
    EXPECT_TRUE(cut.bCut);
    EXPECT_LE(cut.addresses.size(), 2u);
}

// A reader whose reads the test lets finish one at a time, counting them.
struct GatedReader {
    static constexpr size_t GATES = 8;
    std::atomic<int> started{0};
    std::promise<void> gates[GATES];
    bool bOpen[GATES] = {};

    NeighbourWatcher::Reader reader()
    {
        return [this] {
            const int n = started++;
            if (static_cast<size_t>(n) < GATES) gates[n].get_future().wait();
            NeighbourList list;
            list.addresses = {static_cast<uint32_t>(0x0A000000 + n)};
            return list;
        };
    }
    void open(size_t i)
    {
        if (!bOpen[i]) gates[i].set_value();
        bOpen[i] = true;
    }
};

// Opens every gate when it goes, so that a watcher destroyed after it never waits on a read that
// a failed test left closed.
struct OpenAll {
    GatedReader& gated;
    ~OpenAll()
    {
        for (size_t i = 0; i < GatedReader::GATES; ++i)
            gated.open(i);
    }
};

// Waits, in short sleeps, for `done` to hold; false when it never does within ten seconds.
template <typename F> bool eventually(F done)
{
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > giveUp) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// The caller never waits for a read: while one is under way it gets what there is (nothing before
// the first). A list younger than the age asked for is handed over without a read; an older one
// starts one; nobody asking, nothing is read.
TEST(NeighbourTableTest, TheWatcherReadsWhenAskedAndNeverKeepsTheCallerWaiting)
{
    GatedReader gated;
    NeighbourWatcher watcher(gated.reader());
    const OpenAll openAll{gated};
    // Asked on a thread of its own, so that a watcher that keeps its caller waiting fails the
    // test instead of hanging it.
    auto ask = [&watcher](double age) -> std::shared_ptr<const NeighbourList> {
        using Task = std::packaged_task<std::shared_ptr<const NeighbourList>()>;
        auto task = std::make_shared<Task>([&watcher, age] { return watcher.latest(age); });
        auto answer = task->get_future();
        std::thread([task] { (*task)(); }).detach();
        if (answer.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            ADD_FAILURE() << "the caller waited for a read";
            return nullptr;
        }
        return answer.get();
    };
    EXPECT_EQ(ask(1000.0), nullptr) << "nothing read yet";
    ASSERT_TRUE(eventually([&] { return gated.started == 1; }));
    EXPECT_EQ(ask(0.0), nullptr) << "the first read is still under way";
    gated.open(0);
    ASSERT_TRUE(eventually([&] { return watcher.countReads() == 1; }));
    auto first = ask(1000.0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->addresses, std::vector<uint32_t>{0x0A000000u});

    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(ask(1000.0), first) << "young enough";
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(gated.started, 1) << "no read unless asked for a younger list";

    EXPECT_EQ(ask(0.0), first) << "the old list while the new one is read";
    ASSERT_TRUE(eventually([&] { return gated.started == 2; }));
    gated.open(1);
    ASSERT_TRUE(eventually([&] { return watcher.countReads() == 2; }));
    EXPECT_EQ(ask(1000.0)->addresses, std::vector<uint32_t>{0x0A000001u});
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(gated.started, 2);
}

// A watcher that is never asked reads nothing; one that is stops and waits for its thread when
// destroyed, also in the middle of a read.
TEST(NeighbourTableTest, TheWatcherReadsNothingUntilAskedAndStopsWhenDestroyed)
{
    GatedReader gated;
    {
        NeighbourWatcher idle(gated.reader());
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(gated.started, 0);
    auto watcher = std::make_unique<NeighbourWatcher>(gated.reader());
    watcher->latest(0.0);
    ASSERT_TRUE(eventually([&] { return gated.started == 1; }));
    std::thread release([&gated] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        gated.open(0);
    });
    watcher.reset();
    release.join();
    EXPECT_EQ(gated.started, 1);
}

} // namespace
