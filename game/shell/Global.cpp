// The game's global object: start-up, configuration, saving.
#include "game/shell/Global.h"

#include "engine/core/files/FileManager.h"
#include "engine/core/files/ResourceManager.h"
#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/system/AppIdentity.h"
#include "engine/core/system/ErrorManager.h"
#include "engine/core/system/Log.h"
#include "engine/core/system/TimeKeeper.h"
#include "engine/media/audio/ZeqAudio.h"
#include "engine/media/fonts/FontQuad.h"
#include "engine/media/graphics/Context.h"
#include "engine/media/graphics/ZeqGraphics.h"
#include "engine/media/images/Skin.h"
#include "engine/media/images/Texture.h"
#include "engine/runtime/Console.h"
#include "engine/runtime/Zeq.h"
#include "game/frontend/editorgui/GUItheme.h"
#include "game/frontend/startup/ContextBackground.h"
#include "game/frontend/startup/ContextIntro.h"
#include "game/frontend/startup/SplashScreens.h"
#include "game/shell/ContextManager.h"
#include "game/shell/Loader.h"
#include "platform/AudioLibrary.h"
#include "platform/Headless.h"
#include "platform/WebBrowser.h"

#include <algorithm>

Global* global = nullptr;

Global::Global()
    : canOpenExitAddress([](const UString& address) { return platform::canOpenWebAddress(wideToUtf8(address)); })
{
    profiles.onProfileChanged = [this] { newHighScoreIndex = -1; };
}

Global::~Global()
{
    profiles.onProfileChanged = nullptr;
    delete background;
    background = nullptr;
    delete foreground;
    foreground = nullptr;
    delete themeStandard;
    themeStandard = nullptr;
    delete themeMinimal;
    themeMinimal = nullptr;
    delete contextManager;
    contextManager = nullptr;
    delete resourceHolder;
    resourceHolder = nullptr;
}

UString Global::getDataFileName()
{
    return getGameName() + u".dat";
}

UString Global::getDataFilePath()
{
    return getProgramFolder() + getDataFileName();
}

UString Global::getNetLogFileName()
{
    return u"crash." + getGameName() + u".net";
}

UString Global::getNetLogFilePath()
{
    return getUserDataFolder() + getNetLogFileName();
}

void Global::initPreLoader()
{
    RuntimeClassManager* m = RuntimeClassManager::getInstance();
    m->sortClasses();
    ZEQ_ASSERT(!m->bBadClasses);
    if (zeq && !zeq->bRelease && zeq->pConsole) {
        for (size_t i = 0; i < m->classArray.size(); ++i) {
            const ClassRecord* record = m->classArray[i];
            zeq->pConsole->print(u"%d (%08x): %s", static_cast<int>(i), record->classId, record->name.c_str());
        }
        zeq->pConsole->print(u"sizeof(bool)=%d", int(sizeof(bool)));
        zeq->pConsole->print(u"sizeof(GameConfiguration)=%d", int(GameConfiguration::RECORD_SIZE));
        zeq->pConsole->print(u"sizeof(HIGHSCOREENTRY)=%d", int(sizeof(HighScoreEntry)));
        zeq->pConsole->print(u"sizeof(ProfileData)=%d", int(sizeof(ProfileData)));
        zeq->pConsole->print(u"sizeof(ProfileManager)=%d", int(ProfileManager::RECORD_SIZE));
    }
    resourceHolder = new ZeqBase();
    if (zeq && zeq->pFileManager) {
        zeq->pFileManager->useWad(getDataFilePath());
        addTextureResource(Texture::createFromFile(u"gfx/gui/game/progressbar.tga", Texture::HALVE_TO_FIT),
                           u"gui-game-progressBar");
        addTextureResource(Texture::createFromFile(u"gfx/gui/game/mousepointer.tga", 0), u"mousePointer");
    }
    // Everything up to a player's game goes on in a window without the keyboard's focus: loading
    // and the window's real size, the first screens and the menus, and a network game's search and
    // join, so that copies started together on one desktop find each other. The matchmaking screen
    // pauses its game in play there (ContextNetManager).
    if (zeq) zeq->bRunWithoutFocus = true;
    contextManager = new ContextManager();
    contextManager->addChildContext(new Loader());
}

