// The resource loader: its step table against the content manifest, a headless run of every step
// over the built content, the pacing of steps over frames and the language step.
#include "game/shell/Loader.h"

#include "game/frontend/gui/ContextLanguageSelect.h"

#include "engine/core/files/ResourceManager.h"
#include "engine/core/system/ZeqServices.h"
#include "engine/language/Language.h"
#include "engine/media/audio/Sound.h"
#include "engine/media/audio/SoundGroup.h"
#include "engine/media/audio/SoundStream.h"
#include "engine/media/effects/BurstEffects.h"
#include "engine/media/effects/FlareFlash.h"
#include "engine/media/graphics/CapturedImage.h"
#include "engine/media/graphics/ZeqGraphics.h"
#include "engine/media/images/Skin.h"
#include "engine/media/images/Texture.h"
#include "engine/runtime/WMhooks.h"
#include "game/frontend/startup/ContextBetaNotice.h"
#include "game/shell/ContextManager.h"
#include "game/shell/ProgressBar.h"
#include "support/GameFixture.h"
#include "support/TestSupport.h"

#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <utility>
#include <vector>

namespace
{

// Checks the resource loader from both ends: its static step table is compared with the content
// manifest in both directions, and real runs are judged by the registered resources, the log, the
// step counter and the pixels of the progress bar. The table test needs no engine, while the
// others build one, either through the shared fixture or by hand with a scripted clock. The
// hand-built ones share an order: clock, engine, then the game in an inner block with the global
// pointer set to it, so that the game is gone before the engine shuts down. Steps count from 1,
// and a loader's step is the number of the last one run.
struct ManifestEntry {
    std::string kind;
    std::string file;
    std::map<std::string, std::string> settings;
};

// Parses one resource per line into a map keyed by its name. A manifest that cannot be opened
// gives an empty map rather than an error, so the caller has to check the size.
std::map<std::string, ManifestEntry> readManifest()
{
    // Without the variable the path is relative to the working directory, one level up.
    const char* source = std::getenv("KZ5_TEST_SOURCE_DIR");
    std::ifstream in(std::string(source ? source : "..") + "/tools/content/manifest.txt");
    std::map<std::string, ManifestEntry> entries;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        ManifestEntry entry;
        std::string name, word;
        // The first three words are positional. The name becomes the map's key and is not kept in
        // the entry itself.
        words >> entry.kind >> name >> entry.file;
        while (words >> word) {
            const size_t equals = word.find('=');
            // Splits at the first equals sign, so a value may hold further ones: "loop=1" gives
            // the key "loop" and the value "1". A word without an equals sign is dropped.
            if (equals != std::string::npos) entry.settings[word.substr(0, equals)] = word.substr(equals + 1);
        }
        // A later line with the same name replaces the earlier one without notice.
        entries[name] = entry;
    }
    return entries;
}

// The fallback stands for what a manifest line means when it leaves the setting out, so each
// caller passes the default of its kind of resource.
std::string setting(const ManifestEntry& entry, const std::string& key, const std::string& fallback)
{
    auto found = entry.settings.find(key);
    return found == entry.settings.end() ? fallback : found->second;
}

// The manifest writes anchors as "skin:anchor" pairs separated by commas.
std::string tableAnchors(const LoaderStep& step)
{
    // A step without anchors has a null pointer here; the empty text it gives equals the fallback
    // used for a manifest line without anchors.
    std::string text = step.anchors ? wideToUtf8(step.anchors) : "";
    for (char& c : text)
        if (c == ';') c = ',';
    return text;
}

