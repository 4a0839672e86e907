// A 32-bit enumeration with an optional table of names, one per value from 0 to enumCount - 1.
// It travels as a signed variable-length integer; the inspector shows the value's name.
#pragma once

#include "engine/core/properties/Property.h"
#include "engine/core/stream/Packet.h"

class PropertyEnumBase : public Property
{
    ZEQ_DECLARE_CLASS();

public:
    PropertyEnumBase(const UString& name, int32_t flags, int32_t count, const UChar* const* names);

    // The value as its number, whatever the bound variable's type.
    virtual int32_t getNumber() const { return 0; }
    // Stores any number, in range or not (a tool that rewrites files keeps what it read).
    virtual void setNumber(int32_t /*number*/) {}

    int32_t enumCount;
    const UChar* const* enumNames;
};

template <class E> class PropertyEnum : public PropertyEnumBase
{
    static_assert(sizeof(E) == 4, "enumeration properties bind 32-bit variables");

public:
    PropertyEnum(const UString& name, int32_t flags, E& variable, int32_t count, const UChar* const* names = nullptr)
        : PropertyEnumBase(name, flags, count, names), value(&variable)
    {
    }

    void netSerializeProperty(Packet& packet) override
    {
        int32_t number = packet.isWriting() ? static_cast<int32_t>(*value) : 0;
        packet.doVarInt(number);
        *value = static_cast<E>(number);
    }

    int32_t getNumber() const override { return static_cast<int32_t>(*value); }
    void setNumber(int32_t number) override { *value = static_cast<E>(number); }
    // The name only for a value inside the table; any other value shows as its number.
    UString getValueString() override
    {
        int32_t number = static_cast<int32_t>(*value);
        if (enumNames && number >= 0 && number < enumCount) return formatString(u"%s", enumNames[number]);
        return formatString(u"%d", number);
    }

    void setValueString(const UString& text) override
    {
        int parsed = 0;
        if (scanString(text.c_str(), u"%d", &parsed) == 1 && parsed >= 0 && parsed < enumCount)
            *value = static_cast<E>(parsed);
    }

    E* value;
};
