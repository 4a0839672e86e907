// Effect groups and the stock images' lookups.
#include "engine/media/EffectGroup.h"

#include "engine/core/ErrorManager.h"
#include "engine/core/ResourceManager.h"
#include "engine/core/Zeq.h"
#include "engine/media/Skin.h"
#include "engine/media/Texture.h"

// Ends an effect group once it has no live child, and finds skins and textures by name for
// effects. The base tick runs first, so a child it marks dead already counts as gone.
void EffectGroup::tick(double time, double dt)
{
    ZeqBase::tick(time, dt);
    if (!hasLiveChild(this)) bDead = true;
}

bool hasLiveChild(const ZeqBase* object)
{
    // Dead children can still be linked, so a non-empty list alone proves nothing.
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
    // The cast gives null for a null resource as well as for another type, so both reach the
    // error.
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
