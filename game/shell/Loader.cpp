// The resource loader.
#include "game/shell/Loader.h"

#include "engine/core/files/FileManager.h"
#include "engine/core/files/MemoryFile.h"
#include "engine/core/files/ResourceManager.h"
#include "engine/core/system/ErrorManager.h"
#include "engine/core/system/Log.h"
#include "engine/core/system/TimeKeeper.h"
#include "engine/core/system/ZeqServices.h"
#include "engine/language/Language.h"
#include "engine/media/audio/Sound.h"
#include "engine/media/audio/SoundGroup.h"
#include "engine/media/audio/SoundStream.h"
#include "engine/media/audio/ZeqAudio.h"
#include "engine/media/graphics/ZeqGraphics.h"
#include "engine/media/images/Skin.h"
#include "engine/media/images/Texture.h"
#include "game/frontend/gui/ContextLanguageSelect.h"
#include "game/shell/ContextManager.h"
#include "game/shell/Global.h"
#include "game/shell/ProgressBar.h"

#include <chrono>

namespace
{
// The glyph caches copy letters out of the sheets' images, so the sheets keep them.
constexpr int32_t GLYPH_SHEET_FLAGS = Texture::HALVE_TO_FIT | Texture::ALLOW_1024 | Texture::KEEP_SOURCE;
// Seconds of loading per frame. It is checked between steps and not within one, so a single slow
// file can make a frame longer than this.
constexpr double FRAME_BUDGET = 0.25;

// Seconds on the steady clock, which does not jump when the system time is changed. Its starting
// point is arbitrary, so only differences between two readings mean anything, as in loadStuff's
// timing of the steps.
double wallClock()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The loader's own budget runs on the engine's physical clock where there is one, so that a
// scripted clock decides how many steps a frame takes.
double physicalTime()
{
    // Before the engine or its time keeper exists, the wall clock stands in, so the budget still
    // runs out.
    return (zeq && zeq->pTimeKeeper) ? zeq->pTimeKeeper->getPhysicalTime() : wallClock();
}

// Walks the text pair by pair and sets the origin anchors of the texture's skins. With
// "0:7;1:1;2:3;3:4" the first pass finds ';' at 3, cuts out "0:7", gives skin 0 anchor 7 and goes
// on at 4; skins 1, 2 and 3 then get 1, 3 and 4. "*:5" gives every skin anchor 5. The skin and the
// anchor are one digit each, so skins above 9 can only be reached through "*".
void applyAnchors(Texture* texture, const UChar* anchors)
{
    if (!anchors) return;
    UString text(anchors);
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(u';', start);
        // The last pair has no ';' after it, so it runs to the end of the text, and the next start
        // lies past the end and stops the loop.
        if (end == UString::npos) end = text.size();
        const UString pair = text.substr(start, end - start);
        const size_t colon = pair.find(u':');
        const int anchor = pair[colon + 1] - u'0';
        if (pair[0] == u'*') {
            for (Skin* skin : texture->skins)
                skin->setOriginAnchor(anchor);
        } else {
            const size_t index = size_t(pair[0] - u'0');
            // A pair for a skin that the texture does not have is passed over without a message.
            if (index < texture->skins.size()) texture->skins[index]->setOriginAnchor(anchor);
        }
        // Skips the separator as well.
        start = end + 1;
    }
}

} // namespace

// Needs `global` with its resource holder and the progress bar's texture, which
// Global::initPreLoader registers beforehand; that texture is in no step of the table. No step
// runs here: the constructor only asks loadStuff for the count, and the loading starts with the
// first tick.
Loader::Loader()
{
    ZEQ_LOG(u"Loading resources...");
    bDeleteWhenDone = true;
    bEscapeCloses = false;
    bShowPointer = false;
    bHideFrameRate = true;
    clearColour = 0xff000000u;
    auto* set = zeq->pResourceManager->find<Texture>(true, u"gui-game-progressBar");
    // Shown from the first step on, also while files are only checked and read on first use: a
    // slow disk or machine still takes a while, and a black screen looks like a hang.
    progressBar = new ProgressBar(set, 0, 1, false);
    addChild(progressBar);
    // Counting performs nothing and leaves `step` at 0, so the first real call begins with step 1.
    totalSteps = loadStuff(true);
}

void Loader::addResource(ZeqBase* object, const UString& name)
{
    // The holder becomes the parent and so the owner; the resource manager on the next line makes
    // the object findable by name. Both are needed: without the first nothing here would delete
    // the object, without the second no find() would reach it.
    global->resourceHolder->addChild(object);
    zeq->pResourceManager->addResource(object, name);
}

