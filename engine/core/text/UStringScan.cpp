// scanf's rules on wide text: each conversion kind reads its field and stores it through the
// pointer its length prefix names.
#include "engine/core/text/UString.h"

#include <cstdlib>

namespace
{

// Scans wide text against a scanf-style format and stores the fields through the caller's argument
// list. scanWith walks format and text side by side: it matches blanks and literals itself, has
// parseScanDirective read what follows a "%", and hands the conversion letter to scanField, which
// picks the reader. Readers take the text pointer by reference and move it only past what they
// matched. They share one va_list, so a stored field uses up one argument and a suppressed or
// failed one uses none. The ScanStep they return tells scanWith whether to stop, go on or count
// the field.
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
    // A width of zero or less sets no limit. Otherwise the sign and a "0x" prefix use up width as
    // digits do: "%3i" on "0x1F" reads 1 and leaves the "F".
    auto left = [&] { return width <= 0 || static_cast<int>(q - p) < width; };
    if (left() && (*q == u'+' || *q == u'-')) digits.push_back(static_cast<char>(*q++));
    if (base == 0) {
        if (left() && *q == u'0') {
            // The "0x" is taken only when a hex digit follows within the width. For "0xg", or
            // "0x1F" under "%2i", the base becomes 8 instead, the field reads as 0 and the text is
            // left at the "x".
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
    // strtoull accepts a minus and negates in the unsigned type, so "-1" read by "%u" becomes the
    // largest unsigned value.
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
    // Counts digits on both sides of the point, so "5." and ".5" are numbers while "." and "+" are
    // not.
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

// One conversion's "*", width and length prefix.
struct ScanDirective {
    bool suppress = false;
    int width = 0;
    int size = 0; // -2 hh, -1 h, 0 int, 1 l, 2 ll
};

// What a conversion did: nothing matched (the scan ends), matched but not stored ("*"), or
// matched and stored (it counts).
enum class ScanStep { Failed, Skipped, Stored };

// Reads "*", the width and the length prefix; false when the width is too large.
bool parseScanDirective(const UChar*& f, ScanDirective& directive)
{
    if (*f == u'*') {
        directive.suppress = true;
        ++f;
    }
    while (*f >= u'0' && *f <= u'9') {
        directive.width = directive.width * 10 + (*f++ - u'0');
        // Tested after each digit, so the running width can't overflow: it is at most 65535 before
        // the next digit is added.
        if (directive.width > 65535) return false;
    }
    if (*f == u'h') {
        directive.size = -1;
        if (*++f == u'h') {
            directive.size = -2;
            ++f;
        }
    } else if (*f == u'l') {
        directive.size = 1;
        if (*++f == u'l') {
            directive.size = 2;
            ++f;
        }
    } else if (*f == u'I' && f[1] == u'6' && f[2] == u'4') {
        directive.size = 2;
        f += 3;
    } else if (*f == u'L' || *f == u'q') {
        directive.size = 2;
        ++f;
    } else if (*f == u'z' || *f == u'j' || *f == u't') {
        directive.size = 2;
        ++f;
    }
    return true;
}

void storeCount(long long n, const ScanDirective& directive, va_list& args)
{
    if (directive.suppress) return;
    if (directive.size == 2)
        *va_arg(args, long long*) = n;
    else if (directive.size == 1)
        *va_arg(args, long*) = static_cast<long>(n);
    else
        *va_arg(args, int*) = static_cast<int>(n);
}

// The prefix has to match the type behind the caller's pointer, since va_arg can't check it. The
// value is narrowed by a cast, so one that doesn't fit loses its upper bits: 300 stored by "%hhd"
// becomes 44.
void storeSigned(long long s, int size, va_list& args)
{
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
}

void storeUnsigned(unsigned long long u, int size, va_list& args)
{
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

ScanStep scanIntegerField(const UChar*& p, UChar conv, const ScanDirective& directive, va_list& args)
{
    int base = conv == u'd' || conv == u'u' ? 10 : conv == u'i' ? 0 : conv == u'o' ? 8 : 16;
    bool isSigned = conv == u'd' || conv == u'i';
    long long s = 0;
    unsigned long long u = 0;
    if (!scanInteger(p, directive.width, base, isSigned, s, u)) return ScanStep::Failed;
    if (directive.suppress) return ScanStep::Skipped;
    if (isSigned)
        storeSigned(s, directive.size, args);
    else
        storeUnsigned(u, directive.size, args);
    return ScanStep::Stored;
}

ScanStep scanFloatField(const UChar*& p, const ScanDirective& directive, va_list& args)
{
    double v = 0;
    if (!scanFloat(p, directive.width, v)) return ScanStep::Failed;
    if (directive.suppress) return ScanStep::Skipped;
    // Without a prefix the target is a float, not a double: "%f" needs a float*, "%lf" a double*
    // and "%Lf" a long double*. A wrong prefix writes the wrong type through the caller's pointer.
    if (directive.size == 1)
        *va_arg(args, double*) = v;
    else if (directive.size == 2)
        *va_arg(args, long double*) = v;
    else
        *va_arg(args, float*) = static_cast<float>(v);
    return ScanStep::Stored;
}

// Stores into a UString object, not a character buffer, so the caller passes a UString*. scanWith
// has already skipped blanks and made sure that text is left, so the word has at least one
// character and this reader never fails.
ScanStep scanWordField(const UChar*& p, const ScanDirective& directive, va_list& args)
{
    UString word;
    while (*p && !isScanSpace(*p) && (directive.width <= 0 || static_cast<int>(word.size()) < directive.width))
        word.push_back(*p++);
    if (directive.suppress) return ScanStep::Skipped;
    *va_arg(args, UString*) = word;
    return ScanStep::Stored;
}

ScanStep scanCharsField(const UChar*& p, const ScanDirective& directive, va_list& args)
{
    int count = directive.width > 0 ? directive.width : 1;
    const UChar* start = p;
    // The whole count is checked before p moves or anything is written: "%3c" on "ab" fails and
    // leaves the target untouched.
    for (int i = 0; i < count; ++i)
        if (!p[i]) return ScanStep::Failed;
    p += count;
    if (directive.suppress) return ScanStep::Skipped;
    // The target is a plain array with room for count characters; blanks are copied like the rest
    // and no terminator is added.
    UChar* target = va_arg(args, UChar*);
    for (int i = 0; i < count; ++i)
        target[i] = start[i];
    return ScanStep::Stored;
}

// "%[...]": f stands on the "[" and is left on the closing "]".
ScanStep scanSetField(const UChar*& f, const UChar*& p, const ScanDirective& directive, va_list& args)
{
    ++f;
    bool negate = false;
    if (*f == u'^') {
        negate = true;
        ++f;
    }
    const UChar* setStart = f;
    // A "]" straight after the "[" or "[^" belongs to the set instead of closing it, so "[]x]"
    // accepts "]" and "x".
    if (*f == u']') ++f;
    while (*f && *f != u']')
        ++f;
    // A set that never closes leaves f on the format's terminator; failing here ends the scan
    // before scanWith's loop could step past it.
    if (!*f) return ScanStep::Failed;
    const UChar* setEnd = f;
    auto inSet = [&](UChar c) {
        for (const UChar* s = setStart; s < setEnd; ++s) {
            // A "-" makes a range only with a character of the set on both sides: "a-f" spans six
            // letters, while in "a-" or "-a" the dash stands for itself.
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
    // Comparing with negate covers both forms: "%[^,]" on "ab,c" stores "ab" and stops at the
    // comma.
    while (*p && inSet(*p) != negate && (directive.width <= 0 || static_cast<int>(word.size()) < directive.width))
        word.push_back(*p++);
    if (word.empty()) return ScanStep::Failed;
    if (directive.suppress) return ScanStep::Skipped;
    *va_arg(args, UString*) = word;
    return ScanStep::Stored;
}

ScanStep scanField(const UChar*& f, const UChar*& p, const ScanDirective& directive, va_list& args)
{
    switch (*f) {
    case u'd':
    case u'i':
    case u'u':
    case u'x':
    case u'X':
    case u'o':
        return scanIntegerField(p, *f, directive, args);
    case u'f':
    case u'F':
    case u'e':
    case u'E':
    case u'g':
    case u'G':
    case u'a':
        return scanFloatField(p, directive, args);
    case u's':
        return scanWordField(p, directive, args);
    case u'c':
        return scanCharsField(p, directive, args);
    case u'[':
        return scanSetField(f, p, directive, args);
    default:
        return ScanStep::Failed;
    }
}

// Returns the number of stored fields, or -1 when a pointer is null or the text ends before
// anything was stored. "%d,%d" gives 1 on "5" and -1 on empty text.
int scanWith(const UChar* text, const UChar* format, va_list& args)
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
        ScanDirective directive;
        if (!parseScanDirective(f, directive)) return converted;
        UChar conv = *f;
        if (!conv) return converted;
        // Handled ahead of the end-of-text test, so "%n" still reports the position after the last
        // character. It isn't added to the result.
        if (conv == u'n') {
            storeCount(p - text, directive, args);
            continue;
        }
        // Blanks are data to "%c" and "%[", so skipping them there takes a space in the format, as
        // in " %c".
        if (conv != u'c' && conv != u'[')
            while (isScanSpace(*p))
                ++p;
        if (!*p) return converted ? converted : -1;
        ScanStep step = scanField(f, p, directive, args);
        if (step == ScanStep::Failed) return converted;
        if (step == ScanStep::Stored) ++converted;
    }
    return converted;
}

} // namespace

int scanStringV(const UChar* text, const UChar* format, va_list args)
{
    // A copy the helpers can share by reference: a va_list parameter itself cannot be.
    va_list ap;
    va_copy(ap, args);
    int result = scanWith(text, format, ap);
    va_end(ap);
    return result;
}

int scanString(const UChar* text, const UChar* format, ...)
{
    va_list args;
    va_start(args, format);
    int result = scanStringV(text, format, args);
    va_end(args);
    return result;
}

// Text after the number is ignored, so "12px" gives 12. Text that doesn't start with a number
// gives 0, the same as a real "0".
int parseInt(const UString& text)
{
    int value = 0;
    return scanString(text.c_str(), u"%d", &value) == 1 ? value : 0;
}

double parseDouble(const UString& text)
{
    double value = 0.0;
    // The "l" is needed because value is a double; plain "%f" would store a float into it.
    return scanString(text.c_str(), u"%lf", &value) == 1 ? value : 0.0;
}
