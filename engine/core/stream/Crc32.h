// CRC-32 of ISO-HDLC (the checksum of zlib and PNG): reflected polynomial 0xEDB88320, all-ones
// start value, final complement. Datagrams and saved data carry it to catch damaged bytes.
#pragma once

#include <cstddef>
#include <cstdint>

// Continues a running checksum: pass the previous result to checksum data that arrives in chunks;
// crc32(b, crc32(a)) equals the checksum of a followed by b.
uint32_t crc32(const void* data, size_t count, uint32_t previous = 0);
