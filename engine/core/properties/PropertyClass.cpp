// Class construction properties.
#include "engine/core/properties/PropertyClass.h"

#include "engine/core/system/ErrorManager.h"

ZEQ_REGISTER_CLASS_NO_FACTORY(PropertyClass, PropertyContainer);

PropertyClass::PropertyClass(int32_t flags_, ClassRecord* record, const UString& name_)
    : PropertyContainer(name_, flags_)
{
    heldObject = record->create<ZeqBase>();
    PropertyContainer* all = heldObject->getProperties();
    Property* constructor = all->findConstructor();
    ZEQ_ASSERT_TEXT(constructor != nullptr, "constructor!=NULL");
    if (constructor == all) {
        addChild(all);
        return;
    }
    constructor->parent->removeChild(constructor);
    addChild(constructor);
    delete all;
}

PropertyClass::~PropertyClass()
{
    // The children stay bound to the held object's fields, but nothing uses them from here on.
    delete heldObject;
}
