// The matchmaking screen's datagrams to and from the master server, and the probe.
#include "engine/core/system/ErrorManager.h"
#include "engine/core/system/Log.h"
#include "engine/core/system/ZeqServices.h"
#include "engine/net/NetConnection.h"
#include "engine/net/ZeqNetwork.h"
#include "game/online/ContextNetManager.h"
#include "game/shell/Global.h"

#include <cstdlib>
#include <cstring>

// Exchanges matchmaking datagrams with the master server and sends probes to partners. Each
// outgoing datagram starts with MasterServerMarker; a heartbeat or leave then carries its type,
// and all of them go out through the shared endpoint, or nowhere while it is null. Incoming
// datagrams pass the sender check in takeMasterDatagram first. A match that arrives in game goes
// through readMasterReply and mayProbe before sendProbe answers it. Repeated log lines are limited
// through masterLines, whose held-back counts flushMasterLines reports.
int32_t readMasterMessageType(Packet& datagram)
{
    int32_t type = -1;
    datagram.doVarInt(type);
    return datagram.hasReadError() ? -1 : type;
}

bool addressesEqual(const SocketAddressIPv4& a, const SocketAddressIPv4& b)
{
    return a.hostAddress() == b.hostAddress() && a.hostPort() == b.hostPort();
}

namespace
{

const SocketAddressIPv4& masterServer()
{
    // Static, so that the returned reference stays valid when there is no global to refer into.
    static const SocketAddressIPv4 none;
    return global ? global->configuration.masterServer : none;
}

// " (N more like it held back)", or nothing.
UString heldBack(int64_t held)
{
    return held > 0 ? formatString(u" (%lld more like it held back)", static_cast<long long>(held)) : UString();
}

} // namespace

void ContextNetManager::sendHeartbeat(bool bReplyRequested, bool bHosting)
{
    // A host announces itself without asking for a reply; only a searching caller may set
    // bReplyRequested. The fields below have no names on the wire, so their order and widths are
    // the format.
    ZEQ_ASSERT_TEXT(!(bHosting && bReplyRequested), "!bReplyRequested");
    Packet p(PACKET_NETWORK);
    uint32_t marker = MasterServerMarker;
    p.doInt32(marker);
    int32_t type = MASTER_HEARTBEAT;
    p.doVarInt(type);
    p.doInt32(registrationId);
    p.doBool(bHosting);
    p.doBool(bReplyRequested);
    p.doBool(bDoNotMatch);
    uint8_t language = zeq && zeq->defaultLanguage > 0 ? uint8_t(zeq->defaultLanguage) : 0;
    p.doBytes(&language, 1);
    UString tag = global ? utf8ToWide(global->configuration.tag) : UString(u"KZ5");
    p.doUString(tag);
    const char* versionText = global ? global->configuration.version : "";
    char* end = nullptr;
    double version = std::strtod(versionText, &end);
    // strtod takes the leading number and ignores what follows it; a text that starts with no
    // number is sent as 0.
    if (end == versionText) version = 0.0;
    p.doFloat32(version);
    p.doBool(bFriendsGame);
    V3 location = global ? global->configuration.location : V3(0.0f, 0.0f, -1.0f);
    p.doVector3Float16(location);
    int32_t range = global ? global->configuration.searchRange : 2;
    p.doVarInt(range);
    int32_t players = 0;
    if (bHosting) {
        ZEQ_ASSERT_TEXT(server != nullptr, "server!=NULL");
        players = server->getNumNodes();
    }
    p.doVarInt(players);
    int32_t maxPlayers = global ? global->configuration.maxPlayers : 4;
    p.doVarInt(maxPlayers);
    // strnlen stops at the array's size, so a text that fills it without a terminator is not read
    // past its end.
    UString networkText = global ? utf8ToWide(std::string(global->configuration.networkText,
                                                          strnlen(global->configuration.networkText,
                                                                  sizeof global->configuration.networkText)))
                                 : UString();
    p.doUString(networkText);
    if (endpoint) endpoint->sendRaw(p, NetAddress(masterServer()));
    nextHeartbeatTime = now() + heartbeatInterval;
    if (bReplyRequested) countdown = countdownTotal = 3.0;
}

// Carries no registrationId. reset() calls this before it deletes the endpoint, since the datagram
// leaves through it.
void ContextNetManager::sendLeave()
{
    Packet p(PACKET_NETWORK);
    uint32_t marker = MasterServerMarker;
    p.doInt32(marker);
    int32_t type = MASTER_LEAVE;
    p.doVarInt(type);
    if (endpoint) endpoint->sendRaw(p, NetAddress(masterServer()));
}

