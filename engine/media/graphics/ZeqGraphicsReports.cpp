// The graphics service's logged reports: the adapter's identification, every field of the
// capability record (bit fields spelled out as the flags set and the flags clear), and the
// names and sizes of pixel formats.
#include "engine/media/graphics/ZeqGraphics.h"

#include "engine/core/system/Log.h"
#include "platform/GfxCaps.h"

namespace
{
// Turns Direct3D-style graphics data into readable text, for the log and for callers that need a
// format's name or size. The two dump methods differ in their source: one queries dxD3D at the
// moment it is called, while the other only reads the caps member, so that record must be filled
// first. Capability values pass through small helpers that give each log line the same
// tab-indented shape. The format lookups share one table, and the size lookup falls back on the
// name lookup when it has to report a format it has no size for.
struct FormatName {
    uint32_t code;
    const UChar* name;
};

// The table is searched from the top and the first match wins, so its order would matter only if
// two codes were equal. A new entry here gives a format a name but no size; that needs a case in
// D3DFORMAT2bits as well.
const FormatName formatNames[] = {
    {GFXFMT_UNKNOWN, u"D3DFMT_UNKNOWN"},
    {GFXFMT_R8G8B8, u"D3DFMT_R8G8B8"},
    {GFXFMT_A8R8G8B8, u"D3DFMT_A8R8G8B8"},
    {GFXFMT_X8R8G8B8, u"D3DFMT_X8R8G8B8"},
    {GFXFMT_R5G6B5, u"D3DFMT_R5G6B5"},
    {GFXFMT_X1R5G5B5, u"D3DFMT_X1R5G5B5"},
    {GFXFMT_A1R5G5B5, u"D3DFMT_A1R5G5B5"},
    {GFXFMT_A4R4G4B4, u"D3DFMT_A4R4G4B4"},
    {GFXFMT_R3G3B2, u"D3DFMT_R3G3B2"},
    {GFXFMT_A8, u"D3DFMT_A8"},
    {GFXFMT_A8R3G3B2, u"D3DFMT_A8R3G3B2"},
    {GFXFMT_X4R4G4B4, u"D3DFMT_X4R4G4B4"},
    {GFXFMT_A2B10G10R10, u"D3DFMT_A2B10G10R10"},
    {GFXFMT_G16R16, u"D3DFMT_G16R16"},
    {GFXFMT_A8P8, u"D3DFMT_A8P8"},
    {GFXFMT_P8, u"D3DFMT_P8"},
    {GFXFMT_L8, u"D3DFMT_L8"},
    {GFXFMT_A8L8, u"D3DFMT_A8L8"},
    {GFXFMT_A4L4, u"D3DFMT_A4L4"},
    {GFXFMT_V8U8, u"D3DFMT_V8U8"},
    {GFXFMT_L6V5U5, u"D3DFMT_L6V5U5"},
    {GFXFMT_X8L8V8U8, u"D3DFMT_X8L8V8U8"},
    {GFXFMT_Q8W8V8U8, u"D3DFMT_Q8W8V8U8"},
    {GFXFMT_V16U16, u"D3DFMT_V16U16"},
    {GFXFMT_W11V11U10, u"D3DFMT_W11V11U10"},
    {GFXFMT_A2W10V10U10, u"D3DFMT_A2W10V10U10"},
    {GFXFMT_UYVY, u"D3DFMT_UYVY"},
    {GFXFMT_YUY2, u"D3DFMT_YUY2"},
    {GFXFMT_DXT1, u"D3DFMT_DXT1"},
    {GFXFMT_DXT2, u"D3DFMT_DXT2"},
    {GFXFMT_DXT3, u"D3DFMT_DXT3"},
    {GFXFMT_DXT4, u"D3DFMT_DXT4"},
    {GFXFMT_DXT5, u"D3DFMT_DXT5"},
    {GFXFMT_D16_LOCKABLE, u"D3DFMT_D16_LOCKABLE"},
    {GFXFMT_D32, u"D3DFMT_D32"},
    {GFXFMT_D15S1, u"D3DFMT_D15S1"},
    {GFXFMT_D24S8, u"D3DFMT_D24S8"},
    {GFXFMT_D16, u"D3DFMT_D16"},
    {GFXFMT_D24X8, u"D3DFMT_D24X8"},
    {GFXFMT_D24X4S4, u"D3DFMT_D24X4S4"},
    {GFXFMT_VERTEXDATA, u"D3DFMT_VERTEXDATA"},
    {GFXFMT_INDEX16, u"D3DFMT_INDEX16"},
    {GFXFMT_INDEX32, u"D3DFMT_INDEX32"},
};

// Finds the field's description by name, then reads the value through the member pointer stored in
// it. A name without a description logs nothing at all, so a misspelt one shows up only as a
// missing line.
void reportFlags(const GfxCaps& caps, const char* fieldName)
{
    const GfxFlagField* field = gfxCapsFlagField(fieldName);
    if (!field) return;
    uint32_t value = caps.*(field->member);
    UString supported, unsupported;
    UString prefix = utf8ToWide(field->prefix);
    for (size_t i = 0; i < field->count; ++i) {
        // Each name brings its own leading space, so the lists need no separator logic and an
        // empty list leaves just the label and colon.
        UString name = u" " + prefix + utf8ToWide(field->flags[i].name);
        // With flags of bits 1, 2 and 4, a value of 5 puts the first and third in the supported
        // list and the second in the other. Bits of the value that no flag describes are not
        // reported.
        if (value & field->flags[i].bit)
            supported += name;
        else
            unsupported += name;
    }
    UString label = utf8ToWide(field->field);
    zeqLog(u"\t%s:%s", label.c_str(), supported.c_str());
    if (!unsupported.empty()) zeqLog(u"\t%s %s", u"(unsupported)", unsupported.c_str());
}

void reportUnsigned(const UChar* name, uint32_t value)
{
    zeqLog(u"\t%s: %u", name, value);
}

void reportFloat(const UChar* name, float value)
{
    zeqLog(u"\t%s: %f", name, static_cast<double>(value));
}

void reportHex(const UChar* name, uint32_t value)
{
    zeqLog(u"\t%s: 0x%x", name, value);
}
} // namespace

