// The network tests' world.
#include "support/NetHarness.h"

#include "engine/core/files/MemoryIniFile.h"
#include "engine/core/stream/Packet.h"
#include "engine/core/system/Logger.h"
#include "engine/input/ZeqInput.h"
#include "engine/language/Language.h"
#include "engine/net/NetConnection.h"
#include "engine/net/Node.h"
#include "engine/net/ZeqNetwork.h"
#include "support/TestSupport.h"

#include <algorithm>

namespace testsupport
{

// Sets up a bare engine for network tests, along with hosts that record what reaches their hooks
// and a group that ticks a server and its clients together. A test queues bytes in a host's
// outbox. Each tick moves the shared clock, services every host that is present and not silent,
// and sends one message per peer, and arriving messages end in the receiver's vectors. Hosts and
// groups run on the services installed here, so the NetTestEngine has to outlive them.
NetTestEngine::NetTestEngine(const std::string& name, bool emulate)
{
    engine = std::make_unique<Zeq>(Zeq::Bare{});
    logPath = makeTempDir(name) + "/test.log";
    engine->pLogger = new Logger(utf8ToWide(logPath));
    engine->pConfig = new MemoryIniFile();
    // Written before the network service is made, so the service finds the setting whenever it
    // reads it.
    engine->pConfig->setBool(u"ZeqNetwork", u"bEmulateLocalhost", emulate);
    engine->pTimeKeeper = new TimeKeeper(clock);
    engine->pZeqNetwork = new ZeqNetwork();
    // The machine the tests run on has interfaces of its own: the hosts here see loopback only,
    // unless a test gives them more.
    engine->pZeqNetwork->setInterfaceLister([] {
        // The mask keeps only the top byte, so this one entry spans 127.x.x.x.
        return std::vector<platform::InterfaceAddress>{{NetAddress::LOCALHOST, 0xFF000000u}};
    });
    engine->pLanguage = new Language();
    engine->pLanguage->setCurrentLanguage(0);
}

// The services go in the reverse order of their creation, the logger last. Each pointer is cleared
// after its delete, so neither a later step nor the destructor of Zeq finds a dangling one.
NetTestEngine::~NetTestEngine()
{
    delete engine->pLanguage;
    engine->pLanguage = nullptr;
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

void NetTestEngine::frame(double seconds)
{
    clock.advance(seconds);
    // The old end of frame becomes the new start: with lastTime at 2.00, frame(0.05) leaves 2.00
    // and 2.05. Time added by advance() since the last frame counts into this one.
    engine->timer.previousTime = engine->timer.lastTime;
    engine->timer.lastTime = now();
}

double NetTestEngine::now() const
{
    return ZeqNetwork::engineTime();
}

ZeqNetwork& NetTestEngine::network() const
{
    return *engine->pZeqNetwork;
}

std::vector<std::string> NetTestEngine::logLines() const
{
    return logEntries(readBytes(logPath));
}

// The destructor reaches the service through `engine`, so the test engine must outlive this
// object. Keep one at a time, as the pointer is simply overwritten.
HeldKeys::HeldKeys(NetTestEngine& e) : engine(e)
{
    MemoryIniFile config;
    engine.engine->pZeqInput = new ZeqInput(config, nullptr);
}

HeldKeys::~HeldKeys()
{
    delete engine.engine->pZeqInput;
    engine.engine->pZeqInput = nullptr;
}

void HeldKeys::next(std::initializer_list<int32_t> down, int32_t modifiers)
{
    ZeqInput& input = *engine.engine->pZeqInput;
    // Copy before clearing: after next({A}) and next({B}), A is down only in the previous state
    // and B only in the current one, which is how a release and a press are told apart.
    std::copy(std::begin(input.keyState), std::end(input.keyState), std::begin(input.previousKeyState));
    std::fill(std::begin(input.keyState), std::end(input.keyState), 0);
    // Codes index keyState directly and are not checked, so they must lie within the array.
    for (int32_t code : down)
        input.keyState[code] = 0x80;
    input.modifierState = modifiers;
}

RecordingHost::RecordingHost(bool isServer, const UString& name, int32_t nodes)
    : NetHost(0, isServer, u"KZ5", 0.01, name)
{
    maxNodes = nodes;
}

RecordingHost::~RecordingHost()
{
    // While this object is still a recording host, so that the last disconnections are recorded.
    disconnectAll();
}

void RecordingHost::onConnect(Node* node)
{
    connected.push_back(wideToUtf8(node->name));
}

void RecordingHost::onDisconnect(Node* node)
{
    disconnected.push_back(wideToUtf8(node->name));
    linkEnds.push_back(node->linkEnd);
    // What was still queued for this peer is dropped with its link.
    outbox.erase(node->nodeUID);
}

void RecordingHost::onMessage(Packet& message)
{
    ReceivedMessage m;
    // A message without a sender is recorded with id 0.
    m.fromUID = message.sender ? message.sender->nodeUID : 0;
    m.bytes.assign(reinterpret_cast<const char*>(message.data()), static_cast<size_t>(message.getLength()));
    messages.push_back(std::move(m));
    // Runs last, on a message already copied, so the record stays whole whatever the callback does
    // to the sender.
    if (onEachMessage) onEachMessage(*this, message);
}

void RecordingHost::onFailure(UString text)
{
    failures.push_back(wideToUtf8(text));
}

std::unique_ptr<RecordingHost> makeHost(bool isServer, const UString& name, int32_t maxNodes,
                                        const LinkConditions& conditions)
{
    NetConnection* connection = NetConnection::open(NetAddress(NetAddress::LOCALHOST, 0));
    if (!connection) return nullptr;
    // The conditions are in place before the host exists, so they hold from its first datagram on.
    connection->simulatedLoss = conditions.loss;
    connection->simulatedDuplication = conditions.duplication;
    connection->simulatedLag = conditions.lag;
    connection->simulatedLagSpread = conditions.lagSpread;
    auto host = std::make_unique<RecordingHost>(isServer, name, maxNodes);
    host->connection = connection;
    host->ownsConnection = true;
    // A server's id is drawn as a node's is.
    if (isServer) host->hostUID = Node::drawUID();
    return host;
}

NetTestGroup::NetTestGroup(NetTestEngine& e, int clients, int32_t serverMaxNodes, LinkConditions conditions) : engine(e)
{
    // The server must take slot 0: server(), client(i) and tick() rely on it.
    hosts.push_back(makeHost(true, u"Server", serverMaxNodes, conditions));
    for (int i = 0; i < clients; ++i)
        hosts.push_back(makeHost(false, formatString(u"Client%d", i + 1), 1, conditions));
}

NetTestGroup::~NetTestGroup()
{
    // Clients first, so the server hears of each before it goes itself.
    while (hosts.size() > 1)
        hosts.pop_back();
}

void NetTestGroup::destroy(const RecordingHost& host)
{
    // The slot stays, empty, so the other clients keep their indices. clientCount() still counts
    // it.
    for (auto& h : hosts)
        if (h.get() == &host) h.reset();
}

void NetTestGroup::queue(RecordingHost& from, const Node* to, std::string bytes)
{
    from.outbox[to->nodeUID].push_back(std::move(bytes));
}

void NetTestGroup::tick(double dt)
{
    engine.advance(dt);
    sinceRequest += dt;
    // sinceRequest starts at 1.0, so the very first tick asks; at 0.05 s a tick the next request
    // follows about 20 ticks later.
    const bool bAsk = sinceRequest >= 1.0;
    if (bAsk) sinceRequest = 0.0;
    // The server comes first, so what a client sends in this tick is taken in by the server in the
    // next one at the earliest.
    for (auto& host : hosts) {
        if (!host || host->bSilent) continue;
        if (host->isClient() && !host->firstNode() && bAsk && hosts[0])
            host->sendConnectRequest(hosts[0]->connection->address);
        if (beforeService) beforeService(*host);
        host->service();
        // Peers are walked after the service, which may have opened or closed links.
        for (BasicLink* it = host->nodes.firstChild; it; it = it->next) {
            auto* node = static_cast<Node*>(it);
            std::deque<std::string>& box = host->outbox[node->nodeUID];
            std::string bytes;
            if (!box.empty()) {
                bytes = std::move(box.front());
                box.pop_front();
            }
            Packet message(PACKET_NETWORK, static_cast<int32_t>(bytes.size()));
            message.doBytes(bytes.data(), static_cast<int32_t>(bytes.size()));
            host->sendPacket(message, node);
        }
    }
}

void newcomerFrame(RecordingHost& newcomer, bool bTick)
{
    if (!bTick) {
        newcomer.receiveDatagrams();
        return;
    }
    newcomer.service();
    if (Node* link = newcomer.firstNode()) newcomer.sendPacket(Packet(PACKET_NETWORK, 0), link);
}

void NetTestGroup::frame(int frame)
{
    // Frames 1 and 2 only take in, frame 3 ticks. The tick gets a single FRAME because the two
    // before it have already moved the clock: 3 / 60 = 0.05 s in all.
    if (frame % FRAMES_PER_TICK == 0) {
        tick(FRAME);
        return;
    }
    engine.advance(FRAME);
    for (auto& host : hosts)
        if (host && !host->bSilent) host->receiveDatagrams();
}

bool NetTestGroup::connectAll(double seconds)
{
    return runUntil(
        [this] {
            if (server().getNumNodes() != clientCount()) return false;
            // Each client has heard its server on its link.
            for (int i = 0; i < clientCount(); ++i)
                if (client(i).getNumNodes() != 1) return false;
            return true;
        },
        seconds);
}

bool NetTestGroup::runUntil(const std::function<bool()>& done, double seconds, double dt)
{
    // `done` is asked before each tick, so a condition that already holds costs no time. With 0.1
    // s and a dt of 0.05 there are two ticks and up to three checks, the last one after the loop.
    for (double t = 0.0; t < seconds; t += dt) {
        if (done()) return true;
        tick(dt);
    }
    return done();
}

} // namespace testsupport