// Collects each name as it is checked against the manifest, then walks the manifest to find names
// that were never collected. The set is therefore both the duplicate check of the first half and
// the evidence for the second.
TEST(LoaderTable, EveryNameItLoadsIsInTheManifestWithTheSameFileAndSettingsAndViceVersa)
{
    const std::map<std::string, ManifestEntry> manifest = readManifest();
    // Stops here if the manifest was not found or was cut short, since each lookup below would
    // otherwise fail for the wrong reason.
    ASSERT_GT(manifest.size(), 400u);
    // Resources the loader names outside its table: the start-up's own two textures, the language
    // step's flags, the glyph sheets and code-point table of code page 1252.
    std::set<std::string> named = {"gui-game-progressBar", "mousePointer",  "languageFlags",
                                   "fontTinyTex1",         "fontSmallTex1", "fontSmallOutlineTex1",
                                   "fontMediumTex1",       "fontLargeTex1", "1252.codepointLUT"};
    // Every step's entry, then the textures loaded within a step after its entry.
    std::vector<std::pair<int, const LoaderStep*>> entries;
    // The bounds are 1 and STEP_COUNT inclusive, as steps are not numbered from zero.
    for (int n = 1; n <= Loader::STEP_COUNT; ++n) {
        entries.emplace_back(n, &Loader::stepEntry(n));
        const LoaderStep* added = nullptr;
        // addedEntries returns the count and points "added" at the first entry. They keep their
        // step's number so that a failure can be traced to it.
        for (int k = 0, count = Loader::addedEntries(n, &added); k < count; ++k)
            entries.emplace_back(n, &added[k]);
    }
    for (const auto& [n, entryOfStep] : entries) {
        const LoaderStep& step = *entryOfStep;
        // Special steps have no manifest line to compare. Names that come from such work must be
        // in the starting set above, or the second half reports them as never loaded.
        if (step.kind == LoaderStep::SPECIAL) continue;
        const std::string name = wideToUtf8(step.name);
        SCOPED_TRACE("step " + std::to_string(n) + " " + name);
        // The insertion also fails for a name already in the starting set, so a resource cannot be
        // listed both there and in the table.
        EXPECT_TRUE(named.insert(name).second) << "named twice";
        auto found = manifest.find(name);
        // Has to be an ASSERT, because the iterator is dereferenced next. The first missing name
        // thus ends the whole test, including the reverse check.
        ASSERT_NE(found, manifest.end()) << "not in the manifest";
        const ManifestEntry& entry = found->second;
        EXPECT_EQ(entry.file, wideToUtf8(step.file));
        switch (step.kind) {
        case LoaderStep::TEXTURE:
            EXPECT_EQ(entry.kind, "texture");
            // Numbers are compared as decimal text, so the manifest must write them plainly: "1"
            // matches the value 1, but "01" would not.
            EXPECT_EQ(setting(entry, "flags", "0"), std::to_string(step.flags));
            EXPECT_EQ(setting(entry, "anchors", ""), tableAnchors(step));
            break;
        case LoaderStep::SOUND:
            EXPECT_EQ(entry.kind, "sound");
            // For sounds the table's general fields carry other meanings: "extra" is the number of
            // playbacks, 2 when the manifest is silent, and "flags" is the loop setting.
            EXPECT_EQ(setting(entry, "playbacks", "2"), std::to_string(step.extra));
            EXPECT_EQ(setting(entry, "loop", "0"), std::to_string(step.flags));
            break;
        case LoaderStep::GROUP:
            EXPECT_EQ(entry.kind, "group");
            // Compared as numbers, unlike the settings above, so "0.10" and "0.1" are equal. A
            // group without an interval must hold -1 in the table.
            EXPECT_DOUBLE_EQ(std::stod(setting(entry, "interval", "-1")), step.minInterval);
            break;
        case LoaderStep::MUSIC:
            EXPECT_EQ(entry.kind, "music");
            EXPECT_EQ(setting(entry, "loop", "0"), std::to_string(step.flags));
            break;
        case LoaderStep::SPECIAL:
            break;
        }
    }
    // Documents lie beside the program for the desktop to open; the loader has no use for them.
    // The levels archive's files are read when a planet with a level begins, not by the loader.
    for (const auto& [name, entry] : manifest)
        EXPECT_TRUE(named.count(name) || entry.kind == "document" || setting(entry, "archive", "data") == "levels")
            << name << " is in the manifest but the loader never loads it";
}

