// printf-style formatting into wide strings. Numbers go through snprintf with the caller's
// flags, width and precision rebuilt as a narrow conversion; text is padded here.
#include "engine/core/text/UString.h"

#include <cstddef>
#include <cstdio>
#include <string>

namespace
{

// Expands a wide format string into wide text. For each conversion formatWith reads flags and
// width, then precision, then length; that order matters, because the helpers advance one shared
// pointer and draw "*" values from the same argument list as the values themselves. Numbers are
// printed by snprintf into a small buffer and copied over, while strings and characters are padded
// straight into the result. A failure throws away what was built and returns the placeholder. The
// public functions all pass through formatStringV.
constexpr size_t FORMAT_LIMIT = 65535;

void appendAscii(UString& out, const char* text)
{
    while (*text)
        out.push_back(static_cast<UChar>(static_cast<unsigned char>(*text++)));
}

void appendPadded(UString& out, std::u16string_view text, bool leftAlign, int width)
{
    // Width is a minimum counted in UTF-16 units: "ab" at width 5 gets three spaces, and a longer
    // text is never cut.
    int pad = width > static_cast<int>(text.size()) ? width - static_cast<int>(text.size()) : 0;
    if (!leftAlign) out.append(pad, u' ');
    out.append(text);
    if (leftAlign) out.append(pad, u' ');
}

// One conversion's flags, width, precision and length, with the narrow conversion that
// snprintf is handed for numbers.
struct FormatDirective {
    // Grows as the directive is read, with the length prefix left out: "%-5d" is collected as
    // "%-5" and formatInteger completes it to "%-5lld".
    std::string conversion = "%";
    bool leftAlign = false;
    int width = 0;
    // Below zero means no limit was given; 0 is a real precision that leaves a string empty.
    int precision = -1;
    int longs = 0; // 1 l, 2 ll or I64, 3 z
    bool half = false;
    bool longDouble = false;
};

// Reads the flags and the width; false when the width is too large.
bool parseFlagsAndWidth(const UChar*& p, va_list& args, FormatDirective& directive)
{
    while (*p == u'-' || *p == u'+' || *p == u' ' || *p == u'#' || *p == u'0') {
        if (*p == u'-') directive.leftAlign = true;
        directive.conversion.push_back(static_cast<char>(*p++));
    }
    if (*p == u'*') {
        directive.width = va_arg(args, int);
        // A negative "*" width means left alignment, as in printf: -5 adds "-5" to the conversion,
        // the sign serving as the flag.
        if (directive.width < 0) {
            directive.leftAlign = true;
            directive.width = -directive.width;
            directive.conversion.push_back('-');
        }
        directive.conversion += std::to_string(directive.width);
        ++p;
        return true;
    }
    while (*p >= u'0' && *p <= u'9') {
        directive.width = directive.width * 10 + (*p - u'0');
        // Testing after each digit also keeps the int from overflowing: the largest value reached
        // is 65535 * 10 + 9.
        if (directive.width > 65535) return false;
        directive.conversion.push_back(static_cast<char>(*p++));
    }
    return true;
}

// Reads the precision, if any; false when it is too large.
bool parsePrecision(const UChar*& p, va_list& args, FormatDirective& directive)
{
    if (*p != u'.') return true;
    directive.conversion.push_back('.');
    ++p;
    // A dot with no digits after it counts as precision 0, so "%.s" prints nothing.
    directive.precision = 0;
    if (*p == u'*') {
        directive.precision = va_arg(args, int);
        directive.conversion += std::to_string(directive.precision < 0 ? 0 : directive.precision);
        ++p;
        return true;
    }
    while (*p >= u'0' && *p <= u'9') {
        directive.precision = directive.precision * 10 + (*p - u'0');
        if (directive.precision > 65535) return false;
        directive.conversion.push_back(static_cast<char>(*p++));
    }
    return true;
}

void parseLength(const UChar*& p, FormatDirective& directive)
{
    if (*p == u'h') {
        directive.half = true;
        ++p;
        if (*p == u'h') ++p;
    } else if (*p == u'l') {
        ++p;
        directive.longs = 1;
        if (*p == u'l') {
            directive.longs = 2;
            ++p;
        }
    } else if (*p == u'I' && p[1] == u'6' && p[2] == u'4') {
        directive.longs = 2;
        p += 3;
    } else if (*p == u'L') {
        directive.longDouble = true;
        ++p;
    } else if (*p == u'z') {
        directive.longs = 3;
        ++p;
    }
}

void formatText(UString& out, va_list& args, const FormatDirective& directive)
{
    const UChar* s = va_arg(args, const UChar*);
    // The whole string is measured before the precision cuts it, so it must end in a zero unit
    // even when a precision is given.
    std::u16string_view text = s ? std::u16string_view(s) : std::u16string_view(u"(null)");
    if (directive.precision >= 0 && static_cast<size_t>(directive.precision) < text.size())
        text = text.substr(0, directive.precision);
    appendPadded(out, text, directive.leftAlign, directive.width);
}

// Every integer is widened to long long and printed with "ll", after h has cut it down.
int formatInteger(char conv, va_list& args, FormatDirective& directive, char* buffer, size_t size)
{
    directive.conversion += "ll";
    directive.conversion.push_back(conv);
    if (conv == 'd' || conv == 'i') {
        // The type drawn must match what the caller passed, so the prefix picks it; a wrong one
        // would upset this value and those after it.
        long long v = directive.longs == 2   ? va_arg(args, long long)
                      : directive.longs == 1 ? va_arg(args, long)
                      : directive.longs == 3 ? static_cast<long long>(va_arg(args, ptrdiff_t))
                                             : va_arg(args, int);
        // A short arrives promoted to int, so it is cut back here: 65537 under "%hd" prints 1.
        if (directive.half) v = static_cast<short>(v);
        return std::snprintf(buffer, size, directive.conversion.c_str(), v);
    }
    unsigned long long v = directive.longs == 2   ? va_arg(args, unsigned long long)
                           : directive.longs == 1 ? va_arg(args, unsigned long)
                           : directive.longs == 3 ? va_arg(args, size_t)
                                                  : va_arg(args, unsigned int);
    if (directive.half) v = static_cast<unsigned short>(v);
    return std::snprintf(buffer, size, directive.conversion.c_str(), v);
}

int formatFloat(char conv, va_list& args, FormatDirective& directive, char* buffer, size_t size)
{
    // A float argument arrives promoted to double, so only "L" needs a type of its own.
    double v = directive.longDouble ? static_cast<double>(va_arg(args, long double)) : va_arg(args, double);
    directive.conversion.push_back(conv);
    return std::snprintf(buffer, size, directive.conversion.c_str(), v);
}

UString formatWith(const UChar* format, va_list& args)
{
    static const UString FAILED = u"<XXX>";
    if (!format) return FAILED;
    UString out;
    // Room for the format and a few values at once: grown from empty, a line of sixty units would
    // take four buffers one after another.
    out.reserve(std::char_traits<UChar>::length(format) + 32);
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
        FormatDirective directive;
        if (!parseFlagsAndWidth(p, args, directive) || !parsePrecision(p, args, directive)) return FAILED;
        parseLength(p, directive);
        // Units outside ASCII become "?", which no case accepts; plain narrowing would turn U+0164
        // into "d". A format that ends after "%" gives a zero here and also fails, before the loop
        // could step past the terminator.
        char conv = *p < 128 ? static_cast<char>(*p) : '?';
        char buffer[512];
        // Stays 0 for "s" and "c", which write to `out` themselves and leave the buffer unset; the
        // checks after the switch must keep excluding them.
        int written = 0;
        switch (conv) {
        case 's':
            formatText(out, args, directive);
            break;
        case 'c': {
            UChar c = static_cast<UChar>(va_arg(args, int));
            appendPadded(out, std::u16string_view(&c, 1), directive.leftAlign, directive.width);
            break;
        }
        case 'd':
        case 'i':
        case 'u':
        case 'x':
        case 'X':
        case 'o':
            written = formatInteger(conv, args, directive, buffer, sizeof buffer);
            break;
        case 'f':
        case 'F':
        case 'e':
        case 'E':
        case 'g':
        case 'G':
            written = formatFloat(conv, args, directive, buffer, sizeof buffer);
            break;
        case 'p': {
            void* v = va_arg(args, void*);
            written = std::snprintf(buffer, sizeof buffer, "%p", v);
            break;
        }
        default:
            return FAILED;
        }
        // snprintf returns the length it wanted to write, so 512 or more means the number was cut.
        // "%600d" therefore fails, while "%600s" works because padding text does not use the
        // buffer.
        if (written < 0 || static_cast<size_t>(written) >= sizeof buffer) {
            if (conv != 's' && conv != 'c') return FAILED;
        } else if (conv != 's' && conv != 'c') {
            appendAscii(out, buffer);
        }
        // At this point 65535 units still pass and 65536 fail.
        if (out.size() > FORMAT_LIMIT) return FAILED;
    }
    return out;
}

} // namespace

UString formatStringV(const UChar* format, va_list args)
{
    // A copy the helpers can share by reference: a va_list parameter itself cannot be.
    va_list ap;
    va_copy(ap, args);
    UString result = formatWith(format, ap);
    // Every va_copy needs its va_end, so the result is held until the copy is closed.
    va_end(ap);
    return result;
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
    // The new text is complete before `target` is assigned, so target's own characters may be
    // among the arguments.
    target = formatStringV(format, args);
    va_end(args);
}
