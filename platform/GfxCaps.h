// The capability record's bit fields: for each, the classic flag names in report order and
// their bits. Bits are ours (bit i for the i-th name) except where a classic value is pinned
// (presentation intervals, the single Caps flag, the FVF flags above the texture-count word).
#pragma once

#include <cstddef>
#include <cstdint>

struct GfxCaps;

struct GfxFlagName {
    uint32_t bit;
    const char* name;
};

struct GfxFlagField {
    const char* field;  // "DevCaps"
    const char* prefix; // "D3DDEVCAPS_"
    const GfxFlagName* flags;
    size_t count;
    uint32_t GfxCaps::*member;
};

// Every bit field of the record in report order (DeviceType is separate: it is a value).
const GfxFlagField* gfxCapsFlagFields(size_t* count);
const GfxFlagField* gfxCapsFlagField(const char* field);
// The bit of a named flag of a field; 0 when unknown.
uint32_t gfxCapsBit(const char* field, const char* name);
