// Language selection.
#include "game/frontend/gui/ContextLanguageSelect.h"

#include "engine/core/system/Log.h"
#include "engine/core/system/PlatformUtils.h"
#include "engine/core/system/ZeqServices.h"
#include "engine/language/Language.h"

bool ContextLanguageSelect::isLanguageAllowed(int language)
{
    const UString& mask = zeq->languageMask;
    return mask.empty() || (size_t(language) < mask.size() && mask[size_t(language)] == u'1');
}

int ContextLanguageSelect::autodetectLanguage()
{
    const UString code = getUserLanguageCode();
    ZEQ_LOG(u"Trying to autodetect system language '%s'...", code.c_str());
    int first = -1;
    for (int k = 0; k < LANGUAGE_MAX; ++k) {
        if (!isLanguageAllowed(k)) continue;
        if (first < 0) first = k;
        if (code == zeq->pLanguage->getStringOfLanguage(k, STR_LANGUAGEISOCODE)) {
            ZEQ_LOG(u"Found match.");
            return k;
        }
    }
    ZEQ_LOG(u"Not found.");
    return first < 0 ? 0 : first;
}
