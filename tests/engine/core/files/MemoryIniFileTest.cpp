// INI parsing rules, the exact bytes of a saved document, typed values, and reading through the
// file manager from disk or an archive.
#include "engine/core/files/MemoryIniFile.h"

#include "engine/core/files/FileManager.h"
#include "engine/core/files/MemoryBlock.h"
#include "support/TestSupport.h"

#include <filesystem>
#include <fstream>

namespace
{

using testsupport::readBytes;
using testsupport::writeBytes;

// Checks MemoryIniFile from both ends: text comes in from memory or through a FileManager, and the
// outcome is read by section and key, compared as a whole set of sections, or compared byte for
// byte after a save. The helper parses bytes directly, so its documents have no file behind them
// and cannot be saved. Tests that need a file work in a temporary folder, either on the disk or
// with a small archive they build there.
MemoryIniFile parsed(const std::string& bytes)
{
    MemoryIniFile ini;
    ini.constructFromMemory(MemoryBlock(bytes.data(), static_cast<int32_t>(bytes.size())));
    return ini;
}

} // namespace

TEST(MemoryIniFileTest, SavesTheExactBytes)
{
    std::string folder = testsupport::makeTempDir("ini-save");
    FileManager files;
    files.bForceDisk = true;
    // Nothing exists at this path yet, so the document starts empty and the key set next is its
    // whole content.
    MemoryIniFile ini(files, W(folder + "/KZ5.cfg"));
    ini.setInt(u"S", u"a", 1);
    ASSERT_TRUE(ini.save());
    // The saved form is the UTF-8 byte order mark, then each section as a header, its keys and an
    // empty line, with CRLF line ends whatever the platform.
    EXPECT_EQ(readBytes(folder + "/KZ5.cfg"), "\xEF\xBB\xBF[S]\r\na=1\r\n\r\n");

    // Looking into a missing section adds it, and it is saved as a header and an empty line.
    EXPECT_FALSE(ini.hasKey(u"T", u"x"));
    ASSERT_TRUE(ini.save());
    EXPECT_EQ(readBytes(folder + "/KZ5.cfg"), "\xEF\xBB\xBF[S]\r\na=1\r\n\r\n[T]\r\n\r\n");

    // Reading it back gives the same document.
    MemoryIniFile again(files, W(folder + "/KZ5.cfg"));
    EXPECT_EQ(again.getInt(u"S", u"a"), 1);
}

TEST(MemoryIniFileTest, ParsesSectionsKeysAndValues)
{
    MemoryIniFile ini = parsed("top=0\n[S]\r\nx=1\nx=2\n  k = v  \n\t\n[Other]\na=b=c\n;note\n;c=d\nempty=\n");
    // Keys ahead of the first header belong to the section with the empty name.
    EXPECT_EQ(ini.getString(u"", u"top"), u"0");
    // Of a repeated key the first value stays, so x=2 is dropped.
    EXPECT_EQ(ini.getString(u"S", u"x"), u"1");
    // Blanks at the ends of the line go, but those around the equals sign stay, which makes the
    // key "k " and the value " v".
    EXPECT_EQ(ini.getString(u"S", u"k "), u" v");
    // Only the first equals sign splits the line.
    EXPECT_EQ(ini.getString(u"Other", u"a"), u"b=c");
    // A line without an equals sign is taken as a header even when it looks like a comment:
    // ";note" loses its first and last character and opens the section "not". With an equals sign,
    // ";c=d" is an ordinary key named ";c".
    EXPECT_EQ(ini.getString(u"not", u";c"), u"d");
    EXPECT_EQ(ini.getString(u"not", u"empty"), u"");
    EXPECT_EQ(ini.getSection(u"S").size(), 2u);
}