class LoaderTest : public testsupport::GameFixture
{
protected:
    // Searches the whole list of screens instead of taking the last one, because the final step
    // opens further screens on top of the loader. Gives null when no loader is in the list.
    Loader* loader() const
    {
        for (ZeqBase* screen = static_cast<ZeqBase*>(game->contextManager->firstChild); screen;
             screen = static_cast<ZeqBase*>(screen->next))
            if (auto* found = dynamic_cast<Loader*>(screen)) return found;
        return nullptr;
    }
};

TEST_F(LoaderTest, RunsEveryStepOverTheBuiltContentAndRegistersEveryName)
{
    Loader* done = loader();
    ASSERT_NE(done, nullptr);
    EXPECT_EQ(done->step, Loader::STEP_COUNT);
    EXPECT_TRUE(done->bDone);
    // Calling a finished loader again must change nothing: either argument returns the last step's
    // number and the counter stays there.
    EXPECT_EQ(done->loadStuff(true), 432);
    EXPECT_EQ(done->loadStuff(false), 432);
    EXPECT_EQ(done->step, 432);
    EXPECT_FLOAT_EQ(done->progressBar->progress, 1.0f);
    EXPECT_FALSE(done->progressBar->bHidden);

    ResourceManager* resources = zeq->pResourceManager;
    for (int n = 1; n <= Loader::STEP_COUNT; ++n) {
        const LoaderStep& step = Loader::stepEntry(n);
        if (step.kind == LoaderStep::SPECIAL) continue;
        // With false as the first argument a missing name comes back as null, so it can be
        // reported here together with the others that are missing.
        ZeqBase* found = resources->find(false, step.name);
        EXPECT_NE(found, nullptr) << wideToUtf8(step.name);
        // A texture whose "extra" is zero also registers its skins under numbered names, so "hud"
        // must bring "hud:0" with it. Those with a non-zero value are left out of this check.
        if (step.kind == LoaderStep::TEXTURE && !step.extra) {
            EXPECT_NE(resources->find(false, UString(step.name) + u":0"), nullptr) << wideToUtf8(step.name);
        }
        if (step.kind == LoaderStep::SOUND) {
            // The cast of a null pointer is null, so a missing resource fails here as well as one
            // of the wrong type.
            EXPECT_NE(dynamic_cast<Sound*>(found), nullptr);
        }
        if (step.kind == LoaderStep::MUSIC) {
            EXPECT_NE(dynamic_cast<SoundStream*>(found), nullptr);
        }
    }
    // The loop above sees one entry per step and passes over special ones, so these names need a
    // lookup of their own.
    for (const char16_t* name : {u"languageFlags:0", u"fontTinyTex1", u"fontLargeTex1", u"1252.codepointLUT",
                                 u"fontTiny", u"fontSmall", u"fontSmallOutline", u"fontMedium", u"fontLarge"})
        EXPECT_NE(resources->find(false, name), nullptr) << wideToUtf8(name);
    EXPECT_EQ(resources->find(false, u"fontTinyGUIsymbolsTex:0"), nullptr) << "its skins are not registered";

    // Anchors: "hud" bottom-left, top-left, top-right, middle-left; every medal centred.
    auto* hud = resources->find<Texture>(true, u"hud");
    for (Skin* medal : resources->find<Texture>(true, u"medals")->skins) {
        EXPECT_FLOAT_EQ(medal->origin.x, medal->center.x);
        EXPECT_FLOAT_EQ(medal->origin.y, medal->center.y);
    }
    const int hudAnchors[] = {7, 1, 3, 4};
    for (int i = 0; i < 4; ++i) {
        // The expected origin is worked out by the engine's own anchor rule on a blank skin. Size
        // and centre are copied before the anchor is set, so that both skins are measured alike
        // and no pixel values need to be written here.
        Skin probe;
        probe.width = hud->skins[size_t(i)]->width;
        probe.height = hud->skins[size_t(i)]->height;
        probe.center = hud->skins[size_t(i)]->center;
        probe.setOriginAnchor(hudAnchors[i]);
        // Compares pointers: the numbered name must lead to the very skin the texture holds, not
        // to an equal copy.
        EXPECT_EQ(resources->find(false, formatString(u"hud:%d", i)), hud->skins[size_t(i)]);
        EXPECT_FLOAT_EQ(hud->skins[size_t(i)]->origin.x, probe.origin.x) << "hud:" << i;
        EXPECT_FLOAT_EQ(hud->skins[size_t(i)]->origin.y, probe.origin.y) << "hud:" << i;
    }

    auto* plucks = resources->find<SoundGroup>(true, u"quoblinPlucks");
    int members = 0;
    for (ZeqBase* m = static_cast<ZeqBase*>(plucks->sounds.firstChild); m; m = static_cast<ZeqBase*>(m->next))
        ++members;
    EXPECT_EQ(members, 6);
    // The interval is read from a single member, since it has to reach the sounds themselves.
    EXPECT_DOUBLE_EQ(resources->find<Sound>(true, u"quoblinPluck3")->minInterval, 0.1);
    const std::vector<std::string> lines = engine->logLines();
    // findLine gives an index, so 0 is a valid hit and a negative value means the line is absent.
    EXPECT_GE(testsupport::findLine(lines, "Loader::Loader(): Loading resources..."), 0);
    EXPECT_GE(testsupport::findLine(lines, "Loader::soundGroupRes(): Creating sound group 'quoblinPlucks' (6 sounds)."),
              0);
    EXPECT_GE(testsupport::findLine(lines, "Loader::loadStuff(): Loaded 432 steps in "), 0);
}

