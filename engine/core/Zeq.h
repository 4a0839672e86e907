// The engine object: owns the engine's services and the engine-wide settings and counters.
// Reached everywhere through the process-wide pointer `zeq`.
#pragma once

#include "engine/core/UString.h"

class Logger;
class ErrorManager;

class Zeq {
public:
    Logger* pLogger = nullptr;
    ErrorManager* pErrorManager = nullptr;

    bool bRelease = true;
    int debugLevel = 0;
    bool bShuttingDown = false;
};

extern Zeq* zeq;
