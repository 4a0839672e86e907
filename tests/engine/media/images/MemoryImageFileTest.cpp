// Images in memory: the TGA, BMP and JPEG readers (and their refusals of damaged files), the
// writers' bytes, halving, dithering, clearing, copying, purging and the resident byte total.
#include "engine/media/images/MemoryImageFile.h"

#include "engine/core/files/FileManager.h"
#include "engine/runtime/Zeq.h"
#include "support/TestSupport.h"

#include "support/JpegSamples.h"

#include <fstream>
#include <iterator>

namespace
{

using testsupport::readBytes;
using testsupport::writeBytes;

// Takes an explicit length because picture data contains zero bytes, at which a plain C string
// would end.
std::string fromArray(const uint8_t* bytes, size_t n)
{
    return std::string(reinterpret_cast<const char*>(bytes), n);
}

// A 3 × 2 image whose pixels all differ in every channel.
void fillPattern(MemoryImageFile& image)
{
    // Pixel (x, y) is the base plus y * 16 + x in each channel, so (0, 1) is 0x20304050. Distinct
    // channels expose swapped bytes and distinct pixels expose swapped rows. The sum must not
    // carry between channels, which holds for the small images here: (3, 3) adds 0x33 and gives
    // 0x43536373.
    for (int32_t y = 0; y < image.height; ++y)
        for (int32_t x = 0; x < image.width; ++x)
            image.pixel(x, y) = 0x10203040u + uint32_t(y * 16 + x) * 0x01010101u;
}

// Builds the 18-byte header with sizes in little-endian order and all other fields zero. Nothing
// is range-checked, so a test can store a bad size: 0x8000 becomes the bytes 00 80, which the
// reader takes as -32768.
std::string tgaHeader(int type, int w, int h, int bits, int descriptor)
{
    std::string header(18, '\0');
    header[2] = char(type);
    header[12] = char(w & 0xFF);
    header[13] = char((w >> 8) & 0xFF);
    header[14] = char(h & 0xFF);
    header[15] = char((h >> 8) & 0xFF);
    header[16] = char(bits);
    header[17] = char(descriptor);
    return header;
}

// Gives each test its own folder, named after the test, and roots the file manager there. Writers
// take the full path, hence the trailing slash on folder, whereas readers take a name relative to
// the root.
struct MemoryImageFileTest : ::testing::Test {
    void SetUp() override
    {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        folder = testsupport::makeTempDir(std::string("image-") + info->name()) + "/";
        files.rootFolder = W(folder);
        files.bUseWad = false;
    }
    std::string folder;
    FileManager files;
};

} // namespace

TEST_F(MemoryImageFileTest, TgaWrittenAndReadBackPixelForPixel)
{
    MemoryImageFile image(3, 2);
    EXPECT_TRUE(image.bHasAlpha);
    fillPattern(image);
    // Rows are stored from the bottom up, so the first pixel in the file is (0, 1) = 0x20304050,
    // written as 50 40 30 20. The total is 18 header bytes plus 6 pixels of 4 bytes, 42.
    std::string bytes = image.encodeTGA();
    ASSERT_EQ(bytes.size(), 18u + 3 * 2 * 4);
    EXPECT_EQ(bytes.substr(0, 18), tgaHeader(2, 3, 2, 32, 0x08));
    // Bottom row first, each pixel as blue, green, red, alpha.
    EXPECT_EQ(bytes.substr(18, 4), std::string("\x50\x40\x30\x20", 4));

    image.saveImageTGA(W(folder + "pattern.tga"));
    MemoryImageFile back(files, u"pattern.tga", 0);
    ASSERT_NE(back.pImageData, nullptr);
    EXPECT_EQ(back.width, 3);
    EXPECT_EQ(back.height, 2);
    EXPECT_TRUE(back.bHasAlpha);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(back.pixel(x, y), image.pixel(x, y)) << x << "," << y;
    EXPECT_FALSE(back.isLoaded()); // the file's bytes go once the pixels exist
}

