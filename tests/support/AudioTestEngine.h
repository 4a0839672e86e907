// A bare engine for the audio tests: a settings document, files read from the test clip folder,
// a clock the test moves by hand, a log file, and the audio service. The library's output goes
// to its loopback device, so the test hears exactly what would be played.
#pragma once

#include "engine/core/files/FileManager.h"
#include "engine/core/files/MemoryBlock.h"
#include "engine/core/files/MemoryIniFile.h"
#include "engine/core/system/Logger.h"
#include "engine/core/system/TimeKeeper.h"
#include "engine/media/audio/ZeqAudio.h"
#include "engine/runtime/Zeq.h"
#include "platform/AudioLibrary.h"
#include "support/ManualTimeSource.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace audiotest
{

inline std::string clipFolder()
{
    const char* dir = std::getenv("KZ5_TEST_BINARY_DIR");
    return std::string(dir ? dir : ".") + "/tests/data/audio/";
}

inline double rms(const std::vector<int16_t>& stereo, int channel = 0)
{
    double sum = 0;
    size_t n = stereo.size() / 2;
    for (size_t i = 0; i < n; i++)
        sum += (double)stereo[i * 2 + channel] * stereo[i * 2 + channel];
    return n ? std::sqrt(sum / n) : 0.0;
}

struct Options {
    bool bNoAudio = false;
    bool bLoopbackOutput = true; // false: only the library's own devices, as in a real run
    bool bVerifyFiles = true;
    std::string configText = {}; // settings to start from
};

class AudioTestEngine
{
public:
    explicit AudioTestEngine(const Options& options = Options())
    {
        platform::audio::setLoopbackOutput(options.bLoopbackOutput);
        engine = new Zeq(Zeq::Bare{});
        logPath = testsupport::makeTempDir("audio-log") + "/test.log";
        engine->pLogger = new Logger(utf8ToWide(logPath));
        engine->pConfig = new MemoryIniFile();
        if (!options.configText.empty()) {
            MemoryBlock block(options.configText.data(), (int32_t)options.configText.size());
            engine->pConfig->parse(block);
        }
        if (options.bNoAudio) engine->pConfig->setBool(u"ZeqAudio", u"bNoAudio", true);
        engine->pFileManager = new FileManager();
        engine->pFileManager->bUseWad = false;
        engine->pFileManager->rootFolder = utf8ToWide(clipFolder());
        engine->pTimeKeeper = new TimeKeeper(time);
        engine->bVerifyFiles = options.bVerifyFiles;
        engine->pZeqAudio = new ZeqAudio();
    }

    ~AudioTestEngine()
    {
        delete engine->pZeqAudio;
        engine->pZeqAudio = nullptr;
        delete engine->pTimeKeeper;
        engine->pTimeKeeper = nullptr;
        delete engine->pFileManager;
        engine->pFileManager = nullptr;
        delete engine->pConfig;
        engine->pConfig = nullptr;
        delete engine->pLogger;
        engine->pLogger = nullptr;
        delete engine;
        platform::audio::setLoopbackOutput(false);
        platform::audio::setRealDevicesHidden(false);
        platform::audio::setRealDevicesFailing(false);
    }

    // The engine's running time now.
    double now() const { return engine->pTimeKeeper->getTime(); }

    // Moves the engine clock and renders the same stretch of output.
    std::vector<int16_t> advance(double seconds)
    {
        time.advance(seconds);
        return render(seconds);
    }
    std::vector<int16_t> render(double seconds)
    {
        std::vector<int16_t> out((size_t)std::lround(seconds * engine->pZeqAudio->frequency) * 2);
        EXPECT_TRUE(platform::audio::renderLoopback(out.data(), (int)(out.size() / 2)));
        return out;
    }

    // The log's entries without their time stamps.
    std::vector<std::string> logLines() const { return testsupport::readLogEntries(logPath); }

    Zeq* engine = nullptr;
    testsupport::ManualTimeSource time;
    std::string logPath;
};

} // namespace audiotest
