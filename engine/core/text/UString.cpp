// Wide-string formatting, UTF-8 conversion and small text helpers.
#include "engine/core/text/UString.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cwctype>

namespace
{

constexpr size_t FORMAT_LIMIT = 65535;

void appendAscii(UString& out, const char* text)
{
    while (*text)
        out.push_back(static_cast<UChar>(static_cast<unsigned char>(*text++)));
}

void appendPadded(UString& out, std::u16string_view text, bool leftAlign, int width)
{
    int pad = width > static_cast<int>(text.size()) ? width - static_cast<int>(text.size()) : 0;
    if (!leftAlign) out.append(pad, u' ');
    out.append(text);
    if (leftAlign) out.append(pad, u' ');
}

} // namespace

UString formatStringV(const UChar* format, va_list args)
{
    static const UString FAILED = u"<XXX>";
    if (!format) return FAILED;
    UString out;
    for (const UChar* p = format; *p; ++p) {
        if (*p != u'%') {
            out.push_back(*p);
            continue;
        }
        ++p;
        if (*p == u'%') {
            out.push_back(u'%');
            continue;
        }
        // flags, width, precision
        std::string conversion = "%";
        bool leftAlign = false;
        while (*p == u'-' || *p == u'+' || *p == u' ' || *p == u'#' || *p == u'0') {
            if (*p == u'-') leftAlign = true;
            conversion.push_back(static_cast<char>(*p++));
        }
        int width = 0;
        if (*p == u'*') {
            width = va_arg(args, int);
            if (width < 0) {
                leftAlign = true;
                width = -width;
                conversion.push_back('-');
            }
            conversion += std::to_string(width);
            ++p;
        } else {
            while (*p >= u'0' && *p <= u'9') {
                width = width * 10 + (*p - u'0');
                if (width > 65535) return FAILED;
                conversion.push_back(static_cast<char>(*p++));
            }
        }
        int precision = -1;
        if (*p == u'.') {
            conversion.push_back('.');
            ++p;
            precision = 0;
            if (*p == u'*') {
                precision = va_arg(args, int);
                conversion += std::to_string(precision < 0 ? 0 : precision);
                ++p;
            } else {
                while (*p >= u'0' && *p <= u'9') {
                    precision = precision * 10 + (*p - u'0');
                    if (precision > 65535) return FAILED;
                    conversion.push_back(static_cast<char>(*p++));
                }
            }
        }
        // length
        int longs = 0;
        bool half = false;
        bool longDouble = false;
        if (*p == u'h') {
            half = true;
            ++p;
            if (*p == u'h') ++p;
        } else if (*p == u'l') {
            ++p;
            longs = 1;
            if (*p == u'l') {
                longs = 2;
                ++p;
            }
        } else if (*p == u'I' && p[1] == u'6' && p[2] == u'4') {
            longs = 2;
            p += 3;
        } else if (*p == u'L') {
            longDouble = true;
            ++p;
        } else if (*p == u'z') {
            longs = 3;
            ++p;
        }
        char conv = *p < 128 ? static_cast<char>(*p) : '?';
        char buffer[512];
        int written = 0;
        switch (conv) {
        case 's': {
            const UChar* s = va_arg(args, const UChar*);
            std::u16string_view text = s ? std::u16string_view(s) : std::u16string_view(u"(null)");
            if (precision >= 0 && static_cast<size_t>(precision) < text.size()) text = text.substr(0, precision);
            appendPadded(out, text, leftAlign, width);
            break;
        }
        case 'c': {
            UChar c = static_cast<UChar>(va_arg(args, int));
            appendPadded(out, std::u16string_view(&c, 1), leftAlign, width);
            break;
        }
        case 'd':
        case 'i':
        case 'u':
        case 'x':
        case 'X':
        case 'o': {
            bool isSigned = conv == 'd' || conv == 'i';
            conversion += "ll";
            conversion.push_back(conv);
            if (isSigned) {
                long long v = longs == 2   ? va_arg(args, long long)
                              : longs == 1 ? va_arg(args, long)
                              : longs == 3 ? static_cast<long long>(va_arg(args, ptrdiff_t))
                                           : va_arg(args, int);
                if (half) v = static_cast<short>(v);
                written = std::snprintf(buffer, sizeof buffer, conversion.c_str(), v);
            } else {
                unsigned long long v = longs == 2   ? va_arg(args, unsigned long long)
                                       : longs == 1 ? va_arg(args, unsigned long)
                                       : longs == 3 ? va_arg(args, size_t)
                                                    : va_arg(args, unsigned int);
                if (half) v = static_cast<unsigned short>(v);
                written = std::snprintf(buffer, sizeof buffer, conversion.c_str(), v);
            }
            break;
        }
        case 'f':
        case 'F':
        case 'e':
        case 'E':
        case 'g':
        case 'G': {
            double v = longDouble ? static_cast<double>(va_arg(args, long double)) : va_arg(args, double);
            conversion.push_back(conv);
            written = std::snprintf(buffer, sizeof buffer, conversion.c_str(), v);
            break;
        }
        case 'p': {
            void* v = va_arg(args, void*);
            written = std::snprintf(buffer, sizeof buffer, "%p", v);
            break;
        }
        default:
            return FAILED;
        }
        if (written < 0 || static_cast<size_t>(written) >= sizeof buffer) {
            if (conv != 's' && conv != 'c') return FAILED;
        } else if (conv != 's' && conv != 'c') {
            appendAscii(out, buffer);
        }
        if (out.size() > FORMAT_LIMIT) return FAILED;
    }
    return out;
}

