// The network service: start-up and shut-down, socket error names, this machine's addresses and the
// emulated local network.
#include "engine/net/ZeqNetwork.h"

#include "engine/core/files/MemoryIniFile.h"
#include "engine/core/files/SettingsTable.h"
#include "engine/core/object/NetRoleBase.h"
#include "engine/core/system/ErrorManager.h"
#include "engine/core/system/Log.h"
#include "engine/core/system/TimeKeeper.h"
#include "engine/core/system/ZeqServices.h"
#include "platform/UdpSocket.h"

#include <algorithm>
#include <cstring>
#include <utility>

// Runs the engine's network service around two kinds of state: cached address lists, and one queue
// of in-process datagrams. The static address tests work on an interface list handed to them,
// while the engine-wide ones find the running service through zeq and fall back to an empty list
// or false. Sending copies a datagram to the back of the queue, dropping from the front when a
// limit is reached; receiving expires old ones and then searches from the front. Sending,
// receiving and flushing take datagrams out through discard, which keeps the byte totals in step
// with the queue.
ZEQ_REGISTER_CLASS_NO_FACTORY(ZeqNetwork, ZeqNetwork);

namespace
{
const UChar* const SECTION = u"ZeqNetwork";

// The default constructor gets its settings through here, so zeq and its configuration must exist
// before the service is made without an explicit one.
MemoryIniFile& engineConfig()
{
    ZEQ_ASSERT(zeq != nullptr && zeq->pConfig != nullptr);
    return *zeq->pConfig;
}

// Buffers kept for reuse: enough for the datagrams in flight between frames of a local game, and
// none larger than a datagram usually is, so that what is kept stays small beside the queue.
constexpr size_t MAX_SPARE_BUFFERS = 64;
// With 64 buffers of at most 65536 bytes each, the spares hold no more than 4 MiB, against the 32
// MiB the queue itself may hold.
constexpr size_t MAX_SPARE_CAPACITY = 0x10000;

// getWSAErrorString searches the table of these by halves, so its rows must stay in ascending
// order of code; a row out of order could make itself or others unfindable.
struct WsaErrorName {
    int32_t code;
    const UChar* name;
};

// Every Winsock error code from WSAEINTR to WSA_QOS_RESERVED_PETYPE, spelled as Winsock spells
// them (WSA_QOS_EUNKOWNPSOBJ included). Messages and logs that peers and players compare use these.
// clang-format off
constexpr WsaErrorName WSA_ERROR_NAMES[] = {
    {10004, u"WSAEINTR"},
    {10009, u"WSAEBADF"},
    {10013, u"WSAEACCES"},
    {10014, u"WSAEFAULT"},
    {10022, u"WSAEINVAL"},
    {10024, u"WSAEMFILE"},
    {10035, u"WSAEWOULDBLOCK"},
    {10036, u"WSAEINPROGRESS"},
    {10037, u"WSAEALREADY"},
    {10038, u"WSAENOTSOCK"},
    {10039, u"WSAEDESTADDRREQ"},
    {10040, u"WSAEMSGSIZE"},
    {10041, u"WSAEPROTOTYPE"},
    {10042, u"WSAENOPROTOOPT"},
    {10043, u"WSAEPROTONOSUPPORT"},
    {10044, u"WSAESOCKTNOSUPPORT"},
    {10045, u"WSAEOPNOTSUPP"},
    {10046, u"WSAEPFNOSUPPORT"},
    {10047, u"WSAEAFNOSUPPORT"},
    {10048, u"WSAEADDRINUSE"},
    {10049, u"WSAEADDRNOTAVAIL"},
    {10050, u"WSAENETDOWN"},
    {10051, u"WSAENETUNREACH"},
    {10052, u"WSAENETRESET"},
    {10053, u"WSAECONNABORTED"},
    {10054, u"WSAECONNRESET"},
    {10055, u"WSAENOBUFS"},
    {10056, u"WSAEISCONN"},
    {10057, u"WSAENOTCONN"},
    {10058, u"WSAESHUTDOWN"},
    {10059, u"WSAETOOMANYREFS"},
    {10060, u"WSAETIMEDOUT"},
    {10061, u"WSAECONNREFUSED"},
    {10062, u"WSAELOOP"},
    {10063, u"WSAENAMETOOLONG"},
    {10064, u"WSAEHOSTDOWN"},
    {10065, u"WSAEHOSTUNREACH"},
    {10066, u"WSAENOTEMPTY"},
    {10067, u"WSAEPROCLIM"},
    {10068, u"WSAEUSERS"},
    {10069, u"WSAEDQUOT"},
    {10070, u"WSAESTALE"},
    {10071, u"WSAEREMOTE"},
    {10091, u"WSASYSNOTREADY"},
    {10092, u"WSAVERNOTSUPPORTED"},
    {10093, u"WSANOTINITIALISED"},
    {10101, u"WSAEDISCON"},
    {10102, u"WSAENOMORE"},
    {10103, u"WSAECANCELLED"},
    {10104, u"WSAEINVALIDPROCTABLE"},
    {10105, u"WSAEINVALIDPROVIDER"},
    {10106, u"WSAEPROVIDERFAILEDINIT"},
    {10107, u"WSASYSCALLFAILURE"},
    {10108, u"WSASERVICE_NOT_FOUND"},
    {10109, u"WSATYPE_NOT_FOUND"},
    {10110, u"WSA_E_NO_MORE"},
    {10111, u"WSA_E_CANCELLED"},
    {10112, u"WSAEREFUSED"},
    {11001, u"WSAHOST_NOT_FOUND"},
    {11002, u"WSATRY_AGAIN"},
    {11003, u"WSANO_RECOVERY"},
    {11004, u"WSANO_DATA"},
    {11005, u"WSA_QOS_RECEIVERS"},
    {11006, u"WSA_QOS_SENDERS"},
    {11007, u"WSA_QOS_NO_SENDERS"},
    {11008, u"WSA_QOS_NO_RECEIVERS"},
    {11009, u"WSA_QOS_REQUEST_CONFIRMED"},
    {11010, u"WSA_QOS_ADMISSION_FAILURE"},
    {11011, u"WSA_QOS_POLICY_FAILURE"},
    {11012, u"WSA_QOS_BAD_STYLE"},
    {11013, u"WSA_QOS_BAD_OBJECT"},
    {11014, u"WSA_QOS_TRAFFIC_CTRL_ERROR"},
    {11015, u"WSA_QOS_GENERIC_ERROR"},
    {11016, u"WSA_QOS_ESERVICETYPE"},
    {11017, u"WSA_QOS_EFLOWSPEC"},
    {11018, u"WSA_QOS_EPROVSPECBUF"},
    {11019, u"WSA_QOS_EFILTERSTYLE"},
    {11020, u"WSA_QOS_EFILTERTYPE"},
    {11021, u"WSA_QOS_EFILTERCOUNT"},
    {11022, u"WSA_QOS_EOBJLENGTH"},
    {11023, u"WSA_QOS_EFLOWCOUNT"},
    {11024, u"WSA_QOS_EUNKOWNPSOBJ"},
    {11025, u"WSA_QOS_EPOLICYOBJ"},
    {11026, u"WSA_QOS_EFLOWDESC"},
    {11027, u"WSA_QOS_EPSFLOWSPEC"},
    {11028, u"WSA_QOS_EPSFILTERSPEC"},
    {11029, u"WSA_QOS_ESDMODEOBJ"},
    {11030, u"WSA_QOS_ESHAPERATEOBJ"},
    {11031, u"WSA_QOS_RESERVED_PETYPE"},
};
// clang-format on
static_assert(std::size(WSA_ERROR_NAMES) == 89);
} // namespace