// The engine's stock effects find their images by name when they are made; after loading, every
// one of them can be made, in each of its variants.
TEST_F(LoaderTest, EveryImageTheStockEffectsUseIsRegistered)
{
    ASSERT_NE(loader(), nullptr);
    ResourceManager* resources = zeq->pResourceManager;
    for (const char16_t* name : {u"explosion", u"flareSmall", u"flareBig:0", u"spark:0", u"spark:1", u"glint:0"})
        EXPECT_NE(resources->find(false, name), nullptr) << wideToUtf8(name);
    EXPECT_GE(resources->find<Texture>(true, u"explosion")->skins.size(), 2u);
    EXPECT_GE(resources->find<Texture>(true, u"flareSmall")->skins.size(), 1u);

    // Serves as the parent of all the effects made below, so that they can be ticked and deleted
    // together.
    ZeqBase holder;
    const V3 at(0, 0, 0);
    holder.addChild(new ExplosionBurstEffect(8, at, 40.0f, 0.0f, 6.28f, 0.5f, 1.0f, 0xFFFFFFFFu, 1.0f, 2.0f, 0.0f));
    holder.addChild(new GlintBurstEffect(8, at, 40.0f, 0.0f, 6.28f, 0xFFFFFFFFu, 1.0f, 0.0f));
    // Covers a zero colour as well as a given one, as the two may not be drawn with the same
    // image.
    for (UColor colour : {UColor(0u), UColor(0xFF80C0FFu)})
        holder.addChild(new SparkExplosion(8, at, 40.0f, 0.0f, 6.28f, colour, 1.0f, 1.0f, 0.0f));
    for (float size : {1.0f, 2.0f, 3.0f, 8.0f}) {
        FlareFlash* flare = FlareFlash::createBySize(at, 0xFFFFFFFFu, size, 1.0);
        // Ends the test before the pointer is used on the next line.
        ASSERT_NE(flare, nullptr);
        EXPECT_NE(flare->pSkin, nullptr) << "size " << size;
        holder.addChild(flare);
    }
    // One tick runs the effects with the images they found. They are then deleted while their
    // parent still exists.
    holder.tick(0.0, 0.1);
    holder.deleteChildren();
}

