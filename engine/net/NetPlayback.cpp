// Recording and replaying a client's received traffic.
#include "engine/net/NetPlayback.h"

#include "engine/core/stream/Packet.h"
#include "engine/core/system/AppIdentity.h"
#include "engine/core/system/Log.h"
#include "engine/core/system/ZeqServices.h"
#include "engine/input/ZeqInput.h"
#include "engine/net/NetHost.h"
#include "engine/net/NetRandom.h"

#include <cmath>
#include <cstring>

namespace
{

// Little-endian fields, whatever the machine.
uint32_t readU32(const uint8_t* b)
{
    // Each byte is widened before its shift, because a byte of 0x80 or more shifted by 24 would
    // overflow a signed int. Bytes 01 02 00 00 read as 0x0201, which is 513.
    return static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 | static_cast<uint32_t>(b[2]) << 16 |
           static_cast<uint32_t>(b[3]) << 24;
}

void writeU32(uint8_t* b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[i] = static_cast<uint8_t>(v >> (8 * i));
}

double readDouble(const uint8_t* b)
{
    // The low word comes first, as writeDouble puts it. Any bit pattern is accepted, NaN and
    // infinity too, so callers check the value.
    uint64_t bits = static_cast<uint64_t>(readU32(b)) | static_cast<uint64_t>(readU32(b + 4)) << 32;
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

void writeDouble(uint8_t* b, double value)
{
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    writeU32(b, static_cast<uint32_t>(bits));
    writeU32(b + 4, static_cast<uint32_t>(bits >> 32));
}

} // namespace

NetPlayback::NetPlayback(const UString& fileName, Mode fileMode) : mode(fileMode)
{
    file = std::make_unique<DiskFile>(fileName, fileMode == PLAY ? DiskFile::READ : DiskFile::WRITE);
    if (!file->bOpen) {
        ZEQ_LOG(u"Could not open '%s'.", fileName.c_str());
        // A null file is the mark of failure that the reading and writing methods test; bFinished
        // keeps its initial true.
        file.reset();
    }
}

NetPlayback::~NetPlayback() = default;

UString NetPlayback::getNetLogFilePath()
{
    return getUserDataFolder() + u"crash." + getGameName() + u".net";
}

bool NetPlayback::readExactly(void* bytes, int32_t n)
{
    // A partial read counts as failure, and the bytes it took are not put back.
    return file && file->read(bytes, n) == n;
}

bool NetPlayback::readTime(double& time)
{
    uint8_t bytes[8];
    if (!readExactly(bytes, 8)) return false;
    time = readDouble(bytes);
    return std::isfinite(time);
}

void NetPlayback::finish(const char* why)
{
    if (!bFinished) ZEQ_LOG(u"Replay ends: %s.", W(why).c_str());
    bFinished = true;
}

void NetPlayback::playbackHeader(uint32_t* hostUID, double* tickPeriod, NetRandom* random)
{
    // The caller's values are written only after every header check has passed, and bFinished
    // turns false only once the first record's time is read. Each early return therefore leaves a
    // replay that next() will not play.
    if (!file || mode != PLAY) return;
    uint8_t header[HEADER_SIZE];
    if (!readExactly(header, HEADER_SIZE)) {
        ZEQ_LOG(u"The traffic file is too short for its header.");
        return;
    }
    const UString name = toWideString(reinterpret_cast<const char*>(header), NAME_SIZE);
    const UString version = toWideString(reinterpret_cast<const char*>(header + NAME_SIZE), VERSION_SIZE);
    // A file of another game or version does not stop the program: it is not played.
    if (name != getGameName() || version != GAME_VERSION) {
        ZEQ_LOG(u"The traffic file is of another game or version; it is not played.");
        return;
    }
    // May be NaN in a damaged file. The range test below is a negated one, so NaN, which fails
    // every comparison, is refused too.
    const double period = readDouble(header + 52);
    const int32_t randomSize = static_cast<int32_t>(readU32(header + 60));
    uint32_t words[NetRandom::N];
    for (int i = 0; i < NetRandom::N; ++i)
        words[i] = readU32(header + 64 + 4 * i);
    // 624 and 625 are valid here although they lie past the last word: NetRandom::next()
    // regenerates or seeds before it reads the state.
    const int32_t index = static_cast<int32_t>(readU32(header + 64 + 4 * NetRandom::N));
    // A period that is no positive number would stop the network clock; an index outside the
    // state would read outside it.
    if (randomSize != RANDOM_SIZE || !(period > 0.0 && period <= MAX_TICK_PERIOD) || index < 0 ||
        index > NetRandom::UNSEEDED) {
        ZEQ_LOG(u"The traffic file's header holds values no role could have; it is not played.");
        return;
    }
    *hostUID = readU32(header + 48);
    *tickPeriod = period;
    std::memcpy(random->state, words, sizeof words);
    random->index = index;

    double first = 0.0;
    if (!readTime(first)) return;
    const double now = NetHost::engineTime();
    bFinished = false;
    // Maps recorded times to this run's clock: with first = 100 and now = 7 the offset is -93, so
    // a record stamped 100.5 falls due at 7.5.
    timeOffset = now - first;
    nextTime = first + timeOffset;
}

Packet* NetPlayback::next()
{
    if (!file || bFinished || mode != PLAY) return nullptr;
    const double now = NetHost::engineTime();
    // The waiting record's time was read ahead, so the file stands at its length. One call gives
    // at most one record; others already due wait for later calls.
    if (nextTime > now) return nullptr;
    uint8_t lengthBytes[4];
    if (!readExactly(lengthBytes, 4)) {
        finish("a record without its length");
        return nullptr;
    }
    // A stored 0xFFFFFFFF becomes -1, which the test below refuses before anything is allocated.
    const int32_t length = static_cast<int32_t>(readU32(lengthBytes));
    if (length < 0 || length > MAX_RECORD) {
        finish("a record of an impossible length");
        return nullptr;
    }
    auto* data = new Packet(PACKET_NETWORK, length);
    if (length > 0 && !readExactly(data->data(), length)) {
        delete data;
        finish("a record cut short");
        return nullptr;
    }
    data->rewindToReadAll();
    double time = 0.0;
    // Reading the following time ahead is how the end of the file is noticed. The record in hand
    // is still returned, and finish() is not called, so this ending logs nothing.
    if (!readTime(time)) {
        // This record is the last one.
        bFinished = true;
        return data;
    }
    nextTime = time + timeOffset;
    // F11 plays the records as fast as the network ticks come; the later ones keep their spacing.
    if (zeq && zeq->pZeqInput && zeq->pZeqInput->isKeyDown(DIK_F11)) {
        // With now = 10 and nextTime = 12.5 the offset drops by 2.5, so a record stamped one
        // second after this one falls due at 11 instead of 13.5.
        timeOffset -= nextTime - now;
        nextTime = now;
    }
    return data;
}

bool NetPlayback::recordHeader(uint32_t hostUID, double tickPeriod, const NetRandom& random)
{
    if (!file || mode != RECORD) return false;
    uint8_t header[HEADER_SIZE] = {};
    char* name = reinterpret_cast<char*>(header);
    copyToUtf8Field(name, NAME_SIZE, getGameName());
    copyToUtf8Field(name + NAME_SIZE, VERSION_SIZE, GAME_VERSION);
    writeU32(header + 48, hostUID);
    writeDouble(header + 52, tickPeriod);
    writeU32(header + 60, static_cast<uint32_t>(RANDOM_SIZE));
    for (int i = 0; i < NetRandom::N; ++i)
        writeU32(header + 64 + 4 * i, random.state[i]);
    writeU32(header + 64 + 4 * NetRandom::N, static_cast<uint32_t>(random.index));
    return file->write(header, HEADER_SIZE) && file->flush();
}

void NetPlayback::record(const Packet& data)
{
    if (!file || mode != RECORD) return;
    // Time in 8 bytes, then length in 4, the order in which readTime() and next() take them. An
    // empty message still gets these 12 bytes.
    uint8_t head[12];
    writeDouble(head, data.time);
    const int32_t length = data.getLength();
    writeU32(head + 8, static_cast<uint32_t>(length));
    file->write(head, 12);
    if (length > 0) file->write(data.data(), length);
    // Kept complete on disk at every record: the file is read after a crash.
    file->flush();
}
