// The datagram host's common ground: its making and tear-down, the packets it borrows from its
// connection, the lines about refused input (each kind once a second, with the count held back)
// and finding its nodes. The handshake is in NetHostConnect.cpp; servicing datagrams, fragments
// and the links' ends are in NetHostLinks.cpp.
#include "engine/net/NetHost.h"

#include "engine/core/system/ConsoleOutput.h"
#include "engine/core/system/Log.h"
#include "engine/core/system/ZeqServices.h"
#include "engine/core/text/ReceivedText.h"
#include "engine/language/Language.h"
#include "engine/net/NetConnection.h"
#include "engine/net/NetSecret.h"
#include "engine/net/Node.h"
#include "engine/net/ZeqNetwork.h"

namespace
{

// Names of the input lines in the summaries of those held back.
const char16_t* const INPUT_LINE_NAMES[NetHost::INPUT_LINE_KINDS] = {
    u"malformed datagrams",
    u"connect requests answered with a challenge",
    u"connect attempts",
    u"requests from a known address",
    u"accepts sent again",
    u"refusals for a full game",
    u"incompatible requests",
    u"accepts",
    u"challenges",
    u"disconnect notifies",
    u"disconnect notifies from a foreign address",
    u"disconnect notifies without their link's key",
    u"datagrams with a peer's key from a foreign address",
    u"corrupt blocks",
    u"refused messages",
    u"requests from an address that holds all the slots it may",
    u"accepted connections",
    u"dropped peers",
    u"first states sent",
    u"refusals",
    u"datagrams from no one endpoint",
    u"datagrams of no link",
    u"datagrams that found no place to wait for the service",
    u"connect requests with a token left unanswered over their sender's allowance",
    u"connect requests left unanswered while answers waited for neighbours' addresses",
    u"datagrams from a peer's address without its link's key",
    u"connect requests from behind a router left unanswered over a take-in's share",
    u"connect requests left unanswered over their address's share of a take-in",
    u"requests challenged by broadcast",
    u"addresses a search did not ask while the send buffer was crowded",
    u"answers without the proof of a request of ours",
    u"answers to a search's broadcast",
    u"connect requests left unanswered while as many links as may wait to be opened did",
    u"requests left unanswered beside all the claims their link may hold",
    u"requests challenged again while a silent link may yet give way its place",
};

} // namespace

// Both sides come to 104 + 512 = 616, so there is no slack: raising the header or fragment size
// alone stops the build here, instead of quietly moving full datagrams onto the larger message
// spares.
static_assert(NetHost::MAX_DATAGRAM <= NetConnection::DATAGRAM_PACKET_CAPACITY,
              "a normal datagram fits a packet of the connection's spares");
// `releasePacket` has only a packet's capacity to go by, so with equal sizes every datagram packet
// would be given to the message spares.
static_assert(NetConnection::DATAGRAM_PACKET_CAPACITY < NetConnection::MESSAGE_PACKET_CAPACITY,
              "the two kinds of spare are told apart by their capacity");

// Only a client draws a key for its proofs. `proofKey` is declared before `sweep` in the class and
// so is initialised first; swapping the declarations would hand `sweep` a key not yet made. The
// endpoints stay null here.
NetHost::NetHost(int32_t type, bool isServerHost, const UString& product, double version, const UString& name)
    : gameType(type), productString(product), versionNumber(version), localName(name), bServer(isServerHost),
      proofKey(isServerHost ? SipHashKey{} : drawSecretKey()), sweep(proofKey)
{
    ZEQ_LOG(u"Creating %s host...", isServerHost ? u"SERVER" : u"CLIENT");
    for (int kind : {LINE_ACCEPTING, LINE_DROPPED, LINE_INITIAL_STATE})
        inputLines.setBurst(kind, LINK_LINE_BURST);
    inputLines.setBurst(LINE_FAILURE, FAILURE_BURST);
}

// Hooks called from here reach NetHost's empty versions, since the subclass part is already
// destroyed; a role that needs `onDisconnect` must have called `disconnectAll` itself.
NetHost::~NetHost()
{
    // The notifies go out through the endpoints, so this comes before either is deleted.
    disconnectAll();
    inQready.deleteChildren();
    if (ownsConnection) delete connection;
    // Cleared even when the connection belongs to someone else: a packet released after this is
    // deleted and not given to spares that may be gone.
    connection = nullptr;
    delete localConnection;
    localConnection = nullptr;
}

// The smallest source that fits is used: 616 bytes or fewer come from the datagram spares, 617 to
// 4096 from the message spares, and 4097 or more get a packet of their own. The capacity may
// therefore exceed what was asked, as 616 for a request of 200.
Packet* NetHost::takePacket(int32_t bytes)
{
    if (connection && bytes <= connection->packets.capacity()) return connection->packets.take();
    if (connection && bytes <= connection->messagePackets.capacity()) return connection->messagePackets.take();
    return new Packet(PACKET_NETWORK, bytes);
}

void NetHost::releasePacket(Packet* p)
{
    if (!connection) {
        delete p;
    } else if (p && p->capacity == connection->messagePackets.capacity()) {
        // Matched by capacity and not by the bytes in use: a message of 700 bytes in a packet of
        // 4096 belongs here.
        connection->messagePackets.give(p);
    } else {
        // Everything else lands here, null and oversized one-off packets included, so `give` has
        // to accept both.
        connection->packets.give(p);
    }
}

