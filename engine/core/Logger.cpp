// The program's log file.
#include "engine/core/Logger.h"

#include <chrono>

namespace {
// A steady clock does not follow changes to the system time, so the gap between entries cannot
// turn negative.
double clockSeconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}
} // namespace

Logger::Logger() : Logger(u"KZ5.log") {}

Logger::Logger(const UString& path) : fileName(path)
{
    open();
}

Logger::~Logger()
{
    if (pFile) std::fclose(pFile);
}

ClassRecord* Logger::getClass() const
{
    return nullptr;
}

void Logger::open()
{
    // Replaces an existing log. Binary mode keeps the CR LF pairs exactly as written.
    pFile = std::fopen(wideToUtf8(fileName).c_str(), "wb");
    if (pFile) std::fwrite("\xEF\xBB\xBF", 1, 3, pFile);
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
    double now = clockSeconds();
    unsigned long gap = static_cast<unsigned long>((now - lastEntryTime) * 1000.0);
    // The first entry has no predecessor, and a gap under one millisecond truncates to 0; both get
    // a bare tab. 12.7 ms gives +12.
    if (lastEntryTime > 0 && gap != 0)
        writeLine(formatString(u"+%lu\t%s", gap, text.c_str()));
    else
        writeLine(u"\t" + text);
    lastEntryTime = now;
}

void Logger::writeLine(const UString& text)
{
    std::string bytes = wideToUtf8(text);
    bytes += "\r\n";
    std::fwrite(bytes.data(), 1, bytes.size(), pFile);
    std::fflush(pFile);
}

// Closes the file. With pFile null, logV drops later entries and the destructor does not close it
// twice.
void Logger::makeCrashCopy()
{
    if (!pFile) return;
    std::fclose(pFile);
    pFile = nullptr;
}
