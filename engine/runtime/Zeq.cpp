// The engine object: start-up in a fixed order, the two configuration files, and the numbered
// shut-down. The frame and the modes are in ZeqFrame.cpp.
#include "engine/runtime/Zeq.h"

#include "engine/core/files/FileManager.h"
#include "engine/core/files/MemoryIniFile.h"
#include "engine/core/files/ResourceManager.h"
#include "engine/core/files/SettingsTable.h"
#include "engine/core/files/UserFiles.h"
#include "engine/core/object/ZeqBase.h"
#include "engine/core/system/AppIdentity.h"
#include "engine/core/system/ErrorManager.h"
#include "engine/core/system/Log.h"
#include "engine/core/system/Logger.h"
#include "engine/core/system/SystemInfo.h"
#include "engine/core/system/TimeKeeper.h"
#include "engine/core/text/GameRandom.h"
#include "engine/input/PointerDispatcher.h"
#include "engine/input/ZeqInput.h"
#include "engine/language/Language.h"
#include "engine/media/audio/ZeqAudio.h"
#include "engine/media/fonts/FontGDI.h"
#include "engine/media/graphics/ZeqGraphics.h"
#include "engine/net/ZeqNetwork.h"
#include "engine/runtime/Console.h"
#include "platform/Clock.h"

#include <memory>
#include <unordered_map>

bool bRestartRequested = false;
Zeq* Zeq::current = nullptr;

ZEQ_REGISTER_CLASS_NO_FACTORY(Zeq, Zeq);

Zeq* Zeq::get()
{
    return current && zeq == current ? current : nullptr;
}

namespace
{
const UChar* const SECTION = u"Zeq";

// The engine's own keys. "debugCode" is a lock, not a quantity: every number is valid.
const SettingRange ENGINE_SETTINGS[] = {
    textSetting(u"warning", u"Do NOT modify this file unless you are explicitly instructed to do so!"),
    intSetting(u"debugLevel", 0, 0, 0xFF),
    intSetting(u"debugCode", 1, INT_MIN, INT_MAX),
    intSetting(u"defaultLanguage", -2, -2, LANGUAGE_MAX - 1),
    boolSetting(u"bTickWhilePaused", false),
};
} // namespace

// A fatal error during start-up ends the program; only under the tests' fatal hook does it come
// back as an exception, and then no pointer to the half-built engine may stay behind.
Zeq::Zeq(platform::Window* window, TimeSource* clock)
try {
    // Every service built below reaches the engine through `zeq`, which the base has set.
    current = this;
    hWindowHandle = window;
    gameRandom.seed(platform::monotonicMilliseconds() / 1000);

    // The folder is checked (and an interrupted run's leftovers cleared) before the log opens in it.
    UString folderNote = prepareUserDataFolder();
    pLogger = new Logger();
    zeqLog(u"Zeq game engine");
    zeqLog(u"Version: ZeqZDX build %s %s", W(__DATE__).c_str(), W(__TIME__).c_str());
    if (!folderNote.empty()) zeqLog(u"%s", folderNote.c_str());
    osName = dumpSystemInfo();

    pErrorManager = new ErrorManager();
    pTimeKeeper = clock ? new TimeKeeper(*clock) : new TimeKeeper();
    pFileManager = new FileManager();

    // Both configuration files live on disk, never in an archive.
    pFileManager->bForceDisk = true;
    std::unique_ptr<MemoryIniFile> staticConfig(readStaticConfiguration());
    pFileManager->bForceDisk = false;

    // The settings are the data folder's own file, read straight from disk.
    pConfig = openUserSettings(getUserDataFolder() + getGameName() + u".cfg");
    readEngineSettings();

    pResourceManager = new ResourceManager();
    pPointerDispatcher = new PointerDispatcher();
    pZeqInput = new ZeqInput();
    pZeqGraphics = new ZeqGraphics();
    // The pointer is centred on the virtual screen, which the device now knows.
    pZeqInput->centerPointer();
    pZeqAudio = new ZeqAudio();
    pFontGDI = new FontGDI(12, V3(1.0f, 1.0f, 1.0f), u"Arial");
    pConsole = new Console();
    // From here on the network service holds the current network role.
    pZeqNetwork = new ZeqNetwork();
    pLanguage = new Language();

    double now = pTimeKeeper->getTime();
    timer.lastTime = now;
    timer.previousTime = now;
    timer.period = 0.001;

    ZEQ_LOG(u"Started.");
    staticConfig.reset();
} catch (...) {
    if (zeq == this) zeq = nullptr;
    if (current == this) current = nullptr;
}

