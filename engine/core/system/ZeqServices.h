// The engine's services and shared state as every layer sees them: the service pointers, the
// engine-wide settings, the per-frame counters and statistics. The engine object (engine/runtime)
// fills them in; lower layers reach them through the process-wide pointer `zeq` and never see the
// code that creates the services.
#pragma once

#include "engine/core/object/BasicLink.h"
#include "engine/core/system/ZeqTimer.h"
#include "engine/core/text/UString.h"
#include "platform/Window.h"

#include <cstdint>

class Logger;
class ErrorManager;
class MemoryIniFile;
class ZeqInput;
class ZeqGraphics;
class ZeqAudio;
class ZeqNetwork;
class FileManager;
class ResourceManager;
class TimeKeeper;
class Console;
class FontGDI;
class PointerDispatcher;
class Language;
class Context;

// The head of the engine's list of all objects. Its entries belong to the objects, so when the
// engine goes first it lets go of them instead of deleting them.
class AllObjectsList : public BasicLink
{
public:
    AllObjectsList() = default;
    ~AllObjectsList() override;
};

// Engine modes, lowest first; the engine moves between them one step at a time.
enum ZeqMode : int {
    MODE_FROZEN = 1, // the graphics device is lost or must be reset: nothing ticks or draws
    MODE_PAUSED = 2, // the window has no focus: the frame sleeps
    MODE_OK = 3,     // running
};

class ZeqServices
{
public:
    // Frames kept in each statistics ring.
    static constexpr int FRAME_RING = 512;
    // "debugCode" value that opens debug mode.
    static constexpr int DEBUG_CODE = 31742;

    // Becomes `zeq` for as long as it lives. Programs and tests that need no engine object create
    // a bare one and install the few services they use.
    ZeqServices();
    virtual ~ZeqServices();
    ZeqServices(const ZeqServices&) = delete;
    ZeqServices& operator=(const ZeqServices&) = delete;

    // The main window; the graphics device sizes it and draws into it.
    platform::Window* hWindowHandle = nullptr;

    Logger* pLogger = nullptr;
    MemoryIniFile* pConfig = nullptr;
    ErrorManager* pErrorManager = nullptr;
    ZeqInput* pZeqInput = nullptr;
    ZeqGraphics* pZeqGraphics = nullptr;
    ZeqAudio* pZeqAudio = nullptr;
    ZeqNetwork* pZeqNetwork = nullptr;
    FileManager* pFileManager = nullptr;
    ResourceManager* pResourceManager = nullptr;
    TimeKeeper* pTimeKeeper = nullptr;
    // Paces the frames; its lastTime is the frame clock.
    ZeqTimer timer;
    Console* pConsole = nullptr;
    FontGDI* pFontGDI = nullptr;
    PointerDispatcher* pPointerDispatcher = nullptr;
    Language* pLanguage = nullptr;
    // The input service's display names of its input codes (INPUT_CODE_COUNT of them): the
    // input service points this at its own table while it exists, and the language table
    // rewrites the names when a language is chosen.
    UString* pKeyNames = nullptr;

    bool bRelease = true;
    int debugLevel = 0;
    UString osName = u"<unknown>";
    int defaultLanguage = -2;
    bool bTickWhilePaused = false;
    double maxTickDelta = 0.05;
    // The last frame's rate: 1 / the time from the previous frame's release by the frame timer to
    // this one's.
    double fps = 0.0;
    bool bShuttingDown = false;
    int singleLanguage = 0;
    UString languageMask;
    int ditherDepth = 0;
    bool bVerifyFiles = true;
    bool bFocus = true;
    // Set by the game while nobody plays in the window (starting, its menus, a network game's
    // search): a window without the keyboard's focus then neither pauses nor freezes the frames.
    bool bRunWithoutFocus = false;
    bool bPresentationChangePending = false;
    int frameCount = 0;
    int32_t bFontScaleLocked = 1;

    // Raised by drawing and game code during a frame, reset at its start; the overlay shows them.
    int renderablesVisited = 0;
    int renderablesDrawn = 0;
    int verticesDrawn = 0;
    int texturesUsed = 0;
    int texelsUsed = 0;
    int collisionTests = 0;
    int vertexBufferWrites = 0;
    int visualUpdates = 0;
    int inverseTransforms = 0;

    // Indexed by frameCount % FRAME_RING.
    int frameWorkRing[FRAME_RING] = {};
    int textureBytesRing[FRAME_RING] = {};
    int memoryImageBytesRing[FRAME_RING] = {};
    int soundBytesRing[FRAME_RING] = {};
    int soundStreamBytesRing[FRAME_RING] = {};

    // One entry per live object, linked in and out by the objects themselves.
    AllObjectsList masterList;
    // When the frame timer last let a frame go.
    double lastFrameTime = 0.0;
    double totalFrameWorkTime = 0.0;
    Context* currentContext = nullptr;
    int zeqMode = MODE_OK;

    // The unpaced rate of the last frame (1 / its work time), shown only by the overlay.
    double unpacedFps = 0.0;
    // Engine times of the frame's phases, kept for the overlay's timing line.
    double frameStartTime = 0.0;
    double tickStartTime = 0.0;
    double tickEndTime = 0.0;
    double consoleEndTime = 0.0;
    double renderEndTime = 0.0;
    double sceneEndTime = 0.0;
    double presentEndTime = 0.0;
    double timerWaitEndTime = 0.0;
};

extern ZeqServices* zeq;
