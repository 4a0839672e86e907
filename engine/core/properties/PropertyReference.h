// A pointer property bound to an ObjectRef: it shows and serialises a copy of the reference's
// target and, whenever a pointer is set through it (reading included), re-binds the reference.
#pragma once

#include "engine/core/object/ObjectRef.h"
#include "engine/core/properties/PropertyPointer.h"

class PropertyReferenceBase : public PropertyPointer
{
    ZEQ_DECLARE_CLASS();

public:
    template <class T>
    PropertyReferenceBase(const UString& name, int32_t flags, T*& copy, ClassRecord* pointee)
        : PropertyPointer(name, flags, copy, pointee)
    {
    }
};

template <class T> class PropertyReference : public PropertyReferenceBase
{
public:
    PropertyReference(const UString& name, int32_t flags, ObjectRef& reference, ClassRecord* pointee = T::staticClass())
        : PropertyReferenceBase(name, flags, copy, pointee), copy(dynamic_cast<T*>(reference.get())),
          boundRef(&reference)
    {
    }

    void setPointer(ZeqBase* object) override
    {
        PropertyPointer::setPointer(object);
        boundRef->set(copy);
    }

    T* copy;
    ObjectRef* boundRef;
};
