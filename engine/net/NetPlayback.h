// Traffic files: the data a client role received, with the times it arrived, so that a client
// role can replay it later instead of connecting. The same class writes such a file (a role's
// recorder) and reads it (a role's replay).
//
// File layout, little-endian:
//   offset  size  field
//   0       32    game name, zero-terminated UTF-8 ("KZ5")
//   32      16    game version, zero-terminated UTF-8 ("0.01BETA")
//   48      4     host id of the recording role
//   52      8     tick period of the recording role (double, seconds)
//   60      4     size of the generator state (int32, 2500)
//   64      2500  the shared generator: 624 state words, then the index
//   2564    ...   records: time (double, seconds), length (int32), the data (a command stream)
//
// A traffic file is outside input. A header of another game, version or generator, or with
// values no role could have, leaves the replay finished from the start; a record that is cut short,
// longer than MAX_RECORD or stamped with a time that is no number ends the replay there. A file
// never makes the reader allocate more than one record's length.
#pragma once

#include "engine/core/files/FileStream.h"
#include "engine/core/object/ZeqBase.h"
#include "engine/core/text/UString.h"

#include <cstdint>
#include <memory>

class NetRandom;
class Packet;

class NetPlayback : public ZeqBase
{
public:
    enum Mode { PLAY, RECORD };
    static constexpr int32_t NAME_SIZE = 32;
    static constexpr int32_t VERSION_SIZE = 16;
    static constexpr int32_t RANDOM_SIZE = 2500;
    static constexpr int32_t HEADER_SIZE = 64 + RANDOM_SIZE;
    // The longest record a reader takes: the most one message can hold.
    static constexpr int32_t MAX_RECORD = 0x40000;
    // The longest tick period a header may give.
    static constexpr double MAX_TICK_PERIOD = 1.0;

    // Opens the file for reading (PLAY) or creates it (RECORD); a file that cannot be opened
    // leaves the object finished.
    explicit NetPlayback(const UString& fileName, Mode mode = PLAY);
    ~NetPlayback() override;

    // Reads and checks the header into the role, and makes the first record due now.
    void playbackHeader(uint32_t* hostUID, double* tickPeriod, NetRandom* random);
    // The next record's data when it is due (a reading packet the caller deletes), else null.
    Packet* next();

    // Writes the header of a recording; false when the file is not open or the write failed.
    bool recordHeader(uint32_t hostUID, double tickPeriod, const NetRandom& random);
    // Appends one record: the data's arrival time, its length and its bytes.
    void record(const Packet& data);

    // "crash." + product tag + ".net" in the data folder.
    static UString getNetLogFilePath();

    bool bFinished = true;
    double nextTime = 0.0;
    double timeOffset = 0.0;

private:
    // Reads exactly n bytes; false at the end of the file or without one.
    bool readExactly(void* bytes, int32_t n);
    // Reads the next record's time; false when there is none (or it is no number).
    bool readTime(double& time);
    void finish(const char* why);

    std::unique_ptr<DiskFile> file;
    Mode mode;
};