TEST(LoaderPacing, OneStepInTheFirstFrameTheFrameEndsAfterStepThreeAndHalfWayIsAHalfBar)
{
    // Declared before the engine, which keeps its address; locals are destroyed in reverse order,
    // so the clock outlives it.
    testsupport::ManualTimeSource clock;
    testsupport::TestEngine engine("loader-pacing", "", &clock);
    {
        MyGlobal game;
        global = &game;
        game.initPreLoader();
        auto* loader = dynamic_cast<Loader*>(static_cast<ZeqBase*>(game.contextManager->lastChild));
        ASSERT_NE(loader, nullptr);
        EXPECT_EQ(loader->totalSteps, 432);
        Zeq::get()->frame(game.contextManager);
        EXPECT_EQ(loader->step, 1);
        Zeq::get()->frame(game.contextManager);
        // The second frame runs two steps, 2 and 3, and then ends although the clock has not
        // moved.
        EXPECT_EQ(loader->step, 3);
        // Runs the steps directly, one per call, without the pacing of frames in between.
        while (loader->step < Loader::STEP_BRANDING)
            loader->loadStuff(false);
        // The branding step is number 216, so the bar is given 216 / 432 = 0.5.
        loader->progressBar->setProgress(float(loader->step) / float(loader->totalSteps));
        EXPECT_FLOAT_EQ(loader->progressBar->progress, 0.5f);
        // A scripted clock never reaches the budget: the rest runs in one frame, up to the screens
        // the last step opens.
        Zeq::get()->frame(game.contextManager);
        EXPECT_EQ(loader->step, 432);
        // The loader is no longer the topmost screen once the last step has opened the next ones.
        EXPECT_NE(static_cast<ZeqBase*>(game.contextManager->lastChild), loader);
    }
    global = nullptr;
    engine.shutdown();
}

// A window that the keyboard's focus never reaches (no window manager, or another window in front
// during start-up): loading runs to its end all the same, the window has the size it is drawn at,
// and the first screens go on up to the beta notice, which waits for a player's press.
TEST(LoaderFocus, LoadingAndTheFirstScreensDoNotWaitForTheFocus)
{
    testsupport::ManualTimeSource clock;
    testsupport::TestEngine engine("loader-unfocused", "[ZeqGraphics]\r\nbFullScreen=No\r\n", &clock);
    {
        MyGlobal game;
        global = &game;
        // Comes before the loader is made, so that not even its first step sees a focused window.
        WMhooks::windowFocusLost();
        game.initPreLoader();
        auto* loader = dynamic_cast<Loader*>(static_cast<ZeqBase*>(game.contextManager->lastChild));
        ASSERT_NE(loader, nullptr);
        // The limit of 20 frames turns a loader that waits for the focus into a failed check
        // instead of an endless loop. With a scripted clock a few frames are enough.
        for (int i = 0; i < 20 && loader->step < Loader::STEP_COUNT; ++i)
            Zeq::get()->frame(game.contextManager);
        EXPECT_EQ(loader->step, Loader::STEP_COUNT);
        int width = 0, height = 0;
        zeq->hWindowHandle->getClientSize(&width, &height);
        EXPECT_EQ(width, zeq->pZeqGraphics->backBufferWidth);
        EXPECT_EQ(height, zeq->pZeqGraphics->backBufferHeight);

        // The splash screens, the maker's logo and the whole intro (77 s) at 100 frames a second.
        Zeq::get()->drawOneFrameIn = 100;
        // Looks up the topmost screen anew on each call, since the screens replace one another
        // while the frames run.
        auto waitsForAPlayer = [&] {
            return dynamic_cast<ContextBetaNotice*>(static_cast<ZeqBase*>(game.contextManager->lastChild)) != nullptr;
        };
        const int before = zeq->frameCount;
        int frames = 0;
        // The intro's 77 s take 7,700 frames at 100 a second, which leaves 2,300 of the 10,000 for
        // the other screens before a stuck one counts as a failure.
        for (; frames < 10000 && !waitsForAPlayer(); ++frames)
            Zeq::get()->frame(game.contextManager);
        EXPECT_TRUE(waitsForAPlayer());
        EXPECT_EQ(zeq->zeqMode, MODE_OK);
        // The counter must have moved once per call; a frame skipped for want of the focus would
        // leave it behind.
        EXPECT_EQ(zeq->frameCount - before, frames) << "every frame ticked";
    }
    global = nullptr;
    engine.shutdown();
}

// A slow machine: every reading of the clock comes 20 ms after the last, so a frame's quarter of a
// second holds only a dozen steps.
class SlowMachineClock : public testsupport::ManualTimeSource
{
public:
    // Time passes by being read, not by frames. A budget of 250 ms is used up after about 250 / 20
    // = 12.5 readings, however fast the real machine is.
    int64_t counter() override
    {
        nanoseconds += 20000000;
        return nanoseconds;
    }
};

