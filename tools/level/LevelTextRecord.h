// A record as the level text shows it: an object's fields by path, the leaves of its property
// tree. The printer, the parser and the file's writer all walk objects through it.
#pragma once

#include "engine/core/properties/PropertyContainer.h"
#include "game/level/model/EditorObject.h"

#include <memory>
#include <string>
#include <vector>

namespace leveltext
{

// A field of a record as the text shows it.
struct Leaf {
    std::string path;
    Property* property;
};

void collectLeaves(PropertyContainer* container, const std::string& prefix, std::vector<Leaf>& out);

// The properties of an object, kept alive with the container they came from.
struct Record {
    explicit Record(ZeqBase* object) : container(object->getProperties())
    {
        collectLeaves(container.get(), "", leaves);
        const bool bEditor = dynamic_cast<EditorObject*>(object) != nullptr;
        // An editor object's UID is the line's name.
        if (bEditor) std::erase_if(leaves, [](const Leaf& leaf) { return leaf.path == "editorObjectUID"; });
    }
    Leaf* find(const std::string& path)
    {
        for (Leaf& leaf : leaves)
            if (leaf.path == path) return &leaf;
        return nullptr;
    }
    std::unique_ptr<PropertyContainer> container;
    std::vector<Leaf> leaves;
};

inline bool isResource(const Property* p)
{
    return (p->flags & PROP_RESOURCE) != 0;
}

} // namespace leveltext
