// The leaves of an object's property tree, in the order its record is written.
#include "tools/level/LevelTextRecord.h"

#include "engine/core/object/ChildIterator.h"

namespace leveltext
{

void collectLeaves(PropertyContainer* container, const std::string& prefix, std::vector<Leaf>& out)
{
    int index = 0;
    for (ChildIterator it(container); !it.bDone; it.next(), ++index) {
        auto* property = it.get<Property>();
        // As the record is written: these never travel in a file.
        if (property->flags & (PROP_NO_NETWORK | PROP_NO_OBJECTPACKET)) continue;
        // A call's arguments have no names: they go by their place (resizeTerrain.0).
        const std::string name = property->name.empty() ? std::to_string(index) : wideToUtf8(property->name);
        const std::string path = (prefix.empty() ? "" : prefix + ".") + name;
        if (auto* group = dynamic_cast<PropertyContainer*>(property))
            collectLeaves(group, path, out);
        else
            out.push_back({path, property});
    }
}

} // namespace leveltext
