// The program's log: a UTF-8 file with a byte-order mark in the data folder, CR LF lines,
// each entry stamped with the milliseconds since the previous entry and flushed at once.
#pragma once

#include "engine/core/UString.h"

#include <cstdio>

class ClassRecord;

class Logger {
public:
    Logger();
    // Writes to the given file instead of the data folder's log (tests, tools).
    explicit Logger(const UString& path);
    virtual ~Logger();
    virtual ClassRecord* getClass() const;

    void log(const UChar* format, ...);
    void logV(const UChar* format, va_list args);
    void makeCrashCopy();

    UString fileName;
    std::FILE* pFile = nullptr;
    double lastEntryTime = 0.0;

private:
    void open();
    void writeLine(const UString& text);
};