void Loader::addTextureResource(Texture* texture, const UString& name)
{
    // Only the texture goes to the holder. The skins are registered for lookup alone, since they
    // are reached through the texture's own list; a texture "hud" with four skins gives "hud" and
    // "hud:0" to "hud:3".
    addResource(texture, name);
    for (size_t i = 0; i < texture->skins.size(); ++i)
        zeq->pResourceManager->addResource(texture->skins[i], formatString(u"%s:%d", name.c_str(), int(i)));
}

// Collects sounds that are already registered, counting up from 1 until a name is missing. The
// members must therefore be loaded in earlier steps and numbered without a gap: "explosionMetal"
// finds "explosionMetal1" and "explosionMetal2", stops at 3 and does not see
// "explosionMetalLarge".
void Loader::soundGroupRes(const UString& groupName, const UString& baseName, double minInterval)
{
    auto* group = new SoundGroup(minInterval);
    addResource(group, groupName);
    int i = 0;
    while (auto* sound = zeq->pResourceManager->find<Sound>(false, formatString(u"%s%d", baseName.c_str(), i + 1))) {
        // The group's interval replaces the one the sound had, so it also holds for the sound when
        // it is used by its own name.
        sound->minInterval = minInterval;
        group->addSound(sound);
        ++i;
    }
    ZEQ_ASSERT_TEXT(i > 0, "i>0");
    ZEQ_LOG(u"Creating sound group '%s' (%d sounds).", groupName.c_str(), i);
}

// Loads sheets from the code page's own archive, then the shared table, then puts the main archive
// back. For "fontTinyTex", "font-tiny" and page 1252 the first file is
// "gfx/font/1252/font-tiny-1.tga", registered as "fontTinyTex1"; the extra sheets become
// "fontTinyTexExtra1" and so on. An empty code page is taken from the current language, so the
// language has to be set first, which step 419 does.
void Loader::fontRes(const UString& resourceName, const UString& folderPrefix, const UString& fontName,
                     const UString& codePageIn)
{
    FileManager* files = zeq->pFileManager;
    ResourceManager* resources = zeq->pResourceManager;
    UString codePage = codePageIn;
    if (codePage.empty()) codePage = zeq->pLanguage->getString(STR_LANGUAGECODEPAGE);
    // Each code page has an archive of its own, named after the data file with the page as its
    // ending. The sheets and the table below are looked up while it is in use.
    files->useWad(Global::getDataFilePath() + u"." + codePage);
    const struct {
        const UChar* file;
        const UChar* resource;
    } kinds[] = {{u"%sgfx/font/%s/%s-%d.tga", u"%s%d"}, {u"%sgfx/font/%s/extra-%s-%d.tga", u"%sExtra%d"}};
    for (const auto& kind : kinds) {
        for (int n = 1;; ++n) {
            const UString file = formatString(kind.file, folderPrefix.c_str(), codePage.c_str(), fontName.c_str(), n);
            // Sheets are numbered from 1 without gaps; the first missing number ends this kind.
            // Having no sheet at all is not an error at this point.
            if (!files->fileExists(file)) break;
            addResource(Texture::createFromFile(file, GLYPH_SHEET_FLAGS),
                        formatString(kind.resource, resourceName.c_str(), n));
        }
    }
    const UString tableName = codePage + u".codepointLUT";
    const UString tableFile =
        formatString(u"%sgfx/font/%s/%s.codepointLUT.bin", folderPrefix.c_str(), codePage.c_str(), codePage.c_str());
    // The table belongs to the code page and not to the font, so the first font of a page loads it
    // and the others find it already registered.
    if (!resources->find(false, tableName) && files->fileExists(tableFile))
        addResource(new MemoryFile(0, tableFile), tableName);
    // Back to the main archive before the fallback and the later steps, which look for their files
    // there.
    files->useWad(Global::getDataFilePath());
    // Only the first ordinary sheet counts as success; extra sheets alone do not. The fallback
    // registers the 1252 sheets under the same resource names, so users of the font need not know
    // which page was loaded. The recursion goes one level deep at most, because a call for 1252
    // reports an error instead of calling again.
    if (!resources->find(false, resourceName + u"1")) {
        if (codePage != u"1252")
            fontRes(resourceName, folderPrefix, fontName, u"1252");
        else
            ZEQ_ERROR(u"Could not find any 8-bit glyphs for font '%s'", fontName.c_str());
    }
}

