// The log file: header, stamps, progress convention and crash copy.
#include "engine/core/system/Logger.h"
#include "engine/core/system/AppIdentity.h"
#include "engine/core/system/Log.h"
#include "engine/core/system/PlatformUtils.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>

namespace
{
std::string readBytes(const UString& path)
{
    return testsupport::readBytes(N(path));
}

// A clock the test moves by hand.
struct ManualClock {
    // Seconds. Stamps come from the difference between two readings, so the starting value does
    // not matter.
    double now = 100.0;
    Logger::Clock function()
    {
        // The lambda keeps a pointer to this struct, so the clock must outlive the logger that
        // reads it; the tests declare it first.
        return [this] { return now; };
    }
};

// Makes `logger` the target of zeqLog/ZEQ_LOG for one test.
struct UseLog {
    // Declare this after the logger: it is then destroyed first, and the global target is reset
    // before the logger it points to is gone.
    explicit UseLog(Logger& logger) { setStandaloneLogger(&logger); }
    ~UseLog() { setStandaloneLogger(nullptr); }
};
} // namespace

TEST(LoggerTest, StartsWithBomAndHeader)
{
    std::string dir = testsupport::makeTempDir("log-header");
    UString path = W(dir + "/KZ5.log");
    // The constructor writes this global list into the header, so it has to be filled before the
    // logger exists. It is cleared right afterwards so that `bare` below starts without
    // parameters.
    commandLineParameters = {u"-window", u"two words"};
    Logger logger(path);
    commandLineParameters.clear();
    std::string bytes = readBytes(path);
    // `rfind` with position 0 can only match at the very start, so this is a prefix test.
    ASSERT_EQ(bytes.rfind("\xEF\xBB\xBF\tApplication: KZ5 v0.01BETA.a HQ2X\r\n", 0), 0u) << bytes;
    std::string expected[] = {
        "Executing " + N(getComputerName()) + "->" + N(getUserName()) + "->" + N(getProgramPath()) + "\r\n",
        "Current directory: " + N(getCurrentDirectory()) + "\r\n",
        "Command-line parameter: [-window]\r\n",
        "Command-line parameter: [two words]\r\n",
        "Log file: " + N(path) + "\r\n",
        " UTC\r\n",
    };
    // Each search starts where the last match ended, so the lines must come in this order, while
    // other text may stand between them.
    size_t at = 0;
    for (const std::string& line : expected) {
        size_t found = bytes.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << "\nin\n" << bytes;
        at = found + line.size();
    }
    EXPECT_NE(bytes.find("Log date: 20"), std::string::npos);
    EXPECT_EQ(logger.crashFileName, W(dir + "/crash.KZ5.log"));

    Logger bare(W(dir + "/bare.log"));
    EXPECT_EQ(readBytes(W(dir + "/bare.log")).find("Command-line parameter"), std::string::npos);
}

TEST(LoggerTest, StampsMillisecondsSinceThePreviousEntry)
{
    std::string dir = testsupport::makeTempDir("log-stamps");
    UString path = W(dir + "/KZ5.log");
    ManualClock clock;
    Logger logger(path, clock.function());
    // The header holds the date and machine names, which vary. Its length is taken here so that
    // only the entries are compared.
    std::string header = readBytes(path);
    logger.log(u"same millisecond");
    // Binary fractions keep the differences exact.
    clock.now += 0.00048828125;
    logger.log(u"still under a millisecond");
    clock.now += 1.5;
    logger.log(u"later %d", 1);
    clock.now += 0.021484375;
    logger.log(u"and %s", u"again");
    // Under a millisecond (0.488 ms) there is no stamp and the line starts with the tab. 1.5 s
    // gives +1500, and 21.484375 ms gives +21 without its fraction.
    EXPECT_EQ(readBytes(path).substr(header.size()),
              "\tsame millisecond\r\n\tstill under a millisecond\r\n+1500\tlater 1\r\n+21\tand again\r\n");
}

TEST(LoggerTest, ProgressMessagesAreWrittenVerbatim)
{
    std::string dir = testsupport::makeTempDir("log-progress");
    UString path = W(dir + "/KZ5.log");
    Logger logger(path);
    UseLog use(logger);
    // Format signs inside an argument must come out as they are. If the finished text were
    // formatted a second time, %d and %s would ask for arguments nobody passed.
    UString odd = u"x%d%s";
    ZEQ_LOG(u"50%% of %s", odd.c_str());
    zeqLog(u"%s(): %s", u"Some::where", u"%n%s");
    std::string bytes = readBytes(path);
    // ZEQ_LOG puts the name of the calling function in front, here the class gtest generates for
    // this test. The %% of the format becomes one sign, while those in `odd` stay.
    EXPECT_NE(bytes.find("LoggerTest_ProgressMessagesAreWrittenVerbatim_Test::TestBody(): 50% of x%d%s\r\n"),
              std::string::npos)
        << bytes;
    EXPECT_NE(bytes.find("\tSome::where(): %n%s\r\n"), std::string::npos);
}

