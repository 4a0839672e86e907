// Fuzz target "archive": the input is a whole WAD archive. Its directory is read and checked
// against the input's size, and every entry it accepts is unpacked. Accepted entries must lie
// inside the input; nothing may read past it or allocate more than the checks allow.
#include "FuzzTarget.h"

#include "engine/core/files/WadArchive.h"

#include <cstdio>
#include <cstdlib>

namespace
{

void seedArchives(std::vector<fuzz::Input>& seeds)
{
    WadWriter writer;
    writer.add(u"a.txt", {'h', 'e', 'l', 'l', 'o'});
    writer.add(u"dir/b.bin", {'1', '2', '3', '4', '5', '6', '7', '8', '9'});
    writer.add(u"gfx/zeros.raw", std::vector<uint8_t>(600, 0));
    std::vector<uint8_t> archive;
    if (writer.build(true, archive)) seeds.push_back(archive);
    if (writer.build(false, archive)) seeds.push_back(archive);
}

void runArchive(const uint8_t* data, size_t size)
{
    WadArchive archive(u"fuzz.hq2x");
    if (!archive.parseDirectory(data, size, static_cast<int64_t>(size))) return;
    for (const WadEntry& entry : archive.entries) {
        if (entry.offset < 0 || entry.storedSize < 0 || entry.size < entry.storedSize ||
            static_cast<size_t>(entry.offset) + static_cast<size_t>(entry.storedSize) > size) {
            std::fprintf(stderr, "archive fuzz: an accepted entry lies outside the archive\n");
            std::abort();
        }
        std::vector<uint8_t> contents(static_cast<size_t>(entry.size));
        archive.unpackEntry(entry, data + entry.offset, contents.data());
    }
}

} // namespace

KZ5_FUZZ_TARGET(archive, seedArchives, runArchive);
