// Resource directory by name.
#include "engine/core/files/ResourceManager.h"

#include "engine/core/system/ErrorManager.h"
#include "engine/core/system/Log.h"

// Keeps two hash maps in step, name to resource and resource to name, so a lookup in either
// direction needs no scan. Resources enter both maps through addResource, while find and findName
// only read them.
ZEQ_REGISTER_CLASS_NO_FACTORY(ResourceManager, ResourceManager);

ResourceManager::ResourceManager()
{
    ZEQ_LOG(u"Starting...");
}

ResourceManager::~ResourceManager()
{
    ZEQ_LOG(u"Destroying %d resources.", resourceCount);
}

void ResourceManager::addResource(ZeqBase* resource, const UString& name)
{
    if (map.find(name) != map.end())
        zeqAssertFailed("map.find(key)==map.end()", __PRETTY_FUNCTION__, __FILE__, __LINE__);
    map.emplace(name, resource);
    reverseMap.emplace(resource, name); // an object added twice keeps its first name
    // Counts names, not objects: one object added under two names counts twice here, while
    // reverseMap holds it once.
    ++resourceCount;
}

ZeqBase* ResourceManager::find(bool bFatal, const UString& name) const
{
    auto it = map.find(name);
    if (it != map.end()) return it->second;
    if (bFatal) ZEQ_ERROR(u"Could not find resource '%s'.", name.c_str());
    return nullptr;
}

UString ResourceManager::findName(const ZeqBase* resource) const
{
    if (!resource) return UString();
    auto it = reverseMap.find(resource);
    return it == reverseMap.end() ? UString() : it->second;
}