void Global::addTextureResource(Texture* texture, const UString& name)
{
    resourceHolder->addChild(texture);
    zeq->pResourceManager->addResource(texture, name);
    for (size_t i = 0; i < texture->skins.size(); ++i)
        zeq->pResourceManager->addResource(texture->skins[i], formatString(u"%s:%d", name.c_str(), int(i)));
}

namespace
{
struct FontPlan {
    const UChar* name;
    const UChar* sheetFolder;
    int32_t spaceWidth;
    int32_t letterSpacing;
    // Where the tops of the capitals and of the small letters lie in a glyph cell: composite
    // letters put their accents just above.
    int32_t uppercaseLine;
    int32_t lowercaseLine;
    // Empty cells of the glyph cache are transparent white, so filtering gives no dark fringes.
    bool bClearWhite;
    bool bUseCache;
    bool bScaleWithScreen;
};

// The glyph caches copy letters out of the sheets' images, so the sheets keep them.
constexpr int32_t FONT_SHEET_FLAGS = Texture::ALLOW_1024 | Texture::KEEP_SOURCE;

constexpr FontPlan FONT_PLANS[Global::FONT_COUNT] = {
    {u"fontTiny", u"font-tiny", 3, 1, 0, 0, true, true, true},
    {u"fontSmall", u"font-small", 3, 1, 2, 4, true, true, true},
    {u"fontSmallOutline", u"font-small-outline", 3, -1, 3, 5, false, true, true},
    {u"fontMedium", u"font-medium", 6, 1, 4, 9, true, true, false},
    {u"fontLarge", u"font-large", 12, -2, 9, 19, false, false, false},
};
} // namespace

void Global::createFonts()
{
    for (int f = 0; f < FONT_COUNT; ++f)
        createFont(f);
}

void Global::createFont(int f)
{
    if (!zeq || !zeq->pFileManager || !zeq->pResourceManager || f < 0 || f >= FONT_COUNT) return;
    FontQuad** members[] = {&fontTiny, &fontSmall, &fontSmallOutline, &fontMedium, &fontLarge};
    if (*members[f]) return;
    const FontPlan& plan = FONT_PLANS[f];
    auto* font = new FontQuad();
    font->spaceWidth = plan.spaceWidth;
    font->letterSpacing = plan.letterSpacing;
    font->fontUppercaseLineRaw = plan.uppercaseLine;
    font->fontLowercaseLineRaw = plan.lowercaseLine;
    font->bClearWhite = plan.bClearWhite;
    font->bUseCache = plan.bUseCache;
    if (f == 0) {
        // The tiny font: its code-page letters from 33 on, the GUI symbols from 0 and the editor's
        // marks from 128, each sheet placed directly.
        font->name = plan.name;
        struct Sheet {
            const UChar* file;
            const UChar* resource;
            uint16_t first;
            bool bDirect;
        };
        const Sheet sheets[] = {{u"gfx/font/1252/font-tiny-1.tga", u"fontTinyTex1", 33, false},
                                {u"gfx/font/font-tiny-GUIsymbols.tga", u"fontTinyGUIsymbolsTex", 0, true},
                                {u"gfx/font/font-tiny-editorsymbols.tga", u"fontTinyEditorSymbolsTex", 128, true}};
        for (const Sheet& sheet : sheets) {
            auto* texture = zeq->pResourceManager->find<Texture>(false, sheet.resource);
            if (!texture && zeq->pFileManager->fileExists(sheet.file)) {
                texture = Texture::createFromFile(sheet.file, FONT_SHEET_FLAGS);
                addTextureResource(texture, sheet.resource);
            }
            if (texture) font->addSourceTexture(texture, sheet.first, sheet.bDirect);
        }
    } else {
        // Every numbered sheet of the font, registered as "<font>Tex1", 2, ...
        const UString sheetName = UString(plan.name) + u"Tex";
        // The loader registers the sheets of the language's code page; only without it are they
        // read here.
        const bool bLoaded = zeq->pResourceManager->find(false, formatString(u"%s1", sheetName.c_str()));
        for (int n = 1; !bLoaded; ++n) {
            const UString file = formatString(u"gfx/font/1252/%s-%d.tga", plan.sheetFolder, n);
            if (!zeq->pFileManager->fileExists(file)) break;
            addTextureResource(Texture::createFromFile(file, FONT_SHEET_FLAGS),
                               formatString(u"%s%d", sheetName.c_str(), n));
        }
        font->loadSheets(sheetName);
        font->name = plan.name;
        font->setupCodePage();
        font->onLoaded();
    }
    if (plan.bScaleWithScreen) font->setScaleWithScreen();
    font->createFontCache();
    resourceHolder->addChild(font);
    zeq->pResourceManager->addResource(font, plan.name);
    *members[f] = font;
}

