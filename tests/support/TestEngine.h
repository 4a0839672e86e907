// A real engine object for one test: started in a fresh data folder (optionally with a settings
// file already there) on a hidden window of its own, with a graphics adapter that lists a few
// common sizes, reachable through `zeq`, and shut down by the test so that the shut-down log can
// be checked.
#pragma once

#include "engine/runtime/Zeq.h"
#include "platform/Window.h"
#include "support/TestSupport.h"

#include <functional>
#include <string>
#include <vector>

namespace testsupport
{

class TestEngine
{
public:
    // `settings`: the bytes of KZ5.cfg before the start; empty for a first run without one.
    // `clock`: the engine's clock (see ManualTimeSource); null for the system's. `prepare` runs on the
    // fresh data home (the folder above "Velmoran") before the start.
    explicit TestEngine(const std::string& name, const std::string& settings = "", TimeSource* clock = nullptr,
                        const std::function<void(const std::string& home)>& prepare = {});
    ~TestEngine();
    TestEngine(const TestEngine&) = delete;
    TestEngine& operator=(const TestEngine&) = delete;

    Zeq* operator->() const { return engine; }
    Zeq* get() const { return engine; }

    // Deletes the engine (the numbered shut-down) and returns the log's entries without their
    // time stamps.
    std::vector<std::string> shutdown();
    // The log's entries so far.
    std::vector<std::string> logLines() const;
    // The settings file's bytes (after shutdown: as saved).
    std::string settingsFile() const;

    std::string dataFolder;
    std::string logPath;

private:
    Zeq* engine = nullptr;
    platform::Window* window = nullptr;
};

} // namespace testsupport