// A code outside the table still gives usable text. It is printed as a signed number, so
// 0xFFFFFFFF becomes "unknown(-1)".
UString ZeqGraphics::D3DFORMAT2string(uint32_t format)
{
    for (const FormatName& f : formatNames)
        if (f.code == format) return f.name;
    return formatString(u"unknown(%d)", static_cast<int>(format));
}

// Gives bits per pixel for the plain colour formats listed here. Every other format, including
// compressed and depth formats that have a name in the table, is logged and yields 0, so callers
// must be ready for 0 before they divide by the result or size a buffer with it.
int32_t ZeqGraphics::D3DFORMAT2bits(uint32_t format)
{
    switch (format) {
    // Unused X bits count too, because they take up room in the pixel: A2B10G10R10 is 2+10+10+10 =
    // 32.
    case GFXFMT_A8R8G8B8:
    case GFXFMT_X8R8G8B8:
    case GFXFMT_A2B10G10R10:
        return 32;
    case GFXFMT_R5G6B5:
    case GFXFMT_X1R5G5B5:
    case GFXFMT_A1R5G5B5:
    case GFXFMT_A4R4G4B4:
    case GFXFMT_A8R3G3B2:
    case GFXFMT_X4R4G4B4:
        return 16;
    default: {
        UString name = D3DFORMAT2string(format);
        ZEQ_LOG(u"Unhandled pixel format: %s", name.c_str());
        return 0;
    }
    }
}

void ZeqGraphics::dumpAdapterInfo()
{
    GfxAdapterIdentifier id;
    dxD3D->getAdapterIdentifier(&id);
    // Both texts are fixed-size arrays. Ending them by force keeps the conversions below inside
    // the array even when a text fills it completely.
    id.driver[sizeof(id.driver) - 1] = 0;
    id.description[sizeof(id.description) - 1] = 0;
    UString driver = utf8ToWide(id.driver), description = utf8ToWide(id.description);
    // The 64-bit driver version holds four 16-bit parts, highest first. For example
    // 0x0006000E000A1234 splits into product 6, version 14, subversion 10 and build 4660 (0x1234).
    unsigned product = static_cast<unsigned>((id.driverVersion >> 48) & 0xFFFF);
    unsigned version = static_cast<unsigned>((id.driverVersion >> 32) & 0xFFFF);
    unsigned subVersion = static_cast<unsigned>((id.driverVersion >> 16) & 0xFFFF);
    unsigned build = static_cast<unsigned>(id.driverVersion & 0xFFFF);
    ZEQ_LOG(u"Adapter information:");
    ZEQ_LOG(u"%s: %s", u"Driver", driver.c_str());
    ZEQ_LOG(u"%s: %s", u"Description", description.c_str());
    ZEQ_LOG(u"%s: Product(0x%04x), Version(0x%04x), SubVersion(0x%04x), Build(0x%04x)", u"DriverVersion (hex)", product,
            version, subVersion, build);
    ZEQ_LOG(u"%s: Product(%d), Version(%d), SubVersion(%d), Build(%d)", u"DriverVersion (decimal)", product, version,
            subVersion, build);
    // The casts make the arguments match %lx on platforms where long is wider than the field.
    ZEQ_LOG(u"%s: 0x%lx", u"VendorId", static_cast<unsigned long>(id.vendorId));
    ZEQ_LOG(u"%s: 0x%lx", u"DeviceId", static_cast<unsigned long>(id.deviceId));
    ZEQ_LOG(u"%s: 0x%lx", u"SubSysId", static_cast<unsigned long>(id.subSysId));
    ZEQ_LOG(u"%s: 0x%lx", u"Revision", static_cast<unsigned long>(id.revision));
    // The last eight bytes are printed as one run, so the text has groups of 8, 4, 4 and 16 hex
    // digits.
    const GfxGuid& g = id.deviceIdentifier;
    ZEQ_LOG(u"%s: %08lx-%04x-%04x-%02x%02x%02x%02x%02x%02x%02x%02x", u"DeviceIdentifier",
            static_cast<unsigned long>(g.data1), g.data2, g.data3, g.data4[0], g.data4[1], g.data4[2], g.data4[3],
            g.data4[4], g.data4[5], g.data4[6], g.data4[7]);
    ZEQ_LOG(u"WHQLLevel: 0x%lx", static_cast<unsigned long>(id.whqlLevel));
}

