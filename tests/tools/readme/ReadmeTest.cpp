// The readme the help screen opens says what the game does: its mouse table names, for each
// action as the Player Controls page captions it, the button a new configuration binds to it.
#include "engine/core/text/UString.h"
#include "game/session/GameConfiguration.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace
{

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The rows of the table whose header row is `header`, each as its cells' texts.
std::vector<std::vector<std::string>> tableRows(const std::string& page, const std::string& header)
{
    std::vector<std::vector<std::string>> rows;
    size_t at = page.find(header);
    if (at == std::string::npos) return rows;
    const size_t end = page.find("</table>", at);
    at += header.size();
    for (;;) {
        const size_t row = page.find("<tr>", at);
        if (row == std::string::npos || row > end) break;
        const size_t rowEnd = page.find("</tr>", row);
        std::vector<std::string> cells;
        for (size_t cell = page.find("<td>", row); cell != std::string::npos && cell < rowEnd;
             cell = page.find("<td>", cell + 4)) {
            const size_t cellEnd = page.find("</td>", cell);
            cells.push_back(page.substr(cell + 4, cellEnd - cell - 4));
        }
        rows.push_back(cells);
        at = rowEnd;
    }
    return rows;
}

// The caption of a text of the language table (engine/language/texts.tsv: number, name, text).
std::string tableText(const std::string& name)
{
    const char* source = std::getenv("KZ5_TEST_SOURCE_DIR");
    std::istringstream table(readFile(std::string(source ? source : "..") + "/engine/language/texts.tsv"));
    for (std::string line; std::getline(table, line);) {
        const size_t first = line.find('\t');
        const size_t second = first == std::string::npos ? first : line.find('\t', first + 1);
        if (second != std::string::npos && line.substr(first + 1, second - first - 1) == name)
            return line.substr(second + 1);
    }
    return "";
}

TEST(ReadmeTest, TheMouseTableNamesTheButtonsANewConfigurationBinds)
{
    const char* bin = std::getenv("KZ5_TEST_BINARY_DIR");
    const std::string page = readFile(std::string(bin ? bin : "..") + "/bin/readme.htm");
    ASSERT_FALSE(page.empty()) << "readme.htm is written beside the program";
    const auto rows = tableRows(page, "<tr><th>Action</th><th>Mouse</th></tr>");

    const std::string folder = testsupport::makeTempDir("readme-defaults");
    const GameConfiguration defaults(utf8ToWide(folder));
    // The input service's numbering of the mouse buttons.
    const char* const BUTTONS[] = {"Left button", "Right button", "Middle button"};
    const std::vector<std::pair<std::string, int32_t>> expected = {
        {tableText("CONTROLSFIRE"), defaults.mouseButtonFire},
        {tableText("CONTROLSALTFIRE"), defaults.mouseButtonAltFire},
        {tableText("CONTROLSMISSILE"), defaults.mouseButtonMissile},
    };
    ASSERT_EQ(rows.size(), expected.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(expected[i].first);
        ASSERT_EQ(rows[i].size(), 2u);
        EXPECT_EQ(rows[i][0], expected[i].first);
        ASSERT_GE(expected[i].second, 0);
        ASSERT_LT(expected[i].second, 3);
        EXPECT_EQ(rows[i][1], BUTTONS[expected[i].second]);
    }
}

// The menu items the page tells the player to choose are the ones the screens show.
TEST(ReadmeTest, TheMenuItemsItNamesAreTheCaptionsTheScreensShow)
{
    const char* bin = std::getenv("KZ5_TEST_BINARY_DIR");
    const std::string page = readFile(std::string(bin ? bin : "..") + "/bin/readme.htm");
    ASSERT_FALSE(page.empty()) << "readme.htm is written beside the program";
    for (const char* name : {"STARTGAME", "FLYMISSION", "HIGHSCORES", "OPTIONS", "RESUME", "QUITGAME"}) {
        std::string caption = tableText(name);
        // A caption may open with an icon, written as its code and a space, which the page leaves out.
        if (caption.rfind("\\u", 0) == 0) caption = caption.substr(caption.find(' ') + 1);
        ASSERT_FALSE(caption.empty()) << name;
        EXPECT_NE(page.find(caption), std::string::npos) << name << ": \"" << caption << "\"";
    }
}

} // namespace
