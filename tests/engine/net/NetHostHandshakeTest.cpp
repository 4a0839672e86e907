// The datagram host's handshake: the connect request's bytes, a handshake in one process, unique node
// names, the server's answers (accept, full, incompatible game, version), and which answers a client
// takes, from whom.
#include "engine/net/NetHost.h"

#include "engine/net/NetConnection.h"
#include "engine/net/Node.h"
#include "engine/net/ZeqNetwork.h"
#include "support/NetDatagrams.h"
#include "support/NetHarness.h"
#include "support/TestEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace
{

using testsupport::Datagram;
using testsupport::findLine;
using testsupport::hex;
using testsupport::makeHost;
using testsupport::NetTestEngine;
using testsupport::NetTestGroup;
using testsupport::Normal;
using testsupport::parseNormal;
using testsupport::RecordingHost;

using NetHostHandshakeTest = testsupport::NetHostFixture;

TEST_F(NetHostHandshakeTest, ConnectRequestBytesAndAnInProcessHandshake)
{
    auto sniffer = peer();
    auto client = makeHost(false, u"Bob", 1);
    client->sendConnectRequest(sniffer->address);
    auto got = drain(*sniffer);
    ASSERT_EQ(got.size(), 1u);
    // Marker, type 0, "KZ5" (3 bytes, each XOR the string mask), 0.01 as float32, "Bob", the token
    // (none yet), then the proof of this request for the address it goes to.
    ASSERT_EQ(got[0].size(), 36u);
    EXPECT_EQ(hex(got[0], 28), "FB FC FD FE 00 00 00 00 03 EC FD 92 0A D7 23 3C 03 E5 C8 C5 00 00 00 00 00 00 00 00");
    const auto window = static_cast<int64_t>(std::floor(engine.now() / NetHost::PROOF_WINDOW));
    EXPECT_EQ(requestProof(got[0]), client->proofFor(sniffer->address, window));
    EXPECT_NE(client->proofFor(sniffer->address, window), client->proofFor(sniffer->address, window + 1));
    EXPECT_NE(client->proofFor(sniffer->address, window),
              makeHost(false, u"Bob", 1)->proofFor(sniffer->address, window))
        << "each host draws its own key";

    NetTestGroup group(engine, 2);
    ASSERT_TRUE(group.connectAll());
    RecordingHost& server = group.server();
    for (int i = 0; i < 2; ++i) {
        RecordingHost& c = group.client(i);
        Node* serverNode = c.firstNode();
        Node* clientNode = server.findNode(c.hostUID);
        ASSERT_NE(clientNode, nullptr);
        // Each end goes by its own key on the link, and each link has its own; the client's id in
        // the game is another value.
        EXPECT_EQ(serverNode->peerKey, clientNode->localKey);
        EXPECT_EQ(serverNode->localKey, clientNode->peerKey);
        EXPECT_EQ(clientNode->nodeUID, c.hostUID);
        for (uint32_t key : {clientNode->peerKey, clientNode->localKey})
            EXPECT_NE(key, c.hostUID);
        EXPECT_EQ(serverNode->name, u"ServerPlayer");
        EXPECT_EQ(clientNode->name, formatString(u"Client%d", i + 1));
        EXPECT_EQ(c.connected, std::vector<std::string>{"ServerPlayer"});
    }
    EXPECT_NE(group.client(0).firstNode()->peerKey, group.client(1).firstNode()->peerKey);
    EXPECT_EQ(server.connected, (std::vector<std::string>{"Client1", "Client2"}));
    EXPECT_EQ(server.flushes, 2) << "as each link opens";

    NetTestGroup::queue(group.client(1), group.client(1).firstNode(), "hello server");
    NetTestGroup::queue(server, server.findNode(group.client(0).hostUID), "hello one");
    // Every tick carries a message, mostly empty; find the ones with text.
    auto texts = [](const RecordingHost& h) {
        std::vector<std::string> out;
        for (const auto& m : h.messages)
            if (!m.bytes.empty()) out.push_back(m.bytes);
        return out;
    };
    group.runUntil([&] { return texts(server).size() == 1 && texts(group.client(0)).size() == 1; }, 2.0);
    EXPECT_EQ(texts(server), std::vector<std::string>{"hello server"});
    EXPECT_EQ(texts(group.client(0)), std::vector<std::string>{"hello one"});
    EXPECT_TRUE(texts(group.client(1)).empty());

    auto lines = engine.logLines();
    EXPECT_GE(findLine(lines, "S       NetHost::serviceInPacketSpecial |   New Connect attempt from 127.0.0.1:"), 0);
    EXPECT_GE(findLine(lines, "S       NetHost::serviceInPacketSpecial |   Accepting connection..."), 0);
    EXPECT_GE(findLine(lines, "     C  NetHost::serviceInPacketSpecial |   Connection acccepted by 127.0.0.1:"), 0);
    EXPECT_GE(findLine(lines, "NetHost::NetHost(): Creating SERVER host..."), 0);
    EXPECT_GE(findLine(lines, "NetHost::NetHost(): Creating CLIENT host..."), 0);
}

TEST_F(NetHostHandshakeTest, NodeNamesAreMadeUnique)
{
    auto host = makeHost(true, u"S", 64);
    std::vector<UString> names;
    for (int i = 0; i < 17; ++i)
        names.push_back(
            nodeFor(*host, NetAddress(NetAddress::LOCALHOST, static_cast<uint16_t>(100 + i)), u"Bob")->name);
    EXPECT_EQ(names[0], u"Bob");
    EXPECT_EQ(names[1], u"Bob-1");
    EXPECT_EQ(names[2], u"Bob-2");
    EXPECT_EQ(names[15], u"Bob-15");
    EXPECT_EQ(names[16], u"Bob-15") << "all sixteen taken: the last candidate anyway";
    EXPECT_EQ(nodeFor(*host, NetAddress(NetAddress::LOCALHOST, 200), u"")->name, u"Anonymous");
    EXPECT_EQ(nodeFor(*host, NetAddress(NetAddress::LOCALHOST, 201), u"bob")->name, u"bob") << "case counts";
}

// A received name is cleaned before the peer is named: one that shows nothing is "Anonymous".
TEST_F(NetHostHandshakeTest, ANameThatShowsNothingIsAnonymous)
{
    struct Row {
        const char* what;
        UString requested;
        UString named;
    };
    const Row rows[] = {
        {"Hangul fillers", u"\u3164\u3164\u3164", u"Anonymous"},
        {"the blank Braille pattern and a joiner", u"\u2800\u200D\u2800", u"Anonymous"},
        {"Jamo fillers and wide spaces", u"\u115F\u3000\u1160", u"Anonymous"},
        {"a filler after a name", u"Ann\u3164", u"Ann"},
        {"the grapheme joiner and variation selectors", u"\u034F\uFE0F\u180B\U000E0100", u"Anonymous"},
        {"Khmer and musical ignorables", u"\u17B4\U0001D173", u"Anonymous"},
        {"an emoji with its presentation selector", u"\u2764\uFE0F", u"\u2764\uFE0F"},
        {"a Persian name with its non-joiner", u"\u0645\u06CC\u200C\u0634\u0648\u062F",
         u"\u0645\u06CC\u200C\u0634\u0648\u062F"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        auto server = makeHost(true, u"S", 4);
        auto requester = peer();
        const Node* node = joinWithToken(*requester, *server, u"KZ5", 0.01, row.requested);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->name, row.named);
    }
}

// Names are told apart as they show: one that differs from a player's only by an invisible
// character after a letter is numbered, and keeps the character, which picks a form.
TEST_F(NetHostHandshakeTest, ANameThatLooksLikeAnotherPlayersIsNumbered)
{
    struct Row {
        const char* what;
        UString first;
        UString requested;
        UString named;
    };
    const Row rows[] = {
        {"the same name", u"Anonymous", u"Anonymous", u"Anonymous-1"},
        {"the grapheme joiner", u"Anonymous", u"Anonymous\u034F", u"Anonymous\u034F-1"},
        {"the emoji presentation selector", u"Anonymous", u"Anonymous\uFE0F", u"Anonymous\uFE0F-1"},
        {"a variation selector beyond U+FFFF", u"Anonymous", u"Anonymous\U000E0100", u"Anonymous\U000E0100-1"},
        {"a Khmer inherent vowel", u"Anonymous", u"Anonymous\u17B4", u"Anonymous\u17B4-1"},
        {"a Mongolian variation selector", u"Anonymous", u"Anonymous\u180B", u"Anonymous\u180B-1"},
        {"a musical format control", u"Anonymous", u"Anonymous\U0001D173", u"Anonymous\U0001D173-1"},
        {"two of them inside the name", u"Anonymous", u"Ano\u034Fnymous\uFE0F", u"Ano\u034Fnymous\uFE0F-1"},
        {"the look-alike first", u"Anonymous\uFE0F", u"Anonymous", u"Anonymous-1"},
        {"an empty name beside a look-alike of Anonymous", u"Anonymous\u034F", u"", u"Anonymous-1"},
        {"a joiner between letters outside ASCII", u"\u0645\u06CC\u0634", u"\u0645\u06CC\u200C\u0634",
         u"\u0645\u06CC\u200C\u0634-1"},
        {"a name that shows otherwise", u"Anonymous", u"Anonymous2", u"Anonymous2"},
        {"a letter of another case", u"Anonymous", u"anonymous\uFE0F", u"anonymous\uFE0F"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        auto server = makeHost(true, u"S", 4);
        auto first = peer();
        auto second = peer();
        const Node* firstNode = joinWithToken(*first, *server, u"KZ5", 0.01, row.first);
        const Node* secondNode = joinWithToken(*second, *server, u"KZ5", 0.01, row.requested);
        ASSERT_TRUE(firstNode && secondNode);
        EXPECT_EQ(firstNode->name, row.first);
        EXPECT_EQ(secondNode->name, row.named);
    }
}

TEST_F(NetHostHandshakeTest, ServerAnswersConnectRequestsByTheRules)
{
    struct Row {
        const char* what;
        UString product;
        double version;
        UString name;
        const char* answer; // refusal text; "accept"; "" for no answer
        int32_t malformed;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const Row rows[] = {
        {"same version", u"KZ5", 0.01, u"Ann", "accept", 0},
        {"longer product", u"KZ5 deluxe", 0.01, u"Ann", "accept", 0},
        {"control characters in the name", u"KZ5", 0.01, u"\x1b An\nn\x7f\t", "accept", 0},
        {"newer version", u"KZ5", 2.0, u"Ann", "Server must be at least version 2.00 of the game (it's 0.01).", 0},
        {"older by less than 0.001", u"KZ5", 0.0095, u"Ann",
         "You need at least version 0.01 of the game (you have 0.01).", 0},
        {"too old", u"KZ5", 0.0085, u"Ann", "You need at least version 0.01 of the game (you have 0.01).", 0},
        {"infinite version", u"KZ5", inf, u"Ann", "Incompatible game.", 0},
        {"version not a number", u"KZ5", std::nan(""), u"Ann", "Incompatible game.", 0},
        {"other game", u"KZ4", 0.01, u"Ann", "Incompatible game.", 0},
        {"product too long", UString(33, u'K'), 0.01, u"Ann", "", 1},
        {"name too long", u"KZ5", 0.01, UString(17, u'a'), "", 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        auto server = makeHost(true, u"S", 4);
        auto requester = peer();
        std::vector<std::string> answers;
        if (row.malformed) {
            // Unreadable: not even challenged.
            Datagram d;
            d.connect(row.product, row.version, row.name).token(1);
            send(*requester, d, server->connection->address);
            server->service();
            answers = drain(*requester);
        } else {
            answers = requestWithToken(*requester, *server, row.product, row.version, row.name);
        }
        EXPECT_EQ(server->malformedDatagrams, row.malformed);
        if (std::string(row.answer) == "accept") {
            ASSERT_EQ(answers.size(), 1u);
            EXPECT_EQ(hex(answers[0], 8), "FB FC FD FE 01 00 00 00");
            EXPECT_EQ(server->getNumNodes(), 0);
            EXPECT_TRUE(server->connected.empty()) << "connected once the peer is heard";
            const Node* node = openLink(*requester, *server, answers[0]);
            ASSERT_NE(node, nullptr);
            EXPECT_EQ(node->name, u"Ann") << "received names lose their controls";
        } else if (*row.answer) {
            ASSERT_EQ(answers.size(), 1u);
            EXPECT_EQ(refusalText(answers[0]), row.answer);
            EXPECT_EQ(server->getNumNodes(), 0);
        } else {
            EXPECT_TRUE(answers.empty());
            EXPECT_EQ(server->getNumNodes(), 0);
        }
    }
}

// A link accepted but not yet heard holds no place: the same accept goes again to its address until
// the peer is heard, others are accepted meanwhile, and the first peer heard takes the place; a link
// that opens into a full game gets the refusal its request would have had.
TEST_F(NetHostHandshakeTest, FullServersRefuseAndAHalfOpenLinkTakesItsPlaceOnlyAsItOpens)
{
    auto server = makeHost(true, u"S", 1);
    auto first = peer();
    auto second = peer();
    const auto accept = requestWithToken(*first, *server, u"KZ5", 0.01, u"Ann");
    ASSERT_EQ(accept.size(), 1u);
    ASSERT_EQ(accept[0].size(), 36u);
    // The link is half-open: no node, no place, nothing flushed.
    EXPECT_EQ(server->getNumNodes(), 0);
    EXPECT_EQ(server->halfOpenLinks().size(), 1u);
    EXPECT_TRUE(server->connected.empty());
    EXPECT_EQ(server->flushes, 0);
    EXPECT_TRUE(drain(*first).empty());
    // Nothing heard from the peer yet: its accept may have been lost, so the same one goes again.
    engine.advance(1.5);
    EXPECT_EQ(requestWithToken(*first, *server, u"KZ5", 0.01, u"Ann"), accept);
    EXPECT_EQ(server->getNumNodes(), 0);
    // Another requester is accepted meanwhile: the first holds no place yet.
    const auto secondAccept = requestWithToken(*second, *server, u"KZ5", 0.01, u"Bob");
    ASSERT_EQ(secondAccept.size(), 1u);
    EXPECT_EQ(hex(secondAccept[0], 8), "FB FC FD FE 01 00 00 00");
    EXPECT_EQ(server->halfOpenLinks().size(), 2u);

    // A datagram with the key from the accept shows the peer has it: the link takes the place.
    const auto keyOf = [](const std::string& bytes) {
        uint32_t key = 0;
        for (int i = 3; i >= 0; --i)
            key = key << 8 | static_cast<unsigned char>(bytes[20 + static_cast<size_t>(i)]);
        return key;
    };
    const auto speak = [&](NetConnection& from, uint32_t key) {
        Datagram heard;
        heard.u32(key).var(1).bit(false).var(0).block("");
        send(from, heard, server->connection->address);
        server->service();
    };
    speak(*first, keyOf(accept[0]));
    EXPECT_EQ(server->connected, std::vector<std::string>{"Ann"}) << "connected when heard";
    EXPECT_EQ(server->flushes, 1) << "what the others had went out before";
    Node* node = server->firstNode();
    ASSERT_NE(node, nullptr);
    std::string state = "the world";
    Packet message(PACKET_NETWORK, 16);
    message.doBytes(state.data(), static_cast<int32_t>(state.size()));
    server->sendPacket(message, node);
    EXPECT_EQ(node->countUnacked(), 1);
    // The second link opens into a full game: its peer is told so, and the link is gone.
    speak(*second, keyOf(secondAccept[0]));
    auto answers = drain(*second);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(refusalText(answers[0]), "Server is full.");
    EXPECT_EQ(server->getNumNodes(), 1);
    EXPECT_EQ(server->halfOpenLinks().size(), 0u);
    EXPECT_EQ(server->connected, std::vector<std::string>{"Ann"});
    engine.advance(1.5);
    EXPECT_TRUE(requestWithToken(*first, *server, u"KZ5", 0.01, u"Ann").empty()) << "already has a node";
    answers = requestWithToken(*second, *server, u"KZ5", 0.01, u"Bob");
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(refusalText(answers[0]), "Server is full.");
    EXPECT_EQ(server->getNumNodes(), 1);
    auto lines = engine.logLines();
    EXPECT_GE(findLine(lines, "S       NetHost::serviceInPacketSpecial |   Sending the accept to 127.0.0.1:2 again"),
              0);
    EXPECT_GE(findLine(lines, "S       NetHost::serviceInPacketSpecial |   127.0.0.1:2 already exists"), 0);
    EXPECT_GE(findLine(lines, "S       NetHost::serviceInPacketSpecial |   Sending FULL to 127.0.0.1:3"), 0);

    // A link never heard ends HALF_OPEN_SECONDS after its first accept without having connected,
    // however often its peer asks again meanwhile, frees its slot and tells the peer.
    auto quiet = makeHost(true, u"Q", 1);
    auto silent = peer();
    ASSERT_EQ(requestWithToken(*silent, *quiet, u"KZ5", 0.01, u"Sam").size(), 1u);
    const double accepted = engine.now();
    const uint64_t token =
        NetHost::connectToken(silent->address, static_cast<int64_t>(std::floor(accepted / NetHost::TOKEN_WINDOW)));
    bool bTold = false;
    // Serviced every quarter second: a gap between services is a step of the host's own, not the
    // peer's silence.
    while (quiet->halfOpenLinks().size() > 0 && engine.now() - accepted < quiet->timeout) {
        engine.advance(0.25);
        Datagram again;
        again.connect(u"KZ5", 0.01, u"Sam").token(token);
        send(*silent, again, quiet->connection->address);
        quiet->service();
        for (const std::string& answer : drain(*silent))
            bTold = bTold || answer.compare(0, 8, std::string("\xFB\xFC\xFD\xFE\x03\0\0\0", 8)) == 0;
    }
    EXPECT_NEAR(engine.now() - accepted, NetHost::HALF_OPEN_SECONDS, 0.3);
    EXPECT_TRUE(bTold) << "a disconnect notify";
    EXPECT_EQ(quiet->halfOpenLinks().size(), 0u);
    EXPECT_TRUE(quiet->connected.empty());
    EXPECT_TRUE(quiet->disconnected.empty());
    EXPECT_EQ(requestWithToken(*second, *quiet, u"KZ5", 0.01, u"Ann").size(), 1u);
    EXPECT_EQ(quiet->halfOpenLinks().size(), 1u);
}

// The emulated network drops exactly the server's first accept. The server sends nothing into the
// half-open link, accepts the client's next request again, and connects the client only once it is
// heard, after the client has its accept: the client joins a second after its first request, not
// after a time-out, and every message arrives once, in order, without a gap to ask for.
TEST_F(NetHostHandshakeTest, ALostAcceptIsSentAgainAndTheLinkConnectsWhenThePeerIsHeard)
{
    NetTestGroup group(engine, 1);
    RecordingHost& server = group.server();
    RecordingHost& client = group.client(0);
    const NetAddress clientAddress = client.connection->address;
    // What reached the client, in order; the first accept is taken away.
    std::vector<std::string> reached;
    bool bDropped = false;
    group.beforeService = [&](RecordingHost& host) {
        if (&host != &client) return;
        std::vector<std::pair<NetAddress, std::string>> waiting;
        SocketAddressIPv4 sender;
        std::string buffer(4096, '\0');
        int32_t length = 0;
        while (engine.network().receiveEmulatedPacket(sender, buffer.data(), 4096, length, clientAddress))
            waiting.emplace_back(NetAddress(sender), buffer.substr(0, static_cast<size_t>(length)));
        for (auto& [from, bytes] : waiting) {
            if (!bDropped && hex(bytes, 8) == "FB FC FD FE 01 00 00 00") {
                bDropped = true;
                continue;
            }
            reached.push_back(bytes);
            engine.network().sendEmulatedPacket(bytes.data(), static_cast<int32_t>(bytes.size()), from, clientAddress);
        }
    };
    const double start = engine.now();
    ASSERT_TRUE(group.runUntil([&] { return server.halfOpenLinks().size() == 1; }, 0.5));
    ASSERT_TRUE(bDropped);
    EXPECT_EQ(client.firstNode(), nullptr);
    EXPECT_EQ(server.getNumNodes(), 0);
    EXPECT_TRUE(server.connected.empty());

    ASSERT_TRUE(group.runUntil([&] { return server.getNumNodes() == 1; }, 5.0));
    EXPECT_LT(engine.now() - start, 1.5) << "joined on the second request";
    Node* node = server.firstNode();
    for (const char* text : {"one", "two", "three", "four"})
        NetTestGroup::queue(server, node, text);
    auto texts = [&] {
        std::vector<std::string> out;
        for (const auto& m : client.messages)
            if (!m.bytes.empty()) out.push_back(m.bytes);
        return out;
    };
    ASSERT_TRUE(group.runUntil([&] { return texts().size() == 4; }, 5.0));
    EXPECT_EQ(client.getNumNodes(), 1);
    EXPECT_EQ(texts(), (std::vector<std::string>{"one", "two", "three", "four"}));
    EXPECT_EQ(server.connected, std::vector<std::string>{"Client1"});
    EXPECT_TRUE(server.disconnected.empty());
    EXPECT_EQ(client.connected, std::vector<std::string>{"ServerPlayer"});
    EXPECT_EQ(client.firstNode()->peerKey, node->localKey);
    EXPECT_EQ(node->nodeUID, client.hostUID) << "the second accept carries the same keys and id";

    // Nothing but handshakes before the accept that came through; then datagrams 1, 2, 3 ... each
    // once, none asked for again.
    size_t firstNormal = 0;
    while (firstNormal < reached.size() && hex(reached[firstNormal], 4) == "FB FC FD FE")
        ++firstNormal;
    ASSERT_LT(firstNormal, reached.size());
    EXPECT_EQ(hex(reached[firstNormal - 1], 8), "FB FC FD FE 01 00 00 00");
    for (size_t i = firstNormal; i < reached.size(); ++i) {
        const Normal n = parseNormal(reached[i]);
        EXPECT_EQ(n.sequence, static_cast<int32_t>(i - firstNormal + 1));
    }
    EXPECT_EQ(client.firstNode()->countArrived(), 0);
    group.tick();
    EXPECT_EQ(node->countUnacked(), 1) << "all but the last acknowledged";
}

// The server's first message on a new link (the state of its world, many fragments) reaches the
// client between two of its services, while the client still awaits its server: it takes all of it
// at once, is connected at its next service and has the whole message there, none of it lost to be
// asked for again.
TEST_F(NetHostHandshakeTest, AClientTakesTheWholeFirstMessageOfItsServerAtOnce)
{
    auto server = makeHost(true, u"S", 4);
    auto client = makeHost(false, u"C", 1);
    // Request, challenge, request with the token, accept; the client speaks on its link, which
    // opens it at the server.
    client->sendConnectRequest(server->connection->address);
    for (int i = 0; i < 4 && server->getNumNodes() == 0; ++i) {
        engine.advance(0.05);
        server->service();
        engine.advance(0.05);
        client->service();
        if (Node* link = client->firstNode()) client->sendPacket(Packet(PACKET_NETWORK, 0), link);
    }
    ASSERT_EQ(server->getNumNodes(), 1) << "the link opened at the server";
    ASSERT_EQ(client->getNumNodes(), 0) << "the client has not heard its server yet";
    // A message of twenty fragments, which reaches the client between two of its services.
    std::string world(20 * NetHost::MAX_FRAGMENT - 100, 'w');
    Packet message(PACKET_NETWORK, static_cast<int32_t>(world.size()));
    message.doBytes(world.data(), static_cast<int32_t>(world.size()));
    server->sendPacket(message, server->firstNode());
    engine.advance(0.016);
    client->receiveDatagrams();
    engine.advance(0.016);
    client->service();
    EXPECT_EQ(client->heldDatagramsDropped, 0);
    EXPECT_EQ(client->connected, std::vector<std::string>{"ServerPlayer"});
    bool bWhole = false;
    for (const auto& m : client->messages)
        bWhole = bWhole || m.bytes == world;
    EXPECT_TRUE(bWhole) << "the whole message at the client's next service";
}

TEST_F(NetHostHandshakeTest, ClientTakesAnswersOnlyFromItsServerWithItsProofWhileItHasNone)
{
    auto client = makeHost(false, u"Me", 1);
    auto server = peer();
    auto stranger = peer();

    // Before any request: nobody is the server.
    Datagram a0;
    a0.accept(0xAAAA, 0xBBBB, 0xC1D, 0);
    send(*server, a0, client->connection->address);
    client->service();
    EXPECT_EQ(client->firstNode(), nullptr);

    client->sendConnectRequest(server->address);
    const auto asked = drain(*server);
    ASSERT_EQ(asked.size(), 1u);
    const uint64_t proof = requestProof(asked[0]);
    ASSERT_NE(proof, 0u);
    Datagram refusal;
    refusal.refusal(u"go away %s%n", proof);
    // A stranger's answers, even with the proof, and the server's without it change nothing, and
    // nothing answers them.
    Datagram a1;
    a1.accept(0xAAAA, 0xBBBB, 0xC1D, proof);
    send(*stranger, a1, client->connection->address);
    send(*stranger, refusal, client->connection->address);
    Datagram unprovenAccept, unprovenRefusal, otherGameAccept;
    unprovenAccept.accept(0xAAAA, 0xBBBB, 0xC1D, proof + 1);
    unprovenRefusal.refusal(u"Server is full.", 0);
    otherGameAccept.accept(0xAAAA, 0xBBBB, 0xC1D, 0, 0.01, u"XYZ");
    for (Datagram* d : {&unprovenAccept, &unprovenRefusal, &otherGameAccept})
        send(*server, *d, client->connection->address);
    client->service();
    EXPECT_EQ(client->firstNode(), nullptr);
    EXPECT_TRUE(client->failures.empty());
    EXPECT_EQ(client->unprovenAnswers, 3);
    EXPECT_TRUE(drain(*server).empty());
    EXPECT_TRUE(drain(*stranger).empty());

    // A refusal from the server is passed on as literal text, at most 256 characters of it.
    send(*server, refusal, client->connection->address);
    Datagram longRefusal;
    longRefusal.refusal(UString(600, u'r'), proof);
    send(*server, longRefusal, client->connection->address);
    client->service();
    ASSERT_EQ(client->failures.size(), 2u);
    EXPECT_EQ(client->failures[0], "go away %s%n");
    EXPECT_EQ(client->failures[1], std::string(256, 'r'));

    // An accept naming the marker as our key would turn our datagrams into handshakes; one naming
    // 0 or the marker as our id would make our player nobody, or nobody's.
    const uint32_t badRows[][2] = {{NetHost::MARKER, 0xC1D}, {0xBBBB, 0}, {0xBBBB, NetHost::MARKER}};
    for (const auto& row : badRows) {
        Datagram bad;
        bad.accept(0xAAAA, row[0], row[1], proof);
        send(*server, bad, client->connection->address);
    }
    client->service();
    EXPECT_EQ(client->firstNode(), nullptr);
    EXPECT_EQ(client->malformedDatagrams, 3);

    // The proof of a request holds for its window and the two after, and no longer.
    engine.advance(NetHost::PROOF_WINDOW);
    Datagram stale;
    stale.accept(0xAAAA, 0xBBBB, 0xC1D, proof);
    engine.advance((NetHost::PROOF_WINDOWS_TAKEN - 1) * NetHost::PROOF_WINDOW);
    send(*server, stale, client->connection->address);
    client->service();
    EXPECT_EQ(client->firstNode(), nullptr);
    EXPECT_EQ(client->unprovenAnswers, 4);
    client->sendConnectRequest(server->address);
    const auto again = drain(*server);
    ASSERT_EQ(again.size(), 1u);
    const uint64_t fresh = requestProof(again[0]);
    EXPECT_NE(fresh, proof) << "a new window's proof";
    Datagram a3;
    a3.accept(0xAAAA, 0xBBBB, 0xC1D, fresh);
    send(*server, a3, client->connection->address);
    client->service();
    ASSERT_NE(client->firstNode(), nullptr) << "it took the accept";
    EXPECT_EQ(client->hostUID, 0xC1Du);
    EXPECT_EQ(client->firstNode()->peerKey, 0xAAAAu);
    EXPECT_EQ(client->firstNode()->localKey, 0xBBBBu);

    // With its server heard on the link, later answers change nothing.
    Datagram heard;
    heard.u32(0xAAAA).var(1).bit(false).var(0).block("");
    send(*server, heard, client->connection->address);
    client->service();
    EXPECT_EQ(client->connected, std::vector<std::string>{"ServerPlayer"});
    Datagram a4;
    a4.accept(0xCCCC, 0xDDDD, 0xEEEE, fresh);
    Datagram refusalAgain;
    refusalAgain.refusal(u"go away", fresh);
    send(*server, a4, client->connection->address);
    send(*server, refusalAgain, client->connection->address);
    client->service();
    EXPECT_EQ(client->hostUID, 0xC1Du);
    EXPECT_EQ(client->failures.size(), 2u);

    // A server ignores accepts and refusals altogether.
    auto host = makeHost(true, u"S", 4);
    Datagram a5;
    a5.accept(1, 2, 3, 0);
    send(*server, a5, host->connection->address);
    send(*server, refusal, host->connection->address);
    host->service();
    EXPECT_EQ(host->getNumNodes(), 0);
    EXPECT_TRUE(host->failures.empty());
}

// A server's accept does not yet put the client in its game: the server may find its game full, or
// the client's address's slots taken, as the link opens, and refuse it then. The client takes that
// refusal, with its proof and from its server only, until the server is heard on the link; then it
// asks again as after any refusal.
TEST_F(NetHostHandshakeTest, AClientTakesARefusalAfterItsAcceptUntilItsServerIsHeard)
{
    struct Row {
        const char* what;
        // Whether the refusal comes from the server, with the proof of the request it answers.
        bool bFromServer;
        bool bWithProof;
        bool bServerHeardFirst;
        bool bTaken;
    };
    const Row rows[] = {
        {"the server's, with the proof", true, true, false, true},
        {"the server's, with another proof", true, false, false, false},
        {"with the proof, from another address", false, true, false, false},
        {"the server's, with the proof, once the server was heard on the link", true, true, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        auto client = makeHost(false, u"Me", 1);
        auto server = peer();
        auto other = peer();
        client->sendConnectRequest(server->address);
        const auto asked = drain(*server);
        ASSERT_EQ(asked.size(), 1u);
        const uint64_t proof = requestProof(asked[0]);
        Datagram accept;
        accept.accept(0xAAAA, 0xBBBB, 0xC1D, proof);
        send(*server, accept, client->connection->address);
        client->service();
        ASSERT_NE(client->firstNode(), nullptr) << "it took the accept";
        EXPECT_EQ(client->getNumNodes(), 0) << "not in the game yet";
        EXPECT_TRUE(client->connected.empty());
        if (row.bServerHeardFirst) {
            Datagram heard;
            heard.u32(0xAAAA).var(1).bit(false).var(0).block("");
            send(*server, heard, client->connection->address);
            client->service();
            EXPECT_EQ(client->getNumNodes(), 1);
        }
        Datagram refusal;
        refusal.refusal(u"Server is full.", row.bWithProof ? proof : proof ^ 1);
        send(row.bFromServer ? *server : *other, refusal, client->connection->address);
        client->service();
        EXPECT_EQ(client->firstNode() == nullptr, row.bTaken);
        EXPECT_EQ(client->failures,
                  row.bTaken ? std::vector<std::string>{"Server is full."} : std::vector<std::string>{});
        EXPECT_EQ(client->refusalsTaken, row.bTaken ? 1 : 0);
        EXPECT_TRUE(client->disconnected.empty()) << "a link that never connected says no goodbye";
        if (row.bTaken) {
            EXPECT_EQ(client->hostUID, 0u);
            client->sendConnectRequest(server->address);
            EXPECT_EQ(drain(*server).size(), 1u) << "it asks again";
        }
    }
}

TEST_F(NetHostHandshakeTest, ClientChecksTheServersGameAndVersion)
{
    struct Row {
        const char* what;
        UString product;
        double version;
        const char* failure;
        const char* sent;
    };
    const Row rows[] = {
        {"incompatible", u"XYZ", 0.01, "", "Incompatible game."},
        {"too old", u"KZ5", 0.008, "Server must be at least version 0.01 of the game (it's 0.01).", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        auto client = makeHost(false, u"Me", 1);
        auto server = peer();
        client->sendConnectRequest(server->address);
        const auto asked = drain(*server);
        ASSERT_EQ(asked.size(), 1u);
        // A game of another product that sends its accept again and again is refused once a second.
        Datagram a;
        a.accept(1, 2, 3, requestProof(asked[0]), row.version, row.product);
        for (int i = 0; i < (*row.sent ? 100 : 1); ++i)
            send(*server, a, client->connection->address);
        client->service();
        engine.advance(0.5);
        if (*row.sent) send(*server, a, client->connection->address);
        client->service();
        EXPECT_EQ(client->firstNode(), nullptr);
        auto sent = drain(*server);
        if (*row.sent) {
            ASSERT_EQ(sent.size(), 1u);
            EXPECT_EQ(refusalText(sent[0]), row.sent);
            engine.advance(0.5);
            send(*server, a, client->connection->address);
            client->service();
            EXPECT_EQ(drain(*server).size(), 1u) << "a second later";
        } else {
            EXPECT_TRUE(sent.empty());
        }
        EXPECT_EQ(client->failures, *row.failure ? std::vector<std::string>{row.failure} : std::vector<std::string>{});
    }
}

} // namespace