double NetHost::engineTime()
{
    return ZeqNetwork::engineTime();
}

void NetHost::consoleLine(const char* function, const UString& message) const
{
    // Both role tags are seven characters wide, with the letter in a different column, so the
    // lines of a server and a client stay aligned yet easy to tell apart.
    UString line =
        formatString(u"%s %s |   %s", bServer ? u"S      " : u"     C ", W(function).c_str(), message.c_str());
    if (ConsoleOutput* console = ConsoleOutput::current()) {
        console->printLine(line);
    } else {
        // The line is passed as an argument, not as the format, because a percent sign in a peer's
        // name would otherwise be read as a conversion.
        zeqLog(u"%s", line.c_str());
    }
}

// The English text also stands in for an id whose entry is missing or empty.
UString NetHost::text(int32_t id, const UChar* english)
{
    const UChar* t = zeq && zeq->pLanguage ? zeq->pLanguage->getString(id) : nullptr;
    return t && *t ? UString(t) : UString(english);
}

bool NetHost::inputLine(int kind, const char* function, bool bConsole, const UString& message)
{
    int64_t held = 0;
    if (!inputLines.admit(kind, engineTime(), held)) return false;
    writeInputLine(function, bConsole, message, held);
    return true;
}

void NetHost::writeInputLine(const char* function, bool bConsole, const UString& message, int64_t held) const
{
    UString line = message;
    // With 12 held back the line ends in " (12 more like it held back)". The cast matches %lld
    // where int64_t is a plain long.
    if (held > 0) line += formatString(u" (%lld more like it held back)", static_cast<long long>(held));
    if (bConsole) {
        consoleLine(function, line);
    } else {
        zeqLog(u"%s(): %s", W(function).c_str(), line.c_str());
    }
}

void NetHost::flushInputLines()
{
    // A count normally travels with the next line of its kind; when the flood stops no such line
    // comes, and this reports the count instead. `kind` indexes INPUT_LINE_NAMES, so that table
    // must keep the order of the line kinds.
    inputLines.flush(engineTime(), [this](int kind, int64_t held) {
        zeqLog(u"%s: %lld more %s held back in the last second.", bServer ? u"SERVER" : u"CLIENT",
               static_cast<long long>(held), INPUT_LINE_NAMES[kind]);
    });
    if (connection) connection->flushFailureLines();
    if (localConnection) localConnection->flushFailureLines();
}

void NetHost::failure(const UString& text)
{
    int64_t held = 0;
    // Admission comes before the text is cleaned, so a held-back refusal costs little. It also
    // never reaches `onFailure`, so a role cannot count refusals by that hook.
    if (!inputLines.admit(LINE_FAILURE, engineTime(), held)) return;
    // Shown to the player and written to the log: whoever answered may have written it.
    UString shown = stripControlCharacters(text);
    if (held > 0) shown += formatString(u" (%lld more like it held back)", static_cast<long long>(held));
    onFailure(shown);
}

void NetHost::malformed(const NetAddress& from)
{
    // Counted whether or not the line is written; the message is a lambda so that a flood does not
    // pay for formatting it.
    ++malformedDatagrams;
    inputLine(LINE_MALFORMED, "NetHost::malformed", false,
              [&] { return formatString(u"Ignored a malformed datagram from %s", from.toString().c_str()); });
}

Node* NetHost::findNode(uint32_t id) const
{
    for (BasicLink* it = nodes.firstChild; it; it = it->next) {
        auto* n = static_cast<Node*>(it);
        if (n->nodeUID == id) return n;
    }
    return nullptr;
}

// Outside a take-in `receiving` is null and every node passes, so the address lookups below search
// both endpoints then and only the one being read during it.
bool NetHost::isReceivingFrom(const Node* node) const
{
    return !receiving || linkConnection(node) == receiving;
}

Node* NetHost::findNodeFrom(uint32_t key, const NetAddress* from) const
{
    for (BasicLink* it = nodes.firstChild; it; it = it->next) {
        auto* n = static_cast<Node*>(it);
        // Without an address the endpoint is not checked either: the key alone decides, and the
        // first match wins.
        if (n->hasKey(key) && (!from || (n->address == *from && isReceivingFrom(n)))) return n;
    }
    return nullptr;
}

Node* NetHost::findNodeByAddress(const NetAddress& a) const
{
    for (BasicLink* it = nodes.firstChild; it; it = it->next) {
        auto* n = static_cast<Node*>(it);
        if (n->address == a && isReceivingFrom(n)) return n;
    }
    return nullptr;
}

int32_t NetHost::getNumNodes() const
{
    // A playback counts as one link whatever the list holds, and `isFull` sees that number too.
    if (gameType == GAME_PLAYBACK) return 1;
    int32_t count = 0;
    for (BasicLink* it = nodes.firstChild; it; it = it->next)
        if (!static_cast<Node*>(it)->bAwaitingServer) ++count;
    return count;
}

// Unlike `getNumNodes`, this does not pass over a link still awaiting its server.
Node* NetHost::firstNode() const
{
    return static_cast<Node*>(nodes.getFirstChild());
}
