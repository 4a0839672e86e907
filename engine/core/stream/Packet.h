// Packet: the engine's one binary stream. Datagrams, command streams, saved games, level files and
// object clones are all written and read through it. Every primitive is one symmetric operation on a
// variable: a writing packet appends the value at the cursor, a reading packet fills the variable.
//
// Stream forms (fixed-width values little-endian; nothing in the stream names or delimits a field):
//   int32     4 bytes as they are
//   varuint   7 bits a byte, lowest group first, bit 7 set when another byte follows; 1 to 5 bytes
//   varint    first byte: bit 7 more, bit 6 sign, bits 0-5 low magnitude bits; then the magnitude
//             shifted right by 6 in varuint groups; sign-magnitude, not zigzag
//   float16   bit 15 sign, bits 10-14 exponent e, bits 0-9 fraction f: 2^(e-15) * (1 + f/1024);
//             exponent 31 is ordinary (up to 131008), no subnormals, fraction truncated, 0000 = 0.0
//   float32   4 bytes IEEE 754 single
//   bits      a bit byte is inserted where a bit finds no open one; later bits fill it (bit 0 first)
//             wherever the cursor has moved since, so 8 scattered bits cost one byte
//   string    varuint byte count n (n < 1024), then n UTF-8 bytes each XOR STRING_MASK
//   address   IPv4 address as a host-order int32 (so last octet first), then the port as 2 bytes
//   class     varuint index in the name-sorted class array; with PACKET_FILEFORM the int32 class id
//   object    varuint object id, 0 for none (ObjectPacket writes object graphs instead)
//   resource  string: the resource's name, "" for none
//
// Reading is safe against any bytes: a primitive that would pass the end of the data, meets a
// malformed value or a name that resolves to nothing sets the sticky read error, yields zero, empty
// or null, and from then on every read yields zero without touching the data. Callers that read
// outside data check hasReadError() once and reject the input. Writing past the capacity is a
// programming error and fatal.
#pragma once

#include "engine/core/object/ZeqBase.h"
#include "engine/core/text/UString.h"
#include "engine/core/text/V3.h"

#include <cstdint>

class ClassRecord;
class Node;
class ResourceManager;

// Packet flags.
inline constexpr int32_t PACKET_NETWORK = 1;  // network packet: properties flagged PROP_NO_NETWORK are left out
inline constexpr int32_t PACKET_OBJECTS = 2;  // object packet: properties flagged PROP_NO_OBJECTPACKET are left out
inline constexpr int32_t PACKET_FILEFORM = 4; // class ids instead of indices, and a check marker after every object

// The operating system's IPv4 socket address, 16 bytes, so that networking can hand it to socket
// calls unchanged. Port and address are in network byte order.
struct SocketAddressIPv4 {
    uint16_t family = 2; // AF_INET
    uint16_t port = 0;
    uint32_t address = 0;
    uint8_t zero[8] = {};

    uint32_t hostAddress() const;
    uint16_t hostPort() const;
    void setHostAddress(uint32_t value);
    void setHostPort(uint16_t value);
};
static_assert(sizeof(SocketAddressIPv4) == 16);

// A ZeqBase like every engine object, but not a registered class: it answers ZeqBase's record.
class Packet : public ZeqBase
{
public:
    static constexpr int32_t DEFAULT_CAPACITY = 0x40000;
    static constexpr int32_t BUFFERSIZE = 1024; // strings hold fewer UTF-8 bytes than this
    static constexpr uint8_t STRING_MASK = 0xA7;
    // Object trees that readers build stay within this depth, so that nothing that walks a tree
    // by recursion (ticking, drawing, destruction) can run out of stack on damaged data.
    static constexpr int MAX_TREE_DEPTH = 1000;

    // A writing packet of `size` bytes, or DEFAULT_CAPACITY when size is negative. It never grows.
    explicit Packet(int32_t flags = 0, int32_t size = -1);
    // A reading packet over a copy of `count` outside bytes (a datagram, a file, a saved game).
    Packet(int32_t flags, const void* data, int32_t count);
    ~Packet() override;
    Packet(const Packet&) = delete;
    Packet& operator=(const Packet&) = delete;

    // Once, on a writing packet: read back what was written, from the start.
    void rewindToRead();
    // For a packet whose owner filled the buffer itself: read all `capacity` bytes from the start.
    void rewindToReadAll();
    // For a packet used again and again (a connection's receive buffer, a header being built):
    // read the first n bytes afresh, or write from the start; both forget any read error.
    void resetToRead(int32_t n);
    void resetToWrite();

    int32_t getLength() const { return bWriting ? offset() : size; }
    int32_t remaining() const { return size - offset(); }
    bool hasBytesLeft(int32_t n) const { return n <= remaining(); }
    int32_t offset() const { return static_cast<int32_t>(cursor - buffer); }
    bool isWriting() const { return bWriting; }
    bool isReading() const { return !bWriting; }

    bool hasReadError() const { return bReadError; }
    // Marks the data as unusable; every later read yields zero. For readers above the primitives
    // (object serialisations, properties) that find a value they cannot accept.
    void setReadError();

