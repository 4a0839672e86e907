// Fixed-width text fields of the stored records: zero-terminated UTF-8, zero-padded to their
// width. A text that does not fit loses whole characters from its end, never part of one.
#pragma once

#include "engine/core/system/AppIdentity.h"
#include "engine/core/text/UString.h"

#include <cstddef>
#include <cstring>

// Zeroes the whole field, then writes as much of the text as fits with its terminator.
template <size_t N> void setTextField(char (&field)[N], const UString& text)
{
    std::memset(field, 0, N);
    copyToUtf8Field(field, N, text);
}

// The field's text, up to its terminator or its end. Damaged bytes can decode to a zero
// character; the text ends there, as it would for a reader of the bytes.
template <size_t N> UString getTextField(const char (&field)[N])
{
    UString text = toWideString(field, N);
    size_t zero = text.find(u'\0');
    if (zero != UString::npos) text.resize(zero);
    return text;
}

// A field read from outside gets a terminator in its last byte, so that no reader runs past it.
template <size_t N> void terminateTextField(char (&field)[N])
{
    field[N - 1] = '\0';
}
