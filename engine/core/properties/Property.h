// A property: a named, typed view of one field of an object, saying how the field travels in a
// packet and how it reads and writes as text for the level editor's property inspector. Objects
// declare their properties into a fresh container whenever one is needed (ZeqBase::getProperties);
// a property never owns the variable it is bound to and must not outlive the object.
#pragma once

#include "engine/core/object/ZeqBase.h"
#include "engine/core/text/UString.h"

#include <cstdint>

class Packet;

// Property flags.
inline constexpr int32_t PROP_NO_NETWORK = 0x1;      // never serialised by a container; skipped in network packets
inline constexpr int32_t PROP_NO_OBJECTPACKET = 0x2; // never serialised by a container; skipped in object packets
inline constexpr int32_t PROP_HALF = 0x4;            // floats and doubles travel as 16-bit floats
inline constexpr int32_t PROP_READONLY = 0x8;        // the inspector shows but does not edit it
inline constexpr int32_t PROP_CONSTRUCTOR = 0x10;    // the description of the class's construct call
inline constexpr int32_t PROP_RESOURCE = 0x20;       // a pointer travels as a resource name
inline constexpr int32_t PROP_UNSIGNED = 0x40;       // an int travels as an unsigned variable-length integer
inline constexpr int32_t PROP_HIDDEN = 0x80;         // left out of the inspector
inline constexpr int32_t PROP_RAW_POINTER = 0x100;   // a pointer travels as it is inside an in-process object clone
inline constexpr int32_t PROP_WHEN_WRITING = 0x200;  // serialised by a container only while writing
inline constexpr int32_t PROP_WHEN_READING = 0x400;  // serialised by a container only while reading

class Property : public ZeqBase
{
    ZEQ_DECLARE_CLASS();

public:
    Property(const UString& name, int32_t flags);
    ~Property() override;

    // A property tree serialised as an object: skipped when its flags share bit 1 or 2 with the
    // packet's, otherwise the children's netSerialize. No value travels this way.
    void netSerialize(Packet& packet) override;
    // The value's own stream form; the only way values reach a packet (through a container).
    virtual void netSerializeProperty(Packet& packet) {}
    virtual UString getValueString() { return UString(); }
    // Text that does not parse leaves the variable unchanged.
    virtual void setValueString(const UString& text) {}
    // "name:value".
    virtual UString getDescription();

    UString getName() const { return name; }

    int32_t flags;
    UString name;

protected:
    // "%.9lf" without trailing zeros, keeping one digit after the point: 1.5, 2.0, 0.100000001.
    static UString formatReal(double value);
};