// A row of three pixels takes 9 bytes and is padded to 12, so the file is 54 + 2 * 12 = 78 bytes
// long. Alpha has no place in 24 bits, which is why the image read back is compared with its top
// byte forced to FF.
TEST_F(MemoryImageFileTest, BmpOfThreeByTwoIs78BytesAndReadsBackOpaque)
{
    MemoryImageFile image(3, 2);
    fillPattern(image);
    image.saveImageBMP(W(folder + "pattern.bmp"));
    std::string bytes = readBytes(folder + "pattern.bmp");
    ASSERT_EQ(bytes.size(), 78u);
    // The length of 30 is needed because the literal is full of zero bytes. It holds the file size
    // 0x4E = 78, the pixel offset 0x36 = 54, the info header size 0x28 = 40, then width 3, height
    // 2, one plane and 0x18 = 24 bits.
    const std::string header("BM\x4e\0\0\0\0\0\0\0\x36\0\0\0\x28\0\0\0\x03\0\0\0\x02\0\0\0\x01\0\x18\0", 30);
    EXPECT_EQ(bytes.substr(0, 30), header);
    EXPECT_EQ(bytes.substr(30, 24), std::string(24, '\0'));
    // Bottom row first: pixel (0, 1) as blue, green, red, then the row's 3 padding bytes are 0.
    EXPECT_EQ(bytes.substr(54, 3), std::string("\x50\x40\x30", 3));
    // The first row's pixels occupy 54 to 62, so its padding begins at 63.
    EXPECT_EQ(bytes.substr(63, 3), std::string(3, '\0'));

    MemoryImageFile back(files, u"pattern.bmp", 0);
    EXPECT_FALSE(back.bHasAlpha);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(back.pixel(x, y), image.pixel(x, y) | 0xFF000000u);
}

TEST_F(MemoryImageFileTest, JpegDecodesToOpaqueColours)
{
    writeBytes(folder + "sample.jpg", fromArray(jpegsamples::COLOUR_16X16, sizeof(jpegsamples::COLOUR_16X16)));
    MemoryImageFile image(files, u"sample.jpg", 0);
    ASSERT_EQ(image.width, 16);
    ASSERT_EQ(image.height, 16);
    EXPECT_FALSE(image.bHasAlpha);
    struct Probe {
        int x, y;
        uint32_t red, green;
    };
    // One probe per quadrant: red is full in the left half, green in the lower half, and blue is
    // about 64 throughout. The points keep away from the borders at column and row 8, where lossy
    // compression mixes colours, and 12 steps of error are allowed.
    for (Probe p : {Probe{2, 2, 255, 0}, Probe{13, 2, 0, 0}, Probe{2, 13, 255, 255}, Probe{13, 13, 0, 255}}) {
        uint32_t v = image.pixel(p.x, p.y);
        EXPECT_EQ(v >> 24, 0xFFu);
        EXPECT_NEAR(double((v >> 16) & 0xFF), double(p.red), 12.0) << p.x << "," << p.y;
        EXPECT_NEAR(double((v >> 8) & 0xFF), double(p.green), 12.0) << p.x << "," << p.y;
        EXPECT_NEAR(double(v & 0xFF), 64.0, 12.0) << p.x << "," << p.y;
    }
}