ZeqNetwork::ZeqNetwork() : ZeqNetwork(engineConfig()) {}

ZeqNetwork::ZeqNetwork(MemoryIniFile& config)
{
    ZEQ_LOG(u"Starting...");
    // The slot is a member of this object, so the destructor detaches it before the object goes
    // away.
    NetRoleBase::attachSlot(this, &currentRole);
    // Sockets on this system need no library start-up; they are opened by each connection.
    static const SettingRange NETWORK_SETTINGS[] = {boolSetting(u"bEmulateLocalhost", true)};
    bEmulateLocalhost =
        SettingsReader(config, SECTION).readBool(SettingsReader::row(NETWORK_SETTINGS, u"bEmulateLocalhost"));
    ZEQ_LOG(u"Done.");
}

ZeqNetwork::~ZeqNetwork()
{
    ZEQ_LOG(u"Cleaning up...");
    NetRoleBase::detachSlot(this);
    emulatedQueue.clear();
    queuedBytes = 0;
    queuedBytesBySender.clear();
    ZEQ_LOG(u"Done.");
}

UString ZeqNetwork::getWSAErrorString(int32_t code)
{
    const WsaErrorName* end = std::end(WSA_ERROR_NAMES);
    // Finds the first row whose code is not below the one asked for, which need not be equal:
    // 10012 lands on the row of 10013, and a code above 11031 lands on the end. Both then go to
    // the log and the empty string.
    const WsaErrorName* it = std::lower_bound(std::begin(WSA_ERROR_NAMES), end, code,
                                              [](const WsaErrorName& e, int32_t c) { return e.code < c; });
    if (it != end && it->code == code) return it->name;
    ZEQ_LOG(u"Unknown WSA error: %08x", static_cast<unsigned>(code));
    return UString();
}

