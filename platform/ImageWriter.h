// Encoders for the screenshot files: pixels are 0xAARRGGBB words, rows from the top.
//
// BMP (little-endian), 54-byte header, then rows of B G R bytes padded to 4, bottom row first:
//   0  2  "BM"              18  4  width             30  24  all 0 (no compression, no palette)
//   2  4  file size         22  4  height (bottom-up)
//   6  4  0                 26  2  planes = 1
//  10  4  pixel offset 54   28  2  bits per pixel = 24
//  14  4  header size 40
//
// TGA (little-endian), 18-byte header, then rows of B G R A bytes, bottom row first:
//   0  1  id length 0      3  5  colour map 0     12  2  width      16  1  bits per pixel 32
//   1  1  colour map 0     8  2  x origin 0       14  2  height     17  1  descriptor 0x08
//   2  1  image type 2 (uncompressed true colour) 10  2  y origin 0
//
// JPEG: baseline, three components in RGB order, alpha dropped.
#pragma once

#include <cstdint>
#include <vector>

namespace platform
{

std::vector<uint8_t> encodeBMP(int width, int height, const uint32_t* pixels);
std::vector<uint8_t> encodeTGA(int width, int height, const uint32_t* pixels);
// Empty when the encoder fails.
std::vector<uint8_t> encodeJPEG(int width, int height, const uint32_t* pixels, int quality);

} // namespace platform
