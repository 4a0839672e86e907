// The resolved neighbours read from the system's table (in a private network namespace with entries
// in every state, where the system allows one), and the watcher that reads them on a thread of its
// own: when asked and older than the age asked for, never keeping the caller waiting.
#include "platform/NeighbourTable.h"

#include "PrivateNetwork.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <future>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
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

// How long the test waits for anything the watcher should do at once, or on its thread in a moment.
constexpr auto PATIENCE = std::chrono::seconds(5);

// A reader whose reads wait, each at a gate of its own, until the test opens it; it counts the
// reads begun and ended.
class GatedReader
{
public:
    // Each read holds a share of the gates on the reading thread's stack, so that a watcher that
    // frees its reader in the middle of a read (one that does not wait for its thread) fails the
    // test instead of hanging it.
    NeighbourWatcher::Reader reader()
    {
        return [gates = gates] {
            const std::shared_ptr<Gates> held = gates;
            return held->read();
        };
    }
    // Opens the gates of the reads up to the `n`-th (from 0).
    void openThrough(int n)
    {
        std::lock_guard<std::mutex> lock(gates->mutex);
        gates->opened = std::max(gates->opened, n + 1);
        gates->change.notify_all();
    }
    void openAll() { openThrough(std::numeric_limits<int>::max() - 1); }
    int countStarted()
    {
        std::lock_guard<std::mutex> lock(gates->mutex);
        return gates->started;
    }
    int countFinished()
    {
        std::lock_guard<std::mutex> lock(gates->mutex);
        return gates->finished;
    }
    // Whether `n` reads have begun within PATIENCE.
    bool waitForStarted(int n)
    {
        std::unique_lock<std::mutex> lock(gates->mutex);
        return gates->change.wait_for(lock, PATIENCE, [&] { return gates->started >= n; });
    }

private:
    struct Gates {
        std::mutex mutex;
        std::condition_variable change;
        int started = 0;
        int finished = 0;
        int opened = 0;

        NeighbourList read()
        {
            std::unique_lock<std::mutex> lock(mutex);
            const int n = started++;
            change.notify_all();
            change.wait(lock, [&] { return n < opened; });
            ++finished;
            change.notify_all();
            NeighbourList list;
            list.addresses = {0x0A000000u + static_cast<uint32_t>(n)};
            return list;
        }
    };
    std::shared_ptr<Gates> gates = std::make_shared<Gates>();
};

// The watcher under test, reading through a gated reader. Every call into it (making it, asking
// it, destroying it) runs on a thread of its own and is waited for PATIENCE at most, so that a
// watcher that keeps its caller waiting or never stops its thread fails the test within seconds
// instead of hanging it. A call that does not return keeps the watcher and the reader alive, and
// nothing else calls the watcher while it is under way.
class WatcherOnTrial
{
public:
    using List = std::shared_ptr<const NeighbourList>;

    WatcherOnTrial() : shared(std::make_shared<Shared>()) {}
    // Opens every gate, so that no read a failed test left closed holds the watcher, then
    // destroys it.
    ~WatcherOnTrial()
    {
        shared->gated.openAll();
        if (!bDestroyed) destroy();
    }
    WatcherOnTrial(const WatcherOnTrial&) = delete;
    WatcherOnTrial& operator=(const WatcherOnTrial&) = delete;

    GatedReader& gated() { return shared->gated; }

