// The program's log: a UTF-8 file with a byte-order mark in the data folder, CR LF lines,
// each entry stamped with the milliseconds since the previous entry and flushed at once, so
// the file is complete up to the last entry when the program dies. After a crash or a fatal
// error it is copied to "crash.KZ5.log" beside it.
#pragma once

#include "engine/core/files/FileStream.h"
#include "engine/core/object/ClassRecord.h"
#include "engine/core/text/UString.h"

#include <cstdarg>
#include <functional>
#include <memory>

class Logger
{
    ZEQ_DECLARE_ROOT_CLASS(Logger);

public:
    // Seconds on a monotonic clock; entries are stamped from its differences.
    using Clock = std::function<double()>;

    // The data folder's log, named from the product tag.
    Logger();
    // Writes to the given file instead (tests, tools); the crash copy goes beside it.
    explicit Logger(const UString& path, Clock clock = {});
    virtual ~Logger();

    void log(const UChar* format, ...);
    void logV(const UChar* format, va_list args);
    // Closes the log and copies it over the crash log; later entries are dropped.
    void makeCrashCopy();

    UString fileName;
    std::unique_ptr<DiskFile> pFile; // null when the file could not be created, or after the crash copy
    double lastEntryTime = 0.0;
    UString crashFileName;

private:
    void open();
    Clock clock;
};

// The log's path in the data folder ("KZ5.log") and its crash copy ("crash.KZ5.log").
UString logFilePath();
UString crashLogPathFor(const UString& logPath);