    // Primitives.
    void doBytes(void* data, int32_t n);
    void doInt32(int32_t& value);
    void doInt32(uint32_t& value);
    void doVarInt(int32_t& value);
    // Any 32-bit pattern travels; the values callers use are 0 to 2,147,483,647.
    void doVarUInt(int32_t& value);
    void doVarUInt(uint32_t& value);
    void doFloat16(float& value);
    // A time or rate kept as a double but sent as a 16-bit float; a writer keeps the rounded value.
    void doHalfDouble(double& value);
    void doVector3Float16(V3& value);
    // The stream holds the value as a 32-bit float; a writer keeps the rounded value as well.
    void doFloat32(double& value);
    void doBit(uint8_t& byte, int bitNo);
    void doBits(uint8_t& byte, int count);
    void doBool(bool& value);
    // maxLength: -1 for no limit, else the most 16-bit units a read string may have.
    void doUString(UString& text, int32_t maxLength = -1);
    void doAddress(SocketAddressIPv4& value);
    // A class as its index in the sorted class array, or its id in the file form. A reader that
    // finds no such class yields null with the read error set.
    void doClassID(ClassRecord*& record);
    // An object reference: the object's id, resolved through the current network role. Returns
    // whether the id written or read is other than 0. An unknown id reads as an error.
    virtual bool doPointer2(ZeqBase*& object);
    // A resource as its name in the resource manager; "" for none. An unknown name reads as an error
    // unless findUnknownResource supplies one.
    void doResourcePointer2(ZeqBase*& resource);
    // A reader's stand-in for a resource name that the directory lacks; none by default.
    virtual ZeqBase* findUnknownResource(const UString& /*name*/) { return nullptr; }
    // Typed forms of the two references: a reader accepts only an object of the variable's class.
    template <class T> bool doPointer(T*& object)
    {
        ZeqBase* base = object;
        bool result = doPointer2(base);
        object = checkedAs<T>(base);
        return result && object;
    }
    template <class T> void doResourcePointer(T*& resource)
    {
        ZeqBase* base = resource;
        doResourcePointer2(base);
        resource = checkedAs<T>(base);
    }

    // Whole-packet operations. The new packets belong to the caller.
    Packet* extractSubPacket(int32_t n);
    Packet* concat(const Packet& other, int32_t otherOffset, int32_t n) const;
    // The same into a packet the caller already has (one of a pool, say), whose capacity must hold
    // the result: the next n bytes of this reading packet, or this packet's bytes then n of
    // `other`'s from `otherOffset`. A damaged length leaves `target` empty, with the read error.
    void extractSubPacketInto(Packet& target, int32_t n);
    void concatInto(Packet& target, const Packet& other, int32_t otherOffset, int32_t n) const;
    void appendTo(Packet& target);
    void copyHeaderTo(Packet& other) const;
    // CRC-32 of `count` bytes from `from`; a negative count means the whole length from 0.
    uint32_t calcCRC32(int32_t from = 0, int32_t count = -1) const;

    const uint8_t* data() const { return buffer; }
    uint8_t* data() { return buffer; }

    // The 16-bit word of a float, and back (exposed for tests and tools).
    static uint16_t floatToHalf(float value);
    static float halfToFloat(uint16_t word);

    int32_t flags = 0;
    bool bWriting = true;
    Node* sender = nullptr;
    SocketAddressIPv4 address;
    // A received datagram's destination address (host byte order): this machine's own, or a
    // broadcast address for a datagram sent to a whole network; 0 when unknown.
    uint32_t destination = 0;
    double time = 0.0;
    int32_t sequence = -1;
    bool bMoreFragments = false;
    // Set only in the packet that reads level files: pointer properties are references there.
    bool bFromFile = false;
    // Set by whoever copies an object tree inside this process (writer and reader alike): only
    // then may raw pointers travel as they are. Never set on data that left the process.
    bool bInProcessClone = false;
    // The directory resource references resolve in; null for the engine's.
    ResourceManager* pResources = nullptr;

    // Where the first read error arose: the offset it was found at, whether the data ended there,
    // and the property being read (a path such as "position.x"; empty outside properties).
    int32_t readErrorOffset = -1;
    bool bReadErrorTruncated = false;
    UString readErrorProperty;
    // Set once the innermost object of the error has been noted, so that the property path of an
    // object that holds it is not taken for the error's.
    bool bReadErrorPlaceKnown = false;

    uint8_t* bitByte = nullptr;
    uint8_t bitMask = 0;
    int32_t bitIndex = 0;
    int32_t capacity = 0;
    int32_t size = 0;
    uint8_t* buffer = nullptr;
    uint8_t* cursor = nullptr;

protected:
    template <class T> T* checkedAs(ZeqBase* object)
    {
        T* typed = dynamic_cast<T*>(object);
        if (object && !typed) setReadError();
        return typed;
    }
    // Bounds of one step: a writer must fit (fatal otherwise), a reader sets the read error.
    bool reserve(int32_t n);
    void clearBitState();
    void clearReadErrorPlace();

    bool bReadError = false;
};
