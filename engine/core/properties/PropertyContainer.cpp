// Property containers: serialising, describing and pruning a property tree.
#include "engine/core/properties/PropertyContainer.h"

#include "engine/core/object/ChildIterator.h"
#include "engine/core/properties/PropertyBool.h"
#include "engine/core/properties/PropertyDWORD.h"
#include "engine/core/properties/PropertyDouble.h"
#include "engine/core/properties/PropertyInt.h"
#include "engine/core/properties/PropertyUString.h"
#include "engine/core/stream/Packet.h"

// Walks a tree of properties to serialise, describe, search and prune it, and offers shortcuts for
// declaring its leaves. A value travels from the bound variable through the child's
// netSerializeProperty into the packet, or back, and a nested container repeats the walk for its
// own children. The stream holds only the values, so child order and flags are the format:
// changing either on one side alone shifts whatever follows.
ZEQ_REGISTER_CLASS_NO_FACTORY(PropertyContainer, Property);

namespace
{

Property* findConstructorIn(Property* property)
{
    // Children are tried before the property's own flag. A null result from one child moves the
    // search on to the sibling declared before it.
    for (ChildIterator it(property, ITERATE_BACKWARDS); !it.bDone; it.next())
        if (Property* found = findConstructorIn(it.get<Property>())) return found;
    return (property->flags & PROP_CONSTRUCTOR) ? property : nullptr;
}

} // namespace

PropertyContainer::PropertyContainer(const UString& name_, int32_t flags_) : Property(name_, flags_) {}

void PropertyContainer::netSerializeProperty(Packet& packet)
{
    for (ChildIterator it(this); !it.bDone; it.next()) {
        // Damaged data: nothing more is read, and the properties after it keep their values.
        if (packet.hasReadError() && packet.isReading()) return;
        Property* child = it.get<Property>();
        if (child->flags & (PROP_NO_NETWORK | PROP_NO_OBJECTPACKET)) continue;
        // Nothing in the stream marks a skipped property. What a write-only property puts there
        // must be taken up by a read-only one of the same stream form at the same place, or later
        // values come from the wrong bytes.
        if ((child->flags & PROP_WHEN_WRITING) && packet.isReading()) continue;
        if ((child->flags & PROP_WHEN_READING) && packet.isWriting()) continue;
        // For a nested container this call runs the same loop, so the error path grows on the way
        // out: a failing x inside pos is first recorded as "x", then by the outer loop as "pos.x".
        child->netSerializeProperty(packet);
        // The path of the property that met damaged data, innermost name first.
        if (packet.isReading() && packet.hasReadError() && !packet.bReadErrorPlaceKnown)
            packet.readErrorProperty =
                packet.readErrorProperty.empty() ? child->name : child->name + u"." + packet.readErrorProperty;
    }
}

UString PropertyContainer::getValueString()
{
    return firstChild ? u"..." : u"(empty)";
}

UString PropertyContainer::getDescription()
{
    UString text = name + u"(";
    for (ChildIterator it(this); !it.bDone; it.next()) {
        Property* child = it.get<Property>();
        // Judged by the list, not by what was shown: a skipped first child leaves a comma.
        if (child->prev) text += u",";
        text += child->getDescription();
    }
    return text + u")";
}

// The result still belongs to its parent and may be this container itself. PropertyClass tests for
// that case before it detaches the constructor, since a root has no parent to be removed from.
Property* PropertyContainer::findConstructor()
{
    return findConstructorIn(this);
}

void PropertyContainer::removeFlaggedProperties(int32_t mask)
{
    // Disabled children are pruned too, although serialising passes over them. Direct children go
    // first, so a flagged group is deleted as a whole before any group is entered. This
    // container's own flags are not tested.
    for (ChildIterator it(this, ITERATE_INCLUDE_DISABLED); !it.bDone; it.next()) {
        Property* child = it.get<Property>();
        if (child->flags & mask) child->netDelete();
    }
    for (ChildIterator it(this, ITERATE_INCLUDE_DISABLED); !it.bDone; it.next())
        if (auto* group = dynamic_cast<PropertyContainer*>(it.get<Property>())) group->removeFlaggedProperties(mask);
}

PropertyInt* PropertyContainer::addInt(int32_t& variable, PropertyContainer* container, UString name)
{
    auto* property = new PropertyInt(name, 0, variable);
    container->addChild(property);
    return property;
}

PropertyBool* PropertyContainer::addBool(bool& variable, PropertyContainer* container, UString name)
{
    auto* property = new PropertyBool(name, 0, variable);
    container->addChild(property);
    return property;
}

PropertyFloat* PropertyContainer::addFloat(float& variable, PropertyContainer* container, UString name)
{
    auto* property = new PropertyFloat(name, 0, variable);
    container->addChild(property);
    return property;
}

PropertyFloat* PropertyContainer::addHalfFloat(float& variable, PropertyContainer* container, UString name)
{
    // PROP_HALF selects doFloat16 in the property, so a reader gets the value only to 16-bit
    // precision.
    auto* property = new PropertyFloat(name, PROP_HALF, variable);
    container->addChild(property);
    return property;
}

PropertyDouble* PropertyContainer::addHalfDouble(double& variable, PropertyContainer* container, UString name)
{
    auto* property = new PropertyDouble(name, PROP_HALF, variable);
    container->addChild(property);
    return property;
}

PropertyDWORD* PropertyContainer::addDWORD(uint32_t& variable, PropertyContainer* container, UString name)
{
    auto* property = new PropertyDWORD(name, 0, variable);
    container->addChild(property);
    return property;
}

PropertyUString* PropertyContainer::addUString(UString& variable, PropertyContainer* container, UString name)
{
    auto* property = new PropertyUString(name, 0, variable);
    container->addChild(property);
    return property;
}
