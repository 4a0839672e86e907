// Exit web addresses go to the desktop's opener as one argument, without a shell, and only when
// they are plain web addresses; before the program ends for one, the environment must show that
// something can open it.
#include "platform/WebBrowser.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace
{

namespace fs = std::filesystem;

TEST(WebBrowserTest, OnlyPlainWebAddressesAreOpenable)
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

TEST(WebBrowserTest, AnInstalledDocumentIsOpenableOnlyByTheAbsolutePathOfAnExistingFile)
{
    const fs::path dir = testsupport::makeTempDir("webbrowser-document");
    // The space in the name is deliberate: it is refused in a web address but must be accepted in
    // the path of an existing file.
    const fs::path document = dir / "read me.htm";
    testsupport::writeBytes(document.string(), "<html></html>");
    // A folder with a document's extension shows that neither the name nor mere existence is
    // enough; the path must lead to a file.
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

TEST(WebBrowserTest, AddressReachesTheOpenerAsOneUninterpretedArgument)
{
    fs::path dir = testsupport::makeTempDir("webbrowser");
    fs::path record = dir / "args.txt";
    fs::path opener = dir / "xdg-open";
    {
        std::ofstream script(opener);
        // The script records its argument count and first argument, with no line break at the end.
        // It writes to a .tmp file and then renames it within the same folder, so the wait below
        // can't find a half-written record.
        script << "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > '" << record.string() << ".tmp'\nmv '" << record.string()
               << ".tmp' '" << record.string() << "'\n";
    }
    // Without the execute permission the script could not be started as a program.
    fs::permissions(opener, fs::perms::owner_all);
    // Copied into a string before setenv replaces the variable, so the old value can be put back.
    std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    // The temporary folder goes first, so this xdg-open is found before an installed one; the rest
    // of the path stays, since the script needs mv.
    setenv("PATH", (dir.string() + ":" + oldPath).c_str(), 1);

    // A shell would expand ${IFS} to white space and run touch and id. Writing it this way keeps
    // literal spaces out of the address, which would otherwise be refused before reaching the
    // opener.
    const std::string address = "https://example.com/x;touch${IFS}pwned;$(touch${IFS}pwned)`id`";
    bool started = platform::openWebAddress(address);
    // Restored before the assertion, because a failing ASSERT_TRUE leaves the function at once and
    // would keep the changed path for later tests.
    setenv("PATH", oldPath.c_str(), 1);
    ASSERT_TRUE(started);
    // The script runs as a separate process and may still be working when openWebAddress returns,
    // so the record is waited for.
    EXPECT_TRUE(testsupport::waitUntil([&] { return fs::exists(record); }));
    // The leading "1" is the script's argument count: an address split at some character would
    // give a higher number or a shortened text.
    EXPECT_EQ(testsupport::readBytes(record), "1|" + address);
    EXPECT_FALSE(fs::exists(dir / "pwned"));

    EXPECT_FALSE(platform::openWebAddress("file:///etc/passwd"));
}

// Folders of stand-in programs: the opener alone, a browser the opener falls back to, a browser of
// another name, and a fallback browser that may not run.
class OpenerProbe : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = testsupport::makeTempDir("webbrowser-probe");
        for (const char* folder : {"opener", "browsers", "named", "plain"})
            fs::create_directories(root / folder);
        program(root / "opener" / "xdg-open");
        program(root / "browsers" / "lynx");
        program(root / "named" / "my-browser");
        // Written without `program`, then limited to reading and writing: the file has a fallback
        // browser's name and lacks only the execute permission.
        testsupport::writeBytes((root / "plain" / "x-www-browser").string(), "#!/bin/sh\n");
        fs::permissions(root / "plain" / "x-www-browser", fs::perms::owner_read | fs::perms::owner_write);
        document = (root / "readme.htm").string();
        testsupport::writeBytes(document, "<html></html>");
    }
    static void program(const fs::path& path)
    {
        testsupport::writeBytes(path.string(), "#!/bin/sh\n");
        fs::permissions(path, fs::perms::owner_all);
    }
    std::string folder(const char* name) const { return (root / name).string(); }

    fs::path root;
    std::string document;
};

TEST_F(OpenerProbe, APageCanBeOpenedOnlyWithTheOpenerAndSomethingToShowIt)
{
    const std::string opener = folder("opener"), browsers = folder("browsers"), named = folder("named"),
                      plain = folder("plain");
    // Each row gives the search path, the browser setting and the desktop name. The browser
    // setting is a list split at colons whose entries may carry arguments: in "nothing:my-browser
    // %s" the first entry is not found and the second is, so the page can be opened.
    struct Row {
        const char* name;
        std::string searchPath;
        std::string browser;
        std::string desktop;
        bool ok;
    } rows[] = {
        {"nothing on the search path", "", "", "", false},
        {"the opener without a browser", opener, "", "", false},
        {"a browser without the opener", browsers, "", "", false},
        {"the opener and a browser it falls back to", opener + ":" + browsers, "", "", true},
        {"the opener in a desktop session", opener, "", "GNOME", true},
        {"a folder of the search path that does not exist", opener + ":" + browsers + "-gone", "", "", false},
        {"a browser of another name alone", opener + ":" + named, "", "", false},
        {"BROWSER names one on the search path", opener + ":" + named, "nothing:my-browser %s", "", true},
        {"BROWSER names one by its absolute path", opener, named + "/my-browser", "", true},
        {"BROWSER names a relative path", opener, "named/my-browser", "", false},
        {"BROWSER names one that is not there", opener, "missing-browser", "", false},
        {"a fallback browser that may not run", opener + ":" + plain, "", "", false},
        // Run from the folder that holds both: relative entries would let the current folder decide.
        {"relative and empty entries", "opener::browsers:named:.", "my-browser", "", false},
    };
    const fs::path before = fs::current_path();
    // From here "named/my-browser" and the entries "opener" and "browsers" lead to programs that
    // really exist, so those rows are refused for being relative and not because nothing is there.
    fs::current_path(root);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The three values are passed in directly, so the process's own environment needs no
        // change or restoring here.
        const platform::OpenerEnvironment environment{row.searchPath, row.browser, row.desktop};
        // The local document and the web address must get the same answer, as both depend on the
        // same opener and browser.
        EXPECT_EQ(platform::canOpenWebAddress(document, environment), row.ok);
        EXPECT_EQ(platform::canOpenWebAddress("https://example.com/help", environment), row.ok);
        // An address the opener must never get stays refused whatever is installed.
        EXPECT_FALSE(platform::canOpenWebAddress("file://" + document, environment));
    }
    // The checks in the loop are EXPECTs, which carry on after a failure, so a failed row still
    // reaches this line and later tests get their folder back.
    fs::current_path(before);
}

} // namespace
