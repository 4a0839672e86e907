// The network role: object registry, command stream, network clock.
#include "engine/net/NetRole.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/stream/RPC.h"
#include "engine/core/system/ErrorManager.h"
#include "engine/core/system/Log.h"
#include "engine/core/system/ZeqServices.h"
#include "engine/core/text/GameRandom.h"
#include "engine/input/ZeqInput.h"
#include "engine/language/Language.h"
#include "engine/net/NetConnection.h"
#include "engine/net/NetPlayback.h"
#include "engine/net/NetRoleState.h"
#include "engine/net/Node.h"

#include <algorithm>
#include <vector>

NetRole::NetRole(int32_t type, bool isServerRole, const UString& tag, double programVersion, const UString& name,
                 double period)
    : NetHost(type, isServerRole, tag, programVersion, name), NetRoleBase(isServerRole),
      nextObjectUID(static_cast<int32_t>(gameRandom.next() % 256u) + 2), tickPeriod(period)
{
    ZEQ_ASSERT_TEXT(RuntimeClassManager::getInstance()->classArray.size() < RPCCOUNT,
                    "RuntimeClassManager::getInstance()->classArray.size()<RPCCOUNT");
    setCurrent(this);
}

NetRole::~NetRole()
{
    if (current() == this) setCurrent(nullptr);
    netRecorder.reset();
    netPlayback.reset();
    // The world's tree goes with the role's children when the base is destroyed.
    releaseRegistry();
}

void NetRole::releaseRegistry()
{
    // The world goes with the role's children, at once and on this peer only: its objects leave
    // the registry first, so no other role that happens to be current is asked to delete them.
    // Objects that the data announced but never placed in the world have no parent to delete them.
    // Some are parts that another object owns outside the tree and deletes with itself, so each is
    // held by a guarded reference and skipped once an earlier deletion has taken it.
    std::vector<std::unique_ptr<ObjectRef>> orphans;
    for (auto& entry : objectMap) {
        entry.second->objectUID = -1;
        if (entry.second->parent) continue;
        orphans.push_back(std::make_unique<ObjectRef>());
        orphans.back()->set(entry.second);
    }
    objectMap.clear();
    root = nullptr;
    for (auto& ref : orphans)
        if (ZeqBase* o = ref->get()) delete o;
}

void NetRole::clearWorld()
{
    if (current() == this) setCurrent(nullptr);
    releaseRegistry();
    deleteChildren();
}

void NetRole::registerObject(ZeqBase* o, int32_t id)
{
    ZEQ_ASSERT_TEXT(!o->isValidUID(), "!o->isValidUID()");
    // Checked before anything changes, so a refused root leaves the registry as it was.
    if (id == 1) ZEQ_ASSERT_TEXT(root == nullptr, "root==NULL");
    if (id >= 1) {
        o->objectUID = id;
    } else {
        // The next free id: peers that agree on the registry skip the same ids. The counter may
        // come from outside (the root object's state), so it is kept in the range of given ids.
        while (nextObjectUID < 2 || objectMap.count(nextObjectUID)) {
            nextObjectUID = nextObjectUID < 2 ? 2 : static_cast<int32_t>(static_cast<uint32_t>(nextObjectUID) + 1u);
        }
        o->objectUID = nextObjectUID;
        nextObjectUID = static_cast<int32_t>(static_cast<uint32_t>(nextObjectUID) + 1u);
    }
    objectMap[o->objectUID] = o;
    if (isServer() && !bExecutesOnClient) writeSpawn(o);
    if (id == 1) {
        root = static_cast<NetRoleState*>(o);
        addChild(o);
    }
}

void NetRole::unregisterObject(ZeqBase* o)
{
    if (!o) return;
    ZEQ_ASSERT_TEXT(o->isValidUID(), "o->isValidUID()");
    objectMap.erase(o->objectUID);
    if (o == root) root = nullptr;
    o->objectUID = -1;
}

ZeqBase* NetRole::findObject(int32_t id)
{
    ZeqBase* o = lookupObject(id);
    if (!o) ZEQ_ERROR(u"Could not find object ID %d", id);
    return o;
}

ZeqBase* NetRole::lookupObject(int32_t id) const
{
    auto it = objectMap.find(id);
    return it == objectMap.end() ? nullptr : it->second;
}

void NetRole::writeSpawn(ZeqBase* o)
{
    uint8_t code = SPAWNOBJ;
    commandStream.doBits(code, 2);
    ClassRecord* record = o->getClass();
    commandStream.doClassID(record);
    uint32_t id = static_cast<uint32_t>(o->objectUID);
    commandStream.doVarUInt(id);
    if (connection) ++connection->getStats()->commandCounts[SPAWNOBJ];
}

