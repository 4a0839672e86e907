// What the session tests share: a captured log and the bytes of a record at an offset.
#pragma once

#include "engine/core/system/Log.h"
#include "engine/core/system/Logger.h"
#include "engine/core/text/UString.h"
#include "support/TestSupport.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace sessiontest
{

// Captures the log entries a test causes.
struct CapturedLog {
    std::string path;
    Logger logger;
    explicit CapturedLog(const std::string& folder) : path(folder + "/test.log"), logger(W(path))
    {
        setStandaloneLogger(&logger);
    }
    ~CapturedLog() { setStandaloneLogger(nullptr); }
    std::vector<std::string> entries() const { return testsupport::logEntries(testsupport::readBytes(path)); }
    bool has(const std::string& text) const
    {
        for (const std::string& entry : entries()) {
            if (entry.find(text) != std::string::npos) return true;
        }
        return false;
    }
};

inline uint32_t readU32(const uint8_t* bytes, size_t offset)
{
    uint32_t value;
    std::memcpy(&value, bytes + offset, 4);
    return value;
}

inline void writeU32(uint8_t* bytes, size_t offset, uint32_t value)
{
    std::memcpy(bytes + offset, &value, 4);
}

} // namespace sessiontest
