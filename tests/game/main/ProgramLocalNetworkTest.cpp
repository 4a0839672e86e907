// Copies of the real program meet in local-network games on the game's port, each pair in a
// network of its own where the machine lets the test make one, and part as their players see it.
#include "engine/net/NetAddress.h"
#include "platform/UdpSocket.h"
#include "support/TestSupport.h"
#include "tests/game/main/ProgramRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <net/if.h>
#include <net/route.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace programrun;

namespace
{

// Local-network games of real copies, each from an empty data folder, on the game's port.
const std::string HOSTING = "NetConnection::NetConnection(): Bound to address: 0.0.0.0:23016.";

// A network of its own for a pair of copies: a child process holds a new network namespace whose
// loopback is up, also answers to 192.0.2.2/24 and carries the default route, so that a broadcast
// to the game's port reaches every copy in it and no copy elsewhere. Making one needs the right to
// create namespaces; without it `path` stays empty.
struct PrivateNetwork {
    pid_t holder = -1;
    std::string path;

    PrivateNetwork()
    {
        int ready[2];
        if (pipe(ready) != 0) return;
        holder = fork();
        if (holder == 0) {
            close(ready[0]);
            const char ok = setUp() ? 1 : 0;
            if (write(ready[1], &ok, 1) != 1 || !ok) _exit(1);
            pause();
            _exit(0);
        }
        close(ready[1]);
        char ok = 0;
        const bool bRead = holder > 0 && read(ready[0], &ok, 1) == 1;
        close(ready[0]);
        if (bRead && ok == 1) path = "/proc/" + std::to_string(holder) + "/ns/net";
    }

    PrivateNetwork(const PrivateNetwork&) = delete;
    PrivateNetwork& operator=(const PrivateNetwork&) = delete;

    ~PrivateNetwork()
    {
        if (holder <= 0) return;
        kill(holder, SIGKILL);
        waitpid(holder, nullptr, 0);
    }

    // In the holder, after the fork: nothing that allocates or takes a lock.
    static bool setUp()
    {
        if (unshare(CLONE_NEWNET) != 0) return false;
        const int fd = socket(AF_INET, SOCK_DGRAM, 0);
        if (fd < 0) return false;
        ifreq up{};
        std::strncpy(up.ifr_name, "lo", IFNAMSIZ - 1);
        bool ok = ioctl(fd, SIOCGIFFLAGS, &up) == 0;
        up.ifr_flags = static_cast<short>(up.ifr_flags | IFF_UP | IFF_RUNNING);
        ok = ok && ioctl(fd, SIOCSIFFLAGS, &up) == 0;
        ok = ok && setAddress(fd, SIOCSIFADDR, "192.0.2.2") && setAddress(fd, SIOCSIFNETMASK, "255.255.255.0");
        rtentry route{};
        reinterpret_cast<sockaddr_in*>(&route.rt_dst)->sin_family = AF_INET;
        reinterpret_cast<sockaddr_in*>(&route.rt_genmask)->sin_family = AF_INET;
        route.rt_flags = RTF_UP;
        char device[] = "lo";
        route.rt_dev = device;
        ok = ok && ioctl(fd, SIOCADDRT, &route) == 0;
        close(fd);
        return ok;
    }