// Creates the resource that a table row describes and registers it under the row's name. It also
// serves the added rows that loadStuff runs after a step's own entry.
void Loader::performEntry(const LoaderStep& entry)
{
    FileManager* files = zeq->pFileManager;
    switch (entry.kind) {
    case LoaderStep::MUSIC: {
        // Music lies beside the program, never in an archive.
        const bool bWasForced = files->bForceDisk;
        files->bForceDisk = true;
        auto* stream = new SoundStream(entry.flags ? SoundStream::FLAG_LOOP : 0, entry.file);
        // Puts back the value found before, not simply false, so a setting made elsewhere outlasts
        // this step.
        files->bForceDisk = bWasForced;
        addResource(stream, entry.name);
        break;
    }
    case LoaderStep::TEXTURE: {
        Texture* texture = Texture::createFromFile(entry.file, entry.flags);
        // For a texture `extra` is a switch: 1, as in steps 425 and 426, registers the sheet
        // alone, 0 its skins as well.
        if (entry.extra)
            addResource(texture, entry.name);
        else
            addTextureResource(texture, entry.name);
        applyAnchors(texture, entry.anchors);
        break;
    }
    case LoaderStep::SOUND:
        // For a sound `extra` is the number of simultaneous playbacks, and any `flags` other than
        // 0 makes it loop.
        addResource(new Sound(entry.flags ? Sound::FLAG_LOOP : 0, entry.extra, entry.file), entry.name);
        break;
    case LoaderStep::GROUP:
        // `file` is no path here but the base name of the members, which must have been loaded by
        // earlier rows.
        soundGroupRes(entry.name, entry.file, entry.minInterval);
        break;
    // loadStuff sends the SPECIAL rows of the main table to performSpecial, so nothing is left to
    // do for this kind here.
    case LoaderStep::SPECIAL:
        break;
    }
}

// Runs the steps that have no data in the table, chosen by step number alone. A number without a
// branch, such as 1, does nothing and merely moves the progress bar. The numbers must agree with
// the positions of the SPECIAL rows in the table.
void Loader::performSpecial(int n)
{
    FileManager* files = zeq->pFileManager;
    if (n == STEP_CONFIGURATION) {
        // Takes over the mode the graphics engine is in now, so that the configuration applied
        // next agrees with it. The two -1 values then keep the video mode.
        if (zeq->pZeqGraphics) global->configuration.bFullScreen = zeq->pZeqGraphics->bFullScreen;
        global->applyConfiguration(-1, -1);
        // Ends this frame's loading after the step, whatever is left of the budget, so that the
        // frame goes on before more files are read.
        bYieldFrame = true;
    } else if (n == 4) {
        // The menu music was registered by step 2, and the configuration was applied by step 3;
        // this step must stay behind both. Without an audio engine it is skipped.
        if (zeq->pZeqAudio) zeq->pZeqAudio->playMusic(zeq->pResourceManager->find<SoundStream>(true, u"musicMenu"));
    } else if (n == STEP_LANGUAGE_ARCHIVE) {
        // The flags lie in the language archive, so it is used for this one texture and the main
        // archive is put back at once.
        files->useWad(Global::getDataFilePath() + u".language");
        addTextureResource(Texture::createFromFile(u"gfx/system/languageflags.tga", 0), u"languageFlags");
        files->useWad(Global::getDataFilePath());
    } else if (n == STEP_BRANDING) {
        // The distributor's logos lie beside the program, never in an archive.
        const bool bWasForced = files->bForceDisk;
        files->bForceDisk = true;
        // The logo is optional: without the file "channelLogo" is not registered, and whoever uses
        // it must allow for that.
        if (files->fileExists(u"channel.tga"))
            addTextureResource(Texture::createFromFile(u"channel.tga", 0), u"channelLogo");
        for (int k = 1;; ++k) {
            const UString file = formatString(u"branding/splash%d.jpg", k);
            // The splash pictures are numbered from 1, and the first gap ends the search; with
            // splash1 and splash3 only splash1 is loaded.
            if (!files->fileExists(file)) break;
            addResource(Texture::createFromFile(file, Texture::FORCE_ALPHA), formatString(u"splashLogo%d", k));
        }
        files->bForceDisk = bWasForced;
    } else if (n == 417) {
        files->useWad(Global::getDataFilePath() + u".levels");
        files->useWad(Global::getDataFilePath());
    } else if (n == STEP_LANGUAGE_CHOICE) {
        // Settles the language before step 419 sets it. A single-language setting of 0 or more
        // wins over everything. Otherwise a default of 0 or more stays as it is, -2 is replaced by
        // the detected language at once, and another negative value opens the selection screen.
        // That screen covers the loader, so tickContents stops after this step and does not run on
        // into step 419 in the same frame.
        if (zeq->singleLanguage >= 0) {
            zeq->defaultLanguage = zeq->singleLanguage;
            zeqLogProgress("Loader::loadStuff", formatString(u"Single language mode (%d).", zeq->singleLanguage));
        } else {
            zeqLogProgress("Loader::loadStuff", formatString(u"Multilanguage mode (%d).", zeq->defaultLanguage));
            if (zeq->defaultLanguage == -2) {
                zeq->defaultLanguage = ContextLanguageSelect::autodetectLanguage();
            } else if (zeq->defaultLanguage < 0) {
                bool bAnyAllowed = false;
                for (int k = 0; k < LANGUAGE_MAX; ++k)
                    bAnyAllowed = bAnyAllowed || ContextLanguageSelect::isLanguageAllowed(k);
                // A screen without flags could never be left; detection always gives a language.
                if (bAnyAllowed)
                    global->contextManager->addChildContext(new ContextLanguageSelect());
                else
                    zeq->defaultLanguage = ContextLanguageSelect::autodetectLanguage();
            }
        }
    } else if (n == 419) {
        // Must come before the font steps 420 to 424, which pass an empty code page and so get the
        // one of the language set here.
        zeq->pLanguage->setCurrentLanguage(zeq->defaultLanguage);
    } else if (n >= 420 && n <= 424) {
        // The order is that of Global::createFont: step 423 loads row 3, the medium font's sheets,
        // and step 430 later builds font 3 from them. A change of order here has to be made there
        // too.
        static const UChar* const FONTS[][2] = {{u"fontTinyTex", u"font-tiny"},
                                                {u"fontSmallTex", u"font-small"},
                                                {u"fontSmallOutlineTex", u"font-small-outline"},
                                                {u"fontMediumTex", u"font-medium"},
                                                {u"fontLargeTex", u"font-large"}};
        fontRes(FONTS[n - 420][0], u"", FONTS[n - 420][1], u"");
    } else if (n >= 427 && n <= 431) {
        // Steps 427 to 431 build fonts 0 to 4. They come after the glyph sheets and the two symbol
        // textures of steps 425 and 426.
        global->createFont(n - 427);
    } else if (n == STEP_COUNT) {
        // This has to be the last step, since initPostLoader expects every resource to be loaded.
        // bDone then ends the loop in tickContents.
        global->initPostLoader();
        bDone = true;
        // The time logged covers steps 1 to 431, because loadStuff adds a step's time only after
        // the step has returned. Pauses between frames are not in it.
        zeqLogProgress("Loader::loadStuff", formatString(u"Loaded %d steps in %.3f s.", STEP_COUNT, loadSeconds));
    }
}

