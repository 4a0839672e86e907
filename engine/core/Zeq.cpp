// The engine object: start-up in a fixed order, the two configuration files, and the numbered
// shut-down. The frame and the modes are in ZeqFrame.cpp.
#include "engine/core/Zeq.h"

#include "engine/core/ErrorManager.h"
#include "engine/core/GameRandom.h"
#include "engine/core/Log.h"
#include "engine/core/Logger.h"
#include "platform/Clock.h"

Zeq* zeq = nullptr;
bool bRestartRequested = false;

Zeq::Zeq(platform::Window* window) : hWindowHandle(window)
{
    // Every service built below reaches the engine through `zeq`.
    zeq = this;
    gameRandom.seed(platform::monotonicMilliseconds() / 1000);

    pLogger = new Logger();
    zeqLog(u"Zeq game engine");
    zeqLog(u"Version: ZeqZDX build %s %s", W(__DATE__).c_str(), W(__TIME__).c_str());

    pErrorManager = new ErrorManager();

    readStaticConfiguration();
    readEngineSettings();

    ZEQ_LOG(u"Started.");
}

Zeq::Zeq(Bare)
{
    zeq = this;
}

Zeq::~Zeq()
{
    ZEQ_LOG(u"Initiating shutdown...");
    bShuttingDown = true;
    if (frameCount > 0) {
        float average = static_cast<float>(totalFrameWorkTime * 1000.0 / frameCount);
        ZEQ_LOG(u"Rendered %d frames, avg=%.1lfms.", frameCount, static_cast<double>(average));
    }
    saveConfiguration();

    ZEQ_LOG(u"1...");
    ZEQ_LOG(u"2...");
    ZEQ_LOG(u"3...");
    ZEQ_LOG(u"4...");
    ZEQ_LOG(u"5...");
    ZEQ_LOG(u"6...");
    ZEQ_LOG(u"7...");
    ZEQ_LOG(u"8...");
    ZEQ_LOG(u"9...");
    ZEQ_LOG(u"10...");
    ZEQ_LOG(u"11...");
    ZEQ_LOG(u"12...");
    ZEQ_LOG(u"13...");
    delete pErrorManager;
    pErrorManager = nullptr;
    ZEQ_LOG(u"14...");

    ZEQ_LOG(u"Done. Clean exit.");
    delete pLogger;
    pLogger = nullptr;
    // Objects that outlive the engine keep their entries; the list head lets go of them rather
    // than deleting what belongs to those objects.
    while (masterList.lastChild)
        masterList.removeChild(masterList.lastChild);
    if (zeq == this) zeq = nullptr;
}

ZEQ_REGISTER_CLASS_NO_FACTORY(Zeq, Zeq);

void Zeq::readStaticConfiguration() {}

void Zeq::readEngineSettings() {}

void Zeq::saveConfiguration() {}