UString ZeqNetwork::getSocketErrorText(int32_t code)
{
    return utf8ToWide(platform::socketErrorText(code));
}

double ZeqNetwork::engineTime()
{
    // Without a time keeper every call gives 0, so lists once read never age and queued datagrams
    // never expire.
    return zeq && zeq->pTimeKeeper ? zeq->pTimeKeeper->getTime() : 0.0;
}

void ZeqNetwork::setInterfaceLister(InterfaceLister lister)
{
    interfaceLister = std::move(lister);
    interfaces.clear();
    // A negative time makes the next look-up read through the new lister, whatever the clock says.
    interfacesRead = -1.0;
}

// The reference is to the cached list itself, whose contents a later call may replace; take it
// afresh instead of keeping it or its elements across calls.
const std::vector<platform::InterfaceAddress>& ZeqNetwork::interfaceAddresses()
{
    const double now = engineTime();
    // A list read at 12.0 serves until 17.0. A clock that went back, say to 3.0, also forces a
    // read, since otherwise the old list would stay until the clock caught up.
    if (interfacesRead < 0.0 || now >= interfacesRead + INTERFACE_LIST_AGE || now < interfacesRead) {
        interfaces = interfaceLister ? interfaceLister() : std::vector<platform::InterfaceAddress>();
        interfacesRead = now;
    }
    return interfaces;
}

const std::vector<platform::InterfaceAddress>& ZeqNetwork::engineInterfaces()
{
    // Static, so that the reference returned without a service stays valid.
    static const std::vector<platform::InterfaceAddress> none;
    return zeq && zeq->pZeqNetwork ? zeq->pZeqNetwork->interfaceAddresses() : none;
}

void ZeqNetwork::setNeighbourLister(NeighbourLister lister)
{
    neighbourLister = std::move(lister);
    resolvedNeighbours.clear();
    neighboursRead = -1.0;
}

void ZeqNetwork::setNeighbourReader(platform::NeighbourWatcher::Reader reader)
{
    // leavesAtOnce prefers a lister to the watcher, so a lister left in place would keep the new
    // reader from being used.
    setNeighbourLister(nullptr);
    // latestNeighbours hands the reader over only when it makes a watcher; dropping the present
    // one makes the next look-up build another with the new reader.
    neighbourWatcher.reset();
    neighbourReader = std::move(reader);
    neighbourList.reset();
    bNeighbourFailureLogged = bNeighbourCutLogged = false;
}

// The pointer stays good while neighbourList shares the list, that is until a later call puts a
// newer one there or setNeighbourReader clears it. It is null while the watcher has no list to
// give.
const platform::NeighbourList* ZeqNetwork::latestNeighbours()
{
    if (!neighbourWatcher) neighbourWatcher = std::make_unique<platform::NeighbourWatcher>(neighbourReader);
    std::shared_ptr<const platform::NeighbourList> latest = neighbourWatcher->latest(NEIGHBOUR_LIST_AGE);
    // Comparing the pointers means each newly seen list is examined for logging once, however many
    // look-ups share it.
    if (latest && latest != neighbourList) {
        if (!latest->failure.empty() && !bNeighbourFailureLogged)
            ZEQ_LOG(u"Cannot read the system's neighbour table: %s; every neighbour counts as unresolved.",
                    utf8ToWide(latest->failure).c_str());
        if (latest->bCut && !bNeighbourCutLogged)
            ZEQ_LOG(u"The system's neighbour table holds more than %d entries; the neighbours past them count as "
                    u"unresolved.",
                    static_cast<int>(platform::MAX_NEIGHBOURS));
        // The flags follow the newest list, so a run of failed reads logs one line, and a failure
        // after a good read logs again.
        bNeighbourFailureLogged = !latest->failure.empty();
        bNeighbourCutLogged = latest->bCut;
    }
    neighbourList = std::move(latest);
    return neighbourList.get();
}

