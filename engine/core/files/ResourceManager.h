// The engine-wide directory of loaded resources by name, and back from a resource to its name
// so that resources can travel as names in packets and property texts. It refers to the
// resources; the game's loader owns them.
#pragma once

#include "engine/core/object/ClassRecord.h"
#include "engine/core/text/UString.h"

#include <cstdint>
#include <unordered_map>

class ZeqBase;

class ResourceManager
{
    ZEQ_DECLARE_ROOT_CLASS(ResourceManager);

    ResourceManager();
    virtual ~ResourceManager();

    // The name must be new: adding a name twice is a fatal assertion.
    void addResource(ZeqBase* resource, const UString& name);
    // The resource under the exact name; when there is none, fatal with `bFatal`, else null.
    ZeqBase* find(bool bFatal, const UString& name) const;
    template <class T> T* find(bool bFatal, const UString& name) const { return static_cast<T*>(find(bFatal, name)); }
    // The name a resource was added under; empty for null and for anything never added.
    UString findName(const ZeqBase* resource) const;

    std::unordered_map<UString, ZeqBase*> map;
    std::unordered_map<const ZeqBase*, UString> reverseMap;
    int32_t resourceCount = 0;
};
