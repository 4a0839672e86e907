// The engine's network service: brings the socket layer up and down, names socket error codes for
// messages, holds the current network role (THEROLE) while the engine runs, knows this machine's
// addresses and the broadcast addresses of its networks, and carries the emulated local network,
// through which connections on 127.0.0.1 exchange datagrams in-process so that a server and its
// clients in one program talk without the operating system's network.
#pragma once

#include "engine/core/object/ClassRecord.h"
#include "engine/core/text/UString.h"
#include "engine/net/NetAddress.h"
#include "platform/NeighbourTable.h"
#include "platform/NetworkInterfaces.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

class MemoryIniFile;
class NetRoleBase;

// One datagram in transit on the emulated network.
struct EmulatedPacket {
    NetAddress from;
    NetAddress to;
    std::vector<uint8_t> data; // `length` bytes, a copy of what was sent
    int32_t length = 0;
    double time = 0.0; // engine time at which it was queued
    // Whether it counts in its sender's bytes: a datagram to one endpoint waits in the sender's
    // buffer until taken, one to a broadcast address leaves at once.
    bool bHeldBySender = true;
};

class ZeqNetwork
{
    ZEQ_DECLARE_ROOT_CLASS(ZeqNetwork);

public:
    // A datagram older than this (engine seconds) is never delivered.
    static constexpr double EMULATED_EXPIRY = 1.0;
    // Limits of the emulated queue: past either, the oldest datagrams make room for the new one,
    // so a sender that nobody reads cannot grow memory without limit.
    static constexpr size_t MAX_EMULATED_PACKETS = 4096;
    static constexpr size_t MAX_EMULATED_BYTES = 32u << 20;
    // Engine seconds for which the interface list is taken as it was read: addresses that an
    // interface gains or loses while the game runs count from then on.
    static constexpr double INTERFACE_LIST_AGE = 5.0;
    // Seconds of engine time after which the list of resolved neighbours is read again: a
    // newcomer's address is resolved by the time its request has been read.
    static constexpr double NEIGHBOUR_LIST_AGE = 0.25;

    // Starts with the engine's settings (section "ZeqNetwork").
    ZeqNetwork();
    // Starts with the given settings; tests and tools.
    explicit ZeqNetwork(MemoryIniFile& config);
    virtual ~ZeqNetwork();
    ZeqNetwork(const ZeqNetwork&) = delete;
    ZeqNetwork& operator=(const ZeqNetwork&) = delete;

    // The Winsock name of a socket error code ("WSAEWOULDBLOCK" for 10035); for a code outside
    // the table it logs the code and returns the empty string.
    static UString getWSAErrorString(int32_t code);
    // The same code in the operating system's own words ("Address already in use" for 10048), for
    // messages a player reads; the log keeps the Winsock name.
    static UString getSocketErrorText(int32_t code);

    // Queues a copy of the datagram for `to`.
    void sendEmulatedPacket(const void* data, int32_t length, const NetAddress& from, const NetAddress& to);
    // Drops what has expired, then hands over the oldest datagram addressed to exactly `own`
    // (address and port): its sender, at most `capacity` of its bytes into `buffer` and their
    // count, and, when asked, the address it was sent to (host byte order). False when nothing is
    // waiting for `own`. A datagram to a broadcast address of this machine's networks goes to the
    // first endpoint on its port that asks.
    bool receiveEmulatedPacket(SocketAddressIPv4& sender, void* buffer, int32_t capacity, int32_t& length,
                               const NetAddress& own, uint32_t* destination = nullptr);
    // Drops every datagram addressed to `address` (a connection going away).
    void flushEmulatedPackets(const NetAddress& address);