namespace
{

// The first interface (loopback's aside) whose network holds the address; null when none does.
const platform::InterfaceAddress* linkOf(const NetAddress& address,
                                         const std::vector<platform::InterfaceAddress>& interfaces)
{
    const uint32_t a = address.hostAddress();
    // Two addresses share a network when they agree in the bits of the netmask: under a /24 mask,
    // hosts 10 and 77 with the same first three bytes do. A mask of 0 is passed over because it
    // would match every address, and a full mask because it leaves no room for a neighbour.
    const auto it = std::find_if(interfaces.begin(), interfaces.end(), [a](const platform::InterfaceAddress& i) {
        return i.netmask != 0 && i.netmask != 0xFFFFFFFFu && !i.bLoopback &&
               (i.address >> 24) != (NetAddress::LOCALHOST >> 24) && (a & i.netmask) == (i.address & i.netmask);
    });
    return it != interfaces.end() ? &*it : nullptr;
}

} // namespace

bool ZeqNetwork::isOnLink(const NetAddress& address, const std::vector<platform::InterfaceAddress>& interfaces)
{
    return linkOf(address, interfaces) != nullptr;
}

uint32_t ZeqNetwork::linkBroadcast(const NetAddress& address, const std::vector<platform::InterfaceAddress>& interfaces)
{
    // A network of one or two addresses has no broadcast address.
    const platform::InterfaceAddress* link = linkOf(address, interfaces);
    // The largest mask accepted is 0xFFFFFFFC, a /30 with two host bits; the values above it that
    // are valid masks are /31 and /32.
    if (!link || link->netmask > 0xFFFFFFFCu) return 0;
    // Setting every host bit gives the broadcast address: for a /24 the inverted mask is 0xFF, so
    // the last byte becomes 255.
    return (link->address & link->netmask) | ~link->netmask;
}

bool ZeqNetwork::engineIsBehindRouter(const NetAddress& address)
{
    const std::vector<platform::InterfaceAddress>& own = engineInterfaces();
    // The service is tested explicitly because engineInterfaces gives an empty list without one,
    // and by an empty list every address outside loopback would seem to be behind a router.
    return zeq && zeq->pZeqNetwork && !isThisMachine(address, own) && !isOnLink(address, own);
}

bool ZeqNetwork::leavesAtOnce(const NetAddress& address)
{
    const std::vector<platform::InterfaceAddress>& own = interfaceAddresses();
    // Tested before the networks: this machine's own address also lies on its own link and would
    // otherwise be looked up among the neighbours.
    if (isThisMachine(address, own)) return true;
    const uint32_t a = address.hostAddress();
    // Behind a router a datagram goes to the router, whose address is resolved.
    if (!isOnLink(address, own)) return true;
    if (!neighbourLister) {
        const platform::NeighbourList* list = latestNeighbours();
        // Until the watcher has a list this is false, so a neighbour counts as unresolved rather
        // than being guessed at.
        return list && std::binary_search(list->addresses.begin(), list->addresses.end(), a);
    }
    const double now = engineTime();
    if (neighboursRead < 0.0 || now >= neighboursRead + NEIGHBOUR_LIST_AGE || now < neighboursRead) {
        resolvedNeighbours = neighbourLister();
        // The look-up below halves the list, which needs ascending order; a lister may return its
        // addresses in any order.
        std::sort(resolvedNeighbours.begin(), resolvedNeighbours.end());
        neighboursRead = now;
    }
    return std::binary_search(resolvedNeighbours.begin(), resolvedNeighbours.end(), a);
}

bool ZeqNetwork::engineLeavesAtOnce(const NetAddress& address)
{
    return zeq && zeq->pZeqNetwork && zeq->pZeqNetwork->leavesAtOnce(address);
}