void Global::initPostLoader()
{
    themeStandard = new GUIthemeStandard();
    themeMinimal = new GUIthemeMinimal();
    background = new ContextBackground();
    foreground = new Context();

    createFirstScreens();

    // The start-up screens go on top of the first screens, so they show first, the last made
    // first. A game opened by a test switch goes without them.
    if (showsStartUpScreens()) {
        contextManager->addChildContext(new ContextIntro());
        contextManager->addChildContext(buildLogoSplashContext());
        ResourceManager* resources = zeq ? zeq->pResourceManager : nullptr;
        for (int n = 10; n >= 1; --n) {
            auto* splash = resources ? resources->find<Texture>(false, formatString(u"splashLogo%d", n)) : nullptr;
            if (splash && !splash->skins.empty())
                contextManager->addChildContext(buildSplashLogoScreen(splash->skins[0]));
        }
    }
    const double seconds = zeq && zeq->pTimeKeeper ? zeq->pTimeKeeper->getPhysicalTime() : 0.0;
    ZEQ_LOG(u"Global initialization complete at t=%.3lf sec.", seconds);
}

void Global::applyConfiguration(int width, int height)
{
    const GameConfiguration& c = configuration;
    if (zeq) {
        zeq->timer.period = 1.0 / double(std::max(c.maximumFps, 1));
        zeq->timer.fastForward = testSwitches.gameTimeFactor(platform::isHeadless());
        const double now = zeq->pTimeKeeper ? zeq->pTimeKeeper->getPhysicalTime() : 0.0;
        zeq->timer.lastTime = now;
        zeq->timer.previousTime = now;
    }
    static constexpr int32_t FREQUENCIES[] = {11025, 22050, 44100};
    if (zeq && zeq->pZeqAudio) zeq->pZeqAudio->frequency = FREQUENCIES[std::clamp(c.soundQuality, 0, 2)];
    uint32_t sampleVolume = 0, musicVolume = 0;
    if (!c.bMuteAudio) {
        sampleVolume = uint32_t(double(c.soundVolume) / 24.0 * 10000.0);
        musicVolume = uint32_t(double(c.musicVolume) / 24.0 * 10000.0);
    }
    BASS_SetConfig(BASS_CONFIG_GVOL_SAMPLE, sampleVolume);
    BASS_SetConfig(BASS_CONFIG_GVOL_STREAM, musicVolume);
    BASS_SetConfig(BASS_CONFIG_GVOL_MUSIC, musicVolume);
    if (ZeqGraphics* g = zeq ? zeq->pZeqGraphics : nullptr) {
        g->changePresentationParameters(width, height, c.bFullScreen, c.bLetterbox, c.bBilinearFilter, c.bVSync);
        g->bHighDetail = c.detail >= 1;
    }
}

void Global::saveUserData()
{
    ZEQ_LOG(u"Saving.");
    profiles.save();
    configuration.save();
    if (Zeq* engine = Zeq::get()) engine->saveConfiguration();
}
