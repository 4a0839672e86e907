// The cutscene placeholder.
#include "game/frontend/ingame/CutscenePlaceholderContext.h"

#include "engine/media/audio/SoundStream.h"
#include "game/frontend/gui/TransitionRings.h"
#include "game/shell/ContextManager.h"
#include "game/shell/Global.h"
#include "game/shell/ResourceLookup.h"
#include "game/shell/Starfield.h"

namespace
{

// The frame in which the scene's clock reaches the moment.
bool reaches(double time, double dt, double moment)
{
    return time >= moment && time - dt < moment;
}

} // namespace

CutscenePlaceholderContext::CutscenePlaceholderContext()
{
    // The interlude decides about skipping (not while the chat strip is open).
    bCloseOnInput = false;
    soundtrack = dynamic_cast<SoundStream*>(findOptionalResource(u"musicTheme"));
    backdrop->addChild(new Starfield(false));
}

void CutscenePlaceholderContext::tickContents(double time, double dt)
{
    if (reaches(time, dt, CAPTION_TIME)) setCaption(u"BETA VERSION|Cutscene unavailable", 3.0);
    if (reaches(time, dt, WIPE_TIME) && global && global->contextManager && global->contextManager->transitionRings)
        global->contextManager->transitionRings->targetCoverage = 1.0f;
    if (reaches(time, dt, CLOSE_TIME)) bDone = true;
    ZeqBase::tick(time, dt);
}