TEST(LoggerTest, TheLogIsValidUtf8WhateverTheEntriesHold)
{
    std::string dir = testsupport::makeTempDir("log-utf8");
    UString path = W(dir + "/KZ5.log");
    // A clock that stands still: a busy machine must not put a stamp before the entry.
    ManualClock clock;
    Logger logger(path, clock.function());
    const std::string header = readBytes(path);
    // Lone surrogates stand after a, after b and twice at the end; D83D DE00 in between is a
    // proper pair. The final 0 ends the string.
    const UChar halves[] = {u'a', 0xD800, u'b', 0xDC00, 0xD83D, 0xDE00, 0xDE00, 0xD83D, 0};
    logger.log(u"%s", halves);
    const std::string bytes = readBytes(path);
    // Each lone half becomes U+FFFD (EF BF BD) and the pair becomes one four-byte character. The
    // literal is split before the b because b is a hex digit and would be read as part of \xBD.
    EXPECT_EQ(bytes.substr(header.size()), "\ta\xEF\xBF\xBD"
                                           "b\xEF\xBF\xBD\xF0\x9F\x98\x80\xEF\xBF\xBD\xEF\xBF\xBD\r\n");
    // Valid UTF-8 is exactly what reads back unchanged.
    EXPECT_EQ(wideToUtf8(utf8ToWide(bytes)), bytes);
}

TEST(LoggerTest, CrashCopyEqualsLogAndLaterEntriesAreDropped)
{
    std::string dir = testsupport::makeTempDir("log-crash");
    UString path = W(dir + "/KZ5.log");
    // A leftover crash file must be replaced as a whole, not added to.
    testsupport::writeBytes(dir + "/crash.KZ5.log", "an older crash");
    Logger logger(path);
    logger.log(u"before the crash");
    logger.makeCrashCopy();
    EXPECT_EQ(logger.pFile, nullptr);
    // Read after the copy, which has closed the log, so this is the final content that both files
    // must share.
    std::string atCopy = readBytes(path);
    EXPECT_EQ(readBytes(W(dir + "/crash.KZ5.log")), atCopy);
    // With the file closed, an entry is dropped, and a second crash copy must leave the log as it
    // was.
    logger.log(u"after the crash");
    logger.makeCrashCopy();
    EXPECT_EQ(readBytes(path), atCopy);
}

TEST(LoggerTest, UnwritableLogIsSilentlyOff)
{
    std::string dir = testsupport::makeTempDir("log-missing");
    // The parent folders do not exist, so opening fails. The logger still has to be usable:
    // entries go nowhere and no crash file appears.
    Logger logger(W(dir + "/no/folder/KZ5.log"));
    EXPECT_EQ(logger.pFile, nullptr);
    logger.log(u"dropped %d", 1);
    logger.makeCrashCopy();
    EXPECT_FALSE(fileExistsOnDisk(W(dir + "/no/folder/crash.KZ5.log")));
}

TEST(LoggerTest, DefaultLogLivesInTheDataFolder)
{
    Logger logger;
    EXPECT_EQ(logger.fileName, getUserDataFolder() + u"KZ5.log");
    EXPECT_EQ(logger.crashFileName, getUserDataFolder() + u"crash.KZ5.log");
    EXPECT_NE(logger.pFile, nullptr);
    EXPECT_EQ(logger.getClass()->name, u"Logger");
}

