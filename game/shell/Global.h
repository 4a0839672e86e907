// The game's global object: the game-wide state that outlives every screen (the configuration
// with the high scores, the ten profiles, the fonts, the GUI themes, the shared background screens
// and the root screen manager), and the two start-up steps around the resource loader. The
// engine's start-up creates the concrete `MyGlobal` right after the engine object and deletes it
// before the engine; everything reaches it through `global`.
#pragma once

#include "engine/core/text/UString.h"
#include "game/session/GameConfiguration.h"
#include "game/session/GameHelpers.h"
#include "game/session/ProfileManager.h"
#include "game/session/TestSwitches.h"

#include <functional>

class Context;
class ContextManager;
class EditorLevel;
class FontQuad;
class GUItheme;
class Texture;
class ZeqBase;

class Global
{
public:
    // The configuration first (it loads the ".hst" file), then the profiles (".pro").
    Global();
    // The screens and resources first; then the profiles are saved, then the configuration.
    virtual ~Global();
    Global(const Global&) = delete;
    Global& operator=(const Global&) = delete;

    // The first start-up step: numbers the classes, mounts the data archive, loads the progress
    // bar's and the pointer's textures and creates the root screen manager with the first screen.
    void initPreLoader();
    // The second step, once every resource is loaded: the GUI themes, the background screens,
    // then the first screens, the intro, the maker's logo and the splash screens on top of them.
    void initPostLoader();
    // Appends the game's first screens (the main menu and what shows over it) to contextManager.
    virtual void createFirstScreens() = 0;
    // Whether the start-up screens (intro, logos) go over the first screens: not in a game that a
    // test switch opened.
    virtual bool showsStartUpScreens() const { return testSwitches.startGame < 0; }
    // Pushes the configuration into the engine; a width or height of -1 keeps the video mode.
    void applyConfiguration(int width, int height);
    // Profiles, configuration, then the engine settings.
    void saveUserData();

    // Takes the texture into resourceHolder and registers it under the name, and each of its skins
    // under the name, a colon and the skin's index ("mousePointer:0").
    void addTextureResource(Texture* texture, const UString& name);
    // Builds the five game fonts from the glyph sheets of the data archive, where the resource
    // loader has not built them.
    void createFonts();
    // One of them: 0 tiny, 1 small, 2 small outline, 3 medium, 4 large.
    void createFont(int index);
    static constexpr int FONT_COUNT = 5;

    float fastAsin(float x) const { return asinTable.fastAsin(x); }

    static UString getDataFileName();
    static UString getDataFilePath();
    static UString getNetLogFileName();
    static UString getNetLogFilePath();

    GameConfiguration configuration;
    ProfileManager profiles;
    // The program's test switches (all off unless the game's global object read them).
    TestSwitches testSwitches;
    FontQuad* fontTiny = nullptr;
    FontQuad* fontSmall = nullptr;
    FontQuad* fontSmallOutline = nullptr;
    FontQuad* fontMedium = nullptr;
    FontQuad* fontLarge = nullptr;
    // Root context of all screens; the engine frame ticks and renders it every idle step. Its quit
    // flag closes the program.
    ContextManager* contextManager = nullptr;
    // The game-wide edited level: the level editor's, set while it edits one (the game never
    // sets it). EditorContext::setEditedLevel sets it.
    EditorLevel* editedLevel = nullptr;
    // The menus' shared backdrop (the starfield) and overlay.
    Context* background = nullptr;
    Context* foreground = nullptr;
    // The tool-style interface's looks (the level editor's inspector uses the minimal one).
    GUItheme* themeStandard = nullptr;
    GUItheme* themeMinimal = nullptr;
    // Parent of every resource the start-up and the loader create; deleting it deletes them all.
    ZeqBase* resourceHolder = nullptr;
    // A web address the game leaves to be opened after the program has shut down (empty: none).
    UString exitUrl;
    // Whether the system can show a page at the address once the program has closed (the link
    // buttons ask before they end the program); tests replace it.
    std::function<bool(const UString&)> canOpenExitAddress;
    // Place 0-9 of the high score the last game added, -1 for none.
    int newHighScoreIndex = -1;
    AsinTable asinTable;
};

extern Global* global;
