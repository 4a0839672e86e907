// Fuzz target "text": the input is text from outside (an HTTP reply, a file, a typed console
// line). It is decoded (BOM UTF-8, UTF-16LE or plain UTF-8) and then scanned the way commands
// and settings are read: the text is only ever the scanned string, never a format.
#include "FuzzTarget.h"

#include "engine/core/MemoryBlock.h"
#include "engine/core/UString.h"

#include <cstdio>
#include <cstdlib>

namespace
{

void seedText(std::vector<fuzz::Input>& seeds)
{
    for (const char* text : {"debug 5", "fps 59.94",
                             "\xEF\xBB\xBF"
                             "name=Ann\r\n",
                             "0x1F -9000000000 2.5e3", "\xE2\x82\xAC\xC3\xA9\x80\xF0\x9F\x98\x80"})
        seeds.emplace_back(text, text + std::char_traits<char>::length(text));
    const char wide[] = "\xFF\xFE"
                        "d\0e\0b\0u\0g\0 \0"
                        "7\0";
    seeds.emplace_back(wide, wide + sizeof wide - 1);
}

void runText(const uint8_t* data, size_t size)
{
    MemoryBlock block(data, static_cast<int32_t>(size));
    UString text = block.decodeText();
    // Every 16-bit unit survives a trip through UTF-8.
    if (utf8ToWide(wideToUtf8(text)) != text) {
        std::fprintf(stderr, "text fuzz: UTF-8 round trip changed the text\n");
        std::abort();
    }
    int i = 0;
    double d = 0;
    float f = 0;
    unsigned u = 0;
    long long ll = 0;
    UString word, rest;
    UChar c[4] = {};
    scanString(text.c_str(), u"debug %d", &i);
    scanString(text.c_str(), u"%lf %f %x %I64d", &d, &f, &u, &ll);
    scanString(text.c_str(), u"%s %[^=]=%[^\n]%n", &word, &word, &rest, &i);
    scanString(text.c_str(), u"%3c%*d%i", c, &i);
    parseInt(text);
    parseDouble(text);
    splitLines(text);
    trimWhitespace(text);
}

} // namespace

KZ5_FUZZ_TARGET(text, seedText, runText);