    static bool setAddress(int fd, unsigned long request, const char* address)
    {
        ifreq alias{};
        std::strncpy(alias.ifr_name, "lo:1", IFNAMSIZ - 1);
        auto* in = reinterpret_cast<sockaddr_in*>(&alias.ifr_addr);
        in->sin_family = AF_INET;
        return inet_pton(AF_INET, address, &in->sin_addr) == 1 && ioctl(fd, request, &alias) == 0;
    }
};

// Whether nothing on this machine holds the game's port now.
bool lanPortFree()
{
    platform::UdpSocket probe;
    const NetAddress port(0u, 23016);
    return probe.open() == 0 && probe.bind(port.getSockAddr()) == 0;
}

// Polls at a pace that leaves the copies the machine: their logs are read whole each time.
bool pollUntil(const std::function<bool()>& done, std::chrono::seconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (done()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

// The port of a copy's search: the first address it binds.
std::string searchPort(const std::vector<std::string>& lines)
{
    const std::string bound = "NetConnection::NetConnection(): Bound to address: 0.0.0.0:";
    for (const std::string& line : lines)
        if (line.rfind(bound, 0) == 0) return line.substr(bound.size(), line.size() - bound.size() - 1);
    return "none";
}

// Where a pair of copies stands: one hosts on the game's port and took the other's search (and its
// own client, from this machine's loopback address); or some other game on this machine's port
// took part (it answered the search, or asked to join), which says nothing of these two.
enum class Meeting { PENDING, MET, INTERFERED };

Meeting meeting(const ChildRun& a, const ChildRun& b)
{
    // A guest's lines are read before the host's, which were written first.
    const std::vector<std::string> early[2] = {a.logLines(), b.logLines()};
    const std::vector<std::string> late[2] = {a.logLines(), b.logLines()};
    const auto connected = [&](int i) {
        return countLines(early[i], "MessageViewer::addMessage(): > Connected to ") > 0;
    };
    const std::string attempt = "New Connect attempt from ";
    for (int host = 0; host < 2; ++host) {
        const int guest = 1 - host;
        if (countLines(late[host], HOSTING) == 0) continue;
        const std::string fromGuest = ":" + searchPort(early[guest]);
        bool bGuestTaken = false;
        for (const std::string& line : late[host]) {
            const size_t at = line.find(attempt);
            if (at == std::string::npos) continue;
            const std::string from = line.substr(at + attempt.size());
            if (from.rfind("127.0.0.1:", 0) == 0) continue;
            const bool bFromGuest = from.size() > fromGuest.size() &&
                                    from.compare(from.size() - fromGuest.size(), fromGuest.size(), fromGuest) == 0;
            if (!bFromGuest) return Meeting::INTERFERED;
            bGuestTaken = true;
        }
        if (connected(guest) && !bGuestTaken) return Meeting::INTERFERED;
        const bool bPlaying = countLines(late[host], "MessageViewer::addMessage(): > Play!") == 1 &&
                              countLines(early[guest], "MessageViewer::addMessage(): > Play!") == 1;
        return bPlaying && bGuestTaken && countLines(late[guest], HOSTING) == 0 ? Meeting::MET : Meeting::PENDING;
    }
    return connected(0) || connected(1) ? Meeting::INTERFERED : Meeting::PENDING;
}

// For a failure's message: the lines a player read on the matchmaking screen, and the links'
// comings and goings.
std::string screenLines(const ChildRun& run)
{
    std::string out;
    for (const std::string& line : run.logLines())
        for (const char* shown : {"MessageViewer::addMessage(): ", "NetHost::", "Client::start |", "Bound to address"})
            if (line.find(shown) != std::string::npos) {
                out += "  " + line + "\n";
                break;
            }
    return out;
}

// For a failure's message: a copy's screen as above and how it stands.
std::string copyReport(const std::string& which, const ChildRun& run)
{
    return which + ":\n" + screenLines(run) + run.stateReport();
}

std::map<std::string, std::string> lanGame()
{
    return headless({{"KZ5_START_GAME", "lan"}});
}

// Seconds a copy has to come up (its search begins once its content has loaded), and seconds copies
// that are up have to meet. A machine far busier than the tests count on (one gave a copy 2% of a
// core) starves a copy's start, which says nothing of whether copies meet: that keeps its limit.
constexpr std::chrono::seconds START_LIMIT{300};
constexpr std::chrono::seconds MEET_LIMIT{60};

// Why a wait on copies stopped.
enum class Waited { DONE, COPY_ENDED, TIMED_OUT };

// Polls until `done`, or until one of the copies has ended: nothing it has not written by then will
// come, so its end is reported at once rather than after the limit.
Waited awaitCopies(const std::vector<const ChildRun*>& runs, const std::function<bool()>& done,
                   std::chrono::seconds limit)
{
    Waited why = Waited::TIMED_OUT;
    pollUntil(
        [&] {
            // Looked at before `done`, so that what `done` reads of a copy that has ended is all of it.
            const bool bEnded = std::any_of(runs.begin(), runs.end(), [](const ChildRun* r) { return r->hasEnded(); });
            why = done() ? Waited::DONE : bEnded ? Waited::COPY_ENDED : Waited::TIMED_OUT;
            return why != Waited::TIMED_OUT;
        },
        limit);
    return why;
}

// Whether the copy's search has begun: it bound its first address.
bool isUp(const ChildRun& run)
{
    return searchPort(run.logLines()) != "none";
}

// Waits until every copy is up.
Waited awaitUp(const std::vector<const ChildRun*>& runs, std::chrono::seconds limit = START_LIMIT)
{
    return awaitCopies(
        runs, [&] { return std::all_of(runs.begin(), runs.end(), [](const ChildRun* r) { return isUp(*r); }); }, limit);
}

// Waits for the pair to come up, then to meet; "" when they did, else why not (`bInterfered` when
// another game on this machine took part).
std::string awaitMeeting(const ChildRun& a, const ChildRun& b, bool& bInterfered,
                         std::chrono::seconds startLimit = START_LIMIT, std::chrono::seconds meetLimit = MEET_LIMIT)
{
    bInterfered = false;
    const Waited up = awaitUp({&a, &b}, startLimit);
    if (up != Waited::DONE)
        return (up == Waited::COPY_ENDED ? std::string("a copy ended before they came up")
                                         : "they did not come up in " + std::to_string(startLimit.count()) + " s") +
               "\n" + copyReport("first copy", a) + copyReport("second copy", b);
    Meeting now = Meeting::PENDING;
    const Waited met = awaitCopies(
        {&a, &b}, [&] { return (now = meeting(a, b)) != Meeting::PENDING; }, meetLimit);
    bInterfered = now == Meeting::INTERFERED;
    if (now == Meeting::MET) return "";
    const char* why = bInterfered                 ? "another game on this machine's port took part"
                      : met == Waited::COPY_ENDED ? "a copy ended before they met"
                                                  : "they did not meet";
    return std::string(why) + "\n" + copyReport("first copy", a) + copyReport("second copy", b);
}

TEST(ProgramLocalNetworkTest, AWaitOnCopiesReportsACopyThatEnded)
{
    // Stand-ins play the copies: one that ends with status 3, at once or once both are up, beside
    // one that is up and stays. The limit is far beyond their end: a wait that overlooks the end
    // reaches it.
    const std::chrono::seconds limit{30};
    const std::string upLine =
        "mkdir -p data/Velmoran/KZ5/0.01BETA && "
        "echo 'NetConnection::NetConnection(): Bound to address: 0.0.0.0:40000.' >data/Velmoran/KZ5/0.01BETA/KZ5.log";
    struct Row {
        const char* name;
        std::string ends; // $1: the partner's log
        const char* why;
    };
    const Row rows[] = {
        {"program-lan-ends-at-once", "exit 3", "a copy ended before they came up"},
        // Ends only once the other's log says it is up too, so that the wait to come up is over.
        {"program-lan-ends-once-up", upLine + " && until [ -s \"$1\" ]; do sleep 0.05; done; exit 3",
         "a copy ended before they met"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ChildRun stays(std::string(row.name) + "-stays", {}, {"-c", upLine + " && exec sleep 600"}, "/bin/sh");
        ChildRun ends(row.name, {}, {"-c", row.ends, "stand-in", stays.logPath().string()}, "/bin/sh");
        bool bInterfered = true;
        const std::string failure = awaitMeeting(ends, stays, bInterfered, limit, limit);
        EXPECT_FALSE(bInterfered);
        EXPECT_EQ(failure.substr(0, failure.find('\n')), row.why) << failure;
        EXPECT_NE(failure.find("\n  exited with status 3; started "), std::string::npos) << failure;
    }
}

TEST(ProgramLocalNetworkTest, LocalNetworkGameIsHostedByTheFirstAndJoinedByTheSecond)
{
    // Both copies look for a host on the game's port; the first finds none and hosts there. In a
    // network of their own where the machine lets the test make one; on the machine's network
    // another game may hold the port or answer the search first, which says nothing of these two.
    PrivateNetwork network;
    if (network.path.empty() && !pollUntil(lanPortFree, std::chrono::seconds(10)))
        GTEST_SKIP() << "the game's port is in use on this machine";
    const auto env = headless({{"KZ5_START_GAME", "lan"}});
    ChildRun host("program-lan-host", env, {}, programPath(), WINDOWED, {}, network.path);
    // The first copy hosts; or, on the machine's network, it could not take the port, or found
    // another game.
    const auto said = [&](const char* line) {
        return countLines(host.logLines(), std::string("MessageViewer::addMessage(): > ") + line) > 0;
    };
    ASSERT_EQ(awaitUp({&host}), Waited::DONE) << copyReport("host", host);
    ASSERT_EQ(awaitCopies(
                  {&host},
                  [&] {
                      return said("Waiting for remote client...") || said("Could not open network port") ||
                             said("Connected to ");
                  },
                  MEET_LIMIT),
              Waited::DONE)
        << copyReport("host", host);
    if (!said("Waiting for remote client...")) {
        ASSERT_TRUE(network.path.empty()) << "only this test's copies are in its network\n" << screenLines(host);
        GTEST_SKIP() << (said("Could not open network port")
                             ? "the game's port is in use on this machine\n"
                             : "another game on this machine's network answered the first copy's search\n")
                     << screenLines(host);
    }
    EXPECT_GE(waitForLine(host, "> No replies. Creating server...", std::chrono::seconds(1)), 0)
        << copyReport("host", host);
    EXPECT_GE(waitForLine(host, "Bound to address: 0.0.0.0:23016.", std::chrono::seconds(1)), 0)
        << copyReport("host", host);

    ChildRun guest("program-lan-guest", env, {}, programPath(), WINDOWED, {}, network.path);
    bool bInterfered = false;
    const std::string failure = awaitMeeting(host, guest, bInterfered);
    if (bInterfered && network.path.empty()) GTEST_SKIP() << failure;
    // Both play (one "Play!" each), the host took the guest's search, and the guest hosts nothing.
    ASSERT_TRUE(failure.empty()) << failure;
    // Each side's client hears of both players.
    EXPECT_EQ(
        awaitCopies(
            {&host, &guest},
            [&] { return countLines(guest.logLines(), "joined.") >= 2 && countLines(host.logLines(), "joined.") >= 3; },
            std::chrono::seconds(30)),
        Waited::DONE)
        << copyReport("host", host) << copyReport("guest", guest);
    EXPECT_EQ(findLine(guest.logLines(), "MessageViewer::addMessage(): > No replies. Creating server..."), -1);

    kill(guest.pid, SIGTERM);
    EXPECT_EQ(guest.wait(), 0) << guest.output();
    kill(host.pid, SIGTERM);
    EXPECT_EQ(host.wait(), 0) << host.output();
    expectCleanShutdown(host.logLines());
}

TEST(ProgramLocalNetworkTest, LocalNetworkCopiesStartedTogetherMeetInOneGameEveryTime)
{
    // Both search for the same five seconds and both want to host at the same moment; the one that
    // finds the port taken searches on and joins the other. Where the test may make networks of its
    // own, two pairs at a time run, each alone in its network (most of a try is the search's
    // waiting); else one pair at a time on this machine's network.
    constexpr int TRIES = 20;
    int atOnce = 2;
    int interfered = 0;
    for (int done = 0; done < TRIES;) {
        std::vector<std::unique_ptr<PrivateNetwork>> networks;
        for (int pair = 0; atOnce > 1 && pair < std::min(atOnce, TRIES - done); ++pair) {
            networks.push_back(std::make_unique<PrivateNetwork>());
            // No more networks to be had: the rest on this machine's network.
            if (networks.back()->path.empty()) atOnce = 1;
        }
        if (atOnce == 1) {
            networks.clear();
            if (!pollUntil(lanPortFree, std::chrono::seconds(10)))
                GTEST_SKIP() << "the game's port is in use on this machine";
        }
        const int pairs = std::min(atOnce, TRIES - done);
        std::vector<std::unique_ptr<ChildRun>> copies;
        for (int pair = 0; pair < pairs; ++pair) {
            const std::string network = networks.empty() ? "" : networks[pair]->path;
            const std::string name = "program-lan-together-" + std::to_string(done + pair + 1);
            for (const char* side : {"-a", "-b"})
                copies.push_back(std::make_unique<ChildRun>(name + side, lanGame(), std::vector<std::string>{},
                                                            programPath(), "", std::map<std::string, std::string>{},
                                                            network));
        }
        std::vector<std::string> failures;
        std::vector<bool> interferedPairs;
        for (int pair = 0; pair < pairs; ++pair) {
            bool bInterfered = false;
            failures.push_back(awaitMeeting(*copies[2 * pair], *copies[2 * pair + 1], bInterfered));
            interferedPairs.push_back(bInterfered);
        }
        // Ended at once: how copies leave a game is the next test's, and the port is free again.
        for (const auto& copy : copies)
            kill(copy->pid, SIGKILL);
        for (const auto& copy : copies)
            copy->wait();
        for (int pair = 0; pair < pairs; ++pair) {
            SCOPED_TRACE("try " + std::to_string(done + 1));
            if (interferedPairs[pair]) {
                // A try that another game on this machine took part in counts for nothing.
                if (++interfered > 5) GTEST_SKIP() << failures[pair];
                continue;
            }
            ASSERT_TRUE(failures[pair].empty()) << failures[pair];
            ++done;
        }
    }
}

// Copies on one machine that has a network address besides loopback: a copy's search reaches the
// host from that address, as copies on other machines do, and still takes a slot of its own.
TEST(ProgramLocalNetworkTest, LocalNetworkCopiesOnOneMachineAllMeetAndOneKilledComesBack)
{
    PrivateNetwork network;
    if (network.path.empty()) GTEST_SKIP() << "a network of its own is needed for the machine's address";
    const std::string machine = "New Connect attempt from 192.0.2.2:";
    std::vector<std::unique_ptr<ChildRun>> copies;
    auto start = [&](const std::string& name) {
        copies.push_back(std::make_unique<ChildRun>(name, lanGame(), std::vector<std::string>{}, programPath(), "",
                                                    std::map<std::string, std::string>{}, network.path));
        return copies.back().get();
    };
    std::vector<ChildRun*> three;
    for (const char* name : {"program-lan-three-a", "program-lan-three-b", "program-lan-three-c"})
        three.push_back(start(name));
    const auto report = [&] {
        std::string out;
        for (ChildRun* run : three)
            out += copyReport(run->dir.filename().string(), *run);
        return out;
    };
    // One hosts; the other two joined it from the machine's address, and all three play.
    ChildRun* host = nullptr;
    const auto allPlay = [&](const std::vector<ChildRun*>& runs) {
        host = nullptr;
        for (ChildRun* run : runs) {
            const auto lines = run->logLines();
            if (countLines(lines, "MessageViewer::addMessage(): > Play!") != 1) return false;
            if (countLines(lines, HOSTING) > 0) host = run;
        }
        return host && countLines(host->logLines(), machine) > 0;
    };
    ASSERT_TRUE(awaitUp({three[0], three[1], three[2]}) == Waited::DONE &&
                awaitCopies(
                    {three[0], three[1], three[2]}, [&] { return allPlay(three); }, MEET_LIMIT) == Waited::DONE)
        << report();

    // A guest killed on the spot and started again joins the same game.
    ChildRun* killed = three[0] == host ? three[1] : three[0];
    kill(killed->pid, SIGKILL);
    killed->wait();
    ChildRun* again = start("program-lan-three-again");
    for (ChildRun*& run : three)
        if (run == killed) run = again;
    // allPlay clears the host before it looks again: where nobody hosts, every copy's screen tells.
    ASSERT_TRUE(awaitUp({three[0], three[1], three[2]}) == Waited::DONE &&
                awaitCopies(
                    {three[0], three[1], three[2]}, [&] { return allPlay(three); }, MEET_LIMIT) == Waited::DONE)
        << report();
    EXPECT_EQ(countLines(again->logLines(), HOSTING), 0) << "it joined, not hosted a game of its own";
    for (ChildRun* run : three)
        EXPECT_EQ(countLines(run->logLines(), "from your address"), 0);
    for (ChildRun* run : three)
        kill(run->pid, SIGKILL);
}

TEST(ProgramLocalNetworkTest, LocalNetworkGuestSaysHowItsHostWent)
{
    struct Row {
        const char* name;
        int signal;
        const char* quitText;
        bool bTold;
    };
    const Row rows[] = {
        // A host that quits tells its guest, which stops on the spot.
        {"program-lan-quits", SIGTERM, "MessageViewer::addMessage(): > The host ended the game.", true},
        // A host that vanishes says nothing: the guest gives it up after the link's time-out.
        {"program-lan-killed", SIGKILL,
         "MessageViewer::addMessage(): > Connection to the host lost: no answer for 10 seconds.", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (!pollUntil(lanPortFree, std::chrono::seconds(10)))
            GTEST_SKIP() << "the game's port is in use on this machine";
        ChildRun host(std::string(row.name) + "-host", lanGame());
        ASSERT_EQ(awaitUp({&host}), Waited::DONE) << copyReport("host", host);
        ASSERT_GE(waitForLine(host, "> Waiting for remote client...", MEET_LIMIT), 0) << copyReport("host", host);
        ChildRun guest(std::string(row.name) + "-guest", lanGame());
        bool bInterfered = false;
        const std::string failure = awaitMeeting(host, guest, bInterfered);
        if (bInterfered) GTEST_SKIP() << failure;
        ASSERT_TRUE(failure.empty()) << failure;

        kill(host.pid, row.signal);
        if (row.signal == SIGTERM) {
            EXPECT_EQ(host.wait(), 0) << host.output();
            expectCleanShutdown(host.logLines());
        } else {
            host.wait();
        }
        ASSERT_GE(waitForLine(guest, row.quitText, std::chrono::seconds(60)), 0) << copyReport("guest", guest);
        // The stop follows the reason in the same frame, but as an entry of its own: a copy that
        // the machine holds back between the two has written only the reason.
        std::vector<std::string> lines;
        int said = -1;
        int stop = -1;
        pollUntil(
            [&] {
                lines = guest.logLines();
                said = findLine(lines, row.quitText);
                stop = findLine(lines, "ContextNetManager::onStateChange(): State=8", said + 1);
                return stop > said;
            },
            std::chrono::seconds(10));
        ASSERT_GT(stop, said) << copyReport("guest", guest);
        for (int i = said + 1; i < stop; ++i)
            EXPECT_EQ(lines[size_t(i)].find("MessageViewer::addMessage(): "), std::string::npos)
                << "the reason is the last line before the stop: " << lines[size_t(i)];
        const int told = findLine(lines, "NetHost::serviceInPacketSpecial(): CLIENT: New DISCONNECT notify from");
        if (row.bTold) {
            // Taken in the tick that read the host's notify, not at a time-out.
            EXPECT_GE(told, 0);
            EXPECT_LT(told, said);
        } else {
            EXPECT_EQ(told, -1);
        }
        EXPECT_EQ(countLines(lines, "> Disconnected from server."), 0) << "a reason, not the bare disconnection";
        kill(guest.pid, SIGTERM);
        EXPECT_EQ(guest.wait(), 0) << guest.output();
    }
}

} // namespace

namespace
{

// Two copies play a local-network game to its end: their ships wait idle in a wave whose chainguns
// soon shoot them down. After the game over each player's frames are drawn, not left black under
// the ring wipe that closed over the game, and show the end: its lines at the top and the buttons
// that lead on at the bottom.
TEST(ProgramLocalNetworkTest, LocalNetworkGameOverLeavesEveryPlayerOnADrawnEndScreen)
{
    PrivateNetwork network;
    if (network.path.empty() && !pollUntil(lanPortFree, std::chrono::seconds(10)))
        GTEST_SKIP() << "the game's port is in use on this machine";
    // A screenshot every two seconds from when the game may be over; the test ends the copies once
    // it has the frames it reads.
    std::string presses;
    for (int second = 40; second <= 900; second += 2)
        presses += std::to_string(second) + " F9\n";
    const std::string script = writeScript("program-lan-game-over", presses);
    const auto env = headless({{"KZ5_START_GAME", "lan"}, {"KZ5_START_WAVE", "117"}, {"KZ5_INPUT_SCRIPT", script}});
    ChildRun first("program-lan-game-over-a", env, {}, programPath(), "", {}, network.path);
    ChildRun second("program-lan-game-over-b", env, {}, programPath(), "", {}, network.path);
    bool bInterfered = false;
    const std::string failure = awaitMeeting(first, second, bInterfered);
    if (bInterfered) GTEST_SKIP() << failure;
    ASSERT_TRUE(failure.empty()) << failure;

    const std::string stop = "ContextNetManager::onStateChange(): State=8";
    // The screenshots of the presses logged after the stop.
    const auto shotsAfterStop = [&](const std::vector<std::string>& lines) {
        const int at = exactLine(lines, stop);
        return at < 0 ? 0 : countLines(std::vector<std::string>(lines.begin() + at + 1, lines.end()), "F9 press");
    };
    ASSERT_EQ(awaitCopies(
                  {&first, &second},
                  [&] { return shotsAfterStop(first.logLines()) >= 2 && shotsAfterStop(second.logLines()) >= 2; },
                  std::chrono::seconds(int(WAVE_RUN_LIMIT))),
              Waited::DONE)
        << copyReport("first copy", first) << copyReport("second copy", second);
    for (ChildRun* run : {&first, &second})
        kill(run->pid, SIGTERM);
    for (ChildRun* run : {&first, &second}) {
        SCOPED_TRACE(run == &first ? "first copy" : "second copy");
        EXPECT_EQ(run->wait(), 0) << run->output();
        const auto lines = run->logLines();
        const int stopped = exactLine(lines, stop);
        ASSERT_GT(stopped, 0);
        // What ended the game is the last line the screen showed before the stop.
        int said = stopped - 1;
        while (said > 0 && lines[size_t(said)].find("MessageViewer::addMessage(): ") == std::string::npos)
            --said;
        EXPECT_EQ(lines[size_t(said)], "MessageViewer::addMessage(): > Game over.");
        // And then the result.
        EXPECT_GT(lineWith(lines, "MessageViewer::addMessage(): > Your final score: ", stopped), stopped);
        const int before = countLines(std::vector<std::string>(lines.begin(), lines.begin() + stopped), "F9 press");
        const std::vector<Shot> shots = savedShots(run->dataFolder());
        ASSERT_GE(int(shots.size()), before + 2);
        for (size_t k = size_t(before); k < shots.size(); ++k) {
            SCOPED_TRACE("screenshot " + std::to_string(k + 1) + " of " + std::to_string(shots.size()));
            const Shot& shot = shots[k];
            // The lines in white in the upper part, the buttons' golden rims along the bottom.
            EXPECT_GT(countPixels(shot, 0.0f, 0.12f, 1.0f, 0.45f,
                                  [](int r, int g, int b) { return r > 200 && g > 200 && b > 200; }),
                      2000);
            EXPECT_GT(countPixels(shot, 0.0f, 0.75f, 1.0f, 0.9f,
                                  [](int r, int g, int b) { return r > 200 && g > 150 && b < 120; }),
                      300);
        }
    }
}

} // namespace
