// Fuzz target "image": the input is an image file. Its first byte picks the reader (TGA, BMP or
// JPEG) and whether only the header is read; the rest is the file. An accepted image must have
// a usable size and, unless only its header was read, pixels; nothing may read past the input.
#include "FuzzTarget.h"

#include "engine/media/images/MemoryImageFile.h"
#include "tests/support/JpegSamples.h"

#include <cstdio>
#include <cstdlib>

namespace
{

fuzz::Input withSelector(uint8_t selector, const std::string& bytes)
{
    fuzz::Input input{selector};
    input.insert(input.end(), bytes.begin(), bytes.end());
    return input;
}

void seedImages(std::vector<fuzz::Input>& seeds)
{
    MemoryImageFile image(5, 3);
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 5; ++x)
            image.pixel(x, y) = 0x80000000u | uint32_t(x * 40) << 16 | uint32_t(y * 80);
    seeds.push_back(withSelector(0, image.encodeTGA()));
    seeds.push_back(withSelector(1, image.encodeBMP()));
    const auto* jpeg = jpegsamples::COLOUR_16X16;
    seeds.push_back(
        withSelector(2, std::string(reinterpret_cast<const char*>(jpeg), sizeof(jpegsamples::COLOUR_16X16))));
    const auto* grey = jpegsamples::GREY_8X8;
    seeds.push_back(withSelector(5, std::string(reinterpret_cast<const char*>(grey), sizeof(jpegsamples::GREY_8X8))));
}

void runImage(const uint8_t* data, size_t size)
{
    if (size < 1) return;
    const MemoryImageFile::ImageKind kinds[] = {MemoryImageFile::IMAGE_TGA, MemoryImageFile::IMAGE_BMP,
                                                MemoryImageFile::IMAGE_JPG};
    const MemoryImageFile::ImageKind kind = kinds[data[0] % 3];
    const bool bHeaderOnly = (data[0] & 0x80) != 0;
    MemoryImageFile::DecodedImage out;
    if (!MemoryImageFile::decode(kind, data + 1, size - 1, bHeaderOnly, u"fuzz", out)) return;
    const bool bSizeOk = out.width > 0 && out.height > 0 && out.width <= MemoryImageFile::MAX_SIDE &&
                         out.height <= MemoryImageFile::MAX_SIDE;
    const bool bPixelsOk = out.pixels != nullptr || (bHeaderOnly && kind != MemoryImageFile::IMAGE_BMP);
    if (!bSizeOk || !bPixelsOk) {
        std::fprintf(stderr, "image fuzz: accepted an unusable image (%dx%d)\n", out.width, out.height);
        std::abort();
    }
    if (out.pixels) {
        // Every pixel was written: reading them all must stay inside the allocation.
        uint32_t sum = 0;
        for (size_t i = 0; i < size_t(out.width) * size_t(out.height); ++i)
            sum += out.pixels[i];
        (void)sum;
    }
}

} // namespace

KZ5_FUZZ_TARGET(image, seedImages, runImage);
