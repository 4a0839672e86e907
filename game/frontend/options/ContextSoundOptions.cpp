// The sound page.
#include "game/frontend/options/ContextSoundOptions.h"

#include "engine/language/LanguageStringId.h"
#include "game/frontend/gui/MenuCheckbox.h"
#include "game/frontend/gui/MenuChoice.h"
#include "game/frontend/gui/MenuSpinner.h"
#include "game/shell/Global.h"

// Binds the audio settings to the configuration through pointers, so the items edit it directly,
// and applies the whole configuration when the page closes.
ContextSoundOptions::ContextSoundOptions() : ContextOptionsPage(menuText(STR_SOUND))
{
    if (global) {
        GameConfiguration& c = global->configuration;
        add(new MenuChoice(V3(VALUE_X, row(2), 0.0f), &c.soundQuality, 0, 2, STR_ENUMSOUNDQUALITY0,
                           menuText(STR_SOUNDQUALITY), menuText(STR_SOUNDQUALITYHINT)));
        // Both volumes are whole steps from 0 to VOLUME_MAX, 24.
        add(new MenuVolumeBar(V3(VALUE_X, row(1), 0.0f), &c.soundVolume, 0, VOLUME_MAX, menuText(STR_SOUNDVOLUME),
                              UString()));
        add(new MenuVolumeBar(V3(VALUE_X, row(0), 0.0f), &c.musicVolume, 0, VOLUME_MAX, menuText(STR_MUSICVOLUME),
                              UString()));
        add(new MenuCheckbox(V3(BOX_X, row(-1), 0.0f), &c.bInGameMusic, menuText(STR_INGAMEMUSIC),
                             menuText(STR_INGAMEMUSICHINT)));
        // Uses a different box class from the in-game music switch above: muting is heard at once,
        // without waiting for the page to close.
        add(new MenuConfigCheckbox(V3(BOX_X, row(-2), 0.0f), &c.bMuteAudio, menuText(STR_MUTEAUDIO),
                                   menuText(STR_MUTEAUDIOHINT)));
    }
    addBackButton();
}

void ContextSoundOptions::onDeactivate(bool bClosing)
{
    ContextMenu::onDeactivate(bClosing);
    // The -1, -1 pair leaves the video mode as it is, as on the advanced page. A deactivation that
    // isn't a close applies nothing.
    if (bClosing && global) global->applyConfiguration(-1, -1);
}
