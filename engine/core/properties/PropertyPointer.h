// A pointer to an object of a given class. In a network packet it travels as the object's id, in an
// object packet as the object graph, with PROP_RESOURCE as a resource name, and with
// PROP_RAW_POINTER as the pointer itself, but only inside an object clone made within this process.
// A reader accepts only an object of the pointee's class (or one derived from it); anything else is
// damaged data.
#pragma once

#include "engine/core/object/ClassRecord.h"
#include "engine/core/properties/Property.h"

class PropertyPointer : public Property
{
    ZEQ_DECLARE_CLASS();

public:
    // Bound to a pointer variable of any class below ZeqBase.
    template <class T>
    PropertyPointer(const UString& name, int32_t flags, T*& variable, ClassRecord* pointee)
        : PropertyPointer(name, flags, static_cast<void*>(&variable), pointee, &loadAs<T>, &storeAs<T>, &fitsAs<T>)
    {
    }

    void netSerializeProperty(Packet& packet) override;
    // The resource name, else the address in hexadecimal, or "NULL".
    UString getValueString() override;
    // A resource name, or a hexadecimal address of a live object of the pointee's class, or 0.
    void setValueString(const UString& text) override;
    // "name:ClassUID", or "name:NULL".
    UString getDescription() override;

    ZeqBase* getPointer() const { return load(value); }
    // Stores into the bound variable; a reference property also re-binds its reference.
    virtual void setPointer(ZeqBase* object);
    // Null, or an object of the pointee's class that the bound variable can hold.
    bool accepts(ZeqBase* object) const;

    void* value;
    ClassRecord* pointeeClass;

protected:
    using Load = ZeqBase* (*)(void* variable);
    using Store = void (*)(void* variable, ZeqBase* object);
    using Fits = bool (*)(ZeqBase* object);
    PropertyPointer(const UString& name, int32_t flags, void* variable, ClassRecord* pointee, Load load, Store store,
                    Fits fits);

    template <class T> static ZeqBase* loadAs(void* variable) { return *static_cast<T**>(variable); }
    template <class T> static void storeAs(void* variable, ZeqBase* object)
    {
        *static_cast<T**>(variable) = dynamic_cast<T*>(object);
    }
    template <class T> static bool fitsAs(ZeqBase* object) { return !object || dynamic_cast<T*>(object); }

    Load load;
    Store store;
    Fits fits;
};