TEST_F(MemoryImageFileTest, JpegWrittenReadsBackCloseAndOpaque)
{
    MemoryImageFile image(16, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
            image.pixel(x, y) = x < 8 ? 0x20FF8000u : 0x800040C0u; // alpha is dropped
    image.saveImageJPG(90, W(folder + "shot.jpg"));
    MemoryImageFile back(files, u"shot.jpg", 0);
    ASSERT_EQ(back.width, 16);
    // Columns 2 and 13 lie well inside the two flat halves that meet at column 8. The loop
    // compares the three colour channels with a tolerance of 8, while alpha must be exactly FF
    // because JPEG stores none.
    for (auto [x, expected] : {std::pair{2, 0xFFFF8000u}, std::pair{13, 0xFF0040C0u}}) {
        const uint32_t p = back.pixel(x, 4);
        EXPECT_EQ(p >> 24, 0xFFu);
        for (int shift = 0; shift < 24; shift += 8)
            EXPECT_NEAR(int((p >> shift) & 0xFF), int((expected >> shift) & 0xFF), 8) << x;
    }
}

// Each case damages one property of an otherwise plausible file, and the reader must stop with a
// message naming that property. Sizes taken from a header are to be judged against the bytes
// present before pixels are read.
TEST_F(MemoryImageFileTest, DamagedFilesAreRefusedWithoutReadingPastThem)
{
    const std::string jpeg = fromArray(jpegsamples::COLOUR_16X16, sizeof(jpegsamples::COLOUR_16X16));
    std::string hugeJpeg = jpeg;
    // JPEG keeps these sizes with the high byte first: EA 60 is 60000.
    hugeJpeg[163] = char(0xEA); // frame height 60000
    hugeJpeg[164] = char(0x60);
    hugeJpeg[165] = char(0xEA); // frame width 60000
    hugeJpeg[166] = char(0x60);
    std::string bigJpeg = jpeg;
    bigJpeg.replace(163, 4, "\x10\x00\x10\x00", 4); // 4096 × 4096, within the size limit, in 297 bytes
    std::string bmp32 = MemoryImageFile(3, 2).encodeBMP();
    // Byte 28 is the low byte of the bits-per-pixel field, 24 as written by the encoder.
    bmp32[28] = 32;
    std::string bmpTopDown = MemoryImageFile(3, 2).encodeBMP();
    // Replaces the height 2 by -2 in little-endian order; a negative height is how a BMP declares
    // that its top row comes first.
    bmpTopDown.replace(22, 4, "\xfe\xff\xff\xff", 4);
    std::string bmpHuge = MemoryImageFile(3, 2).encodeBMP();
    bmpHuge.replace(18, 8, "\x00\x10\x00\x00\x00\x10\x00\x00", 8); // 4096 × 4096 in 78 bytes
    std::string bmpFarOffset = MemoryImageFile(3, 2).encodeBMP();
    // Sets the pixel offset to 0x7FFFFFF0. Adding the 24 bytes of pixel rows to it exceeds a
    // signed 32-bit integer, so a bounds check done in that width could wrap round and accept the
    // file.
    bmpFarOffset.replace(10, 4, "\xf0\xff\xff\x7f", 4);
    struct Case {
        const char* name;
        std::string bytes;
        const char* message;
    };
    const Case cases[] = {
        {"rle.tga", tgaHeader(10, 2, 2, 32, 0x08) + std::string(16, 'x'), "TGA is compressed."},
        {"rgb24.tga", tgaHeader(2, 2, 2, 24, 0x00) + std::string(12, 'x'), "TGA depth is not 32 bits"},
        {"topdown.tga", tgaHeader(2, 2, 2, 32, 0x28) + std::string(16, 'x'), "TGA is flipped vertically."},
        {"header.tga", tgaHeader(2, 2, 2, 32, 0x08).substr(0, 10), "is truncated (10 bytes)"},
        {"short.tga", tgaHeader(2, 2, 2, 32, 0x08) + std::string(15, 'x'), "is truncated (33 bytes for 2x2"},
        {"negative.tga", tgaHeader(2, 0x8000, 2, 32, 0x08), "unusable size (-32768x2)"},
        {"empty.tga", tgaHeader(2, 0, 2, 32, 0x08), "unusable size (0x2)"},
        {"deep.bmp", bmp32, "Only 24-bit BMPs are supported."},
        {"topdown.bmp", bmpTopDown, "stored top-down"},
        {"huge.bmp", bmpHuge, "is truncated (78 bytes for 4096x4096"},
        {"offset.bmp", bmpFarOffset, "is truncated"},
        {"header.bmp", std::string("BM\0\0", 4), "is truncated (4 bytes)"},
        {"grey.jpg", fromArray(jpegsamples::GREY_8X8, sizeof(jpegsamples::GREY_8X8)), "Not implemented."},
        {"cut.jpg", jpeg.substr(0, jpeg.size() / 2 + 40), "Should not ever be called."},
        {"huge.jpg", hugeJpeg, "JPEG huge.jpg has an unusable size (60000x60000)."},
        {"big.jpg", bigJpeg, "JPEG big.jpg is too short for its size (4096x4096 needs 49152 bytes of image data"},
        {"text.jpg", "not a picture at all", "Not a JPEG file"},
        {"picture.png", "\x89PNG", "Unknown image format (picture.png)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(folder + c.name, c.bytes);
        // Taken anew for each case: a constructor that fails, at whatever stage, must leave the
        // shared byte total as it found it.
        const int64_t before = MemoryImageFile::residentBytes;
        EXPECT_FATAL(MemoryImageFile(files, W(c.name), 0), c.message);
        EXPECT_EQ(MemoryImageFile::residentBytes, before);
    }
}

// The file holds TGA data under a name that also ends in .bmp. Alpha surviving the read shows that
// .tga, the first extension found, picked the reader; a BMP would have come back opaque.
TEST_F(MemoryImageFileTest, ReaderIsChosenByTheFirstKnownExtensionInTheName)
{
    MemoryImageFile image(2, 1);
    image.saveImageTGA(W(folder + "shot.tga.bmp"));
    MemoryImageFile back(files, u"shot.tga.bmp", 0);
    EXPECT_TRUE(back.bHasAlpha);
    EXPECT_EQ(back.width, 2);
}

TEST_F(MemoryImageFileTest, HeaderOnlyReadLeavesNoPixels)
{
    MemoryImageFile(64, 32).saveImageTGA(W(folder + "h.tga"));
    writeBytes(folder + "h.jpg", fromArray(jpegsamples::COLOUR_16X16, sizeof(jpegsamples::COLOUR_16X16)));
    // Measured after the temporary image that wrote h.tga is gone, so its pixels are not part of
    // the baseline. Reading headers fills in the size and the alpha flag but must add nothing to
    // the total.
    const int64_t before = MemoryImageFile::residentBytes;
    MemoryImageFile tga(files, u"h.tga", MemoryImageFile::HEADER_ONLY);
    EXPECT_EQ(tga.pImageData, nullptr);
    EXPECT_EQ(tga.width, 64);
    EXPECT_EQ(tga.height, 32);
    EXPECT_TRUE(tga.bHasAlpha);
    MemoryImageFile jpg(files, u"h.jpg", MemoryImageFile::HEADER_ONLY);
    EXPECT_EQ(jpg.pImageData, nullptr);
    EXPECT_EQ(jpg.width, 16);
    EXPECT_FALSE(jpg.bHasAlpha);
    EXPECT_EQ(MemoryImageFile::residentBytes, before);
}

// Pausing keeps the pixels and the change to MODE_FROZEN drops them; unpurge then decodes the file
// again. The total follows each step: 4 * 4 pixels of 4 bytes add 64, the purge takes them off,
// and the destructor does so at the end of the scope.
TEST_F(MemoryImageFileTest, PurgeOnDeviceLossAndDecodeAgain)
{
    MemoryImageFile source(4, 4);
    fillPattern(source);
    source.saveImageTGA(W(folder + "p.tga"));
    // The source image is still alive, so its own 64 bytes are inside this baseline and cancel out
    // of the later comparisons.
    const int64_t before = MemoryImageFile::residentBytes;
    {
        MemoryImageFile image(files, u"p.tga", 0);
        EXPECT_EQ(MemoryImageFile::residentBytes, before + 64);
        image.onZEQmodeChange(MODE_OK, MODE_PAUSED);
        EXPECT_NE(image.pImageData, nullptr);
        image.onZEQmodeChange(MODE_PAUSED, MODE_FROZEN);
        EXPECT_EQ(image.pImageData, nullptr);
        EXPECT_EQ(MemoryImageFile::residentBytes, before);
        image.unpurge();
        ASSERT_NE(image.pImageData, nullptr);
        EXPECT_EQ(image.pixel(3, 3), source.pixel(3, 3));
        EXPECT_EQ(MemoryImageFile::residentBytes, before + 64);
        // Images made in memory have nothing to rebuild them from: they keep their pixels.
        source.purgeUnused();
        EXPECT_NE(source.pImageData, nullptr);
    }
    EXPECT_EQ(MemoryImageFile::residentBytes, before);
}

// With DECODE_ON_DEMAND and the last argument true, construction looks at the file but leaves
// pImageData null until unpurge. A missing file is therefore fatal at construction and not at some
// later first use.
TEST_F(MemoryImageFileTest, DeferredImageIsOnlyCheckedWhileFilesAreVerified)
{
    MemoryImageFile(2, 2).saveImageTGA(W(folder + "d.tga"));
    MemoryImageFile deferred(files, u"d.tga", MemoryImageFile::DECODE_ON_DEMAND, true);
    EXPECT_EQ(deferred.pImageData, nullptr);
    deferred.unpurge();
    EXPECT_NE(deferred.pImageData, nullptr);
    EXPECT_FATAL(MemoryImageFile(files, u"missing.tga", MemoryImageFile::DECODE_ON_DEMAND, true), "missing.tga");
}

// A 5x3 image becomes 2x1, its last column and last row being left out. Every channel is divided
// by 4 before the four pixels are added, so low bits are lost: a white block yields 4 * 0x3F =
// 0xFC, not 0xFF.
TEST_F(MemoryImageFileTest, HalvingAveragesBlocksAndDropsOddEdges)
{
    const int64_t before = MemoryImageFile::residentBytes;
    {
        MemoryImageFile image(5, 3);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
                image.pixel(x, y) = 0xFFFFFFFFu;
        image.pixel(0, 0) = 0xFC000000u; // alpha 0xFC, colour 0
        image.pixel(1, 0) = 0x0400FF03u; // each channel shifted right by 2 before summing
        image.halveSize();
        ASSERT_EQ(image.width, 2);
        ASSERT_EQ(image.height, 1);
        // alpha 3F+01+3F+3F, red 00+00+3F+3F, green 00+3F+3F+3F, blue 00+00+3F+3F
        EXPECT_EQ(image.pixel(0, 0), 0xBE7EBD7Eu);
        EXPECT_EQ(image.pixel(1, 0), 0xFCFCFCFCu);
        // The total has to shrink with the image, from 60 bytes to 8; otherwise the destructor
        // would leave it unbalanced for the check after the scope.
        EXPECT_EQ(MemoryImageFile::residentBytes, before + 2 * 1 * 4);
    }
    EXPECT_EQ(MemoryImageFile::residentBytes, before);
}

TEST_F(MemoryImageFileTest, DitheringQuantisesAndPushesTheErrorOn)
{
    struct Case {
        bool b12;
        // The right neighbour and the pixel below are chosen so that the pushed error tips them
        // over a step. Without it 0x8E would drop to 0x80 and 0x0E to 0x00 at 12 bits, and 0x8F to
        // 0x88 at 15 bits.
        uint32_t first, second, below;
        uint32_t firstOut, secondOut, belowOut;
    };
    // 12 bits: 0x87 keeps 0x80 with error 7; the right neighbour gets 49/16 = 3 (0x8E -> 0x91 -> 0x90)
    // and the pixel below (21 + 35 + 3 + 7)/16 = 4 (0x0E -> 0x12 -> 0x10). 15 bits: 0x8C keeps 0x88
    // with error 4, the right neighbour gets 28/16 = 1, the one below (12 + 20)/16 = 2. Alpha stays.
    const Case cases[] = {
        {true, 0x12878787u, 0x348E8E8Eu, 0x560E0E0Eu, 0x12808080u, 0x34909090u, 0x56101010u},
        {false, 0x128C8C8Cu, 0x348F8F8Fu, 0x560E0E0Eu, 0x12888888u, 0x34909090u, 0x56101010u},
    };
    for (const Case& c : cases) {
        MemoryImageFile image(2, 2);
        image.pixel(0, 0) = c.first;
        image.pixel(1, 0) = c.second;
        image.pixel(0, 1) = c.below;
        image.pixel(1, 1) = c.below;
        if (c.b12)
            image.ditherDiffusion12bpp();
        else
            image.ditherDiffusion15bpp();
        EXPECT_EQ(image.pixel(0, 0), c.firstOut) << c.b12;
        EXPECT_EQ(image.pixel(1, 0), c.secondOut) << c.b12;
        EXPECT_EQ(image.pixel(0, 1), c.belowOut) << c.b12;
    }
}

// Right and bottom edges are exclusive: {1, 1, 3, 3} covers columns 1 and 2 of rows 1 and 2. The
// flag selects the fill, transparent white when true and all zero when false, and a null rectangle
// means the whole image.
TEST_F(MemoryImageFileTest, ClearAndBlitTouchOnlyTheirRectangles)
{
    MemoryImageFile image(4, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            image.pixel(x, y) = 0xFF112233u;
    PixelRect r{1, 1, 3, 3}; // left, top, bottom, right
    image.clear(&r, true);
    EXPECT_EQ(image.pixel(1, 1), 0x00FFFFFFu);
    EXPECT_EQ(image.pixel(2, 2), 0x00FFFFFFu);
    EXPECT_EQ(image.pixel(0, 1), 0xFF112233u);
    EXPECT_EQ(image.pixel(3, 2), 0xFF112233u);
    EXPECT_EQ(image.pixel(1, 0), 0xFF112233u);
    image.clear(nullptr, false);
    EXPECT_EQ(image.pixel(0, 0), 0u);

    MemoryImageFile source(3, 2);
    fillPattern(source);
    // In the order left, top, bottom, right this is the 2x2 block starting at (1, 0). Placed at
    // (2, 1) it reaches exactly to the lower right corner of the 4x3 target, so source (2, 1)
    // lands on (3, 2).
    PixelRect part{1, 0, 2, 3};
    PixelPoint at{2, 1};
    image.blit(&source, &part, &at);
    EXPECT_EQ(image.pixel(2, 1), source.pixel(1, 0));
    EXPECT_EQ(image.pixel(3, 2), source.pixel(2, 1));
    EXPECT_EQ(image.pixel(1, 1), 0u);
    // Null for both means the whole source at the target's origin.
    image.blit(&source, nullptr, nullptr);
    EXPECT_EQ(image.pixel(0, 0), source.pixel(0, 0));

    // A right edge of 4 exceeds the source's width of 3. Blit does not clip such a rectangle but
    // stops fatally, and the expected message is the text of the condition that failed.
    PixelRect outside{2, 0, 2, 4};
    EXPECT_FATAL(image.blit(&source, &outside, nullptr), "sourceRect->right<=sourceData->width");
    // The same holds for the target: column 3 plus a source width of 3 goes beyond the image's 4
    // columns.
    PixelPoint late{3, 0};
    EXPECT_FATAL(image.blit(&source, nullptr, &late), "destPoint->x+sourceRect->width()<=width");
}
