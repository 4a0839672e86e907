// What a public token earns its requester, which any machine of the network may be: a link
// whose accept only the machine at its address receives, and nothing else of that address's. Each
// request with a proof of its own claims a half-open link with a key of its own, and the link opens
// under the name of the request whose key its first datagram carries; a link that only tokens by
// broadcast claimed counts against its address once it opens; their requests spend an allowance of
// the token's own, and wait for the service in a share of their own.
#include "engine/net/NetHost.h"

#include "engine/net/NetConnection.h"
#include "engine/net/Node.h"
#include "support/NetDatagrams.h"
#include "support/NetHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{

using testsupport::Datagram;
using testsupport::hex;
using testsupport::makeHost;
using testsupport::RecordingHost;

// An accept taken apart.
struct Accept {
    uint32_t serverKey = 0;
    uint32_t clientKey = 0;
    uint64_t proof = 0;
};

Accept parseAccept(const std::string& bytes)
{
    Packet p(PACKET_NETWORK, bytes.data(), static_cast<int32_t>(bytes.size()));
    uint32_t marker = 0, type = 0, id = 0, low = 0, high = 0;
    UString product;
    double version = 0.0;
    Accept a;
    p.doInt32(marker);
    p.doInt32(type);
    p.doUString(product);
    p.doFloat32(version);
    p.doInt32(a.serverKey);
    p.doInt32(a.clientKey);
    p.doInt32(id);
    p.doInt32(low);
    p.doInt32(high);
    a.proof = static_cast<uint64_t>(high) << 32 | low;
    EXPECT_FALSE(p.hasReadError());
    EXPECT_EQ(type, NetHost::ACCEPT);
    return a;
}

class NetHostPublicTokenTest : public testsupport::NetHostFixture
{
public:
    static int64_t window() { return static_cast<int64_t>(std::floor(NetHost::engineTime() / NetHost::TOKEN_WINDOW)); }
    // The tokens a challenge straight to the endpoint, and one by broadcast for its request with the
    // proof, carry now.
    static uint64_t straightToken(const NetConnection& at) { return NetHost::connectToken(at.address, window()); }
    static uint64_t publicToken(const NetConnection& at, uint64_t proof)
    {
        return NetHost::publicToken(at.address, window(), proof);
    }
    // A request with the token and proof from the endpoint; with `bService` the host is serviced and
    // its answers returned.
    std::vector<std::string> ask(NetConnection& from, RecordingHost& host, uint64_t token, uint64_t proof,
                                 const UString& name, bool bService = true)
    {
        Datagram d;
        d.connect(u"KZ5", 0.01, name).token(token).token(proof);
        send(from, d, host.connection->address);
        if (!bService) return {};
        host.service();
        return drain(from);
    }
    // The endpoint's first datagram on its link, with the key.
    void speak(NetConnection& from, RecordingHost& host, uint32_t key)
    {
        Datagram heard;
        heard.u32(key).var(1).bit(false).var(0).block("");
        send(from, heard, host.connection->address);
        host.service();
    }
    // An endpoint of a machine of the network; what an earlier row's host sent there as it went is
    // taken off the network.
    std::unique_ptr<NetConnection> at(uint32_t address, uint16_t port)
    {
        auto c = peer();
        c->address = NetAddress(address, port);
        drain(*c);
        return c;
    }
};

constexpr uint32_t MACHINE = 0x0A000005u;
constexpr uint64_t STRANGERS_PROOF = 0x5743A1, NEWCOMERS_PROOF = 0x0A0B0C, LATER_PROOF = 0x0A0B0D;

