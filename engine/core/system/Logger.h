// The program's log: a UTF-8 file with a byte-order mark in the data folder, CR LF lines,
// each entry stamped with the milliseconds since the previous entry and flushed at once, so
// the file is complete up to the last entry when the program dies. After a crash or a fatal
// error it is copied to "crash.KZ5.log" beside it.
//
// The file does not grow past `maxFileBytes`: the entry that would pass it first ends the file
// with a line that says so, the file is renamed "KZ5.old.log" (replacing an older part of the same
// run) and the log goes on in a new "KZ5.log" that says where the part before it is. So the log
// of a run takes at most twice the limit on disk, and its newest entries are always there. When
// the rename fails, the file says so and goes on past the limit rather than lose the part.
#pragma once

#include "engine/core/files/FileStream.h"
#include "engine/core/object/ClassRecord.h"
#include "engine/core/text/UString.h"

#include <cstdarg>
#include <cstdint>
#include <functional>
#include <memory>

class Logger
{
    ZEQ_DECLARE_ROOT_CLASS(Logger);

public:
    // Seconds on a monotonic clock; entries are stamped from its differences.
    using Clock = std::function<double()>;
    // The largest log file, in bytes.
    static constexpr int64_t MAX_FILE_BYTES = 16 << 20;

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
    // Where the part before the current file is kept once the log passed its limit.
    UString oldFileName;
    int64_t maxFileBytes = MAX_FILE_BYTES;
    // Bytes in the current file, and the files this run began after the first.
    int64_t fileBytes = 0;
    int32_t parts = 0;
    // The bytes the current file held when its part could not be renamed: it may grow by a whole
    // limit past them before the next try.
    int64_t bytesPastLimit = 0;

private:
    void open();
    // The entry's line, as it goes into the file.
    void writeEntry(const UString& text, double now);
    // The current file becomes the old part and a new one begins.
    void startNextPart(double now);
    Clock clock;
};

// The log's path in the data folder ("KZ5.log"), its crash copy ("crash.KZ5.log") and the part
// before the current file ("KZ5.old.log": ".old" before a ".log" ending, else at the end).
UString logFilePath();
UString crashLogPathFor(const UString& logPath);
UString oldLogPathFor(const UString& logPath);
