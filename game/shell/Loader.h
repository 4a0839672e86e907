// The first screen: loads every resource the game uses in a fixed list of numbered steps, as many
// per frame as fit in a quarter of a second, behind a progress bar. Near the end it settles the
// language; the last step opens the first screens above it and closes it. It stays below them,
// closed, until they have all gone.
#pragma once

#include "engine/core/text/UString.h"
#include "engine/media/graphics/Context.h"

#include <cstdint>

class ProgressBar;
class Texture;
class ZeqBase;

// One entry of the loader's step table. SPECIAL steps are performed by the loader's own code.
struct LoaderStep {
    enum Kind { SPECIAL, MUSIC, TEXTURE, SOUND, GROUP };
    Kind kind;
    const UChar* name;
    // The file; for a group the base name of its members ("rock" for "rock1", "rock2", ...).
    const UChar* file;
    // Textures: the texture options; sounds and music: 1 when they loop.
    int32_t flags;
    // Sounds: the most simultaneous playbacks; textures: 1 when the skins are not registered.
    int32_t extra;
    // Origin anchors of skins: "skin:anchor" pairs separated by ';', "*" for every skin; null for
    // none.
    const UChar* anchors;
    // Groups: the shortest time between two plays, seconds.
    double minInterval;
};

class Loader : public Context
{
public:
    static constexpr int STEP_COUNT = 432;
    // Steps that run code of their own rather than a table entry.
    static constexpr int STEP_CONFIGURATION = 3;
    static constexpr int STEP_LANGUAGE_ARCHIVE = 19;
    static constexpr int STEP_BRANDING = 216;
    static constexpr int STEP_LANGUAGE_CHOICE = 418;

    Loader();

    // With countOnly, the number of steps. Otherwise performs the next step and returns its
    // number; after the last, does nothing and returns STEP_COUNT.
    int loadStuff(bool countOnly);
    void tickContents(double time, double dt) override;

    // The table entry of a step (1 to STEP_COUNT).
    static const LoaderStep& stepEntry(int step);
    // Textures loaded within a step after its own entry, so that the step numbers stay fixed:
    // the count, and the entries through `entries`.
    static int addedEntries(int step, const LoaderStep** entries);

    // Takes the object into the global resource holder and registers it under the name.
    static void addResource(ZeqBase* object, const UString& name);
    // The same, and each skin i of the texture under "name:i".
    static void addTextureResource(Texture* texture, const UString& name);
    static void soundGroupRes(const UString& groupName, const UString& baseName, double minInterval);
    // Loads the glyph sheets of one font for one code page (empty: the current language's) as
    // "<resourceName>1", 2, ... and "<resourceName>Extra1", 2, ..., and the code page's code-point
    // table; falls back to code page "1252".
    static void fontRes(const UString& resourceName, const UString& folderPrefix, const UString& fontName,
                        const UString& codePage);

    ProgressBar* progressBar = nullptr;
    int totalSteps = 0;
    bool bYieldFrame = true;
    int step = 0;
    // Wall-clock seconds spent in steps so far.
    double loadSeconds = 0.0;

private:
    void performSpecial(int n);
    void performEntry(const LoaderStep& entry);
};
