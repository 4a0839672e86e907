// The capability record's flag tables (see GfxCaps.h).
#include "platform/GfxCaps.h"

#include "platform/GfxDevice.h"

#include <cstring>

namespace
{
// Maps the flag words of a GfxCaps record to names and back. Each table pairs single bits with
// short names, and `fields` ties a table to its field name, its constant prefix and the GfxCaps
// member that holds the word. Callers either walk all rows through gfxCapsFlagFields or look up
// one row by field name, and gfxCapsBit builds on that lookup to turn a field and a flag name into
// a bit. Everything here is constant, so the returned pointers stay valid for the whole run and
// need no freeing.
const GfxFlagName CapsNames[] = {
    {0x20000u, "READ_SCANLINE"},
};
// Here, as in most of the larger tables, bits are handed out in alphabetical order of the names.
// Inserting a name in the middle and renumbering would change the meaning of words already built
// with the old bits.
const GfxFlagName Caps2Names[] = {
    {0x1u, "CANCALIBRATEGAMMA"},
    {0x2u, "CANRENDERWINDOWED"},
    {0x4u, "FULLSCREENGAMMA"},
    {0x8u, "NO2DDURING3DSCENE"},
};
// IMMEDIATE takes the top bit, 0x80000000, which needs the unsigned suffix and an unsigned word.
// The others form a mask, not a number: 0x3 means ONE and TWO, whereas THREE is 0x4.
const GfxFlagName PresentationIntervalsNames[] = {
    {0x80000000u, "IMMEDIATE"}, {0x1u, "ONE"}, {0x2u, "TWO"}, {0x4u, "THREE"}, {0x8u, "FOUR"},
};
const GfxFlagName CursorCapsNames[] = {
    {0x1u, "COLOR"},
    {0x2u, "LOWRES"},
};
// Flags combine by OR: 0x60 reads as HWRASTERIZATION plus HWTRANSFORMANDLIGHT.
const GfxFlagName DevCapsNames[] = {
    {0x1u, "CANBLTSYSTONONLOCAL"},
    {0x2u, "CANRENDERAFTERFLIP"},
    {0x4u, "DRAWPRIMTLVERTEX"},
    {0x8u, "EXECUTESYSTEMMEMORY"},
    {0x10u, "EXECUTEVIDEOMEMORY"},
    {0x20u, "HWRASTERIZATION"},
    {0x40u, "HWTRANSFORMANDLIGHT"},
    {0x80u, "NPATCHES"},
    {0x100u, "PUREDEVICE"},
    {0x200u, "QUINTICRTPATCHES"},
    {0x400u, "RTPATCHES"},
    {0x800u, "RTPATCHHANDLEZERO"},
    {0x1000u, "SEPARATETEXTUREMEMORIES"},
    {0x2000u, "TEXTURENONLOCALVIDMEM"},
    {0x4000u, "TEXTURESYSTEMMEMORY"},
    {0x8000u, "TEXTUREVIDEOMEMORY"},
    {0x10000u, "TLVERTEXSYSTEMMEMORY"},
    {0x20000u, "TLVERTEXVIDEOMEMORY"},
};
// The three CULL entries are separate bits, one per cull mode, so a word of 0x70 offers all of
// them.
const GfxFlagName PrimitiveMiscCapsNames[] = {
    {0x1u, "BLENDOP"},     {0x2u, "CLIPPLANESCALEDPOINTS"},
    {0x4u, "CLIPTLVERTS"}, {0x8u, "COLORWRITEENABLE"},
    {0x10u, "CULLCCW"},    {0x20u, "CULLCW"},
    {0x40u, "CULLNONE"},   {0x80u, "LINEPATTERNREP"},
    {0x100u, "MASKZ"},     {0x200u, "TSSARGTEMP"},
};
// ZTEST is 0x8000 here but 0x10 in LineCapsNames, so a flag name means nothing without its field.
const GfxFlagName RasterCapsNames[] = {
    {0x1u, "ANISOTROPY"},
    {0x2u, "ANTIALIASEDGES"},
    {0x4u, "COLORPERSPECTIVE"},
    {0x8u, "DITHER"},
    {0x10u, "FOGRANGE"},
    {0x20u, "FOGTABLE"},
    {0x40u, "FOGVERTEX"},
    {0x80u, "MIPMAPLODBIAS"},
    {0x100u, "PAT"},
    {0x200u, "STRETCHBLTMULTISAMPLE"},
    {0x400u, "WBUFFER"},
    {0x800u, "WFOG"},
    {0x1000u, "ZBIAS"},
    {0x2000u, "ZBUFFERLESSHSR"},
    {0x4000u, "ZFOG"},
    {0x8000u, "ZTEST"},
};
// One bit per comparison function, not an ordered scale: 0x30 offers LESS and LESSEQUAL, and says
// nothing of EQUAL, which is 0x2.
const GfxFlagName ZCmpCapsNames[] = {
    {0x1u, "ALWAYS"}, {0x2u, "EQUAL"},      {0x4u, "GREATER"}, {0x8u, "GREATEREQUAL"},
    {0x10u, "LESS"},  {0x20u, "LESSEQUAL"}, {0x40u, "NEVER"},  {0x80u, "NOTEQUAL"},
};
// Blend factors usable on the source side; the bit is a capability mask and not the value of the
// blend factor itself.
const GfxFlagName SrcBlendCapsNames[] = {
    {0x1u, "BOTHINVSRCALPHA"}, {0x2u, "BOTHSRCALPHA"},  {0x4u, "DESTALPHA"},     {0x8u, "DESTCOLOR"},
    {0x10u, "INVDESTALPHA"},   {0x20u, "INVDESTCOLOR"}, {0x40u, "INVSRCALPHA"},  {0x80u, "INVSRCCOLOR"},
    {0x100u, "ONE"},           {0x200u, "SRCALPHA"},    {0x400u, "SRCALPHASAT"}, {0x800u, "SRCCOLOR"},
    {0x1000u, "ZERO"},
};
// Same names and bits as the source table, but tied to its own member, since a device may accept a
// factor on one side only.
const GfxFlagName DestBlendCapsNames[] = {
    {0x1u, "BOTHINVSRCALPHA"}, {0x2u, "BOTHSRCALPHA"},  {0x4u, "DESTALPHA"},     {0x8u, "DESTCOLOR"},
    {0x10u, "INVDESTALPHA"},   {0x20u, "INVDESTCOLOR"}, {0x40u, "INVSRCALPHA"},  {0x80u, "INVSRCCOLOR"},
    {0x100u, "ONE"},           {0x200u, "SRCALPHA"},    {0x400u, "SRCALPHASAT"}, {0x800u, "SRCCOLOR"},
    {0x1000u, "ZERO"},
};
// Mirrors ZCmpCapsNames bit for bit and shares its D3DPCMPCAPS_ prefix; a change to one numbering
// has to be made in both to keep that prefix unambiguous.
const GfxFlagName AlphaCmpCapsNames[] = {
    {0x1u, "ALWAYS"}, {0x2u, "EQUAL"},      {0x4u, "GREATER"}, {0x8u, "GREATEREQUAL"},
    {0x10u, "LESS"},  {0x20u, "LESSEQUAL"}, {0x40u, "NEVER"},  {0x80u, "NOTEQUAL"},
};
const GfxFlagName ShadeCapsNames[] = {
    {0x1u, "ALPHAGOURAUDBLEND"},
    {0x2u, "COLORGOURAUDRGB"},
    {0x4u, "FOGGOURAUD"},
    {0x8u, "SPECULARGOURAUDRGB"},
};
// Not every flag here is a gain. In Direct3D, POW2, SQUAREONLY, CUBEMAP_POW2 and VOLUMEMAP_POW2
// state restrictions, so setting all bits does not describe the most capable device.
const GfxFlagName TextureCapsNames[] = {
    {0x1u, "ALPHA"},
    {0x2u, "ALPHAPALETTE"},
    {0x4u, "CUBEMAP"},
    {0x8u, "CUBEMAP_POW2"},
    {0x10u, "MIPCUBEMAP"},
    {0x20u, "MIPMAP"},
    {0x40u, "MIPVOLUMEMAP"},
    {0x80u, "NONPOW2CONDITIONAL"},
    {0x100u, "PERSPECTIVE"},
    {0x200u, "POW2"},
    {0x400u, "PROJECTED"},
    {0x800u, "SQUAREONLY"},
    {0x1000u, "TEXREPEATNOTSCALEDBYSIZE"},
    {0x2000u, "VOLUMEMAP"},
    {0x4000u, "VOLUMEMAP_POW2"},
};
// The start of each name gives the stage: MAGF for magnification, MINF for minification, MIPF for
// filtering between mip levels. Linear filtering in all three is 0x8 + 0x40 + 0x100 = 0x148.
const GfxFlagName TextureFilterCapsNames[] = {
    {0x1u, "MAGFAFLATCUBIC"}, {0x2u, "MAGFANISOTROPIC"},  {0x4u, "MAGFGAUSSIANCUBIC"}, {0x8u, "MAGFLINEAR"},
    {0x10u, "MAGFPOINT"},     {0x20u, "MINFANISOTROPIC"}, {0x40u, "MINFLINEAR"},       {0x80u, "MINFPOINT"},
    {0x100u, "MIPFLINEAR"},   {0x200u, "MIPFPOINT"},
};
// Repeats the numbering of TextureFilterCapsNames under the same prefix, so 0x148 reads alike for
// cube textures; the volume table below follows it too.
const GfxFlagName CubeTextureFilterCapsNames[] = {
    {0x1u, "MAGFAFLATCUBIC"}, {0x2u, "MAGFANISOTROPIC"},  {0x4u, "MAGFGAUSSIANCUBIC"}, {0x8u, "MAGFLINEAR"},
    {0x10u, "MAGFPOINT"},     {0x20u, "MINFANISOTROPIC"}, {0x40u, "MINFLINEAR"},       {0x80u, "MINFPOINT"},
    {0x100u, "MIPFLINEAR"},   {0x200u, "MIPFPOINT"},
};
const GfxFlagName VolumeTextureFilterCapsNames[] = {
    {0x1u, "MAGFAFLATCUBIC"}, {0x2u, "MAGFANISOTROPIC"},  {0x4u, "MAGFGAUSSIANCUBIC"}, {0x8u, "MAGFLINEAR"},
    {0x10u, "MAGFPOINT"},     {0x20u, "MINFANISOTROPIC"}, {0x40u, "MINFLINEAR"},       {0x80u, "MINFPOINT"},
    {0x100u, "MIPFLINEAR"},   {0x200u, "MIPFPOINT"},
};
// Addressing modes for ordinary textures. INDEPENDENTUV is no mode of its own: in Direct3D it says
// that U and V may use different ones.
const GfxFlagName TextureAddressCapsNames[] = {
    {0x1u, "BORDER"}, {0x2u, "CLAMP"},       {0x4u, "INDEPENDENTUV"},
    {0x8u, "MIRROR"}, {0x10u, "MIRRORONCE"}, {0x20u, "WRAP"},
};
// Kept in step with TextureAddressCapsNames, whose prefix it shares.
const GfxFlagName VolumeTextureAddressCapsNames[] = {
    {0x1u, "BORDER"}, {0x2u, "CLAMP"},       {0x4u, "INDEPENDENTUV"},
    {0x8u, "MIRROR"}, {0x10u, "MIRRORONCE"}, {0x20u, "WRAP"},
};
const GfxFlagName LineCapsNames[] = {
    {0x1u, "ALPHACMP"}, {0x2u, "BLEND"}, {0x4u, "FOG"}, {0x8u, "TEXTURE"}, {0x10u, "ZTEST"},
};
// One bit per stencil operation. ZERO is 0x80 here and 0x1000 in the blend tables.
const GfxFlagName StencilCapsNames[] = {
    {0x1u, "DECR"},    {0x2u, "DECRSAT"}, {0x4u, "INCR"},     {0x8u, "INCRSAT"},
    {0x10u, "INVERT"}, {0x20u, "KEEP"},   {0x40u, "REPLACE"}, {0x80u, "ZERO"},
};
// These bits do not start at 0x1, because in Direct3D the low 16 bits of this field carry a
// texture coordinate count. That part of the word has no name here.
const GfxFlagName FVFCapsNames[] = {
    {0x80000u, "DONOTSTRIPELEMENTS"},
    {0x100000u, "PSIZE"},
};
// The longest table: 26 operations fill bits 0 to 25, which leaves six bits free in a 32-bit word.
const GfxFlagName TextureOpCapsNames[] = {
    {0x1u, "ADD"},
    {0x2u, "ADDSIGNED"},
    {0x4u, "ADDSIGNED2X"},
    {0x8u, "ADDSMOOTH"},
    {0x10u, "BLENDCURRENTALPHA"},
    {0x20u, "BLENDDIFFUSEALPHA"},
    {0x40u, "BLENDFACTORALPHA"},
    {0x80u, "BLENDTEXTUREALPHA"},
    {0x100u, "BLENDTEXTUREALPHAPM"},
    {0x200u, "BUMPENVMAP"},
    {0x400u, "BUMPENVMAPLUMINANCE"},
    {0x800u, "DISABLE"},
    {0x1000u, "DOTPRODUCT3"},
    {0x2000u, "LERP"},
    {0x4000u, "MODULATE"},
    {0x8000u, "MODULATE2X"},
    {0x10000u, "MODULATE4X"},
    {0x20000u, "MODULATEALPHA_ADDCOLOR"},
    {0x40000u, "MODULATECOLOR_ADDALPHA"},
    {0x80000u, "MODULATEINVALPHA_ADDCOLOR"},
    {0x100000u, "MODULATEINVCOLOR_ADDALPHA"},
    {0x200000u, "MULTIPLYADD"},
    {0x400000u, "PREMODULATE"},
    {0x800000u, "SELECTARG1"},
    {0x1000000u, "SELECTARG2"},
    {0x2000000u, "SUBTRACT"},
};
// NO_VSDT_UBYTE4 is a negative flag: when set, the device lacks that vertex data type. It also
// stands outside the alphabetical order of the others.
const GfxFlagName VertexProcessingCapsNames[] = {
    {0x1u, "DIRECTIONALLIGHTS"}, {0x2u, "LOCALVIEWER"}, {0x4u, "MATERIALSOURCE7"}, {0x8u, "POSITIONALLIGHTS"},
    {0x10u, "TEXGEN"},           {0x20u, "TWEENING"},   {0x40u, "NO_VSDT_UBYTE4"},
};
// The count is taken from the array itself, so a flag added to a table is picked up without
// touching its row. The prefix joined to a short name gives the full constant: "D3DPCMPCAPS_" and
// "LESS" make D3DPCMPCAPS_LESS. Prefixes repeat between rows, so only the first column identifies
// one.
const GfxFlagField fields[] = {
    {"Caps", "D3DCAPS_", CapsNames, sizeof(CapsNames) / sizeof(CapsNames[0]), &GfxCaps::Caps},
    {"Caps2", "D3DCAPS2_", Caps2Names, sizeof(Caps2Names) / sizeof(Caps2Names[0]), &GfxCaps::Caps2},
    {"PresentationIntervals", "D3DPRESENT_INTERVAL_", PresentationIntervalsNames,
     sizeof(PresentationIntervalsNames) / sizeof(PresentationIntervalsNames[0]), &GfxCaps::PresentationIntervals},
    {"CursorCaps", "D3DCURSORCAPS_", CursorCapsNames, sizeof(CursorCapsNames) / sizeof(CursorCapsNames[0]),
     &GfxCaps::CursorCaps},
    {"DevCaps", "D3DDEVCAPS_", DevCapsNames, sizeof(DevCapsNames) / sizeof(DevCapsNames[0]), &GfxCaps::DevCaps},
    {"PrimitiveMiscCaps", "D3DPMISCCAPS_", PrimitiveMiscCapsNames,
     sizeof(PrimitiveMiscCapsNames) / sizeof(PrimitiveMiscCapsNames[0]), &GfxCaps::PrimitiveMiscCaps},
    {"RasterCaps", "D3DPRASTERCAPS_", RasterCapsNames, sizeof(RasterCapsNames) / sizeof(RasterCapsNames[0]),
     &GfxCaps::RasterCaps},
    {"ZCmpCaps", "D3DPCMPCAPS_", ZCmpCapsNames, sizeof(ZCmpCapsNames) / sizeof(ZCmpCapsNames[0]), &GfxCaps::ZCmpCaps},
    {"SrcBlendCaps", "D3DPBLENDCAPS_", SrcBlendCapsNames, sizeof(SrcBlendCapsNames) / sizeof(SrcBlendCapsNames[0]),
     &GfxCaps::SrcBlendCaps},
    {"DestBlendCaps", "D3DPBLENDCAPS_", DestBlendCapsNames, sizeof(DestBlendCapsNames) / sizeof(DestBlendCapsNames[0]),
     &GfxCaps::DestBlendCaps},
    {"AlphaCmpCaps", "D3DPCMPCAPS_", AlphaCmpCapsNames, sizeof(AlphaCmpCapsNames) / sizeof(AlphaCmpCapsNames[0]),
     &GfxCaps::AlphaCmpCaps},
    {"ShadeCaps", "D3DPSHADECAPS_", ShadeCapsNames, sizeof(ShadeCapsNames) / sizeof(ShadeCapsNames[0]),
     &GfxCaps::ShadeCaps},
    {"TextureCaps", "D3DPTEXTURECAPS_", TextureCapsNames, sizeof(TextureCapsNames) / sizeof(TextureCapsNames[0]),
     &GfxCaps::TextureCaps},
    {"TextureFilterCaps", "D3DPTFILTERCAPS_", TextureFilterCapsNames,
     sizeof(TextureFilterCapsNames) / sizeof(TextureFilterCapsNames[0]), &GfxCaps::TextureFilterCaps},
    {"CubeTextureFilterCaps", "D3DPTFILTERCAPS_", CubeTextureFilterCapsNames,
     sizeof(CubeTextureFilterCapsNames) / sizeof(CubeTextureFilterCapsNames[0]), &GfxCaps::CubeTextureFilterCaps},
    {"VolumeTextureFilterCaps", "D3DPTFILTERCAPS_", VolumeTextureFilterCapsNames,
     sizeof(VolumeTextureFilterCapsNames) / sizeof(VolumeTextureFilterCapsNames[0]), &GfxCaps::VolumeTextureFilterCaps},
    {"TextureAddressCaps", "D3DPTADDRESSCAPS_", TextureAddressCapsNames,
     sizeof(TextureAddressCapsNames) / sizeof(TextureAddressCapsNames[0]), &GfxCaps::TextureAddressCaps},
    {"VolumeTextureAddressCaps", "D3DPTADDRESSCAPS_", VolumeTextureAddressCapsNames,
     sizeof(VolumeTextureAddressCapsNames) / sizeof(VolumeTextureAddressCapsNames[0]),
     &GfxCaps::VolumeTextureAddressCaps},
    {"LineCaps", "D3DLINECAPS_", LineCapsNames, sizeof(LineCapsNames) / sizeof(LineCapsNames[0]), &GfxCaps::LineCaps},
    {"StencilCaps", "D3DSTENCILCAPS_", StencilCapsNames, sizeof(StencilCapsNames) / sizeof(StencilCapsNames[0]),
     &GfxCaps::StencilCaps},
    {"FVFCaps", "D3DFVFCAPS_", FVFCapsNames, sizeof(FVFCapsNames) / sizeof(FVFCapsNames[0]), &GfxCaps::FVFCaps},
    {"TextureOpCaps", "D3DTEXOPCAPS_", TextureOpCapsNames, sizeof(TextureOpCapsNames) / sizeof(TextureOpCapsNames[0]),
     &GfxCaps::TextureOpCaps},
    {"VertexProcessingCaps", "D3DVTXPCAPS_", VertexProcessingCapsNames,
     sizeof(VertexProcessingCapsNames) / sizeof(VertexProcessingCapsNames[0]), &GfxCaps::VertexProcessingCaps},
};
} // namespace

// `count` is written without a check and must not be null.
const GfxFlagField* gfxCapsFlagFields(size_t* count)
{
    *count = sizeof(fields) / sizeof(fields[0]);
    return fields;
}

const GfxFlagField* gfxCapsFlagField(const char* field)
{
    // Iterating by reference matters: the address handed out is that of the static row, where a
    // copy would die with the loop. The comparison is exact, so "Caps" does not match "Caps2".
    for (const GfxFlagField& f : fields)
        if (std::strcmp(f.field, field) == 0) return &f;
    return nullptr;
}

uint32_t gfxCapsBit(const char* field, const char* name)
{
    // `name` is the short form: "ZCmpCaps" with "LESS" gives 0x10, while "D3DPCMPCAPS_LESS" finds
    // nothing. An unknown field and an unknown flag both give 0, which no table uses as a bit, so
    // callers can tell a miss from a hit but not which of the two names was wrong.
    const GfxFlagField* f = gfxCapsFlagField(field);
    if (!f) return 0;
    for (size_t i = 0; i < f->count; ++i)
        if (std::strcmp(f->flags[i].name, name) == 0) return f->flags[i].bit;
    return 0;
}