bool ZeqNetwork::isThisMachine(const NetAddress& address, const std::vector<platform::InterfaceAddress>& interfaces)
{
    const uint32_t a = address.hostAddress();
    if ((a >> 24) == (NetAddress::LOCALHOST >> 24)) return true;
    for (const platform::InterfaceAddress& i : interfaces) {
        // An interface without an address holds 0, which must not make the address 0 count as this
        // machine.
        if (i.address != 0 && i.address == a) return true;
        // The system delivers the whole network of an address of the loopback device to this machine,
        // as it does 127.0.0.0/8: nothing from there comes from another machine.
        if (i.bLoopback && i.netmask != 0 && (a & i.netmask) == (i.address & i.netmask)) return true;
    }
    return false;
}

bool ZeqNetwork::isBroadcastOrMulticast(const NetAddress& address,
                                        const std::vector<platform::InterfaceAddress>& interfaces)
{
    const uint32_t a = address.hostAddress();
    // Multicast groups are the addresses whose top four bits are 1110, which is 0xE. These and the
    // all-ones address need no interface list.
    if (a == NetAddress::BROADCAST || (a >> 28) == 0xE) return true;
    for (const platform::InterfaceAddress& i : interfaces) {
        // A network of one or two addresses (/31, /32) has no broadcast address.
        if (i.address == 0 || i.netmask > 0xFFFFFFFCu) continue;
        const uint32_t network = i.address & i.netmask;
        // On a /24 network, both the host byte 255 and the host byte 0 count as broadcasts.
        if (a == (network | ~i.netmask) || a == network) return true;
    }
    return false;
}

bool ZeqNetwork::isOneEndpoint(const NetAddress& address, const std::vector<platform::InterfaceAddress>& interfaces)
{
    // The first byte is tested rather than the whole address, which rules out the entire 0/8
    // block.
    return address.hostPort() != 0 && (address.hostAddress() >> 24) != 0 &&
           !isBroadcastOrMulticast(address, interfaces);
}

uint64_t ZeqNetwork::senderKey(const NetAddress& from)
{
    // The address takes bits 16 to 47 and the port the low 16, so different endpoints never share
    // a key: address 0x7F000001 with port 5 gives 0x7F0000010005. The address is widened before
    // the shift, as 32 bits would lose its upper half.
    return static_cast<uint64_t>(from.hostAddress()) << 16 | from.hostPort();
}

size_t ZeqNetwork::emulatedBytesFrom(const NetAddress& from) const
{
    // Looked up with find, since indexing would add an entry for every endpoint merely asked
    // about.
    const auto it = queuedBytesBySender.find(senderKey(from));
    return it == queuedBytesBySender.end() ? 0 : it->second;
}

// Erasing from a deque invalidates the iterators held by the caller, so a loop must go on from the
// one returned, which is the datagram after the one removed.
std::deque<EmulatedPacket>::iterator ZeqNetwork::discard(std::deque<EmulatedPacket>::iterator it)
{
    // The size has to be taken off both totals before the buffer is moved to the spares, after
    // which it can no longer be relied on.
    queuedBytes -= it->data.size();
    const auto sender = it->bHeldBySender ? queuedBytesBySender.find(senderKey(it->from)) : queuedBytesBySender.end();
    if (sender != queuedBytesBySender.end()) {
        // The subtraction is capped at what is recorded, because an unsigned count below zero
        // would wrap to a huge one.
        sender->second -= std::min(sender->second, it->data.size());
        // Entries that reach zero are removed, so the map does not keep every endpoint that ever
        // sent.
        if (sender->second == 0) queuedBytesBySender.erase(sender);
    }
    if (spareBuffers.size() < MAX_SPARE_BUFFERS && it->data.capacity() <= MAX_SPARE_CAPACITY)
        spareBuffers.push_back(std::move(it->data));
    return emulatedQueue.erase(it);
}

