// Class construction properties.
#include "engine/core/properties/PropertyClass.h"

#include "engine/core/system/ErrorManager.h"

#include <memory>

ZEQ_REGISTER_CLASS_NO_FACTORY(PropertyClass, PropertyContainer);

PropertyClass::PropertyClass(int32_t flags_, ClassRecord* record, const UString& name_)
    : PropertyContainer(name_, flags_)
{
    // Owned here until the check passes: a fatal error may return to a caller (tests do).
    std::unique_ptr<ZeqBase> object(record->create<ZeqBase>());
    std::unique_ptr<PropertyContainer> all(object->getProperties());
    Property* constructor = all->findConstructor();
    ZEQ_ASSERT_TEXT(constructor != nullptr, "constructor!=NULL");
    heldObject = object.release();
    if (constructor == all.get()) {
        addChild(all.release());
        return;
    }
    constructor->parent->removeChild(constructor);
    addChild(constructor);
}

PropertyClass::~PropertyClass()
{
    // The children stay bound to the held object's fields, but nothing uses them from here on.
    delete heldObject;
}