TEST(LoggerTest, AFileAtItsLimitGoesOnInANewOneAndKeepsThePartBefore)
{
    std::string dir = testsupport::makeTempDir("log-limit");
    UString path = W(dir + "/KZ5.log");
    Logger logger(path);
    // Lowered only after the constructor has written the header, so that few entries are needed to
    // reach it.
    logger.maxFileBytes = 4096;
    const UString filler(40, u'x');
    // An entry takes at least 53 bytes: a tab, 10 for "entry 000 ", 40 for the filler and 2 for
    // the line end. 400 of them make 21200 bytes, more than five times the limit, so the file is
    // changed several times.
    for (int i = 0; i < 400; ++i)
        logger.log(u"entry %03d %s", i, filler.c_str());
    EXPECT_EQ(logger.oldFileName, W(dir + "/KZ5.old.log"));
    const std::string current = readBytes(path);
    const std::string old = readBytes(logger.oldFileName);
    EXPECT_LE(current.size(), 4096u);
    EXPECT_LE(old.size(), 4096u);
    // `parts` counts the finished files, so the current one is number `parts` + 1: after two
    // changes it calls itself part 3.
    EXPECT_GE(logger.parts, 2);
    // Each file says where the log goes on and where it came from.
    const std::string end = "\tThe log reached its limit of 4096 bytes: it goes on in a new KZ5.log, and this part is "
                            "kept as KZ5.old.log.\r\n";
    // Guards the subtraction below, which would wrap around if the file were shorter than the
    // closing line.
    ASSERT_GE(old.size(), end.size());
    EXPECT_EQ(old.substr(old.size() - end.size()), end);
    EXPECT_EQ(current.rfind("\xEF\xBB\xBF\tLog continued, part " + std::to_string(logger.parts + 1) +
                                " of this run: the part before it is in KZ5.old.log; older parts were dropped.\r\n",
                            0),
              0u)
        << current.substr(0, 200);
    // Nothing between the two parts is lost, and the newest entry is in the file.
    const size_t lastOld = old.rfind("entry ");
    const size_t firstCurrent = current.find("entry ");
    ASSERT_NE(lastOld, std::string::npos);
    ASSERT_NE(firstCurrent, std::string::npos);
    // The three digits after "entry " are the number. If the old part ends with 076, the current
    // one must begin with 077.
    EXPECT_EQ(std::stoi(old.substr(lastOld + 6, 3)) + 1, std::stoi(current.substr(firstCurrent + 6, 3)));
    EXPECT_NE(current.find("entry 399 " + std::string(40, 'x') + "\r\n"), std::string::npos);

    // An entry larger than any file is cut to fit, at a whole character.
    logger.log(u"%s", UString(5000, u'\u00e9').c_str());
    const std::string cut = readBytes(path);
    EXPECT_LE(cut.size(), 4096u);
    // The character takes two bytes, so 5000 of them make 10000. A cut in the middle would leave
    // C3 alone before the line end.
    EXPECT_EQ(cut.substr(cut.size() - 4), "\xC3\xA9\r\n");
}

TEST(LoggerTest, APartThatCannotBeRenamedStaysAndTheFileGoesOnPastItsLimit)
{
    std::string dir = testsupport::makeTempDir("log-keep");
    UString path = W(dir + "/KZ5.log");
    // A folder in the old part's place: no rename can replace it, whoever runs the test.
    std::filesystem::create_directory(dir + "/KZ5.old.log");
    Logger logger(path);
    logger.maxFileBytes = 4096;
    const UString filler(40, u'x');
    // 150 entries of at least 53 bytes make 7950, well past the limit, and all of them must stay
    // in this one file.
    for (int i = 0; i < 150; ++i)
        logger.log(u"entry %03d %s", i, filler.c_str());
    const std::string blocked = readBytes(path);
    EXPECT_GT(blocked.size(), 4096u);
    // A failed rename does not count as a finished part.
    EXPECT_EQ(logger.parts, 0);
    EXPECT_TRUE(std::filesystem::is_directory(dir + "/KZ5.old.log"));
    // Nothing is lost, and the line after the limit says why the file goes on.
    for (int i = 0; i < 150; ++i)
        EXPECT_NE(blocked.find(N(formatString(u"entry %03d ", i))), std::string::npos) << i;
    // Stops at the bracket because the reason inside comes from the system. The rest of the
    // sentence is searched for from this point on.
    const std::string why =
        "\tThe log reached its limit of 4096 bytes, but this part could not be kept as KZ5.old.log (";
    const size_t said = blocked.find(why);
    ASSERT_NE(said, std::string::npos) << blocked.substr(0, 300);
    EXPECT_NE(blocked.find("): it goes on in this file.\r\n", said), std::string::npos);
    EXPECT_LT(said, 4096u);
    // Once the way is clear, the next try (a limit later) keeps the whole part.
    std::filesystem::remove(dir + "/KZ5.old.log");
    // Another 100 entries add at least 5300 bytes, more than one limit, so a new try is sure to
    // come.
    for (int i = 150; i < 250; ++i)
        logger.log(u"entry %03d %s", i, filler.c_str());
    EXPECT_GE(logger.parts, 1);
    const std::string kept = readBytes(logger.oldFileName) + readBytes(path);
    // After a single change the two files together hold everything from entry 0. After more
    // changes the first part has been dropped, so only the entries logged since the folder was
    // removed are required.
    for (int i = logger.parts == 1 ? 0 : 150; i < 250; ++i)
        EXPECT_NE(kept.find(N(formatString(u"entry %03d ", i))), std::string::npos) << i;
}

TEST(LoggerTest, ThePartBeforeTheCurrentFileLiesBesideIt)
{
    // The mark goes before the extension, or at the end of a name that has none.
    const struct {
        const char16_t* log;
        const char16_t* old;
    } cases[] = {
        {u"/data/KZ5.log", u"/data/KZ5.old.log"},
        {u"/data/trace", u"/data/trace.old"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(oldLogPathFor(c.log), UString(c.old)) << N(c.log);
}
