// What lower layers need of the engine's console: a place to print a line that the player sees.
// The console (engine/runtime) implements it.
#pragma once

#include "engine/core/text/UString.h"

class ConsoleOutput
{
public:
    virtual ~ConsoleOutput() = default;
    // Appends one finished line (never a format).
    virtual void printLine(const UString& line) = 0;

    // The engine's console, or null while there is none.
    static ConsoleOutput* current();
};