void ZeqGraphics::dumpDeviceCaps()
{
    const GfxCaps& c = caps;
    // The device type is a single value rather than a set of bits, so it can't go through
    // reportFlags. An unknown type leaves the text after the colon blank.
    switch (c.DeviceType) {
    case GFXDEVTYPE_HAL:
        zeqLog(u"\t%s:%s", u"DeviceType", u" D3DDEVTYPE_HAL");
        break;
    case GFXDEVTYPE_REF:
        zeqLog(u"\t%s:%s", u"DeviceType", u" D3DDEVTYPE_REF");
        break;
    case GFXDEVTYPE_SW:
        zeqLog(u"\t%s:%s", u"DeviceType", u" D3DDEVTYPE_SW");
        break;
    default:
        zeqLog(u"\t%s:%s", u"DeviceType", u"");
        break;
    }
    reportUnsigned(u"AdapterOrdinal", c.AdapterOrdinal);
    // These strings are lookup keys for reportFlags as well as labels, so they must match the
    // field descriptions exactly.
    for (const char* f : {"Caps", "Caps2", "PresentationIntervals", "CursorCaps", "DevCaps", "PrimitiveMiscCaps",
                          "RasterCaps", "ZCmpCaps", "SrcBlendCaps", "DestBlendCaps", "AlphaCmpCaps", "ShadeCaps",
                          "TextureCaps", "TextureFilterCaps", "CubeTextureFilterCaps", "VolumeTextureFilterCaps",
                          "TextureAddressCaps", "VolumeTextureAddressCaps", "LineCaps"})
        reportFlags(c, f);
    reportUnsigned(u"MaxTextureWidth", c.MaxTextureWidth);
    reportUnsigned(u"MaxTextureHeight", c.MaxTextureHeight);
    reportUnsigned(u"MaxVolumeExtent", c.MaxVolumeExtent);
    reportUnsigned(u"MaxTextureRepeat", c.MaxTextureRepeat);
    reportUnsigned(u"MaxTextureAspectRatio", c.MaxTextureAspectRatio);
    reportUnsigned(u"MaxAnisotropy", c.MaxAnisotropy);
    reportFloat(u"MaxVertexW", c.MaxVertexW);
    reportFloat(u"GuardBandLeft", c.GuardBandLeft);
    reportFloat(u"GuardBandTop", c.GuardBandTop);
    reportFloat(u"GuardBandRight", c.GuardBandRight);
    reportFloat(u"GuardBandBottom", c.GuardBandBottom);
    reportFloat(u"ExtentsAdjust", c.ExtentsAdjust);
    reportFlags(c, "StencilCaps");
    reportFlags(c, "FVFCaps");
    // The low 16 bits of FVFCaps are a number, not flags, so they get a line of their own:
    // 0x00080008 is reported here as 8.
    reportUnsigned(u"FVFCaps&D3DFVFCAPS_TEXCOORDCOUNTMASK", c.FVFCaps & 0xFFFF);
    reportFlags(c, "TextureOpCaps");
    reportUnsigned(u"MaxTextureBlendStages", c.MaxTextureBlendStages);
    reportUnsigned(u"MaxSimultaneousTextures", c.MaxSimultaneousTextures);
    reportFlags(c, "VertexProcessingCaps");
    reportUnsigned(u"MaxActiveLights", c.MaxActiveLights);
    reportUnsigned(u"MaxUserClipPlanes", c.MaxUserClipPlanes);
    reportUnsigned(u"MaxVertexBlendMatrices", c.MaxVertexBlendMatrices);
    reportUnsigned(u"MaxVertexBlendMatrixIndex", c.MaxVertexBlendMatrixIndex);
    reportFloat(u"MaxPointSize", c.MaxPointSize);
    reportUnsigned(u"MaxPrimitiveCount", c.MaxPrimitiveCount);
    reportUnsigned(u"MaxVertexIndex", c.MaxVertexIndex);
    reportUnsigned(u"MaxStreams", c.MaxStreams);
    reportUnsigned(u"MaxStreamStride", c.MaxStreamStride);
    // Direct3D packs the major and minor shader version into the low two bytes, which hex keeps
    // readable: 0xfffe0300 is vertex shader 3.0.
    reportHex(u"VertexShaderVersion", c.VertexShaderVersion);
    reportUnsigned(u"MaxVertexShaderConst", c.MaxVertexShaderConst);
    reportHex(u"PixelShaderVersion", c.PixelShaderVersion);
    reportFloat(u"MaxPixelShaderValue", c.MaxPixelShaderValue);
}
