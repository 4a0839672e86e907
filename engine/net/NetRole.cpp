// The network role: object registry, command stream, network clock.
#include "engine/net/NetRole.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/stream/RPC.h"
#include "engine/core/system/ErrorManager.h"
#include "engine/core/system/Log.h"
#include "engine/core/text/GameRandom.h"
#include "engine/net/NetRoleState.h"

#include <algorithm>

NetRole::NetRole(int32_t type, bool isServerRole, const UString& tag, double programVersion, const UString& name,
                 double period)
    : NetRoleBase(isServerRole), gameType(type), nextObjectUID(static_cast<int32_t>(gameRandom.next() % 256u) + 2),
      tickPeriod(period), productTag(tag), version(programVersion), playerName(name)
{
    ZEQ_ASSERT_TEXT(RuntimeClassManager::getInstance()->classArray.size() < RPCCOUNT,
                    "RuntimeClassManager::getInstance()->classArray.size()<RPCCOUNT");
    setCurrent(this);
}

NetRole::~NetRole()
{
    if (current() == this) setCurrent(nullptr);
    for (NetRole* peer : std::vector<NetRole*>(localPeers))
        unlinkLocal(*peer);
    // The world goes with the role's children, at once and on this peer only: its objects leave
    // the registry first, so no other role that happens to be current is asked to delete them.
    // Objects that the data announced but never placed in the world have no parent to delete them.
    std::vector<ZeqBase*> orphans;
    for (auto& entry : objectMap) {
        entry.second->objectUID = -1;
        if (!entry.second->parent) orphans.push_back(entry.second);
    }
    objectMap.clear();
    root = nullptr;
    for (ZeqBase* o : orphans)
        delete o;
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
}

void NetRole::sendRPC(RPC& call)
{
    uint8_t code = COMMAND_RPC;
    commandStream.doBits(code, 2);
    ClassRecord* record = call.getClass();
    commandStream.doClassID(record);
    call.serialize(commandStream);
    if (record->index >= 0 && record->index < RPCCOUNT) ++rpcCounts[record->index];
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

void NetRole::onMessage(Packet& data)
{
    while (data.remaining() > 0 && !data.hasReadError()) {
        uint8_t code = 0;
        data.doBits(code, 2);
        if (data.hasReadError()) break;
        processCommand(data, code);
    }
    if (data.hasReadError()) zeqLog(u"NetRole::onMessage(): Dropped unreadable data at byte %d.", data.offset());
}

ZeqBase* NetRole::spawnFromStream(Packet& data, const char* command)
{
    ClassRecord* record = nullptr;
    data.doClassID(record);
    if (!record || data.hasReadError()) return nullptr;
    ZeqBase* o = record->tryCreate<ZeqBase>();
    if (!o) {
        zeqLog(u"NetRole::processCommand(): %s names class '%s', which cannot be created.", W(command).c_str(),
               record->name.c_str());
        data.setReadError();
    }
    return o;
}

void NetRole::processCommand(Packet& data, int code)
{
    switch (code) {
    case SPAWNOBJ: {
        ZeqBase* o = spawnFromStream(data, "SPAWNOBJ");
        if (!o) return;
        registerObject(o, 0);
        uint32_t id = 0;
        data.doVarUInt(id);
        if (data.hasReadError() || static_cast<int32_t>(id) != o->objectUID) {
            // The peers no longer number objects alike, or the data is damaged: nothing later can
            // be trusted. The role stops as a lost connection would, and this peer keeps running.
            zeqLog(u"NetRole::processCommand(): Object %s ID should be %d, but is %d.", o->getClass()->name.c_str(),
                   static_cast<int32_t>(id), o->objectUID);
            unregisterObject(o);
            delete o;
            quitReason = QUIT_DISCONNECTED;
            data.setReadError();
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
            data.setReadError();
            return;
        }
        registerObject(o, uid);
        break;
    }
    case COPYOBJ: {
        uint32_t id = 0;
        data.doVarUInt(id);
        ZeqBase* o = lookupObject(static_cast<int32_t>(id));
        if (!o || data.hasReadError()) {
            data.setReadError();
            return;
        }
        o->netSerializeState(data);
        o->netPostReplicate();
        break;
    }
    case COMMAND_RPC: {
        ClassRecord* record = nullptr;
        data.doClassID(record);
        if (!record || data.hasReadError()) return;
        std::unique_ptr<RPC> call(record->tryCreate<RPC>());
        if (!call) {
            zeqLog(u"NetRole::processCommand(): RPC names class '%s', which is no remote call.", record->name.c_str());
            data.setReadError();
            return;
        }
        call->serialize(data);
        if (data.hasReadError()) return;
        call->executeLocally();
        break;
    }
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
    if (commandStream.getLength() > 0) {
        for (NetRole* peer : localPeers)
            sendTo(*peer, commandStream);
    }
    resetCommandStream();
}

void NetRole::sendTo(NetRole& peer, const Packet& data)
{
    if (data.getLength() <= 0) return;
    auto copy = std::make_unique<Packet>(PACKET_NETWORK, data.data(), data.getLength());
    copy->time = netTime;
    peer.received.push_back(std::move(copy));
}

void NetRole::linkLocal(NetRole& peer)
{
    flush();
    localPeers.push_back(&peer);
    peer.localPeers.push_back(this);
}

void NetRole::unlinkLocal(NetRole& peer)
{
    localPeers.erase(std::remove(localPeers.begin(), localPeers.end(), &peer), localPeers.end());
    peer.localPeers.erase(std::remove(peer.localPeers.begin(), peer.localPeers.end(), this), peer.localPeers.end());
}

void NetRole::serviceLocal()
{
    // Data that arrives while this data executes waits for the next network tick.
    size_t count = received.size();
    while (count-- > 0 && !received.empty()) {
        std::unique_ptr<Packet> data = std::move(received.front());
        received.pop_front();
        onMessage(*data);
    }
}

void NetRole::tick(double time, double dt)
{
    setCurrent(this);
    lastDelta = dt;
    bNetTick = false;
    netTime += dt;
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
        serviceLocal();
    }
    ZeqBase::tick(netTime, dt);
    if (bNetTick) {
        flush();
        std::copy(std::begin(rpcCounts), std::end(rpcCounts), std::begin(rpcCountsLast));
        std::fill(std::begin(rpcCounts), std::end(rpcCounts), 0);
    }
    setCurrent(nullptr);
}

void NetRole::render()
{
    setCurrent(this);
    ZeqBase::render();
    setCurrent(nullptr);
}