TEST_F(NetHostPublicTokenTest, EachProofClaimsTheHalfOpenLinkAndTheKeyThatOpensItNamesThePeer)
{
    struct Row {
        const char* what;
        // Which request's accept the first datagram answers: 0 the stranger's, 1 the newcomer's, 2
        // his request challenged straight.
        int opener;
        const char* name;
    };
    const Row rows[] = {
        {"the newcomer, who holds the accept that carries his proof", 1, "Ann"},
        {"the newcomer, with the accept of his request challenged straight", 2, "Ann"},
        {"whoever holds the stranger's accept: only the machine at the address receives it", 0, "Mallory"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        auto server = makeHost(true, u"S", 4);
        auto port = at(MACHINE, 6000);
        // A stranger asks first from the newcomer's address and port with a token it earned by
        // broadcast there, then the newcomer with his, then again with one challenged straight.
        std::vector<Accept> accepts;
        for (const auto& [token, proof, name] :
             {std::tuple{publicToken(*port, STRANGERS_PROOF), STRANGERS_PROOF, u"Mallory"},
              std::tuple{publicToken(*port, NEWCOMERS_PROOF), NEWCOMERS_PROOF, u"Ann"},
              std::tuple{straightToken(*port), LATER_PROOF, u"Ann"}}) {
            const auto answers = ask(*port, *server, token, proof, name);
            ASSERT_EQ(answers.size(), 1u);
            accepts.push_back(parseAccept(answers[0]));
            EXPECT_EQ(accepts.back().proof, proof) << "each accept answers its own request";
        }
        EXPECT_EQ(server->halfOpenLinks().size(), 1u) << "one link, claimed three times";
        EXPECT_EQ(server->getNumNodes(), 0);
        EXPECT_NE(accepts[0].clientKey, accepts[1].clientKey);
        EXPECT_NE(accepts[1].clientKey, accepts[2].clientKey);
        // The stranger asks again: its own accept again, the same key.
        const auto again = ask(*port, *server, publicToken(*port, STRANGERS_PROOF), STRANGERS_PROOF, u"Mallory");
        ASSERT_EQ(again.size(), 1u);
        EXPECT_EQ(parseAccept(again[0]).clientKey, accepts[0].clientKey);

        speak(*port, *server, accepts[static_cast<size_t>(row.opener)].clientKey);
        EXPECT_EQ(server->connected, std::vector<std::string>{row.name});
        // Once open, the link answers only to the key that opened it.
        const int64_t wrongBefore = server->wrongKeyDatagrams;
        speak(*port, *server, accepts[row.opener == 0 ? 1 : 0].clientKey);
        EXPECT_EQ(server->wrongKeyDatagrams, wrongBefore + 1);
    }
}

// Links of an address that nobody opened, however their tokens were earned, hold none of its slots; a
// public token replayed spends its own allowance, and its requests wait for the service in a
// share of their own.
TEST_F(NetHostPublicTokenTest, OnlyLinksOpenedHoldTheirAddresssSlots)
{
    const std::string taken = N(UString(NetHost::ADDRESS_TAKEN_TEXT));
    enum class Before { PUBLIC, STRAIGHT, PUBLIC_OPENED, REPLAYED, HELD };
    struct Row {
        const char* what;
        Before before;
        // What the newcomer's request, challenged straight from another port, gets.
        bool bAccepted;
    };
    const Row rows[] = {
        {"two links of the address by public tokens, never opened", Before::PUBLIC, true},
        {"two links of the address by tokens challenged straight, never opened", Before::STRAIGHT, true},
        {"two links of the address by public tokens, opened", Before::PUBLIC_OPENED, false},
        {"a public token replayed from one port of the address 40 times", Before::REPLAYED, true},
        {"public tokens from every port the address may wait with, and from a hundred addresses more, "
         "between two services",
         Before::HELD, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Room for every link the stranger's requests may open.
        auto server = makeHost(true, u"S", 100);
        std::vector<std::unique_ptr<NetConnection>> ports;
        for (uint16_t i = 0; i < HeldDatagrams::MAX_REQUESTS_PER_ADDRESS; ++i)
            ports.push_back(at(MACHINE, static_cast<uint16_t>(7000 + i)));
        auto newcomer = at(MACHINE, 6000);
        switch (row.before) {
        case Before::PUBLIC:
        case Before::STRAIGHT:
        case Before::PUBLIC_OPENED:
            for (size_t i = 0; i < 2; ++i) {
                const bool bStraight = row.before == Before::STRAIGHT;
                const auto answers = ask(*ports[i], *server,
                                         bStraight ? straightToken(*ports[i]) : publicToken(*ports[i], STRANGERS_PROOF),
                                         STRANGERS_PROOF, u"Mallory");
                ASSERT_EQ(answers.size(), 1u);
                if (row.before == Before::PUBLIC_OPENED) speak(*ports[i], *server, parseAccept(answers[0]).clientKey);
            }
            break;
        case Before::REPLAYED:
            for (int i = 0; i < 40; ++i)
                ask(*ports[0], *server, publicToken(*ports[0], STRANGERS_PROOF), STRANGERS_PROOF, u"Mallory");
            EXPECT_GT(server->repliesOverBudget, 0) << "the token had its own allowance";
            break;
        case Before::HELD: {
            // None is serviced before the newcomer's request comes: all of them wait.
            for (auto& port : ports)
                ask(*port, *server, publicToken(*port, STRANGERS_PROOF), STRANGERS_PROOF, u"Mallory", false);
            for (uint32_t i = 0; i < 100; ++i) {
                auto other = at(MACHINE + 1 + i, 7000);
                ask(*other, *server, publicToken(*other, STRANGERS_PROOF), STRANGERS_PROOF, u"Mallory", false);
            }
            break;
        }
        }
        // The newcomer's request comes last; in the held row it waits for the service behind them.
        ask(*newcomer, *server, straightToken(*newcomer), NEWCOMERS_PROOF, u"Ann", false);
        if (row.before == Before::HELD) server->receiveDatagrams();
        server->service();
        const auto answers = drain(*newcomer);
        ASSERT_EQ(answers.size(), 1u);
        if (row.bAccepted) {
            speak(*newcomer, *server, parseAccept(answers[0]).clientKey);
            EXPECT_NE(std::find(server->connected.begin(), server->connected.end(), "Ann"), server->connected.end());
        } else {
            EXPECT_EQ(refusalText(answers[0]), taken);
        }
    }
}

// A public token opens a request only with the proof its challenge's tag was made under (a
// search's, made under none, opens nothing), and takes the place of no silent link: not from the
// link's own port, nor from another of its address where the address holds all the slots it may.
TEST_F(NetHostPublicTokenTest, APublicTokenOpensOnlyItsOwnRequestAndTakesNoSilentLinksPlace)
{
    enum Answer { ACCEPT, CHALLENGE, NONE, TAKEN };
    struct Row {
        const char* what;
        // The proof the token was made under, and the one the request carries.
        uint64_t madeUnder, carried;
        // Links of the address that opened and fell silent before, on ports 6001 and 6002; the
        // request comes from 6001 when `bOwnPort`, else from 6000.
        int silentLinks;
        bool bOwnPort;
        Answer answer;
    };
    const Row rows[] = {
        {"the proof it was made under", NEWCOMERS_PROOF, NEWCOMERS_PROOF, 0, false, ACCEPT},
        {"another proof", NEWCOMERS_PROOF, STRANGERS_PROOF, 0, false, CHALLENGE},
        {"a search's token, with no proof", 0, 0, 0, false, CHALLENGE},
        {"a search's token, with a proof", 0, NEWCOMERS_PROOF, 0, false, CHALLENGE},
        {"from a silent link's own port", NEWCOMERS_PROOF, NEWCOMERS_PROOF, 1, true, NONE},
        {"from another port of an address whose two links are silent", NEWCOMERS_PROOF, NEWCOMERS_PROOF, 2, false,
         TAKEN},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        auto server = makeHost(true, u"S", 4);
        std::vector<std::unique_ptr<NetConnection>> players;
        for (int i = 0; i < row.silentLinks; ++i) {
            players.push_back(at(MACHINE, static_cast<uint16_t>(6001 + i)));
            const auto accept = ask(*players.back(), *server, straightToken(*players.back()), LATER_PROOF, u"Ann");
            ASSERT_EQ(accept.size(), 1u);
            speak(*players.back(), *server, parseAccept(accept[0]).clientKey);
        }
        ASSERT_EQ(server->getNumNodes(), row.silentLinks);
        // Silent long enough to give way to a request challenged straight, the host serviced every tick
        // meanwhile.
        for (double t = 0.0; t < NetHost::REPLACEABLE_SILENCE + 0.5; t += 0.05) {
            engine.advance(0.05);
            server->service();
        }
        auto requester = at(MACHINE, row.bOwnPort ? 6001 : 6000);
        const auto answers = ask(*requester, *server, NetHost::publicToken(requester->address, window(), row.madeUnder),
                                 row.carried, u"Mallory");
        const std::string heard = answers.empty() ? "" : answers[0];
        switch (row.answer) {
        case ACCEPT:
            ASSERT_EQ(answers.size(), 1u);
            EXPECT_EQ(hex(heard, 8), "FB FC FD FE 01 00 00 00");
            break;
        case CHALLENGE:
            ASSERT_EQ(answers.size(), 1u);
            EXPECT_NE(challengeToken(heard), 0u) << "challenged as a request without a token";
            EXPECT_EQ(server->halfOpenLinks().size(), 0u);
            break;
        case NONE:
            EXPECT_TRUE(answers.empty());
            break;
        case TAKEN:
            ASSERT_EQ(answers.size(), 1u);
            EXPECT_EQ(refusalText(heard), N(UString(NetHost::ADDRESS_TAKEN_TEXT)));
            break;
        }
        EXPECT_EQ(server->getNumNodes(), row.silentLinks) << "every silent link keeps its place";
        EXPECT_TRUE(server->disconnected.empty());
    }
}

// A link counts against its address once it opens: where two links of its address opened meanwhile,
// its first datagram gets the refusal its request would have had.
TEST_F(NetHostPublicTokenTest, ALinkThatWouldPassItsAddresssSlotsAsItOpensIsRefused)
{
    auto server = makeHost(true, u"S", 8);
    auto late = at(MACHINE, 7000);
    const auto lateAccept = ask(*late, *server, publicToken(*late, STRANGERS_PROOF), STRANGERS_PROOF, u"Late");
    ASSERT_EQ(lateAccept.size(), 1u);
    for (uint16_t port : {6000, 6001}) {
        auto copy = at(MACHINE, port);
        const auto answers = ask(*copy, *server, straightToken(*copy), NEWCOMERS_PROOF, u"Ann");
        ASSERT_EQ(answers.size(), 1u);
        speak(*copy, *server, parseAccept(answers[0]).clientKey);
    }
    ASSERT_EQ(server->connected.size(), 2u);
    speak(*late, *server, parseAccept(lateAccept[0]).clientKey);
    EXPECT_EQ(server->connected.size(), 2u);
    EXPECT_EQ(server->getNumNodes(), 2);
    EXPECT_EQ(server->halfOpenLinks().size(), 0u);
    const auto told = drain(*late);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(refusalText(told[0]), N(UString(NetHost::ADDRESS_TAKEN_TEXT)));
}

} // namespace
