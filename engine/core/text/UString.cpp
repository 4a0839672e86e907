// UTF-8 conversion and small text helpers for wide strings.
#include "engine/core/text/UString.h"

#include <cstddef>
#include <cwctype>

UString utf8ToWide(std::string_view bytes)
{
    UString out;
    out.reserve(bytes.size());
    UChar last = 0;
    size_t n = bytes.size();
    for (size_t i = 0; i < n; ++i) {
        unsigned char b = static_cast<unsigned char>(bytes[i]);
        UChar c;
        if (b < 0x80) {
            c = b;
        } else if ((b & 0xE0) == 0xC0 && i + 1 < n) {
            c = static_cast<UChar>(((b & 0x1F) << 6) | (static_cast<unsigned char>(bytes[i + 1]) & 0x3F));
            i += 1;
        } else if ((b & 0xF0) == 0xE0 && i + 2 < n) {
            c = static_cast<UChar>(((b & 0x0F) << 12) | ((static_cast<unsigned char>(bytes[i + 1]) & 0x3F) << 6) |
                                   (static_cast<unsigned char>(bytes[i + 2]) & 0x3F));
            i += 2;
        } else {
            // A stray continuation byte, a four-byte lead or a sequence cut off by the end of
            // the text repeats the previous character; only the bytes present are read.
            if ((b & 0xE0) == 0xC0 || (b & 0xF0) == 0xE0) i = n;
            c = last;
        }
        out.push_back(c);
        last = c;
    }
    return out;
}

std::string wideToUtf8(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (UChar u : text) {
        if (u < 0x80) {
            out.push_back(static_cast<char>(u));
        } else if (u < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (u >> 6)));
            out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xE0 | (u >> 12)));
            out.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
        }
    }
    return out;
}

void replaceAll(UString& text, const UString& from, const UString& to)
{
    if (from.empty()) return;
    size_t pos = 0;
    while ((pos = text.find(from, pos)) != UString::npos) {
        text.replace(pos, from.size(), to);
        pos += to.size();
    }
}

void toUpperCase(UString& text)
{
    for (UChar& c : text)
        c = static_cast<UChar>(std::towupper(static_cast<wint_t>(c)));
}

void trimWhitespace(UString& text)
{
    auto white = [](UChar c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; };
    size_t b = 0;
    while (b < text.size() && white(text[b]))
        ++b;
    size_t e = text.size();
    while (e > b && white(text[e - 1]))
        --e;
    text = text.substr(b, e - b);
}

UString extractFileName(const UString& path)
{
    size_t pos = path.find_last_of(u"\\/");
    return pos == UString::npos ? path : path.substr(pos + 1);
}

std::vector<UString> splitLines(const UString& text)
{
    std::vector<UString> lines;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'\n') {
            size_t end = i;
            if (end > start && text[end - 1] == u'\r') --end;
            lines.push_back(text.substr(start, end - start));
            start = i + 1;
        }
    }
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

uint32_t lerpColor(float t, uint32_t from, uint32_t to)
{
    uint32_t result = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        float a = static_cast<float>((from >> shift) & 0xFF);
        float b = static_cast<float>((to >> shift) & 0xFF);
        float v = a + (b - a) * t;
        result |= (static_cast<uint32_t>(static_cast<int>(v)) & 0xFF) << shift;
    }
    return result;
}
