// Effect groups and the stock images' lookups.
#include "engine/media/effects/EffectGroup.h"

#include "engine/core/files/ResourceManager.h"
#include "engine/core/system/ErrorManager.h"
#include "engine/core/system/ZeqServices.h"
#include "engine/media/images/Skin.h"
#include "engine/media/images/Texture.h"

// Keeps a group alive while it has a live piece, and finds the stock images by name. The pieces
// tick before the check, so a group ends in the same tick as its last piece, and one without
// pieces ends at its first tick.
void EffectGroup::tick(double time, double dt)
{
    ZeqBase::tick(time, dt);
    if (!hasLiveChild(this)) bDead = true;
}

bool hasLiveChild(const ZeqBase* object)
{
    // A dead child can still be linked here, so an empty list is not the test.
    for (const BasicLink* child = object->firstChild; child; child = child->next)
        if (!child->bDead) return true;
    return false;
}

namespace
{

ZeqBase* findEffectResource(const UString& name)
{
    ZEQ_ASSERT(zeq && zeq->pResourceManager);
    return zeq->pResourceManager->find(true, name);
}

} // namespace

Skin* findEffectSkin(const UString& name)
{
    ZeqBase* resource = findEffectResource(name);
    // The manager returns the common base class; the cast gives null for a resource of another
    // kind, which is then reported by name.
    Skin* skin = dynamic_cast<Skin*>(resource);
    if (!skin) ZEQ_ERROR(u"Resource '%s' is not a skin.", name.c_str());
    return skin;
}

Texture* findEffectSkinSet(const UString& name)
{
    ZeqBase* resource = findEffectResource(name);
    Texture* texture = dynamic_cast<Texture*>(resource);
    if (!texture) ZEQ_ERROR(u"Resource '%s' is not a texture.", name.c_str());
    return texture;
}