TEST(LoaderBar, IsDrawnFromTheFirstStepAndFillsAsTheStepsGo)
{
    SlowMachineClock clock;
    testsupport::TestEngine engine("loader-bar", "", &clock);
    {
        MyGlobal game;
        global = &game;
        game.initPreLoader();
        auto* loader = dynamic_cast<Loader*>(static_cast<ZeqBase*>(game.contextManager->lastChild));
        ASSERT_NE(loader, nullptr);
        // The fill's columns in the bar's middle row, and whether the dark frame around it shows.
        struct Drawn {
            int fill = 0;
            int frame = 0;
        };
        // Renders the screens once more into the back buffer and measures that picture, so the
        // result does not depend on what the frame itself drew. Clearing to black first means that
        // each pixel that is not black belongs to the bar.
        auto drawBar = [&] {
            ZeqGraphics* g = zeq->pZeqGraphics;
            g->beginFrame();
            g->clear(0xff000000u);
            game.contextManager->renderEntry();
            std::unique_ptr<CapturedImage> image(g->captureBackBuffer());
            Drawn drawn;
            // Offset of the middle row's first pixel: in an image of 640 by 480 it is 240 * 640 =
            // 153,600.
            const size_t row = size_t(image->height / 2) * size_t(image->width);
            for (int x = 0; x < image->width; ++x) {
                // Drops the top byte, which would otherwise make black pixels count as part of the
                // frame.
                const uint32_t p = image->pixels[row + size_t(x)] & 0x00FFFFFFu;
                // Sorts by the lowest byte: 200 counts as fill, 40 as frame, and a pixel with all
                // three colour bytes at zero as neither.
                if ((p & 0xFFu) >= 150)
                    ++drawn.fill;
                else if (p != 0)
                    ++drawn.frame;
            }
            return drawn;
        };
        int frames = 0, lastFill = 0;
        // About a dozen steps a frame bring 432 steps to an end in some 36 frames, well inside the
        // limit of 400 and above the 10 demanded below.
        while (loader->step < Loader::STEP_COUNT && frames < 400) {
            Zeq::get()->frame(game.contextManager);
            ++frames;
            const Drawn drawn = drawBar();
            SCOPED_TRACE(testing::Message() << "frame " << frames << ", step " << loader->step);
            EXPECT_GT(drawn.fill + drawn.frame, 300) << "the whole bar";
            // The frame is 496 units wide, the whole fill 480; its rim counts within the tolerance.
            const float fullFill = float(drawn.fill + drawn.frame) * 480.0f / 496.0f;
            // With 496 columns drawn the full fill is 480, so at step 216 the test expects 240
            // columns, give or take 6.
            EXPECT_NEAR(drawn.fill, fullFill * float(loader->step) / float(Loader::STEP_COUNT), 6.0f);
            EXPECT_GE(drawn.fill, lastFill);
            lastFill = drawn.fill;
            // The first frame stops after a single step on a slow clock too, so the bar is on
            // screen before the long work begins.
            if (frames == 1) {
                EXPECT_EQ(loader->step, 1);
            }
        }
        EXPECT_EQ(loader->step, Loader::STEP_COUNT);
        EXPECT_GT(frames, 10) << "the bar is seen filling over many frames";
    }
    global = nullptr;
    engine.shutdown();
}

