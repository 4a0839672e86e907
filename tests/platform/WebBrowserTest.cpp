// Exit web addresses go to the desktop's opener as one argument, without a shell, and only when
// they are plain web addresses.
#include "platform/WebBrowser.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace
{

namespace fs = std::filesystem;

TEST(WebBrowser, OnlyPlainWebAddressesAreOpenable)
{
    struct Row {
        const char* address;
        bool ok;
    } rows[] = {
        {"http://example.com/", true},
        {"https://example.com/page?a=1&b=2;c", true},
        {"", false},
        {"file:///etc/passwd", false},
        {"--help", false},
        {"ftp://example.com", false},
        {"javascript:alert(1)", false},
        {"https://example.com/a b", false},
        {"https://example.com/\n", false},
        {"HTTPS://example.com", false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(platform::isOpenableWebAddress(row.address), row.ok) << row.address;
}

TEST(WebBrowser, AnInstalledDocumentIsOpenableOnlyByTheAbsolutePathOfAnExistingFile)
{
    const fs::path dir = testsupport::makeTempDir("webbrowser-document");
    const fs::path document = dir / "read me.htm";
    testsupport::writeBytes(document.string(), "<html></html>");
    fs::create_directories(dir / "folder.htm");
    struct Row {
        std::string address;
        bool ok;
    } rows[] = {
        {document.string(), true},
        {"read me.htm", false},
        {"readme.htm", false},
        {(dir / "missing.htm").string(), false},
        {(dir / "folder.htm").string(), false},
        {document.string() + "\n", false},
        {"file://" + document.string(), false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(platform::isOpenableWebAddress(row.address), row.ok) << row.address;
}

TEST(WebBrowser, AddressReachesTheOpenerAsOneUninterpretedArgument)
{
    fs::path dir = testsupport::makeTempDir("webbrowser");
    fs::path record = dir / "args.txt";
    fs::path opener = dir / "xdg-open";
    {
        std::ofstream script(opener);
        script << "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > '" << record.string() << ".tmp'\nmv '" << record.string()
               << ".tmp' '" << record.string() << "'\n";
    }
    fs::permissions(opener, fs::perms::owner_all);
    std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (dir.string() + ":" + oldPath).c_str(), 1);

    const std::string address = "https://example.com/x;touch${IFS}pwned;$(touch${IFS}pwned)`id`";
    bool started = platform::openWebAddress(address);
    setenv("PATH", oldPath.c_str(), 1);
    ASSERT_TRUE(started);
    EXPECT_TRUE(testsupport::waitUntil([&] { return fs::exists(record); }));
    EXPECT_EQ(testsupport::readBytes(record), "1|" + address);
    EXPECT_FALSE(fs::exists(dir / "pwned"));

    EXPECT_FALSE(platform::openWebAddress("file:///etc/passwd"));
}

} // namespace
