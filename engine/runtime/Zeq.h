// The engine object: creates the engine's services in a fixed order and deletes them in numbered
// steps, reads the two configuration files, runs the frame and the engine modes and draws the
// debug overlays. This is where the layers meet; what it fills in, every layer reads through
// `zeq` (ZeqServices).
#pragma once

#include "engine/core/object/ClassRecord.h"
#include "engine/core/system/ZeqServices.h"

class OverlayLines;
class TimeSource;

class Zeq : public ZeqServices
{
    ZEQ_DECLARE_ROOT_CLASS(Zeq);

public:
    // `clock`: what the time keeper reads and the frame sleeps on; null for the system's clocks.
    explicit Zeq(platform::Window* window, TimeSource* clock = nullptr);
    // Tests: an engine object with its start values and no services; the test installs the few
    // it needs (and removes them again before deleting the engine).
    struct Bare {
    };
    explicit Zeq(Bare);
    ~Zeq() override;

    // The engine object behind `zeq`; null while there is none.
    static Zeq* get();

    // Writes the graphics settings and the language choice into pConfig and saves it.
    void saveConfiguration();
    // One frame on the game's root context (which may be null).
    void frame(Context* root);
    // Moves zeqMode to the target one step at a time, telling the services and every object.
    void changeZEQmode(int target);

    // Headless runs of the program, where no one sees the window: the first ticking frame and then
    // one in this many are drawn and presented; the others tick and render everything, fill no
    // pixel and present nothing. A frame that saves a screenshot is always drawn. 1: every frame,
    // or while fast-forwarding one in as many as the speed-up (set by the program's loop).
    int32_t drawOneFrameIn = 1;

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
    // The part of a frame past the mode checks: tick (while running), draw, present and pace.
    void drawFrame(Context* root);
    // Input, audio, the root's and the console's ticks, with their times.
    void tickFrame(Context* root);
    // The frame's work time, its unpaced rate and the memory rings.
    void recordFrameTimes();
    // The frame rate (fps), once the frame timer has let the frame go.
    void recordFrameRate();
    void saveScreenshotOnKey(Context* root);
    // Whether F9 went down in this frame: its picture is saved.
    bool screenshotKeyPressed() const;

    // Only objects built through one of the constructors above are engines.
    static Zeq* current;
};

// Set by the game to have the engine and the game torn down and built again after this frame.
extern bool bRestartRequested;
