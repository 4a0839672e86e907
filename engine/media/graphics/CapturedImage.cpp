// Screenshot files from a captured back buffer.
#include "engine/media/graphics/CapturedImage.h"

#include "platform/FileSystem.h"
#include "platform/ImageWriter.h"

namespace
{
// Hands a finished file image to the platform in a single call; the three save methods differ only
// in the encoder that produces the bytes, and they return this result.
bool writeAll(const UString& fileName, const std::vector<uint8_t>& bytes)
{
    // An encoder that yields nothing counts as a failure, and no write is attempted.
    if (bytes.empty()) return false;
    return platform::writeFileAtomically(wideToUtf8(fileName), bytes.data(), bytes.size());
}
} // namespace

bool CapturedImage::saveImageTGA(const UString& fileName) const
{
    return writeAll(fileName, platform::encodeTGA(width, height, pixels.data()));
}

bool CapturedImage::saveImageBMP(const UString& fileName) const
{
    return writeAll(fileName, platform::encodeBMP(width, height, pixels.data()));
}

bool CapturedImage::saveImageJPG(int quality, const UString& fileName) const
{
    return writeAll(fileName, platform::encodeJPEG(width, height, pixels.data(), quality));
}