// Reruns one step of a finished loader under different settings by winding its counter back.
// Environment variables and the language mask are changed on the way and have to be put back for
// the tests that follow in the same process.
TEST_F(LoaderTest, TheLanguageStepHonoursSingleLanguageModeAndDetectsTheLocaleOtherwise)
{
    Loader* done = loader();
    ASSERT_NE(done, nullptr);
    // Step 418 again, in single-language mode: the setting is taken over, no screen opens.
    zeq->singleLanguage = 3;
    // Differs from the single language set above, so finding 3 afterwards proves that the step
    // wrote it.
    zeq->defaultLanguage = -1;
    // loadStuff runs the step after the counter, so 417 makes it run 418.
    done->step = Loader::STEP_LANGUAGE_CHOICE - 1;
    Context* before = top();
    EXPECT_EQ(done->loadStuff(false), Loader::STEP_LANGUAGE_CHOICE);
    EXPECT_EQ(zeq->defaultLanguage, 3);
    EXPECT_EQ(top(), before);
    EXPECT_GE(testsupport::findLine(engine->logLines(), "Loader::loadStuff(): Single language mode (3)."), 0);

    const char* kept[3] = {std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG")};
    // The texts are copied because setenv and unsetenv may invalidate what getenv returned. After
    // that the pointers serve just to tell an unset variable from an empty one.
    const std::string keptCopies[3] = {kept[0] ? kept[0] : "", kept[1] ? kept[1] : "", kept[2] ? kept[2] : ""};
    // LC_ALL and LC_MESSAGES take precedence over LANG, so they must be gone for the cases below
    // to have an effect.
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
    struct Case {
        const char* lang;
        const char* mask;
        const char* logged;
    };
    // The result is 0 in all three cases, so the log line is what tells a match from the fallback.
    // The third case shows that a mask of "0" rules out a language that matched without it.
    const Case cases[] = {
        {"de_DE.UTF-8", "", "ContextLanguageSelect::autodetectLanguage(): Not found."},
        {"en_GB.UTF-8", "", "ContextLanguageSelect::autodetectLanguage(): Found match."},
        {"en_GB.UTF-8", "0", "ContextLanguageSelect::autodetectLanguage(): Not found."},
    };
    for (const Case& c : cases) {
        setenv("LANG", c.lang, 1);
        zeq->languageMask = utf8ToWide(c.mask);
        // Earlier cases log the same texts, so the search starts at the first line this case can
        // have written.
        const size_t from = engine->logLines().size();
        EXPECT_EQ(ContextLanguageSelect::autodetectLanguage(), 0) << c.lang << " mask '" << c.mask << "'";
        const std::vector<std::string> lines = engine->logLines();
        const int tried = testsupport::findLine(
            lines,
            "ContextLanguageSelect::autodetectLanguage(): Trying to autodetect system language '" +
                std::string(c.lang).substr(0, 2) + "'...",
            int(from));
        EXPECT_GE(tried, 0) << c.lang;
        // Searching from the attempt onwards, and demanding a later index, ties the outcome to
        // this attempt.
        EXPECT_GT(testsupport::findLine(lines, c.logged, tried), tried) << c.lang;
    }
    zeq->languageMask.clear();
    // Multilanguage mode with detection requested.
    setenv("LANG", "de_DE.UTF-8", 1);
    // -1 leaves single-language mode, and the default of -2 asks for detection. German is not
    // found, so the language becomes 0.
    zeq->singleLanguage = -1;
    zeq->defaultLanguage = -2;
    done->step = Loader::STEP_LANGUAGE_CHOICE - 1;
    done->loadStuff(false);
    EXPECT_EQ(zeq->defaultLanguage, 0);
    EXPECT_GE(testsupport::findLine(engine->logLines(), "Loader::loadStuff(): Multilanguage mode (-2)."), 0);
    // Asked to let the player choose while the mask offers no language: no screen that could
    // never be left, the detected language instead.
    zeq->languageMask = utf8ToWide("0");
    zeq->defaultLanguage = -1;
    done->step = Loader::STEP_LANGUAGE_CHOICE - 1;
    // Taken again, so that the comparison covers this run of the step alone.
    before = top();
    done->loadStuff(false);
    EXPECT_EQ(top(), before);
    EXPECT_EQ(zeq->defaultLanguage, 0);
    zeq->languageMask.clear();
    // Puts the counter back at the end, as the reruns left it at 418 and a further frame would
    // carry on loading from there.
    done->step = Loader::STEP_COUNT;

    const char* names[3] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    // A variable that was unset is removed again rather than set to an empty text, which is not
    // the same state.
    for (int i = 0; i < 3; ++i) {
        if (kept[i])
            setenv(names[i], keptCopies[i].c_str(), 1);
        else
            unsetenv(names[i]);
    }
}

} // namespace