MemoryIniFile* Zeq::readStaticConfiguration()
{
    UString path = getProgramFolder() + getGameName() + u".cfg.static";
    pFileManager->verifyFile(path);
    auto* config = new MemoryIniFile(*pFileManager, path);
    singleLanguage = config->getInt(u"Language", u"singleLanguage");
    // Single-language mode always means the first language.
    if (singleLanguage > 0) singleLanguage = 0;
    ditherDepth = config->getInt(u"Graphics", u"ditherDepth");
    languageMask = config->getString(u"Language", u"languageMask");
    return config;
}

void Zeq::readEngineSettings()
{
    SettingsReader r(*pConfig, SECTION);
    const auto& table = ENGINE_SETTINGS;
    r.readText(SettingsReader::row(table, u"warning"));
    debugLevel = r.readInt(SettingsReader::row(table, u"debugLevel"));
    bRelease = r.readInt(SettingsReader::row(table, u"debugCode")) != DEBUG_CODE;
    if (bRelease) debugLevel = 0;
    defaultLanguage = r.readInt(SettingsReader::row(table, u"defaultLanguage"));
    bTickWhilePaused = r.readBool(SettingsReader::row(table, u"bTickWhilePaused"));
}

void Zeq::saveConfiguration()
{
    if (!pConfig) return;
    if (pZeqGraphics) pZeqGraphics->saveConfiguration();
    pConfig->setInt(SECTION, u"defaultLanguage", defaultLanguage);
    pConfig->save();
}

Zeq::Zeq(Bare)
{
    current = this;
}

Zeq::~Zeq()
{
    ZEQ_LOG(u"Initiating shutdown...");
    bShuttingDown = true;
    if (frameCount > 0) {
        float average = static_cast<float>(totalFrameWorkTime * 1000.0 / frameCount);
        ZEQ_LOG(u"Rendered %d frames, avg=%.1lfms.", frameCount, static_cast<double>(average));
    }
    if (pZeqAudio) pZeqAudio->storeConfiguration();
    saveConfiguration();

    ZEQ_LOG(u"1...");
    delete pLanguage;
    pLanguage = nullptr;
    ZEQ_LOG(u"2...");
    delete pZeqNetwork;
    pZeqNetwork = nullptr;
    ZEQ_LOG(u"3...");
    delete pConsole;
    pConsole = nullptr;
    ZEQ_LOG(u"4...");
    delete pFontGDI;
    pFontGDI = nullptr;
    ZEQ_LOG(u"5...");
    delete pZeqAudio;
    pZeqAudio = nullptr;
    ZEQ_LOG(u"6...");
    delete pZeqGraphics;
    pZeqGraphics = nullptr;
    ZEQ_LOG(u"7...");
    delete pZeqInput;
    pZeqInput = nullptr;
    ZEQ_LOG(u"8...");
    delete pPointerDispatcher;
    pPointerDispatcher = nullptr;
    ZEQ_LOG(u"9...");
    delete pResourceManager;
    pResourceManager = nullptr;
    ZEQ_LOG(u"10...");
    delete pConfig;
    pConfig = nullptr;
    ZEQ_LOG(u"11...");
    delete pFileManager;
    pFileManager = nullptr;
    ZEQ_LOG(u"12...");
    delete pTimeKeeper;
    pTimeKeeper = nullptr;
    ZEQ_LOG(u"13...");
    delete pErrorManager;
    pErrorManager = nullptr;
    ZEQ_LOG(u"14...");

    // Debug mode lists the objects still alive.
    if (!bRelease) {
        ZEQ_LOG(u"Objects still allocated (memory leaks?): %d", masterList.countChildren());
        // Parents are matched by address only, so a parent that is gone is never read.
        std::unordered_map<const BasicLink*, int> positions;
        int n = 0;
        for (BasicLink* node = masterList.firstChild; node; node = node->next)
            positions[static_cast<BasicLink*>(static_cast<AllObjectsNode*>(node)->object)] = n++;
        n = 0;
        for (BasicLink* node = masterList.firstChild; node; node = node->next, ++n) {
            ZeqBase* object = static_cast<AllObjectsNode*>(node)->object;
            UString parentText = u"--";
            if (object->parent) {
                auto it = positions.find(object->parent);
                parentText = it != positions.end() ? formatString(u"parent=[%d]", it->second) : u"parent=***FREED***";
            }
            UString name = object->getClass()->getName();
            ZEQ_LOG(u"%8d. %s\t\t\t(uid=%d %s)", n, name.c_str(), object->objectUID, parentText.c_str());
        }
    }

    ZEQ_LOG(u"Done. Clean exit.");
    delete pLogger;
    pLogger = nullptr;
    if (zeq == this) zeq = nullptr;
    if (current == this) current = nullptr;
}