UString formatString(const UChar* format, ...)
{
    va_list args;
    va_start(args, format);
    UString result = formatStringV(format, args);
    va_end(args);
    return result;
}

void formatStringInto(UString& target, const UChar* format, ...)
{
    va_list args;
    va_start(args, format);
    target = formatStringV(format, args);
    va_end(args);
}

namespace
{

bool isScanSpace(UChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f';
}

bool isDigitIn(UChar c, int base)
{
    if (c >= u'0' && c <= u'9') return c - u'0' < base;
    if (base == 16) return (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
    return false;
}

// Reads an integer the way scanf does, within `width` characters. Returns false on a
// matching failure; the digits go through strtoull/strtoll so that overflow saturates.
bool scanInteger(const UChar*& p, int width, int base, bool isSigned, long long& outSigned,
                 unsigned long long& outUnsigned)
{
    std::string digits;
    const UChar* q = p;
    auto left = [&] { return width <= 0 || static_cast<int>(q - p) < width; };
    if (left() && (*q == u'+' || *q == u'-')) digits.push_back(static_cast<char>(*q++));
    if (base == 0) {
        if (left() && *q == u'0') {
            if (left() && (q[1] == u'x' || q[1] == u'X') && (width <= 0 || q + 2 - p < width) && isDigitIn(q[2], 16)) {
                base = 16;
                q += 2;
            } else {
                base = 8;
            }
        } else {
            base = 10;
        }
    } else if (base == 16 && left() && *q == u'0' && (q[1] == u'x' || q[1] == u'X') &&
               (width <= 0 || q + 2 - p < width) && isDigitIn(q[2], 16)) {
        q += 2;
    }
    size_t signLength = digits.size();
    while (*q && left() && isDigitIn(*q, base)) {
        digits.push_back(static_cast<char>(*q++));
        if (digits.size() > 400) return false;
    }
    if (digits.size() == signLength) return false;
    if (isSigned)
        outSigned = std::strtoll(digits.c_str(), nullptr, base);
    else
        outUnsigned = std::strtoull(digits.c_str(), nullptr, base);
    p = q;
    return true;
}

bool scanFloat(const UChar*& p, int width, double& out)
{
    std::string text;
    const UChar* q = p;
    auto left = [&] { return width <= 0 || static_cast<int>(q - p) < width; };
    auto take = [&] {
        text.push_back(static_cast<char>(*q++));
        return text.size() <= 400;
    };
    if (left() && (*q == u'+' || *q == u'-') && !take()) return false;
    int mantissa = 0;
    while (*q && left() && isDigitIn(*q, 10)) {
        if (!take()) return false;
        ++mantissa;
    }
    if (left() && *q == u'.') {
        if (!take()) return false;
        while (*q && left() && isDigitIn(*q, 10)) {
            if (!take()) return false;
            ++mantissa;
        }
    }
    if (mantissa == 0) return false;
    if (left() && (*q == u'e' || *q == u'E')) {
        // The exponent counts only when digits follow; "1e" reads as 1 and leaves the "e".
        const UChar* e = q + 1;
        if ((width <= 0 || e - p < width) && (*e == u'+' || *e == u'-')) ++e;
        if ((width <= 0 || e - p < width) && isDigitIn(*e, 10)) {
            while (q < e)
                if (!take()) return false;
            while (*q && left() && isDigitIn(*q, 10))
                if (!take()) return false;
        }
    }
    out = std::strtod(text.c_str(), nullptr);
    p = q;
    return true;
}

} // namespace

int scanStringV(const UChar* text, const UChar* format, va_list args)
{
    if (!text || !format) return -1;
    const UChar* p = text;
    int converted = 0;
    for (const UChar* f = format; *f; ++f) {
        if (isScanSpace(*f)) {
            while (isScanSpace(*p))
                ++p;
            continue;
        }
        if (*f != u'%') {
            if (!*p) return converted ? converted : -1;
            if (*p != *f) return converted;
            ++p;
            continue;
        }
        ++f;
        if (*f == u'%') {
            while (isScanSpace(*p))
                ++p;
            if (!*p) return converted ? converted : -1;
            if (*p != u'%') return converted;
            ++p;
            continue;
        }
        bool suppress = false;
        if (*f == u'*') {
            suppress = true;
            ++f;
        }
        int width = 0;
        while (*f >= u'0' && *f <= u'9') {
            width = width * 10 + (*f++ - u'0');
            if (width > 65535) return converted;
        }
        int size = 0; // -2 hh, -1 h, 0 int, 1 l, 2 ll
        if (*f == u'h') {
            size = -1;
            if (*++f == u'h') {
                size = -2;
                ++f;
            }
        } else if (*f == u'l') {
            size = 1;
            if (*++f == u'l') {
                size = 2;
                ++f;
            }
        } else if (*f == u'I' && f[1] == u'6' && f[2] == u'4') {
            size = 2;
            f += 3;
        } else if (*f == u'L' || *f == u'q') {
            size = 2;
            ++f;
        } else if (*f == u'z' || *f == u'j' || *f == u't') {
            size = 2;
            ++f;
        }
        UChar conv = *f;
        if (!conv) return converted;
        if (conv == u'n') {
            if (!suppress) {
                long long n = p - text;
                if (size == 2)
                    *va_arg(args, long long*) = n;
                else if (size == 1)
                    *va_arg(args, long*) = static_cast<long>(n);
                else
                    *va_arg(args, int*) = static_cast<int>(n);
            }
            continue;
        }
        if (conv != u'c' && conv != u'[')
            while (isScanSpace(*p))
                ++p;
        if (!*p) return converted ? converted : -1;
        switch (conv) {
        case u'd':
        case u'i':
        case u'u':
        case u'x':
        case u'X':
        case u'o': {
            int base = conv == u'd' || conv == u'u' ? 10 : conv == u'i' ? 0 : conv == u'o' ? 8 : 16;
            bool isSigned = conv == u'd' || conv == u'i';
            long long s = 0;
            unsigned long long u = 0;
            if (!scanInteger(p, width, base, isSigned, s, u)) return converted;
            if (suppress) break;
            if (isSigned) {
                if (size == 2)
                    *va_arg(args, long long*) = s;
                else if (size == 1)
                    *va_arg(args, long*) = static_cast<long>(s);
                else if (size == -1)
                    *va_arg(args, short*) = static_cast<short>(s);
                else if (size == -2)
                    *va_arg(args, signed char*) = static_cast<signed char>(s);
                else
                    *va_arg(args, int*) = static_cast<int>(s);
            } else {
                if (size == 2)
                    *va_arg(args, unsigned long long*) = u;
                else if (size == 1)
                    *va_arg(args, unsigned long*) = static_cast<unsigned long>(u);
                else if (size == -1)
                    *va_arg(args, unsigned short*) = static_cast<unsigned short>(u);
                else if (size == -2)
                    *va_arg(args, unsigned char*) = static_cast<unsigned char>(u);
                else
                    *va_arg(args, unsigned*) = static_cast<unsigned>(u);
            }
            ++converted;
            break;
        }
        case u'f':
        case u'F':
        case u'e':
        case u'E':
        case u'g':
        case u'G':
        case u'a': {
            double v = 0;
            if (!scanFloat(p, width, v)) return converted;
            if (suppress) break;
            if (size == 1)
                *va_arg(args, double*) = v;
            else if (size == 2)
                *va_arg(args, long double*) = v;
            else
                *va_arg(args, float*) = static_cast<float>(v);
            ++converted;
            break;
        }
        case u's': {
            UString word;
            while (*p && !isScanSpace(*p) && (width <= 0 || static_cast<int>(word.size()) < width))
                word.push_back(*p++);
            if (suppress) break;
            *va_arg(args, UString*) = word;
            ++converted;
            break;
        }
        case u'c': {
            int count = width > 0 ? width : 1;
            const UChar* start = p;
            for (int i = 0; i < count; ++i)
                if (!p[i]) return converted;
            p += count;
            if (suppress) break;
            UChar* target = va_arg(args, UChar*);
            for (int i = 0; i < count; ++i)
                target[i] = start[i];
            ++converted;
            break;
        }
        case u'[': {
            ++f;
            bool negate = false;
            if (*f == u'^') {
                negate = true;
                ++f;
            }
            const UChar* setStart = f;
            if (*f == u']') ++f;
            while (*f && *f != u']')
                ++f;
            if (!*f) return converted;
            const UChar* setEnd = f;
            auto inSet = [&](UChar c) {
                for (const UChar* s = setStart; s < setEnd; ++s) {
                    if (s + 2 < setEnd && s[1] == u'-') {
                        if (c >= s[0] && c <= s[2]) return true;
                        s += 2;
                        continue;
                    }
                    if (*s == c) return true;
                }
                return false;
            };
            UString word;
            while (*p && inSet(*p) != negate && (width <= 0 || static_cast<int>(word.size()) < width))
                word.push_back(*p++);
            if (word.empty()) return converted;
            if (suppress) break;
            *va_arg(args, UString*) = word;
            ++converted;
            break;
        }
        default:
            return converted;
        }
    }
    return converted;
}

int scanString(const UChar* text, const UChar* format, ...)
{
    va_list args;
    va_start(args, format);
    int result = scanStringV(text, format, args);
    va_end(args);
    return result;
}

int parseInt(const UString& text)
{
    int value = 0;
    return scanString(text.c_str(), u"%d", &value) == 1 ? value : 0;
}

double parseDouble(const UString& text)
{
    double value = 0.0;
    return scanString(text.c_str(), u"%lf", &value) == 1 ? value : 0.0;
}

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
