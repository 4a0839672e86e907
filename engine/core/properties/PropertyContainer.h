// A property without a value of its own whose children are properties, in declaration order:
// an object's whole property tree, a group of fields, the arguments of a remote call. Serialising
// a container writes its children one after the other with no name, type or count: writer and
// reader stay in step only by declaring the same properties in the same order.
#pragma once

#include "engine/core/properties/Property.h"
#include "engine/core/properties/PropertyFloat.h"
#include "engine/core/properties/PropertyPointer.h"

class PropertyInt;
class PropertyBool;
class PropertyDouble;
class PropertyDWORD;
class PropertyUString;

class PropertyContainer : public Property
{
    ZEQ_DECLARE_CLASS();

public:
    PropertyContainer(const UString& name, int32_t flags);

    // Every live, enabled child except those flagged PROP_NO_NETWORK or PROP_NO_OBJECTPACKET
    // (whatever the packet), and those that only travel in the other direction.
    void netSerializeProperty(Packet& packet) override;
    // "..." with children, "(empty)" without.
    UString getValueString() override;
    // "name(a:1,b:2.0)".
    UString getDescription() override;

    // The PROP_CONSTRUCTOR property of the tree, depth first from the last child: the last
    // declared match wins, and a match inside a child wins over the child. Null when none.
    Property* findConstructor();
    // Deletes every property of the tree whose flags share a bit with the mask.
    void removeFlaggedProperties(int32_t mask);

    // Declaration shortcuts: each creates the property bound to the variable, appends it to the
    // container and returns it.
    static PropertyInt* addInt(int32_t& variable, PropertyContainer* container, UString name);
    static PropertyBool* addBool(bool& variable, PropertyContainer* container, UString name);
    static PropertyFloat* addFloat(float& variable, PropertyContainer* container, UString name);
    static PropertyFloat* addHalfFloat(float& variable, PropertyContainer* container, UString name);
    static PropertyDouble* addHalfDouble(double& variable, PropertyContainer* container, UString name);
    static PropertyDWORD* addDWORD(uint32_t& variable, PropertyContainer* container, UString name);
    static PropertyUString* addUString(UString& variable, PropertyContainer* container, UString name);
    // A container of that name holding "x" and "y" as half floats, bound to the two components.
    template <class Vector2>
    static PropertyContainer* addVector2(Vector2& variable, PropertyContainer* container, UString name)
    {
        auto* group = new PropertyContainer(name, 0);
        group->addChild(new PropertyFloat(u"x", PROP_HALF, variable.x));
        group->addChild(new PropertyFloat(u"y", PROP_HALF, variable.y));
        container->addChild(group);
        return group;
    }
    // A pointer to any class below ZeqBase, with that class as the pointee's class.
    template <class T> static PropertyPointer* addPointer(T*& variable, PropertyContainer* container, UString name)
    {
        auto* property = new PropertyPointer(name, 0, variable, T::staticClass());
        container->addChild(property);
        return property;
    }
};
