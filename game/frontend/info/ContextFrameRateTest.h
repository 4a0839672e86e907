// The online set-up's speed test: for three seconds it adds up the engine's frame rate every
// frame, then shows the mean of those rates and lets the player go on to the network settings
// only when it reaches 20 frames per second. CANCEL (or Escape) leaves at any time.
#pragma once

#include "game/frontend/gui/ContextMenu.h"

class MenuButton;
class MessageViewer;
class ProgressBar;

class ContextFrameRateTest : public ContextMenu
{
public:
    enum Phase { MEASURING = 1, FINISHED = 2 };
    // Seconds measured, and the least mean frame rate that passes.
    static constexpr double MEASURE_TIME = 3.0;
    static constexpr double REQUIRED_FPS = 20.0;
    static constexpr int BUTTON_WIDTH = 160;
    // The burst behind the page: pieces, speeds in units per second, sizes and lifetimes.
    static constexpr int BURST_PIECES = 50;
    static constexpr float BURST_MIN_SPEED = 50.0f;
    static constexpr float BURST_MAX_SPEED = 500.0f;
    static constexpr float BURST_MIN_SIZE = 4.0f;
    static constexpr float BURST_MAX_SIZE = 10.0f;
    static constexpr float BURST_MIN_LIFETIME = 0.333f;
    static constexpr float BURST_MAX_LIFETIME = 0.5f;

    ContextFrameRateTest();

    void tickContents(double time, double dt) override;

    MessageViewer* messages = nullptr;
    MenuButton* nextButton = nullptr;
    ProgressBar* progressBar = nullptr;
    float fpsSum = 0.0f;
    int sampleCount = 0;
};