TEST(MemoryIniFileTest, ShortLinesWithoutEqualsSelectTheEmptySection)
{
    // A header's name is what remains after one character is taken from each end, bracket or not.
    // "[]" and "ab" leave nothing, and neither does the single "x", so the next key lands under
    // the empty name and no longer under S.
    for (const char* header : {"[]", "ab", "x"}) {
        MemoryIniFile ini = parsed(std::string("[S]\n") + header + "\nk=v\n");
        EXPECT_TRUE(ini.hasKey(u"", u"k")) << header;
        EXPECT_FALSE(ini.hasKey(u"S", u"k")) << header;
    }
}

TEST(MemoryIniFileTest, ASectionLineLosesWholeCharactersAtItsEnds)
{
    // A character of four UTF-8 bytes where a bracket belongs goes whole: half of it would be
    // saved as U+FFFD and read back as another section.
    const std::string smile = "\xF0\x9F\x98\x80";
    const struct {
        std::string header;
        UString section;
    } rows[] = {
        {smile + "S" + smile, u"S"},
        {"[" + smile + "]", u"\U0001F600"},
        {smile + smile, u""},
        {"x" + smile, u""},
    };
    // In UTF-16 the smile takes two units, so cutting one unit from each end would leave half of
    // it behind.
    for (const auto& row : rows) {
        MemoryIniFile ini = parsed(row.header + "\nk=v\n");
        EXPECT_TRUE(ini.hasKey(row.section, u"k")) << row.header;
        const std::string saved = ini.serialize();
        // Parsing the saved text again must give equal sections, which fails if a name was damaged
        // on its way through UTF-8.
        EXPECT_EQ(parsed(saved).sections, ini.sections) << row.header;
    }
}

TEST(MemoryIniFileTest, Utf16FileParsesLikeItsUtf8Form)
{
    UString text = u"[Gr\u00E4fik]\r\nname=\u20AC\r\n";
    // FF FE marks little-endian UTF-16, so each unit follows with its low byte first: U+20AC is
    // written as AC 20.
    std::string utf16 = "\xFF\xFE";
    for (UChar c : text) {
        utf16.push_back(static_cast<char>(c & 0xFF));
        utf16.push_back(static_cast<char>(c >> 8));
    }
    MemoryIniFile wide = parsed(utf16);
    MemoryIniFile narrow = parsed("\xEF\xBB\xBF" + wideToUtf8(text));
    EXPECT_EQ(wide.sections, narrow.sections);
    EXPECT_EQ(wide.getString(u"Gr\u00E4fik", u"name"), u"\u20AC");
}

TEST(MemoryIniFileTest, ConvertsTypedValues)
{
    MemoryIniFile ini;
    struct BoolRow {
        const char16_t* value;
        bool expected;
    } bools[] = {{u"Yes", true}, {u"Yx", true}, {u"Y", true}, {u"yes", false}, {u"No", false}, {u"", false}};
    // A value that begins with a capital Y is true whatever follows, so "Yx" passes, while "yes"
    // and the empty string are false.
    for (const BoolRow& row : bools) {
        ini.setString(u"B", u"v", row.value);
        EXPECT_EQ(ini.getBool(u"B", u"v"), row.expected) << N(row.value);
    }
    ini.setBool(u"B", u"t", true);
    ini.setBool(u"B", u"f", false);
    EXPECT_EQ(ini.getString(u"B", u"t"), u"Yes");
    EXPECT_EQ(ini.getString(u"B", u"f"), u"No");

    ini.setDouble(u"N", u"d", 0.5);
    ini.setInt(u"N", u"i", -3);
    // Doubles are stored with eight decimals, integers without decoration.
    EXPECT_EQ(ini.getString(u"N", u"d"), u"0.50000000");
    EXPECT_EQ(ini.getString(u"N", u"i"), u"-3");
    EXPECT_EQ(ini.getDouble(u"N", u"d"), 0.5);
    ini.setString(u"N", u"i", u"12abc");
    // A number is read as far as it goes: "12abc" gives 12, and "abc" gives 0 without an error.
    EXPECT_EQ(ini.getInt(u"N", u"i"), 12);
    ini.setString(u"N", u"i", u"abc");
    EXPECT_EQ(ini.getInt(u"N", u"i"), 0);
    EXPECT_EQ(ini.getDouble(u"N", u"i"), 0.0);
    ini.removeKey(u"N", u"i");
    EXPECT_FALSE(ini.hasKey(u"N", u"i"));
}

