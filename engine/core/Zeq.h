// The engine object: owns the engine's services, the engine-wide settings, counters and frame
// statistics, brings the services up in a fixed order and takes them down in numbered steps.
// Reached everywhere through the process-wide pointer `zeq`.
#pragma once

#include "engine/core/BasicLink.h"
#include "engine/core/ClassRecord.h"
#include "engine/core/UString.h"
#include "engine/core/ZeqTimer.h"
#include "platform/Window.h"

#include <cstdint>
#include <vector>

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
class OverlayLines;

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

class Zeq
{
    ZEQ_DECLARE_ROOT_CLASS(Zeq);

public:
    // Frames kept in each statistics ring.
    static constexpr int FRAME_RING = 512;
    // "debugCode" value that opens debug mode.
    static constexpr int DEBUG_CODE = 31742;

    explicit Zeq(platform::Window* window);
    // Tests: an engine object with its start values and no services; the test installs the few
    // it needs (and removes them again before deleting the engine).
    struct Bare {
    };
    explicit Zeq(Bare);
    virtual ~Zeq();
    Zeq(const Zeq&) = delete;
    Zeq& operator=(const Zeq&) = delete;

    // Writes the graphics settings and the language choice into pConfig and saves it.
    void saveConfiguration();
    // One frame on the game's root context (which may be null).
    void frame(Context* root);
    // Moves zeqMode to the target one step at a time, telling the services and every object.
    void changeZEQmode(int target);
    // The frame delta as contexts see it (debug keys included).
    double getFrameDelta() const;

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
    double fps = 0.0;
    bool bShuttingDown = false;
    int singleLanguage = 0;
    UString languageMask;
    int ditherDepth = 0;
    bool bVerifyFiles = true;
    bool bFocus = true;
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

private:
    // Reads ".cfg.static" into the engine; the caller deletes the document once started.
    MemoryIniFile* readStaticConfiguration();
    void readEngineSettings();
    void resetFrameCounters();
    // The engine time of the time keeper.
    double engineTime() const;
    // The frame-rate and timing lines and the graphs, over the console's view.
    void drawDebugOverlays();
    // The timing, counter, memory and input lines of debug bit 2, through the overlay's writer.
    void drawTimingLines(OverlayLines& out);
    // The graphics device's cooperative-level test; success while there is no device.
    int32_t testDevice() const;
};

extern Zeq* zeq;

// Set by the game to have the engine and the game torn down and built again after this frame.
extern bool bRestartRequested;