void ContextNetManager::sendProbe(const NetAddress& address)
{
    // A probe is the marker alone, with no type behind it.
    Packet p(PACKET_NETWORK);
    uint32_t marker = MasterServerMarker;
    p.doInt32(marker);
    if (endpoint) endpoint->sendRaw(p, address);
    if (int64_t held = 0; masterLines.admit(LINE_PROBE, now(), held))
        ZEQ_LOG(u"Sent probe to %s.%s", address.toString().c_str(), heldBack(held).c_str());
}

bool ContextNetManager::mayProbe(const NetAddress& partner, const NetAddress& masterServer)
{
    if (!ZeqNetwork::isOneEndpoint(partner, ZeqNetwork::engineInterfaces())) return false;
    const NetAddress::Scope scope = partner.scope();
    // A public partner passes whatever the master server's scope. Any other scope must equal the
    // master server's, so a public master server cannot send probes into a local network, while a
    // local one can name partners of its own scope.
    return scope == NetAddress::SCOPE_PUBLIC || (scope != NetAddress::SCOPE_NONE && scope == masterServer.scope());
}

bool ContextNetManager::isPartnerEndpoint(const NetAddress& partner)
{
    if (ZeqNetwork::isOneEndpoint(partner, ZeqNetwork::engineInterfaces())) return true;
    if (int64_t held = 0; masterLines.admit(LINE_NO_PROBE, now(), held))
        ZEQ_LOG(u"No probe to %s: no partner's address.%s", partner.toString().c_str(), heldBack(held).c_str());
    return false;
}

void ContextNetManager::flushMasterLines()
{
    static const char16_t* const NAMES[MASTER_LINE_KINDS] = {u"in-game master-server datagrams", u"duplicate matches",
                                                             u"probes", u"refused probes"};
    // The kind indexes NAMES, so its texts must stay in the order of the LINE_ values, and a new
    // kind needs a text here.
    masterLines.flush(now(), [](int kind, int64_t held) {
        ZEQ_LOG(u"%lld more lines about %s held back in the last second.", static_cast<long long>(held), NAMES[kind]);
    });
}

// Null means either that nothing was waiting or that a datagram was dropped. A returned datagram
// belongs to the endpoint or to heldDatagram, so use it before the next call and do not delete it.
Packet* ContextNetManager::takeMasterDatagram()
{
    if (!endpoint) return nullptr;
    Packet* datagram = endpoint->receive();
    if (!datagram) return nullptr;
    // Only the configured master server may steer matchmaking; anything else is dropped unread.
    const SocketAddressIPv4& master = masterServer();
    // The zero test keeps an unset master server from matching a sender whose address is zero too.
    const bool bFromMaster = master.hostAddress() != 0 && addressesEqual(datagram->address, master);
    // A datagram the lag simulation held back is ours to delete; keep it until the next one.
    if (datagram != &endpoint->receivePacket) heldDatagram.reset(datagram);
    return bFromMaster ? datagram : nullptr;
}

void ContextNetManager::onInGameMasterServerPacket(Packet& datagram)
{
    // Anyone who can send from the master server's address can send these as fast as they like.
    if (int64_t held = 0; masterLines.admit(LINE_IN_GAME, now(), held))
        ZEQ_LOG(u"Got in-game packet (t=%.3lf).%s", now(), heldBack(held).c_str());
    const MasterReply reply = readMasterReply(datagram);
    if (reply.type != MASTER_MATCH || !reply.bHasPartner) return;
    if (!reply.bHost) {
        if (int64_t held = 0; masterLines.admit(LINE_DUPLICATE, now(), held))
            ZEQ_LOG(u"Duplicate packet?%s", heldBack(held).c_str());
        return;
    }
    // One probe per match at most, and only where a partner of this master server can be.
    const NetAddress partner(reply.partner);
    if (!mayProbe(partner, NetAddress(masterServer()))) {
        if (int64_t held = 0; masterLines.admit(LINE_NO_PROBE, now(), held))
            ZEQ_LOG(u"No probe to %s: no partner's address.%s", partner.toString().c_str(), heldBack(held).c_str());
        return;
    }
    sendProbe(partner);
    // Replaces the time set by the last heartbeat; a refused or duplicate match leaves that time
    // alone.
    nextHeartbeatTime = now() + 5.0;
}