void ZeqNetwork::sendEmulatedPacket(const void* data, int32_t length, const NetAddress& from, const NetAddress& to)
{
    ZEQ_ASSERT(length >= 0 && (data != nullptr || length == 0));
    size_t size = static_cast<size_t>(length);
    // A datagram larger than the whole byte allowance could never be queued beside anything else.
    if (size > MAX_EMULATED_BYTES) {
        ZEQ_LOG(u"Dropped an emulated datagram of %d bytes for %s.", length, to.toString().c_str());
        return;
    }
    bool bDropped = false;
    // Drops from the front until both limits hold. With 33,553,432 bytes queued, a datagram of
    // 1,400 passes the limit of 33,554,432 by 400, so the oldest goes. The size test above ensures
    // that the newcomer fits once the queue is empty.
    while (!emulatedQueue.empty() &&
           (emulatedQueue.size() >= MAX_EMULATED_PACKETS || queuedBytes + size > MAX_EMULATED_BYTES)) {
        discard(emulatedQueue.begin());
        bDropped = true;
    }
    if (bDropped && !bOverflowing) {
        ZEQ_LOG(u"Emulated network queue is full; dropping its oldest datagrams.");
    }
    // A send that had to drop nothing ends the overflow, and the next one that drops is logged
    // again.
    bOverflowing = bDropped;

    EmulatedPacket packet;
    if (!spareBuffers.empty()) {
        packet.data = std::move(spareBuffers.back());
        spareBuffers.pop_back();
    }
    // Replaces whatever a reused buffer held and sets its size to this datagram's, while keeping
    // its capacity.
    packet.data.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    packet.from = from;
    packet.to = to;
    packet.length = length;
    packet.time = engineTime();
    // Decided once and stored: the interface list may change while the datagram waits, and discard
    // must subtract from the sender exactly when this send added. Multicast is tested first
    // because the broadcast test would also be true for it, whereas here it counts against its
    // sender.
    packet.bHeldBySender = (to.hostAddress() >> 28) == 0xE || !isBroadcastOrMulticast(to, interfaceAddresses());
    queuedBytes += size;
    if (packet.bHeldBySender) queuedBytesBySender[senderKey(from)] += size;
    emulatedQueue.push_back(std::move(packet));
}

bool ZeqNetwork::receiveEmulatedPacket(SocketAddressIPv4& sender, void* buffer, int32_t capacity, int32_t& length,
                                       const NetAddress& own, uint32_t* destination)
{
    double now = engineTime();
    // Expiry goes through the whole queue, whoever the datagrams are for, so those that nobody
    // collects leave as soon as any endpoint asks. One queued at 10.0 can still be delivered at
    // 11.0 and is dropped after that.
    for (auto it = emulatedQueue.begin(); it != emulatedQueue.end();) {
        it = now > it->time + EMULATED_EXPIRY ? discard(it) : it + 1;
    }
    // A search of the local network reaches a game on its port: a datagram to a broadcast address
    // of this machine's networks (a multicast group has no members here) goes to one endpoint on
    // that port, the first that asks.
    const auto isBroadcastToOwn = [&](const NetAddress& to) {
        return to.hostPort() == own.hostPort() && (to.hostAddress() >> 28) != 0xE &&
               isBroadcastOrMulticast(to, interfaceAddresses());
    };
    // Exact and broadcast matches rank equally; the one nearest the front, sent first, is taken.
    for (auto it = emulatedQueue.begin(); it != emulatedQueue.end(); ++it) {
        if (!(it->to == own) && !isBroadcastToOwn(it->to)) continue;
        sender = it->from;
        if (destination) *destination = it->to.hostAddress();
        // The receiver's buffer is the limit, whatever the sender queued.
        length = std::clamp(it->length, 0, std::max(capacity, 0));
        // A datagram of 1,400 bytes read into 512 gives 512, and the rest is lost because the
        // whole datagram is discarded below. With nothing to copy the buffer is not touched.
        if (length > 0) std::memcpy(buffer, it->data.data(), static_cast<size_t>(length));
        // This invalidates the iterator, so the sender and destination are copied out beforehand
        // and the loop is left at once.
        discard(it);
        return true;
    }
    return false;
}

void ZeqNetwork::flushEmulatedPackets(const NetAddress& address)
{
    for (auto it = emulatedQueue.begin(); it != emulatedQueue.end();) {
        // Address and port must both match, so broadcasts that this endpoint might have taken stay
        // queued for others on the port.
        it = it->to == address ? discard(it) : it + 1;
    }
    ZEQ_LOG(u"Flushed packets for %s, queue length is now %d.", address.toString().c_str(),
            static_cast<int>(emulatedQueue.size()));
}
