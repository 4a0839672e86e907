// Fuzz target "savegame": a saved game's whole file. It is checked as it is (almost always
// refused by its digest) and again sealed with the right digest, when it must come back as a
// packet holding exactly the sealed bytes; that packet is then read as values until its read
// error, which must stop every read at the end of the data.
#include "FuzzTarget.h"

#include "game/session/ProfileData.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{

void fail(const char* what)
{
    std::fprintf(stderr, "savegame fuzz: %s\n", what);
    std::abort();
}

void seedSavegames(std::vector<fuzz::Input>& seeds)
{
    seeds.push_back(ProfileData::sealSavegame(nullptr, 0));
    const uint8_t payload[] = {0x07, 0x8C, 0x02, 0xEF, 0xBE, 0xAD, 0xDE, 0x01};
    seeds.push_back(ProfileData::sealSavegame(payload, sizeof payload));
}

void readValues(ObjectPacket& packet)
{
    // Each read takes at least one byte until the error is set; the bound only guards the test.
    for (int i = 0; i < 1 << 16 && !packet.hasReadError(); ++i) {
        int32_t value = 0;
        uint32_t word = 0;
        float number = 0.0f;
        switch (i % 4) {
        case 0:
            packet.doVarInt(value);
            break;
        case 1:
            packet.doInt32(word);
            break;
        case 2:
            packet.doFloat16(number);
            break;
        default:
            packet.doVarUInt(word);
            break;
        }
    }
}

void runSavegame(const uint8_t* data, size_t size)
{
    std::unique_ptr<ObjectPacket> packet = ProfileData::parseSavegame(data, size);
    if (packet) readValues(*packet);

    std::vector<uint8_t> sealed = ProfileData::sealSavegame(data, size);
    packet = ProfileData::parseSavegame(sealed.data(), sealed.size());
    if (!packet) fail("a correctly sealed saved game was refused");
    if (packet->getLength() != static_cast<int32_t>(size) || (size > 0 && std::memcmp(packet->data(), data, size) != 0))
        fail("the packet does not hold the saved bytes");
    readValues(*packet);
}

} // namespace

KZ5_FUZZ_TARGET(savegame, seedSavegames, runSavegame);
