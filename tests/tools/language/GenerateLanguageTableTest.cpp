// The text-table generator: a well-formed data file becomes the two sources; a row that would
// show a broken text in the game stops the build with the row's line.
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{

// Falls back to the current directory when the variable is unset, so the script and the shipped
// table are then found only from the source root.
std::string sourceDir()
{
    const char* dir = std::getenv("KZ5_TEST_SOURCE_DIR");
    return dir ? dir : ".";
}

// A valid table: 1228 rows with plain keys and texts.
std::vector<std::string> validRows()
{
    // Each row sits at the index of its id, so a test can replace id 5 by assigning rows[5]. The
    // NULL row ends in a tab to keep its empty third column.
    std::vector<std::string> rows;
    rows.push_back("0\tNULL\t");
    for (int id = 1; id < 1228; ++id)
        rows.push_back(std::to_string(id) + "\tKEY" + std::to_string(id) + "\tText");
    return rows;
}

using testsupport::readBytes;

struct Result {
    // The raw value std::system returns, not a decoded exit code; the tests only compare it with
    // 0.
    int status;
    std::string output;
};

// Without generate the script gets the table path alone and no output paths, so the result holds
// just its messages.
Result runGenerator(const std::vector<std::string>& rows, bool generate)
{
    // Numbers the directories within the process, so the runs of one looping test get different
    // names.
    static int run = 0;
    std::string dir = testsupport::makeTempDir("generator" + std::to_string(run++));
    std::ofstream table(dir + "/texts.tsv", std::ios::binary);
    table << "# comment line\n";
    for (const auto& row : rows)
        table << row << "\n";
    // Flushes the rows to disk before the child process opens the table.
    table.close();
    std::string command = "python3 " + sourceDir() + "/tools/language/generate_language_table.py " + dir + "/texts.tsv";
    if (generate) command += " " + dir + "/LanguageStringId.h " + dir + "/LanguageTexts.cpp";
    // The order matters: stdout goes to the file first, then stderr follows it there, so error
    // messages are captured too.
    command += " > " + dir + "/out.txt 2>&1";
    int status = std::system(command.c_str());
    std::string output = readBytes(dir + "/out.txt");
    // The generated files are read only after a successful run. Joining them to the messages lets
    // one search cover both sources.
    if (generate && status == 0)
        output += readBytes(dir + "/LanguageTexts.cpp") + readBytes(dir + "/LanguageStringId.h");
    return {status, output};
}

TEST(GenerateLanguageTableTest, WritesIdsKeysAndEscapedTexts)
{
    auto rows = validRows();
    rows[5] = "5\tBACK\t\\u0009  Back";
    rows[6] = "6\tSLASH\t\\\\";
    rows[7] = "7\tQUOTE\t\"Hi\" \\u001e{ffff00}%s\\u001e{000001}";
    rows[8] = "8\tACCENT\tMah'D\xc3\xa0mme";
    Result r = runGenerator(rows, true);
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("STR_BACK = 5,"), std::string::npos);
    EXPECT_NE(r.output.find("LANGUAGE_STRING_COUNT = 1228"), std::string::npos);
    EXPECT_NE(r.output.find("u\"\\u0009  Back\""), std::string::npos);
    EXPECT_NE(r.output.find("u\"\\\\\""), std::string::npos);
    EXPECT_NE(r.output.find("u\"\\\"Hi\\\" \\u001e{ffff00}%s\\u001e{000001}\""), std::string::npos);
    EXPECT_NE(r.output.find("u\"Mah'D\\u00e0mme\""), std::string::npos);
}

TEST(GenerateLanguageTableTest, RejectsRowsThatWouldBreakTheGame)
{
    const struct {
        int row;
        const char* line;
        const char* message;
    } cases[] = {
        {3, "3\tKEY1\tText", "key KEY1 occurs twice"},
        {3, "4\tKEY3\tText", "expected id 3"},
        {3, "3\tKey3\tText", "is not an upper-case identifier"},
        {3, "3\tKEY3", "expected 3 tab-separated columns"},
        {3, "3\tKEY3\tBad \\q escape", "unknown escape"},
        {3, "3\tKEY3\t", "text of KEY3 is empty"},
        {0, "0\tNULL\tNot empty", "text of NULL must be empty"},
        {3, "3\tKEY3\t\\u001e{ffff0}x", "colour markup"},
        {3, "3\tKEY3\t\\u001ex", "colour markup"},
        {3, "3\tKEY3\t\\u0011 icon", "not drawable"},
        {3, "3\tKEY3\t\xe2\x86\x90 arrow", "outside code page 1252"},
        {3, "3\tOPTIONSDOTS\tOptions", "must end in \"...\""},
        {3, "3\tKEY3\tTODO", "unfinished"},
        {3, "3\tGAMEOVER\tGAMEOVER", "repeats its key"},
        {3, "3\tKEY3\t Padded", "leading or trailing blanks"},
    };
    for (const auto& c : cases) {
        // A fresh table for each case keeps one bad row per run.
        auto rows = validRows();
        rows[c.row] = c.line;
        Result r = runGenerator(rows, false);
        EXPECT_NE(r.status, 0) << c.line;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << c.line << ": " << r.output;
        // The report names the line of the data file (after the one comment line).
        EXPECT_NE(r.output.find("texts.tsv:" + std::to_string(c.row + 2) + ":"), std::string::npos) << r.output;
    }
}

TEST(GenerateLanguageTableTest, RejectsATableOfTheWrongLength)
{
    auto rows = validRows();
    // Drops id 1227, so the remaining ids still run without a gap and only the length is wrong.
    rows.pop_back();
    Result r = runGenerator(rows, false);
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.output.find("1227 rows, expected 1228"), std::string::npos) << r.output;
}

TEST(GenerateLanguageTableTest, TheShippedTableIsValid)
{
    std::string command = "python3 " + sourceDir() + "/tools/language/generate_language_table.py " + sourceDir() +
                          "/engine/language/texts.tsv";
    EXPECT_EQ(std::system(command.c_str()), 0);
}

} // namespace
