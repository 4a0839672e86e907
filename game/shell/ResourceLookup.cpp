// Lookups of resources that may be missing: one log line per missing name, then null.
#include "game/shell/ResourceLookup.h"

#include "engine/core/files/ResourceManager.h"
#include "engine/core/system/Log.h"
#include "engine/core/system/ZeqServices.h"
#include "engine/media/audio/Sound.h"
#include "engine/media/images/Skin.h"
#include "engine/media/images/Texture.h"

#include <set>

namespace
{
// Each start of the engine has its own resources and its own log, so its own list of names
// already reported.
std::set<UString>& reportedNames()
{
    static std::set<UString> names;
    static const ResourceManager* reportedFor = nullptr;
    const ResourceManager* current = zeq ? zeq->pResourceManager : nullptr;
    if (current != reportedFor) {
        names.clear();
        reportedFor = current;
    }
    return names;
}
} // namespace

ZeqBase* findOptionalResource(const UString& name)
{
    ZeqBase* found = (zeq && zeq->pResourceManager) ? zeq->pResourceManager->find(false, name) : nullptr;
    if (!found && reportedNames().insert(name).second) ZEQ_LOG(u"Could not find resource '%s'.", name.c_str());
    return found;
}

Skin* findOptionalSkin(const UString& name)
{
    return dynamic_cast<Skin*>(findOptionalResource(name));
}

Texture* findOptionalTexture(const UString& name)
{
    return dynamic_cast<Texture*>(findOptionalResource(name));
}

void playOptionalSound(const UString& name, float frequencyFactor)
{
    auto* sound = dynamic_cast<Sound*>(findOptionalResource(name));
    if (!sound) return;
    if (frequencyFactor > 0.0f)
        sound->playWithFrequency(frequencyFactor);
    else
        sound->play();
}
