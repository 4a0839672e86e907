// One peer's state: fragments put in order and joined into messages, duplicates dropped, the gaps
// named in turn, acknowledgements freeing datagrams and smoothing the round-trip time, the drawn ids,
// and the bounds on what a peer can make a node hold.
#include "engine/net/Node.h"

#include "engine/core/text/GameRandom.h"
#include "engine/net/NetConnection.h"
#include "support/NetHarness.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace
{

using testsupport::NetTestEngine;
using testsupport::RecordingHost;

class NodeTest : public ::testing::Test
{
protected:
    NodeTest() : engine("node")
    {
        host = testsupport::makeHost(false, u"Me", 1);
        node = new Node(host.get());
        host->nodes.addChild(node);
    }

    Packet* fragment(int32_t sequence, bool bMore, const std::string& bytes)
    {
        auto* p = new Packet(PACKET_NETWORK, bytes.data(), static_cast<int32_t>(bytes.size()));
        p->sequence = sequence;
        p->bMoreFragments = bMore;
        p->sender = node;
        return p;
    }

    // The messages waiting in the host's ready queue, as text, in order.
    std::vector<std::string> ready() const
    {
        std::vector<std::string> out;
        for (BasicLink* it = host->inQready.firstChild; it; it = it->next) {
            auto* p = static_cast<Packet*>(it);
            out.emplace_back(reinterpret_cast<const char*>(p->data()), static_cast<size_t>(p->getLength()));
        }
        return out;
    }

    std::vector<int32_t> arrived() const
    {
        std::vector<int32_t> out;
        for (BasicLink* it = node->inQarrived.firstChild; it; it = it->next)
            out.push_back(static_cast<Packet*>(it)->sequence);
        return out;
    }

    int32_t outOfOrder() const { return host->connection->getStats()->outOfOrder; }

    NetTestEngine engine;
    std::unique_ptr<RecordingHost> host;
    Node* node;
};

TEST_F(NodeTest, StartsWithTheDocumentedState)
{
    EXPECT_EQ(node->address.toString(), u"0.0.0.0:0");
    EXPECT_EQ(node->ack, 0);
    EXPECT_EQ(node->sequenceIn, 0);
    EXPECT_EQ(node->sequenceOut, 0);
    EXPECT_DOUBLE_EQ(node->ping, 0.25);
    EXPECT_DOUBLE_EQ(node->lastHeard, engine.now());
    EXPECT_TRUE(node->name.empty());
}

TEST_F(NodeTest, FragmentsArrivingThreeOneTwoAreDeliveredOneTwoThree)
{
    ASSERT_TRUE(node->newIncoming(fragment(3, false, "three")));
    EXPECT_EQ(arrived(), (std::vector<int32_t>{3}));
    EXPECT_EQ(outOfOrder(), 0) << "the list was empty";
    EXPECT_TRUE(ready().empty());

    engine.advance(0.5);
    ASSERT_TRUE(node->newIncoming(fragment(1, false, "one")));
    EXPECT_EQ(outOfOrder(), 1);
    EXPECT_EQ(node->sequenceIn, 1);
    EXPECT_EQ(ready(), (std::vector<std::string>{"one"}));

    // A second copy of a held fragment goes.
    ASSERT_TRUE(node->newIncoming(fragment(3, false, "copy")));
    EXPECT_EQ(arrived(), (std::vector<int32_t>{3}));

    ASSERT_TRUE(node->newIncoming(fragment(2, false, "two")));
    EXPECT_EQ(outOfOrder(), 2);
    EXPECT_EQ(node->sequenceIn, 3);
    EXPECT_TRUE(arrived().empty());
    EXPECT_EQ(ready(), (std::vector<std::string>{"one", "two", "three"}));
    EXPECT_EQ(node->countContiguous(), 0);
}

TEST_F(NodeTest, AMessageOfThreeFragmentsIsOnePacketOnlyWhenTheLastArrives)
{
    ASSERT_TRUE(node->newIncoming(fragment(1, true, "abc")));
    ASSERT_TRUE(node->newIncoming(fragment(2, true, "def")));
    EXPECT_TRUE(ready().empty());
    EXPECT_EQ(node->countContiguous(), 2);
    ASSERT_TRUE(node->newIncoming(fragment(3, false, "gh")));
    EXPECT_EQ(ready(), (std::vector<std::string>{"abcdefgh"}));
    EXPECT_EQ(node->countContiguous(), 0);
    auto* message = static_cast<Packet*>(host->inQready.firstChild);
    EXPECT_EQ(message->sender, node);
    EXPECT_TRUE(message->isReading());
    EXPECT_EQ(message->offset(), 0);

    // An empty message of one fragment, then a two-fragment one in a single delivery run.
    ASSERT_TRUE(node->newIncoming(fragment(6, false, "z")));
    ASSERT_TRUE(node->newIncoming(fragment(5, true, "y")));
    ASSERT_TRUE(node->newIncoming(fragment(4, false, "")));
    EXPECT_EQ(ready(), (std::vector<std::string>{"abcdefgh", "", "yz"}));
}

TEST_F(NodeTest, FirstMissingWalksTheGapsInTurn)
{
    EXPECT_EQ(node->getFirstMissing(), 0) << "nothing held";
    node->sequenceIn = 5;
    ASSERT_TRUE(node->newIncoming(fragment(7, false, "")));
    ASSERT_TRUE(node->newIncoming(fragment(9, false, "")));
    std::vector<int32_t> asked;
    for (int i = 0; i < 5; ++i)
        asked.push_back(node->getFirstMissing());
    EXPECT_EQ(asked, (std::vector<int32_t>{6, 8, 6, 8, 6}));

    // A gap of several: each number in turn.
    ASSERT_TRUE(node->newIncoming(fragment(12, false, "")));
    asked.clear();
    for (int i = 0; i < 5; ++i)
        asked.push_back(node->getFirstMissing());
    EXPECT_EQ(asked, (std::vector<int32_t>{8, 10, 11, 6, 8}));
}

// What one message asks for: the lowest gap first, since everything held waits for it, then the
// other gaps in the walk's turn, each once.
TEST_F(NodeTest, EachMessageAsksForTheLowestGapThenTheOthersInTurn)
{
    int32_t out[16] = {};
    EXPECT_EQ(node->nextRequests(out, 16), 0) << "nothing held";
    node->sequenceIn = 5;
    for (int32_t s : {7, 9, 12})
        ASSERT_TRUE(node->newIncoming(fragment(s, false, "")));
    auto ask = [&](int32_t max) {
        const int32_t n = node->nextRequests(out, max);
        return std::vector<int32_t>(out, out + n);
    };
    EXPECT_EQ(ask(16), (std::vector<int32_t>{6, 8, 10, 11}));
    EXPECT_EQ(ask(16), (std::vector<int32_t>{6, 8, 10, 11})) << "all of them again";
    EXPECT_EQ(ask(3), (std::vector<int32_t>{6, 10, 11})) << "the walk goes on where it stopped";
    EXPECT_EQ(ask(3), (std::vector<int32_t>{6, 8, 10}));
    EXPECT_EQ(ask(1), std::vector<int32_t>{6});
}

TEST_F(NodeTest, AckFreesWhatItCoversAndSmoothsThePing)
{
    const double now = engine.now() + 1.0;
    engine.advance(1.0);
    const double ages[] = {0.30, 0.20, 0.10, 0.05};
    for (int i = 0; i < 4; ++i) {
        auto* p = new Packet(PACKET_NETWORK, 8);
        p->sequence = i + 1;
        p->time = now - ages[i];
        node->outQunacked.addChild(p);
    }
    node->ack = 0;
    node->processAck();
    EXPECT_EQ(node->countUnacked(), 4);
    EXPECT_DOUBLE_EQ(node->ping, 0.25) << "nothing acknowledged, no sample";

    node->ack = 3;
    node->processAck();
    EXPECT_EQ(node->countUnacked(), 1);
    EXPECT_NEAR(node->ping, 0.235, 1e-9) << "the sample is the youngest covered, 0.10 s";
    EXPECT_EQ(node->findUnacked(4)->sequence, 4);
    EXPECT_EQ(node->findUnacked(2), nullptr);
}

// Whoever holds one id (his own, from a handshake) must learn nothing of the others. The attack
// this stops: take an id for the top halves of two successive states of the local linear
// congruential generator, recover the state from it (16 unknown bits, checked against the second
// half) and walk it a thousand steps either way.
TEST_F(NodeTest, NoDrawnIdLiesOnTheLocalGeneratorsWalkFromAnother)
{
    auto step = [](uint32_t x) { return x * 214013u + 2531011u; };
    auto back = [](uint32_t x) { return (x - 2531011u) * 0xB9B33155u; }; // 214013 * 0xB9B33155 == 1
    // The states whose top half and their successor's make `id`: about one for an id on average,
    // none for about a third of all values (those no walk of the generator ever gives).
    auto statesMaking = [&](uint32_t id) {
        std::vector<uint32_t> states;
        for (uint32_t low = 0; low < 0x10000; ++low) {
            const uint32_t x1 = (id << 16) | low;
            if ((step(x1) & 0xFFFF0000u) == (id & 0xFFFF0000u)) states.push_back(x1);
        }
        return states;
    };
    gameRandom.seed(12345);
    std::vector<uint32_t> ids;
    for (int i = 0; i < 24; ++i)
        ids.push_back(Node::drawUID());
    // The attacker's own id is one a walk could have given, so that there is a walk to follow.
    size_t knownAt = 0;
    while (knownAt < ids.size() && statesMaking(ids[knownAt]).empty())
        ++knownAt;
    ASSERT_LT(knownAt, ids.size()) << "no id of 24 lies on any walk of the generator";
    const uint32_t known = ids[knownAt];

    std::set<uint32_t> reachable;
    for (const uint32_t x1 : statesMaking(known)) {
        // Every id a pair of neighbouring states makes within a thousand steps of the recovered one.
        uint32_t ahead = x1, behind = x1;
        for (int i = 0; i < 1000; ++i) {
            const uint32_t next = step(ahead), previous = back(behind);
            reachable.insert((next & 0xFFFF0000u) | (ahead >> 16));
            reachable.insert((behind & 0xFFFF0000u) | (previous >> 16));
            ahead = next;
            behind = previous;
        }
    }
    for (size_t i = 0; i < ids.size(); ++i) {
        if (i == knownAt) continue;
        EXPECT_EQ(reachable.count(ids[i]), 0u) << std::hex << ids[i] << " follows from " << known;
    }
}

TEST_F(NodeTest, ADrawnIdIsNeverZeroNorTheMarker)
{
    static std::vector<uint32_t> words;
    words = {0u, NetHost::MARKER, 0u, 0x12345678u, 0x9ABCDEF0u};
    const uint32_t id = Node::drawUID([] {
        const uint32_t w = words.front();
        words.erase(words.begin());
        return w;
    });
    EXPECT_EQ(id, 0x12345678u);
    EXPECT_EQ(words, std::vector<uint32_t>{0x9ABCDEF0u}) << "one word a draw, and no more than needed";
}

TEST_F(NodeTest, RefusesFragmentsTooFarAheadAndMessagesTooLarge)
{
    EXPECT_TRUE(node->newIncoming(fragment(Node::MAX_AHEAD, false, "")));
    EXPECT_FALSE(node->newIncoming(fragment(Node::MAX_AHEAD + 1, false, "")));
    EXPECT_EQ(node->countArrived(), 1);

    // A message that never ends: refused once it passes the packet's capacity.
    node->inQarrived.deleteChildren();
    const std::string block(NetHost::MAX_FRAGMENT, 'x');
    const int32_t fits = Node::MAX_MESSAGE / NetHost::MAX_FRAGMENT;
    for (int32_t s = 1; s <= fits; ++s)
        ASSERT_TRUE(node->newIncoming(fragment(s, true, block))) << s;
    EXPECT_FALSE(node->newIncoming(fragment(fits + 1, true, "x")));

    // Many empty fragments of one message are refused by their count.
    node->inQcontiguous.deleteChildren();
    node->sequenceIn = 0;
    bool bRefused = false;
    for (int32_t s = 1; s <= Node::MAX_AHEAD + 1 && !bRefused; ++s)
        bRefused = !node->newIncoming(fragment(s, true, ""));
    EXPECT_TRUE(bRefused);
}

} // namespace
