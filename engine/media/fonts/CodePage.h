// The code-page tables of the bitmap fonts: a glyph sheet's cells are numbered symbols, and a
// table turns a symbol into the code point it draws. Built in: the identity (symbol sheets) and
// the byte-to-Unicode mappings of the Windows code pages 1250, 1251, 1252, 1253 and 1255; the
// code pages with more symbols than a byte ("Korean", "Japanese") bring a lookup file.
//
// Code-point lookup file, little-endian:
//   offset  size       field
//   0       4          not read
//   4       4          number of entries (unsigned)
//   8       4 × count  entry i: low 16 bits the code point of symbol i, upper 16 bits not read
#pragma once

#include "engine/core/text/UString.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Entries of every built-in table.
constexpr uint32_t CODEPAGE_BUILTIN_ENTRIES = 256;
// The symbol that never gets a glyph, in every table: the space.
constexpr uint32_t CODEPAGE_SPACE_SYMBOL = 32;

struct CodePageTable {
    // Entry i: the code point of symbol i.
    std::vector<uint16_t> codePoints;

    uint32_t count() const { return static_cast<uint32_t>(codePoints.size()); }
};

// Entry i = i.
CodePageTable identityCodePage();
// The built-in table of "1250", "1251", "1252", "1253" or "1255"; no entries for any other name.
CodePageTable builtinCodePage(const UString& name);
// The table of a lookup file's bytes; no entries when the bytes are shorter than the header or
// than the count of entries it announces.
CodePageTable lookupFileCodePage(const uint8_t* bytes, size_t length);