void NetRole::sendRPC(RPC& call)
{
    uint8_t code = COMMAND_RPC;
    commandStream.doBits(code, 2);
    ClassRecord* record = call.getClass();
    commandStream.doClassID(record);
    call.serialize(commandStream);
    if (record->index >= 0 && record->index < RPCCOUNT) ++rpcCounts[record->index];
    if (connection) ++connection->getStats()->commandCounts[COMMAND_RPC];
}

void NetRole::netDeleteObject(ZeqBase* o)
{
    if (root) {
        root->netDelete(o);
    } else {
        RPCDestroyObject(nullptr, o).call();
    }
}

void NetRole::writeInitialState(Packet* packet)
{
    Packet& out = packet ? *packet : commandStream;
    std::vector<int32_t> ids;
    ids.reserve(objectMap.size());
    for (const auto& entry : objectMap)
        ids.push_back(entry.first);
    std::sort(ids.begin(), ids.end());
    for (int32_t id : ids) {
        uint8_t code = SPAWNNAMED;
        out.doBits(code, 2);
        ClassRecord* record = objectMap[id]->getClass();
        out.doClassID(record);
        uint32_t uid = static_cast<uint32_t>(id);
        out.doVarUInt(uid);
    }
    for (int32_t id : ids) {
        uint8_t code = COPYOBJ;
        out.doBits(code, 2);
        uint32_t uid = static_cast<uint32_t>(id);
        out.doVarUInt(uid);
        objectMap[id]->netSerializeState(out);
    }
    if (connection) {
        connection->getStats()->commandCounts[SPAWNNAMED] += static_cast<int32_t>(ids.size());
        connection->getStats()->commandCounts[COPYOBJ] += static_cast<int32_t>(ids.size());
    }
}

void NetRole::postReplicateAll()
{
    std::vector<ZeqBase*> objects;
    objects.reserve(objectMap.size());
    for (const auto& entry : objectMap)
        objects.push_back(entry.second);
    for (ZeqBase* o : objects)
        o->netPostReplicateTree();
}

void NetRole::refuse(Packet& data, const UString& reason)
{
    if (refusal.empty()) refusal = reason;
    data.setReadError();
}

void NetRole::onMessage(Packet& data)
{
    if (netRecorder) netRecorder->record(data);
    Node* sender = data.sender;
    refusal.clear();
    while (data.remaining() > 0 && !data.hasReadError()) {
        uint8_t code = 0;
        data.doBits(code, 2);
        if (data.hasReadError()) break;
        // Clients only ever send calls; anything else from one is no data this program writes.
        if (isServer() && code != COMMAND_RPC) {
            refuse(data, formatString(u"command %d from a client", static_cast<int32_t>(code)));
            break;
        }
        processCommand(data, code);
    }
    if (!data.hasReadError()) return;
    ++refusedMessages;
    const UString from = sender ? sender->address.toString() : UString(netPlayback ? u"the replay" : u"outside");
    const UString reason = refusal.empty() ? UString(u"unreadable data") : refusal;
    // A peer that keeps sending what is refused writes one line a second, not one per message.
    inputLine(LINE_REFUSED_DATA, "NetRole::onMessage", false,
              formatString(u"Dropped data from %s at byte %d: %s.", from.c_str(), data.offset(), reason.c_str()));
    refusal.clear();
    onRefusedData(sender);
}

void NetRole::onRefusedData(Node* sender)
{
    if (netPlayback) {
        // A replay holds nothing but what a server once sent: damaged data ends it.
        netPlayback->bFinished = true;
        quitReason = QUIT_PLAYBACK_FINISHED;
        return;
    }
    if (isServer()) {
        // Only that client goes; the game and the other clients go on.
        for (BasicLink* it = nodes.firstChild; it; it = it->next) {
            if (it == sender) {
                disconnectNode(sender, true);
                break;
            }
        }
        return;
    }
    // Nothing later from a server that sent this can be trusted.
    if (quitReason == 0) quitReason = QUIT_DISCONNECTED;
    if (Node* server = firstNode()) disconnectNode(server, true);
}

ZeqBase* NetRole::spawnFromStream(Packet& data, const char* command)
{
    ClassRecord* record = nullptr;
    data.doClassID(record);
    if (!record || data.hasReadError()) {
        refuse(data, formatString(u"%s of a class that does not exist", W(command).c_str()));
        return nullptr;
    }
    ZeqBase* o = record->tryCreate<ZeqBase>();
    if (!o) {
        refuse(data,
               formatString(u"%s names class '%s', which cannot be created", W(command).c_str(), record->name.c_str()));
    }
    return o;
}