// The count is a constant, so asking for it has no side effect. Otherwise each call performs
// exactly one step and the rows added to it, and tickContents turns the returned number into
// progress.
int Loader::loadStuff(bool countOnly)
{
    if (countOnly) return STEP_COUNT;
    if (step >= STEP_COUNT) return STEP_COUNT;
    const double started = wallClock();
    // Raised before the work, so that `step` runs from 1 to STEP_COUNT, as stepEntry requires, and
    // names the step being performed.
    ++step;
    const LoaderStep& entry = stepEntry(step);
    if (entry.kind == LoaderStep::SPECIAL)
        performSpecial(step);
    else
        performEntry(entry);
    // Added rows run within the same step and after its own entry. They take part in its time but
    // not in the count, so the progress bar still ends at exactly 1.
    const LoaderStep* added = nullptr;
    for (int k = 0, n = addedEntries(step, &added); k < n; ++k)
        performEntry(added[k]);
    loadSeconds += wallClock() - started;
    return step;
}

// Performs steps until the budget is used up, a step asks for a pause, loading ends or another
// screen lies on top. The test stands at the end of the loop, so every tick performs at least one
// step and loading moves on even when the clock shows the budget as spent.
void Loader::tickContents(double time, double dt)
{
    Context::tickContents(time, dt);
    const double deadline = physicalTime() + FRAME_BUDGET;
    do {
        const int n = loadStuff(false);
        // Both numbers are made float first, since an integer division would give 0 until the end;
        // step 216 of 432 shows as 0.5.
        progressBar->setProgress(float(n) / float(totalSteps));
        // The flag starts out true, so the first tick performs step 1 alone and the frame with the
        // progress bar comes up early. It is cleared here, so one request costs one frame.
        if (bYieldFrame) {
            bYieldFrame = false;
            return;
        }
        // Stops as soon as a step has closed the loader or put a screen over it, such as the
        // language selection. Setting the flag limits the next tick to a single step again, so
        // that a frame passes before the loading resumes at full pace.
        if (bDone || global->contextManager->getLastChild() != this) {
            bYieldFrame = true;
            return;
        }
    } while (physicalTime() < deadline);
}