TEST(MemoryIniFileTest, SettingsStoreTheirDefaultOnlyWhenMissing)
{
    MemoryIniFile ini = parsed("[S]\ni=7\nd=abc\nb=No\ns=kept\n");
    EXPECT_EQ(ini.getOrSetInt(u"S", u"i", 3), 7);
    // A value that is present but unreadable still counts as present: "abc" reads as 0.0 instead
    // of the default 0.5, and its text is left as it was.
    EXPECT_EQ(ini.getOrSetDouble(u"S", u"d", 0.5), 0.0);
    EXPECT_FALSE(ini.getOrSetBool(u"S", u"b", true));
    EXPECT_EQ(ini.getOrSetString(u"S", u"s", u"new"), u"kept");
    EXPECT_EQ(ini.getString(u"S", u"d"), u"abc");

    // Stored in the file's text form and read back from it.
    EXPECT_EQ(ini.getOrSetInt(u"T", u"i", -4), -4);
    EXPECT_EQ(ini.getOrSetDouble(u"T", u"d", 0.2), 0.2);
    EXPECT_TRUE(ini.getOrSetBool(u"T", u"b", true));
    EXPECT_EQ(ini.getOrSetString(u"T", u"s", u"new"), u"new");
    EXPECT_EQ(ini.getSection(u"T"),
              (MemoryIniFile::Section{{u"i", u"-4"}, {u"d", u"0.20000000"}, {u"b", u"Yes"}, {u"s", u"new"}}));
}

TEST(MemoryIniFileTest, MissingKeyIsFatalNamingKeyAndSection)
{
    MemoryIniFile ini = parsed("[Zeq]\ndebugCode=1\n");
    EXPECT_FATAL(ini.getString(u"Zeq", u"width"), "Key 'width' could not be found in section 'Zeq'.");
    // getInt fetches its text through getString, so the fatal message carries that method's name.
    EXPECT_FATAL(ini.getInt(u"Zeq", u"width"), "MemoryIniFile::getString");
}

TEST(MemoryIniFileTest, ReadsFromArchivesAndStartsEmptyWhenTheFileIsMissing)
{
    std::string folder = testsupport::makeTempDir("ini-wad");
    WadWriter writer;
    std::string text = "[Graphics]\nditherDepth=16\n";
    writer.add(u"gfx/skins.ini", std::vector<uint8_t>(text.begin(), text.end()));
    std::vector<uint8_t> wad;
    ASSERT_TRUE(writer.build(true, wad));
    // useWad is given just "data" below, so the archive must lie in rootFolder under that name
    // with this extension.
    writeBytes(folder + "/data.hq2x", wad);

    FileManager files;
    files.rootFolder = W(folder + "/");
    files.useWad(u"data");
    MemoryIniFile fromWad(files, u"gfx/skins.ini");
    EXPECT_EQ(fromWad.getInt(u"Graphics", u"ditherDepth"), 16);
    MemoryIniFile missing(files, u"gfx/none.ini");
    EXPECT_TRUE(missing.sections.empty());
}

TEST(MemoryIniFileTest, ReportsASaveThatFails)
{
    std::string folder = testsupport::makeTempDir("ini-fail");
    writeBytes(folder + "/KZ5.cfg", "[S]\r\na=1\r\n");
    FileManager files;
    files.bForceDisk = true;
    // The folders in this path do not exist. Loading treats that as a missing file and starts
    // empty, and the failure appears only at the save.
    MemoryIniFile ini(files, W(folder + "/no/folder/KZ5.cfg"));
    ini.setInt(u"S", u"a", 2);
    EXPECT_FALSE(ini.save());
    MemoryIniFile fromMemory = parsed("[S]\na=1\n");
    EXPECT_FALSE(fromMemory.save());
    EXPECT_EQ(readBytes(folder + "/KZ5.cfg"), "[S]\r\na=1\r\n");
}