void NetRole::processCopy(Packet& data)
{
    uint32_t id = 0;
    data.doVarUInt(id);
    if (data.hasReadError()) return refuse(data, u"a damaged COPYOBJ");
    ZeqBase* o = lookupObject(static_cast<int32_t>(id));
    if (!o) return refuse(data, formatString(u"COPYOBJ of object %d, which is not here", static_cast<int32_t>(id)));

    // What the object holds now, so that a copy which cannot be read leaves it as it was.
    copyBackup.resetToWrite();
    o->netSerializeState(copyBackup);
    std::vector<BasicLink*> children;
    for (BasicLink* c = o->firstChild; c; c = c->next)
        children.push_back(c);

    o->netSerializeState(data);
    if (!data.hasReadError()) {
        o->netPostReplicate();
        return;
    }
    refuse(data, formatString(u"the state of object %d (%s) cannot be read", static_cast<int32_t>(id),
                              o->getClass()->name.c_str()));
    // Children the damaged copy brought in leave again; the old list is then read back in order.
    for (BasicLink* c = o->firstChild; c;) {
        BasicLink* next = c->next;
        if (std::find(children.begin(), children.end(), c) == children.end()) o->removeChild(static_cast<ZeqBase*>(c));
        c = next;
    }
    Packet back(PACKET_NETWORK, copyBackup.data(), copyBackup.getLength());
    o->netSerializeState(back);
}

void NetRole::processCall(Packet& data)
{
    ClassRecord* record = nullptr;
    data.doClassID(record);
    if (!record || data.hasReadError()) return refuse(data, u"a call of a class that does not exist");
    std::unique_ptr<RPC> call(record->tryCreate<RPC>());
    if (!call)
        return refuse(data, formatString(u"RPC names class '%s', which is no remote call", record->name.c_str()));
    if (isServer() && !call->bCallableFromClient)
        return refuse(data, formatString(u"'%s' may not be called by a client", record->name.c_str()));
    // A server never sends these: it runs them on itself.
    if (isClient() && !call->bRunsOnClient)
        return refuse(data, formatString(u"'%s' runs on the server only", record->name.c_str()));
    call->serialize(data);
    if (data.hasReadError())
        return refuse(data, formatString(u"the arguments of '%s' cannot be read", record->name.c_str()));
    if (isServer() && !(root && root->server_acceptsCall(*call, data.sender))) {
        return refuse(data, formatString(u"'%s' on object %d is not this client's to call", record->name.c_str(),
                                         call->target ? call->target->objectUID : 0));
    }
    call->executeLocally();
}

void NetRole::processCommand(Packet& data, int code)
{
    switch (code) {
    case SPAWNOBJ: {
        ZeqBase* o = spawnFromStream(data, "SPAWNOBJ");
        if (!o) return;
        const int32_t counter = nextObjectUID;
        registerObject(o, 0);
        uint32_t id = 0;
        data.doVarUInt(id);
        if (data.hasReadError() || static_cast<int32_t>(id) != o->objectUID) {
            // The peers no longer number objects alike, or the data is damaged: nothing later can
            // be trusted.
            refuse(data, formatString(u"Object %s ID should be %d, but is %d", o->getClass()->name.c_str(),
                                      static_cast<int32_t>(id), o->objectUID));
            unregisterObject(o);
            delete o;
            nextObjectUID = counter;
        }
        break;
    }
    case SPAWNNAMED: {
        ZeqBase* o = spawnFromStream(data, "SPAWNNAMED");
        if (!o) return;
        uint32_t id = 0;
        data.doVarUInt(id);
        const int32_t uid = static_cast<int32_t>(id);
        const bool bBadRoot = uid == 1 && (root || !o->getClass()->isKindOf(NetRoleState::staticClass()));
        if (data.hasReadError() || uid < 1 || lookupObject(uid) || bBadRoot) {
            // An id that is taken or impossible would corrupt the registry.
            delete o;
            refuse(data, formatString(u"SPAWNNAMED with object id %d, which cannot be given", uid));
            return;
        }
        registerObject(o, uid);
        break;
    }
    case COPYOBJ:
        processCopy(data);
        break;
    case COMMAND_RPC:
        processCall(data);
        break;
    default:
        ZEQ_ERROR(u"Unknown packet command: %d", code);
    }
}

void NetRole::resetCommandStream()
{
    commandStream.cursor = commandStream.buffer;
    commandStream.bitByte = nullptr;
    commandStream.bitMask = 0;
    commandStream.bitIndex = 0;
}

void NetRole::flush()
{
    // Sent every network tick, empty or not: acknowledgements and liveness ride on it.
    sendPacketToAll(commandStream);
    resetCommandStream();
}