    bool make()
    {
        return call("making the watcher",
                    [](Shared& s) {
                        s.watcher = std::make_unique<NeighbourWatcher>(s.gated.reader());
                        return true;
                    })
            .has_value();
    }
    // Null inside when nothing has been read yet; empty when the call kept its caller waiting.
    std::optional<List> latest(double maxAgeSeconds)
    {
        return call("asking for a list (the caller waits for a read)",
                    [maxAgeSeconds](Shared& s) { return s.watcher->latest(maxAgeSeconds); });
    }
    // Whether `n` reads have ended within PATIENCE.
    bool waitForReads(int64_t n)
    {
        const auto giveUp = std::chrono::steady_clock::now() + PATIENCE;
        for (;;) {
            const auto reads = call("counting the reads (the caller waits for a read)",
                                    [](Shared& s) { return s.watcher->countReads(); });
            if (!reads) return false;
            if (*reads >= n) return true;
            if (std::chrono::steady_clock::now() > giveUp) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    bool destroy()
    {
        bDestroyed = true;
        return call("destroying the watcher (its thread never stops)",
                    [](Shared& s) {
                        s.watcher.reset();
                        return true;
                    })
            .has_value();
    }

private:
    // The reader outlives the watcher, whose thread reads through it.
    struct Shared {
        GatedReader gated;
        std::unique_ptr<NeighbourWatcher> watcher;
    };

    // What `f` returns, or nothing (and a failure) when it has not returned within PATIENCE.
    template <typename F> auto call(const char* what, F f) -> std::optional<decltype(f(std::declval<Shared&>()))>
    {
        using Result = decltype(f(std::declval<Shared&>()));
        if (underWay.valid() && underWay.wait_for(PATIENCE) != std::future_status::ready) {
            ADD_FAILURE() << what << ": skipped, an earlier call into the watcher never returned";
            return std::nullopt;
        }
        auto result = std::make_shared<std::optional<Result>>();
        auto done = std::make_shared<std::promise<void>>();
        underWay = done->get_future().share();
        // The thread lets go of the watcher before it says it returned, so that the watcher goes
        // with the trial whenever every call returned.
        std::thread([s = shared, result, done, f]() mutable {
            *result = f(*s);
            s.reset();
            done->set_value();
        }).detach();
        if (underWay.wait_for(PATIENCE) != std::future_status::ready) {
            ADD_FAILURE() << what << " did not return within " << PATIENCE.count() << " s";
            return std::nullopt;
        }
        return *result;
    }

    std::shared_ptr<Shared> shared;
    std::shared_future<void> underWay;
    bool bDestroyed = false;
};

// The caller never waits for a read: while one is under way it gets what there is (nothing before
// the first). A list younger than the age asked for is handed over without a read; an older one
// starts one; nobody asking, nothing is read.
TEST(NeighbourTableTest, TheWatcherReadsWhenAskedAndNeverKeepsTheCallerWaiting)
{
    WatcherOnTrial trial;
    GatedReader& gated = trial.gated();
    ASSERT_TRUE(trial.make());
    auto answer = trial.latest(1000.0);
    ASSERT_TRUE(answer);
    EXPECT_EQ(*answer, nullptr) << "nothing read yet";
    ASSERT_TRUE(gated.waitForStarted(1));
    answer = trial.latest(0.0);
    ASSERT_TRUE(answer);
    EXPECT_EQ(*answer, nullptr) << "the first read is still under way";
    gated.openThrough(0);
    ASSERT_TRUE(trial.waitForReads(1));
    const auto first = trial.latest(1000.0);
    ASSERT_TRUE(first);
    ASSERT_NE(*first, nullptr);
    EXPECT_EQ((*first)->addresses, std::vector<uint32_t>{0x0A000000u});

    for (int i = 0; i < 100; ++i) {
        answer = trial.latest(1000.0);
        ASSERT_TRUE(answer);
        EXPECT_EQ(*answer, *first) << "young enough";
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(gated.countStarted(), 1) << "no read unless asked for a younger list";

    answer = trial.latest(0.0);
    ASSERT_TRUE(answer);
    EXPECT_EQ(*answer, *first) << "the old list while the new one is read";
    ASSERT_TRUE(gated.waitForStarted(2));
    gated.openThrough(1);
    ASSERT_TRUE(trial.waitForReads(2));
    answer = trial.latest(1000.0);
    ASSERT_TRUE(answer);
    ASSERT_NE(*answer, nullptr);
    EXPECT_EQ((*answer)->addresses, std::vector<uint32_t>{0x0A000001u});
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(gated.countStarted(), 2);
}

// A watcher that is never asked reads nothing; one that is stops and waits for its thread when
// destroyed, whether that thread sleeps or is in the middle of a read.
TEST(NeighbourTableTest, TheWatcherReadsNothingUntilAskedAndStopsWhenDestroyed)
{
    {
        WatcherOnTrial idle;
        ASSERT_TRUE(idle.make());
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_EQ(idle.gated().countStarted(), 0) << "read before anyone asked";
        EXPECT_TRUE(idle.destroy());
    }
    {
        WatcherOnTrial sleeping;
        sleeping.gated().openAll();
        ASSERT_TRUE(sleeping.make());
        ASSERT_TRUE(sleeping.latest(0.0));
        ASSERT_TRUE(sleeping.waitForReads(1));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_TRUE(sleeping.destroy()) << "a watcher whose thread sleeps";
        EXPECT_EQ(sleeping.gated().countStarted(), 1);
    }
    WatcherOnTrial reading;
    GatedReader& gated = reading.gated();
    ASSERT_TRUE(reading.make());
    ASSERT_TRUE(reading.latest(0.0));
    ASSERT_TRUE(gated.waitForStarted(1));
    std::thread release([&gated] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        gated.openThrough(0);
    });
    const bool bDestroyed = reading.destroy();
    const int finished = gated.countFinished();
    release.join();
    ASSERT_TRUE(bDestroyed) << "a watcher in the middle of a read";
    EXPECT_EQ(finished, 1) << "destroying waited for the read under way";
    EXPECT_EQ(gated.countStarted(), 1) << "no read after";
}

} // namespace
