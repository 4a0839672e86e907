// An array of fixed-size elements (floats, V3 vectors) owned by the object through a pointer and
// counted by a 32-bit variable. The count is not part of the array's stream form: the object
// declares an int property bound to the same count before the array. The array's bytes follow as
// they are; a reader allocates the array (new[], the object deletes it with delete[]), and only
// after checking that count elements fit in what remains of the packet.
#pragma once

#include "engine/core/properties/Property.h"
#include "engine/core/stream/Packet.h"
#include "engine/core/system/ErrorManager.h"
#include "engine/core/text/V3.h"

#include <type_traits>

class PropertyArrayBase : public Property
{
    ZEQ_DECLARE_CLASS();

public:
    PropertyArrayBase(const UString& name, int32_t flags);
};

template <class T> struct PropertyArrayElement;
template <> struct PropertyArrayElement<float> {
    static constexpr const char* NAME = "float";
};
template <> struct PropertyArrayElement<V3> {
    static constexpr const char* NAME = "V3";
};

template <class T> class PropertyArray : public PropertyArrayBase
{
    static_assert(std::is_trivially_copyable_v<T>);

public:
    PropertyArray(const UString& name, int32_t flags, T*& array, int32_t& count)
        : PropertyArrayBase(name, flags), arrayPointer(&array), countPointer(&count)
    {
    }

    void netSerializeProperty(Packet& packet) override
    {
        constexpr int32_t ELEMENT = static_cast<int32_t>(sizeof(T));
        int32_t count = *countPointer;
        if (packet.isWriting()) {
            ZEQ_ASSERT(count >= 0 && count <= INT32_MAX / ELEMENT && (count == 0 || *arrayPointer));
            packet.doBytes(*arrayPointer, count * ELEMENT);
            return;
        }
        // Data that fills an array twice is damaged; the count read before no longer describes
        // the old elements, so they go and the object is left with none.
        const bool bFilled = *arrayPointer != nullptr;
        if (bFilled) {
            delete[] * arrayPointer;
            *arrayPointer = nullptr;
        }
        if (bFilled || packet.hasReadError() || count < 0 || count > packet.remaining() / ELEMENT) {
            // The count came from the same damaged data; leave no count without its elements.
            packet.setReadError();
            *countPointer = 0;
            return;
        }
        *arrayPointer = new T[static_cast<size_t>(count)];
        packet.doBytes(*arrayPointer, count * ELEMENT);
    }

    UString getValueString() override { return formatString(u"array[%d]", *countPointer); }

    T** arrayPointer;
    int32_t* countPointer;
};