void NetRole::startPlayback(const UString& fileName)
{
    ZEQ_ASSERT_TEXT(netPlayback == nullptr, "netPlayback==NULL");
    netPlayback = std::make_unique<NetPlayback>(fileName);
    netPlayback->playbackHeader(&hostUID, &tickPeriod, &netRandom);
}

bool NetRole::startRecording(const UString& fileName)
{
    auto recorder = std::make_unique<NetPlayback>(fileName, NetPlayback::RECORD);
    if (!recorder->recordHeader(hostUID, tickPeriod, netRandom)) {
        zeqLog(u"NetRole::startRecording(): Could not record the traffic into '%s'.", fileName.c_str());
        return false;
    }
    netRecorder = std::move(recorder);
    return true;
}

bool NetRole::startRecording()
{
    return startRecording(NetPlayback::getNetLogFilePath());
}

void NetRole::stopRecording()
{
    netRecorder.reset();
}

UString NetRole::getQuitText() const
{
    switch (quitReason) {
    case QUIT_USER:
        return text(STR_QUITUSERQUIT, u"User requested exit.");
    case QUIT_DISCONNECTED:
        return text(STR_QUITDISCONNECTED, u"Disconnected from server.");
    case QUIT_GAME_OVER:
        return text(STR_QUITGAMEOVER, u"Game over.");
    case QUIT_PLAYBACK_FINISHED:
        return text(STR_QUITPLAYBACKFINISHED, u"Playback finished.");
    case QUIT_EMERGENCY:
        return text(STR_QUITEMERGENCY, u"Emergency exit requested.");
    case QUIT_HOST_ENDED:
        return text(STR_QUITHOSTENDED, u"The host ended the game.");
    case QUIT_CONNECTION_LOST:
        return formatString(
            text(STR_QUITCONNECTIONLOST, u"Connection to the host lost: no answer for %d seconds.").c_str(),
            static_cast<int32_t>(timeout));
    default:
        return text(STR_QUITUNKNOWN, u"Quit for an unknown reason.");
    }
}

void NetRole::readWorkCounters(int32_t (&counters)[WORK_COUNTERS]) const
{
    if (!zeq) {
        std::fill(std::begin(counters), std::end(counters), 0);
        return;
    }
    const int values[WORK_COUNTERS] = {zeq->renderablesVisited, zeq->renderablesDrawn, zeq->verticesDrawn,
                                       zeq->texturesUsed,       zeq->texelsUsed,       zeq->collisionTests,
                                       zeq->vertexBufferWrites};
    std::copy(std::begin(values), std::end(values), std::begin(counters));
}

void NetRole::tick(double time, double dt)
{
    setCurrent(this);
    int32_t before[WORK_COUNTERS];
    readWorkCounters(before);
    // The role keeps its own clock on the engine's frame time; without an engine (tools and
    // tests) the owner's delta stands in for it.
    const double frame = zeq ? ZeqInput::frameDelta() : dt;
    lastDelta = frame;
    bNetTick = false;
    netTime += frame;
    if (netTime >= nextNetTick) {
        ++netTickCount;
        bNetTick = true;
        if (netTime > nextNetTick + 100.0 * tickPeriod) {
            nextNetTick = netTime + tickPeriod;
        } else {
            do {
                nextNetTick += tickPeriod;
            } while (nextNetTick <= netTime && tickPeriod > 0.0);
            if (nextNetTick <= netTime) nextNetTick = netTime;
        }
        if (netPlayback) {
            std::unique_ptr<Packet> data(netPlayback->next());
            if (data) onMessage(*data);
            if (netPlayback->bFinished) quitReason = QUIT_PLAYBACK_FINISHED;
        } else {
            service();
        }
    } else if (!netPlayback) {
        receiveDatagrams();
    }
    ZeqBase::tick(netTime, frame);
    if (bNetTick) {
        flush();
        std::copy(std::begin(rpcCounts), std::end(rpcCounts), std::begin(rpcCountsLast));
        std::fill(std::begin(rpcCounts), std::end(rpcCounts), 0);
    }
    int32_t after[WORK_COUNTERS];
    readWorkCounters(after);
    for (int i = 0; i < WORK_COUNTERS; ++i)
        tickCounters[i] = after[i] - before[i];
    setCurrent(nullptr);
}

void NetRole::render()
{
    setCurrent(this);
    int32_t before[WORK_COUNTERS];
    readWorkCounters(before);
    ZeqBase::render();
    int32_t after[WORK_COUNTERS];
    readWorkCounters(after);
    for (int i = 0; i < WORK_COUNTERS; ++i)
        renderCounters[i] = after[i] - before[i];
    setCurrent(nullptr);
}
