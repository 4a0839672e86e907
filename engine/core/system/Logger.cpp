// The program's log file.
#include "engine/core/system/Logger.h"

#include "engine/core/system/AppIdentity.h"
#include "engine/core/system/PlatformUtils.h"
#include "engine/core/text/TimeStamp.h"
#include "platform/Clock.h"
#include "platform/CrashHandler.h"

#include <cstdio>

namespace
{
double monotonicSeconds()
{
    return static_cast<double>(platform::monotonicNanoseconds()) / 1e9;
}
} // namespace

UString logFilePath()
{
    return getUserDataFolder() + getGameName() + u".log";
}

UString crashLogPathFor(const UString& logPath)
{
    size_t slash = logPath.find_last_of(u'/');
    UString folder = slash == UString::npos ? UString() : logPath.substr(0, slash + 1);
    return folder + u"crash." + getGameName() + u".log";
}

Logger::Logger() : Logger(logFilePath()) {}

Logger::Logger(const UString& path, Clock clock) : fileName(path), clock(clock ? std::move(clock) : monotonicSeconds)
{
    crashFileName = crashLogPathFor(fileName);
    open();
}

Logger::~Logger()
{
    if (pFile) platform::clearCrashLogFiles(wideToUtf8(fileName));
}

ZEQ_REGISTER_CLASS_NO_FACTORY(Logger, Logger);

void Logger::open()
{
    lastEntryTime = 0.0;
    UString computer = getComputerName();
    UString user = getUserName();
    pFile = std::make_unique<DiskFile>(fileName, DiskFile::WRITE);
    if (!pFile->bOpen) {
        // A folder that cannot be written is reported once with the data folder; something planted
        // in the log's place is worth a line of its own, and stderr is the only place left for it.
        if (pFile->bRefused) {
            std::string text = wideToUtf8(getGameName() + u": not writing a log: " + pFile->refusal);
            std::fprintf(stderr, "%s\n", text.c_str());
            std::fflush(stderr);
        }
        pFile.reset();
        return;
    }
    pFile->write("\xEF\xBB\xBF", 3);
    pFile->flush();
    // From here a crash of the process copies this log to the crash log.
    platform::setCrashLogFiles(wideToUtf8(fileName), wideToUtf8(crashFileName));

    UString version = getVersionString();
    UString program = getProgramPath();
    UString directory = getCurrentDirectory();
    UString date = formatTimeStamp(currentUtcTime());
    log(u"Application: %s", version.c_str());
    log(u"Executing %s->%s->%s", computer.c_str(), user.c_str(), program.c_str());
    log(u"Current directory: %s", directory.c_str());
    for (const UString& parameter : commandLineParameters)
        log(u"Command-line parameter: [%s]", parameter.c_str());
    log(u"Log file: %s", fileName.c_str());
    log(u"Log date: %s UTC", date.c_str());
}

void Logger::log(const UChar* format, ...)
{
    va_list args;
    va_start(args, format);
    logV(format, args);
    va_end(args);
}

void Logger::logV(const UChar* format, va_list args)
{
    if (!pFile) return;
    UString text = formatStringV(format, args);
    double now = clock();
    double gapMs = (now - lastEntryTime) * 1000.0;
    unsigned long gap = gapMs > 0 ? static_cast<unsigned long>(gapMs) : 0;
    if (lastEntryTime > 0 && gap != 0)
        pFile->writeLine(formatString(u"+%lu\t%s", gap, text.c_str()));
    else
        pFile->writeLine(u"\t" + text);
    pFile->flush();
    lastEntryTime = now;
}

void Logger::makeCrashCopy()
{
    if (!pFile) return;
    pFile->flush();
    pFile.reset();
    platform::clearCrashLogFiles(wideToUtf8(fileName));
    copyFile(fileName, crashFileName);
}
