// Pointer properties: the three stream forms of a pointer and its text forms.
#include "engine/core/properties/PropertyPointer.h"

#include "engine/core/files/ResourceManager.h"
#include "engine/core/stream/Packet.h"
#include "engine/core/system/ZeqServices.h"

// Moves an object pointer between its bound variable, a packet and the inspector's text. The
// variable's type is hidden behind the load, store and fits functions picked in the header's
// constructor template. Pointers that arrive from a packet or from typed text must pass accepts
// before setPointer stores them, while setPointer itself checks nothing.
ZEQ_REGISTER_CLASS_NO_FACTORY(PropertyPointer, Property);

namespace
{

ResourceManager* resources()
{
    return zeq ? zeq->pResourceManager : nullptr;
}

// The live object at an address typed into the inspector, or null: a typed number is never
// trusted as a pointer on its own.
ZeqBase* liveObjectAt(uintptr_t address)
{
    if (!zeq) return nullptr;
    // Addresses are compared as numbers along the list of objects, so the typed one is not
    // dereferenced to find out whether it is live.
    for (BasicLink* node = zeq->masterList.firstChild; node; node = node->next) {
        ZeqBase* object = static_cast<AllObjectsNode*>(node)->object;
        if (reinterpret_cast<uintptr_t>(object) == address) return object;
    }
    return nullptr;
}

} // namespace

PropertyPointer::PropertyPointer(const UString& name_, int32_t flags_, void* variable, ClassRecord* pointee, Load load_,
                                 Store store_, Fits fits_)
    : Property(name_, flags_), value(variable), pointeeClass(pointee), load(load_), store(store_), fits(fits_)
{
}

bool PropertyPointer::accepts(ZeqBase* object) const
{
    if (!object) return true;
    if (pointeeClass && !object->getClass()->isKindOf(pointeeClass)) return false;
    // The registered class alone is not enough: storeAs uses dynamic_cast and would quietly store
    // null if the variable's own type did not match.
    return fits(object);
}

void PropertyPointer::setPointer(ZeqBase* object)
{
    store(value, object);
}

void PropertyPointer::netSerializeProperty(Packet& packet)
{
    ZeqBase* object = getPointer();
    if (flags & PROP_RAW_POINTER) {
        // The pointer itself, full width, only where the bytes never leave this process.
        if ((packet.flags & PACKET_OBJECTS) && !packet.bFromFile && packet.bInProcessClone)
            packet.doBytes(&object, sizeof(object));
        else
            packet.doPointer2(object);
    } else if (flags & PROP_RESOURCE) {
        packet.doResourcePointer2(object);
    } else {
        packet.doPointer2(object);
    }
    // Only a reader is checked. The rejected object is replaced by null, so the variable does not
    // keep its old target after damaged data.
    if (packet.isReading() && !accepts(object)) {
        packet.setReadError();
        object = nullptr;
    }
    // Also runs when writing, where it stores the same pointer back. The call is virtual, so a
    // derived property's setPointer takes part in both directions.
    setPointer(object);
}

UString PropertyPointer::getValueString()
{
    ZeqBase* object = getPointer();
    UString resourceName = resources() ? resources()->findName(object) : UString();
    if (!resourceName.empty()) return resourceName;
    if (!object) return u"NULL";
    return formatString(u"%08lx", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(object)));
}

void PropertyPointer::setValueString(const UString& text)
{
    if (ResourceManager* manager = resources()) {
        // Names come before addresses: text such as "abc", which is also a hexadecimal number,
        // means the resource if one has that name. A resource of the wrong class ends the attempt
        // and leaves the pointer as it was.
        if (ZeqBase* resource = manager->find(false, text)) {
            if (accepts(resource)) setPointer(resource);
            return;
        }
    }
    unsigned long long address = 0;
    if (scanString(text.c_str(), u"%llx", &address) != 1) return;
    if (address == 0) {
        setPointer(nullptr);
        return;
    }
    // Small numbers are refused without a search; 0x10000 is the first one looked up.
    if (address <= 0xFFFF) return;
    ZeqBase* object = liveObjectAt(static_cast<uintptr_t>(address));
    if (object && accepts(object)) setPointer(object);
}

UString PropertyPointer::getDescription()
{
    ZeqBase* object = getPointer();
    if (!object) return formatString(u"%s:NULL", name.c_str());
    // The declared class is named, not the object's own: a pointer "target" declared for class
    // Foo, holding a derived object with UID 12, reads "target:Foo12".
    UString className = pointeeClass ? pointeeClass->getName() : UString();
    return formatString(u"%s:%s%d", name.c_str(), className.c_str(), object->objectUID);
}