    // Where the interface list comes from: the system's, unless a test sets its own (which also
    // forgets the list read so far).
    using InterfaceLister = std::function<std::vector<platform::InterfaceAddress>()>;
    void setInterfaceLister(InterfaceLister lister);
    // This machine's interface addresses, read again once they are INTERFACE_LIST_AGE old.
    const std::vector<platform::InterfaceAddress>& interfaceAddresses();
    // Whether the address is this machine's: loopback (127.0.0.0/8), an interface's address, or one
    // of the network of an address of the loopback device.
    static bool isThisMachine(const NetAddress& address, const std::vector<platform::InterfaceAddress>& interfaces);
    // Whether the address reaches many hosts: 255.255.255.255, the broadcast address of a network
    // this machine is on (from each interface's netmask; also that network's own address, which
    // older systems take as a broadcast too), or a multicast group.
    static bool isBroadcastOrMulticast(const NetAddress& address,
                                       const std::vector<platform::InterfaceAddress>& interfaces);
    // Whether the address and port name one endpoint that a datagram may be sent to: never port 0,
    // an address of 0.0.0.0/8, a broadcast address or a multicast group. A datagram whose sender
    // is none of these gets no answer: an answer would fail to send, or reach a whole network.
    static bool isOneEndpoint(const NetAddress& address, const std::vector<platform::InterfaceAddress>& interfaces);
    // The interface list of the engine's network service, for the three above; empty without one.
    static const std::vector<platform::InterfaceAddress>& engineInterfaces();
    // Where the list of resolved neighbours comes from: the system's, read on the neighbour
    // watcher's thread, unless a test sets its own, which is called on the caller's thread when the
    // list has aged (setting one also forgets the list read so far).
    using NeighbourLister = std::function<std::vector<uint32_t>()>;
    void setNeighbourLister(NeighbourLister lister);
    // For tests: the watcher reads the table through `reader` instead of the system's (on its own
    // thread, as it reads the system's); a lister set before is forgotten.
    void setNeighbourReader(platform::NeighbourWatcher::Reader reader);
    // Whether a datagram to the address leaves at once instead of waiting in the sender's buffer
    // while the address is resolved: an address of this machine, one behind a router, or a
    // neighbour on a network of this machine's that the machine has resolved (the latest list the
    // watcher read, which reads again once it is NEIGHBOUR_LIST_AGE old; none until its first read
    // ends). A table that cannot be read is one line in the log, and every neighbour counts as not
    // resolved meanwhile. Every machine of a network resolves the host's address before it sends
    // to it, and the host learns the sender's from that: a newcomer's answers leave at once, while
    // answers to forged neighbours that nobody holds wait.
    bool leavesAtOnce(const NetAddress& address);
    // The same through the engine's network service; false without one.
    static bool engineLeavesAtOnce(const NetAddress& address);
    // Whether the address is on one of the networks of the interfaces (loopback's aside): a
    // neighbour, reached without a router.
    static bool isOnLink(const NetAddress& address, const std::vector<platform::InterfaceAddress>& interfaces);
    // The broadcast address (host order) of the network of an interface that the address is on
    // (loopback's aside, and networks of one or two addresses, which have none); 0 when none.
    static uint32_t linkBroadcast(const NetAddress& address, const std::vector<platform::InterfaceAddress>& interfaces);
    // Whether the address is neither this machine's nor a neighbour's, through the engine's
    // network service; false without one.
    static bool engineIsBehindRouter(const NetAddress& address);

    size_t emulatedQueueLength() const { return emulatedQueue.size(); }
    // The engine's running clock, which stamps and ages every datagram; 0 without a time keeper.
    static double engineTime();
    size_t emulatedQueueBytes() const { return queuedBytes; }
    // Bytes of the datagrams an endpoint sent to one endpoint that nobody has taken yet (nor the
    // queue dropped): on the emulated network what the system holds for a socket, as for an address
    // that nobody answers, which waits until it expires. A broadcast is not held.
    size_t emulatedBytesFrom(const NetAddress& from) const;

    // Connections on 127.0.0.1 use the emulated network; from the settings.
    bool bEmulateLocalhost = false;
    // THEROLE while the engine has this service; NetRoleBase::current() reads and writes it.
    NetRoleBase* currentRole = nullptr;
    // Next port handed to an emulated connection.
    uint16_t nextEmulatedPort = 1;

private:
    // Takes a datagram out of the queue, keeping its byte array for the next sends.
    std::deque<EmulatedPacket>::iterator discard(std::deque<EmulatedPacket>::iterator it);

    // In the order sent.
    std::deque<EmulatedPacket> emulatedQueue;
    size_t queuedBytes = 0;
    // Those bytes by sender (address and port in one key).
    std::unordered_map<uint64_t, size_t> queuedBytesBySender;
    static uint64_t senderKey(const NetAddress& from);
    std::vector<std::vector<uint8_t>> spareBuffers;
    // Set while the queue is dropping datagrams for room, so that an overflow is logged once.
    bool bOverflowing = false;
    InterfaceLister interfaceLister = platform::listInterfaceAddresses;
    std::vector<platform::InterfaceAddress> interfaces;
    // Engine time at which `interfaces` was read; below 0 before the first read.
    double interfacesRead = -1.0;
    // Set by tests only; the watcher reads the system's table otherwise.
    NeighbourLister neighbourLister;
    // The lister's list, sorted, and the engine time at which it was read (below 0 before the first
    // read).
    std::vector<uint32_t> resolvedNeighbours;
    double neighboursRead = -1.0;
    // Made at the first look-up; its thread stops with this service.
    std::unique_ptr<platform::NeighbourWatcher> neighbourWatcher;
    platform::NeighbourWatcher::Reader neighbourReader;
    // The watcher's list last looked at, and whether its failure or its cut has been logged (once
    // until a read succeeds whole again).
    std::shared_ptr<const platform::NeighbourList> neighbourList;
    bool bNeighbourFailureLogged = false;
    bool bNeighbourCutLogged = false;
    // The watcher's latest list, its failure or cut logged once.
    const platform::NeighbourList* latestNeighbours();
};
