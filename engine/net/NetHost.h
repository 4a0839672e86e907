// The transport under every network role: one UDP endpoint (`NetConnection`), one `Node` per remote
// peer, and two kinds of datagram.
//
// Special datagrams carry the handshake and are sent once, never resent:
//   u32 marker 0xFEFDFCFB, u32 type, then by type
//   0 connect request  string product (<= 32 chars), float32 version, string name (<= 16 chars)
//   1 accept           string product, float32 version, u32 server's host id, u32 id given to the client
//   2 refusal          string text
//   3 disconnect       u32 sender's host id, then u8 why (0 the sender's game ends, 1 the sender
//                      drops the receiver); without that byte it means 0, and a reader that knows only
//                      the id ignores it
//
// Normal datagrams carry one fragment (at most 512 bytes) of a message:
//   u32 sender's host id, varuint sequence (1 for the first to a node), the bit byte (bit 0 more
//   fragments follow), varuint ack (highest sequence received in order), then entries, each opened
//   by the next bit of the same bit byte: 0 resend request (varuint sequence), 1 block (varuint n,
//   u32 CRC-32 of the n bytes, the n bytes). This host writes at most one request, in the first
//   fragment of a message, and exactly one block per datagram.
//
// Everything received is outside input: a short, truncated or malformed datagram is ignored and
// counted in `malformedDatagrams`; handshake answers are taken only by a client without a server
// and only from the address it asked; a peer past a node's memory bounds is dropped with one log
// line. Hooks are called from `service`; a subclass that wants `onDisconnect` for the peers still
// connected when it goes away calls `disconnectAll` in its own destructor.
#pragma once

#include "engine/core/object/ZeqBase.h"
#include "engine/core/stream/Packet.h"
#include "engine/core/text/UString.h"
#include "engine/net/NetAddress.h"

#include <cstdint>

class NetConnection;
class Node;

class NetHost : public ZeqBase
{
public:
    static constexpr uint32_t MARKER = 0xFEFDFCFB;
    enum SpecialType : uint32_t { CONNECT_REQUEST = 0, ACCEPT = 1, REFUSAL = 2, DISCONNECT_NOTIFY = 3 };
    // Why a disconnect notify is sent: the byte after the sender's id.
    enum NotifyReason : uint8_t { NOTIFY_LEFT = 0, NOTIFY_DROPPED = 1 };
    // How a link ended; the node carries it into onDisconnect (`Node::linkEnd`).
    enum LinkEnd : int32_t {
        LINK_CLOSED = 0,       // this host ended it: it goes away, or it drops the peer
        LINK_PEER_LEFT = 1,    // the peer said that its game ends
        LINK_PEER_DROPPED = 2, // the peer said that it drops this host
        LINK_LOST = 3,         // nothing heard, or nothing acknowledged, for the time-out
    };
    static constexpr int32_t MAX_FRAGMENT = 512;
    static constexpr int32_t MAX_PRODUCT_LENGTH = 32;
    static constexpr int32_t MAX_NAME_LENGTH = 16;
    // Longest refusal text passed on; longer ones are cut.
    static constexpr int32_t MAX_REFUSAL_LENGTH = 256;
    static constexpr int32_t GAME_PLAYBACK = 4;
    // Resend requests read from one datagram at most; a datagram with more is malformed.
    static constexpr int32_t MAX_REQUESTS = 16;
    // Datagrams taken from the connection in one service call at most.
    static constexpr int32_t MAX_DATAGRAMS_PER_SERVICE = 4096;

    NetHost(int32_t gameType, bool isServer, const UString& productString, double versionNumber,
            const UString& localName);
    // Tells every peer, then deletes the nodes, the waiting messages and an owned connection.
    ~NetHost() override;

    // Hooks, in the order the roles override them.
    virtual void onConnect(Node* node) {}
    virtual void onDisconnect(Node* node) {}
    virtual void onMessage(Packet& message) {}
    virtual void onFailure(UString text) {}
    virtual void flush() {}
    virtual void servicePacket(Packet* p);

    // Once per network tick: receives, delivers complete messages in order, drops silent peers.
    void service();
    // Sends a message (only read) in fragments to one node, or to every node in order.
    void sendPacket(const Packet& message, Node* node);
    void sendPacketToAll(const Packet& message);
    // A connect request to the server; accepts and refusals are then taken from that address only
    // (from any address when it is the broadcast address).
    void sendConnectRequest(const NetAddress& serverAddress);

    Node* findNode(uint32_t id) const;
    // The node of that id whose IPv4 address is the given one's (port ignored); null address: any.
    Node* findNodeFrom(uint32_t id, const NetAddress* from) const;
    Node* findNodeByAddress(const NetAddress& a) const;
    int32_t getNumNodes() const;
    bool isFull() const { return getNumNodes() >= maxNodes; }
    bool isServer() const { return bServer; }
    bool isClient() const { return !bServer; }
    Node* firstNode() const;

    // Drops a node, telling the peer first when `notify` that it is dropped; its waiting messages
    // go with it.
    void disconnectNode(Node* node, bool notify);
    // Tells every peer that this host's game ends and drops them all.
    void disconnectAll();

    // Internal steps, public for the transport's tests.
    void sendFragment(const Packet& message, Node* node, int32_t offset, int32_t length);
    void sendAccept(Node* node);
    void sendRefusal(const NetAddress& to, const UString& text);
    void sendDisconnectNotify(Node* node, uint8_t reason = NOTIFY_LEFT);
    Node* createNode(const Packet& p, const UString& requestedName);
    bool isNameInUse(const UString& name) const;
    void serviceInPacketSpecial(Packet* p);
    void serviceInPacketNormal(Packet* p, uint32_t id);
    // Seconds of engine time.
    static double engineTime();
    // Fragment size of a message of n bytes.
    static int32_t fragmentSize(int32_t n) { return n / (n / MAX_FRAGMENT + 1) + 1; }

    NetConnection* connection = nullptr;
    bool ownsConnection = false;
    uint32_t hostUID = 0;
    int32_t gameType;
    ZeqBase nodes;
    int32_t maxNodes = 0;
    double timeout = 10.0;
    ZeqBase inQready;
    Packet outPacket{PACKET_NETWORK, 0x40000};
    UString productString;
    double versionNumber;
    UString localName;
    // Where our connect requests went; 0.0.0.0:0 before the first.
    NetAddress serverAddress;
    bool bHasServerAddress = false;
    // Datagrams ignored because they were truncated or malformed.
    int32_t malformedDatagrams = 0;

protected:
    // The text of a language id in the current language, or the English text without a table.
    static UString text(int32_t id, const UChar* english);

private:
    bool bServer;
    // A game log line on the console: role tag, function, message.
    void consoleLine(const char* function, const UString& message) const;
    // Sends a built special datagram once.
    void sendSpecial(Packet& p, const NetAddress& to);
    // Whether a handshake answer may be taken from `from`.
    bool isAnswerFromServer(const NetAddress& from) const;
    void dropMessagesOf(Node* node);
    // onDisconnect with the node's link end, then the node and its waiting messages go.
    void endLink(Node* node, int32_t linkEnd);
    void dropPeer(Node* node, const UString& reason, int32_t linkEnd = LINK_CLOSED);
    void malformed() { ++malformedDatagrams; }
};
