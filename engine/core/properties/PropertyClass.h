// The construct call of a class as properties: an object of the class is made by its factory, and
// the PROP_CONSTRUCTOR property it declares becomes this container's only child, bound to that
// object's fields. The level editor shows, edits and sends these arguments.
#pragma once

#include "engine/core/properties/PropertyContainer.h"

class PropertyClass : public PropertyContainer
{
    ZEQ_DECLARE_CLASS();

public:
    // The class must have a factory and declare a PROP_CONSTRUCTOR property (fatal otherwise).
    PropertyClass(int32_t flags, ClassRecord* record, const UString& name);
    ~PropertyClass() override;

    void setValueString(const UString& text) override {}

    ZeqBase* heldObject = nullptr;
};
