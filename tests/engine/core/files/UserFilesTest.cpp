// The engine in a hostile or broken data folder: planted links and FIFOs, a folder open to
// everyone, leftovers of an interrupted save, a folder that cannot be written, and settings
// outside their ranges.
#include "engine/core/files/UserFiles.h"

#include "engine/core/files/FileManager.h"
#include "engine/core/files/MemoryIniFile.h"
#include "engine/core/files/SettingsTable.h"
#include "engine/core/system/Log.h"
#include "engine/core/system/Logger.h"
#include "engine/media/graphics/ZeqGraphics.h"
#include "support/TestEngine.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace
{
namespace fs = std::filesystem;
using testsupport::findLine;
using testsupport::readBytes;
using testsupport::TestEngine;

// Mostly starts whole engines in a temporary home and then looks at the files on the disk, the log
// and stderr. A callback fills the data folder before the engine starts, and this path, relative
// to the home, is where the engine looks for its files. Stderr is captured before the engine is
// built, because refusals of the settings and the log are reported during the start. Shutting down
// returns the log's lines and saves the settings, so checks of the saved file come after it. The
// last two tests need no engine and drive SettingsReader directly.
const std::string DATA = "/Velmoran/KZ5/0.01BETA/";

// Gives the permission bits, or -1, which no mode equals, when the path cannot be examined. lstat
// looks at a link itself and not at its target.
int modeOf(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
}

// Releases a FIFO that the engine would block on: after `seconds` it opens the other end, so a
// start that hangs comes back (and the test fails) instead of stalling the whole run.
class FifoWatchdog
{
public:
    // The thread starts in the body and not in the initializer list because it uses the mutex, the
    // condition and the flags, which are declared after it and have to be constructed first.
    FifoWatchdog(std::string fifo, int seconds) : fifo(std::move(fifo))
    {
        thread = std::thread([this, seconds] {
            std::unique_lock<std::mutex> lock(mutex);
            // The predicate covers a finish that comes before the wait has begun, as well as
            // wake-ups without a cause. True means the test was done in time, and the FIFO is left
            // alone.
            if (done.wait_for(lock, std::chrono::seconds(seconds), [this] { return bFinished; })) return;
            bFired = true;
            // Opening a FIFO for both reading and writing does not wait for a partner on Linux,
            // and it supplies whichever end the engine is waiting for. Closing it again lets a
            // released reader see the end of the file.
            int fd = ::open(this->fifo.c_str(), O_RDWR | O_NONBLOCK);
            if (fd >= 0) ::close(fd);
        });
    }
    // Destroying a std::thread that was not joined would end the process, so this joins it even
    // when the test never called finish.
    ~FifoWatchdog() { finish(); }
    // True when the watchdog had to step in.
    bool finish()
    {
        {
            // The flag changes under the mutex. Otherwise it could change just after the thread
            // has tested it and before it sleeps, and the notification would be lost.
            std::lock_guard<std::mutex> lock(mutex);
            bFinished = true;
        }
        done.notify_all();
        // After the join the answer is final. The test for joinable lets the destructor call this
        // again after the test already has.
        if (thread.joinable()) thread.join();
        return bFired;
    }

private:
    std::string fifo;
    std::thread thread;
    std::mutex mutex;
    std::condition_variable done;
    bool bFinished = false;
    std::atomic<bool> bFired{false};
};
} // namespace

TEST(UserFilesTest, PlantedLinksAreRefusedAndTheirTargetsKeepTheirBytes)
{
    std::string victims = testsupport::makeTempDir("planted-victims");
    for (const char* name : {"log", "cfg", "crash"})
        std::ofstream(victims + "/" + name, std::ios::binary) << "precious " << name;
    // Adds a proper section to the target, so that settings read through the link would reach the
    // engine, where the check of bRelease is meant to catch them.
    std::ofstream(victims + "/cfg", std::ios::binary | std::ios::app) << "\n[Zeq]\ndebugCode=31742\n";

    testing::internal::CaptureStderr();
    TestEngine engine("planted-links", "", nullptr, [&](const std::string& home) {
        fs::create_directories(home + DATA);
        fs::create_symlink(victims + "/log", home + DATA + "KZ5.log");
        fs::create_symlink(victims + "/cfg", home + DATA + "KZ5.cfg");
        fs::create_symlink(victims + "/crash", home + DATA + "crash.KZ5.log");
    });
    // A refused log leaves the logger without a file, and the engine starts all the same.
    EXPECT_EQ(engine->pLogger->pFile, nullptr);
    EXPECT_TRUE(engine->bRelease) << "the linked settings were read";
    // The crash copy's own name is a link as well, so this call would overwrite the victim if it
    // followed it.
    engine->pLogger->makeCrashCopy();
    engine.shutdown();
    std::string err = testing::internal::GetCapturedStderr();

    EXPECT_NE(err.find("KZ5: not writing a log: '" + engine.dataFolder + "KZ5.log' is a symbolic link"),
              std::string::npos)
        << err;
    EXPECT_NE(err.find("KZ5: Ignoring the settings: '" + engine.dataFolder + "KZ5.cfg'"), std::string::npos) << err;
    EXPECT_EQ(readBytes(victims + "/log"), "precious log");
    EXPECT_EQ(readBytes(victims + "/cfg"), "precious cfg\n[Zeq]\ndebugCode=31742\n");
    EXPECT_EQ(readBytes(victims + "/crash"), "precious crash");
    EXPECT_TRUE(fs::is_symlink(engine.dataFolder + "KZ5.cfg")) << "the save refused to replace it";
}

TEST(UserFilesTest, TheCrashCopyAndSavesDoNotWriteThroughPlantedLinks)
{
    std::string victims = testsupport::makeTempDir("planted-save-victims");
    std::ofstream(victims + "/crash", std::ios::binary) << "precious crash";
    std::ofstream(victims + "/profile", std::ios::binary) << "precious profile";
    TestEngine engine("planted-saves", "", nullptr, [&](const std::string& home) {
        fs::create_directories(home + DATA);
        fs::create_symlink(victims + "/crash", home + DATA + "crash.KZ5.log");
        fs::create_symlink(victims + "/profile", home + DATA + "KZ5.pro");
    });
    // dataFolder ends in a slash, and the blob calls here are given the folder without it.
    UString folder = utf8ToWide(engine.dataFolder.substr(0, engine.dataFolder.size() - 1));
    const char data[] = "profile record";
    EXPECT_FALSE(engine->pFileManager->saveBlob(folder, u"KZ5.pro", u"0.01BETA", data, sizeof data));
    char back[sizeof data] = {};
    EXPECT_FALSE(engine->pFileManager->loadBlob(folder, u"KZ5.pro", u"0.01BETA", back, sizeof back));
    std::vector<std::string> lines = engine.logLines();
    std::string text = readBytes(engine.logPath);
    // The save and the load refuse the same link in different words: "is not a regular file" for
    // the save, "is a symbolic link" for the load.
    EXPECT_NE(text.find("Could not save a file: '" + engine.dataFolder + "KZ5.pro' is not a regular file"),
              std::string::npos)
        << text;
    EXPECT_GE(findLine(lines, "Ignoring " + engine.dataFolder + "KZ5.pro: '" + engine.dataFolder +
                                  "KZ5.pro' is a symbolic link"),
              0);
    engine->pLogger->makeCrashCopy();
    engine.shutdown();
    EXPECT_EQ(readBytes(victims + "/crash"), "precious crash");
    EXPECT_EQ(readBytes(victims + "/profile"), "precious profile");
}

TEST(UserFilesTest, FifosInPlaceOfTheSettingsAndTheLogDoNotStallTheStart)
{
    // Only the callback is told the home folder, but the checks after the start need the paths and
    // the watchdogs, so they are declared out here.
    std::string fifoCfg, fifoLog;
    std::unique_ptr<FifoWatchdog> cfgDog, logDog;
    testing::internal::CaptureStderr();
    auto started = std::chrono::steady_clock::now();
    TestEngine engine("fifo-settings", "", nullptr, [&](const std::string& home) {
        fs::create_directories(home + DATA);
        fifoCfg = home + DATA + "KZ5.cfg";
        fifoLog = home + DATA + "KZ5.log";
        ASSERT_EQ(::mkfifo(fifoCfg.c_str(), 0600), 0);
        ASSERT_EQ(::mkfifo(fifoLog.c_str(), 0600), 0);
        // The watchdogs start once the FIFOs exist and before the engine can open them, so their
        // five seconds span the whole start.
        cfgDog = std::make_unique<FifoWatchdog>(fifoCfg, 5);
        logDog = std::make_unique<FifoWatchdog>(fifoLog, 5);
    });
    // Measured before the watchdogs are joined, so that it holds the engine's start and not the
    // joining.
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    EXPECT_FALSE(cfgDog->finish()) << "the settings FIFO was waited on";
    EXPECT_FALSE(logDog->finish()) << "the log FIFO was waited on";
    EXPECT_LT(seconds, 5.0);
    // Defaults all round.
    EXPECT_EQ(engine->pConfig->getInt(u"Zeq", u"defaultLanguage"), -2);
    EXPECT_TRUE(engine->pZeqGraphics->bFullScreen);
    EXPECT_TRUE(fs::is_fifo(fifoLog));
    // The test's own reading of the log at shut-down would wait on the FIFO.
    fs::remove(fifoLog);
    engine.shutdown();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("KZ5.cfg' is a FIFO"), std::string::npos) << err;
    // The save at shut-down did not put a regular file in the FIFO's place.
    EXPECT_TRUE(fs::is_fifo(fifoCfg));
}

TEST(UserFilesTest, AnOpenDataFolderBecomesPrivateAndLeftoversGo)
{
    TestEngine engine("open-folder", "", nullptr, [](const std::string& home) {
        fs::create_directories(home + DATA);
        ::chmod((home + DATA).c_str(), 0777);
        // Has the form of a save's temporary: the name of the saved file, a dot, and six letters
        // or digits. It is the only one here, hence the 1 in the log line below.
        std::ofstream(home + DATA + "KZ5.cfg.Ab12Cd") << "half a settings file";
        // The settings start out at 0644 and the log at 0666, so the check for 0600 at the end
        // cannot pass unless the modes were changed or the files replaced.
        std::ofstream(home + DATA + "KZ5.cfg", std::ios::binary) << "[Zeq]\r\ndefaultLanguage=0\r\n";
        ::chmod((home + DATA + "KZ5.cfg").c_str(), 0644);
        std::ofstream(home + DATA + "KZ5.log") << "the last run's log";
        ::chmod((home + DATA + "KZ5.log").c_str(), 0666);
    });
    std::string folder = engine.dataFolder.substr(0, engine.dataFolder.size() - 1);
    EXPECT_EQ(modeOf(folder), 0700);
    EXPECT_FALSE(fs::exists(engine.dataFolder + "KZ5.cfg.Ab12Cd"));
    // Settings found in an open folder are still used: 0 comes from the file, where the default
    // would be -2.
    EXPECT_EQ(engine->defaultLanguage, 0);
    std::vector<std::string> lines = engine.shutdown();
    EXPECT_GE(findLine(lines, "The data folder " + engine.dataFolder +
                                  " was open to other users; it is now private. "
                                  "Removed 1 temporary file(s) of interrupted saves."),
              0);
    // Goes through whatever the folder holds after the shut-down, so files the engine made itself
    // must be private too.
    for (const auto& entry : fs::directory_iterator(engine.dataFolder)) {
        SCOPED_TRACE(entry.path().string());
        EXPECT_EQ(modeOf(entry.path().string()), 0600);
    }
    EXPECT_TRUE(fs::exists(engine.dataFolder + "KZ5.log"));
}

// Each file the game saves through a temporary, and files of the player's named like such a
// temporary of something the game never saves.
TEST(UserFilesTest, TheStartRemovesTheTemporariesOfEverySavedFileAndNothingElse)
{
    // A name to be removed is the exact name of a saved file plus a dot and six letters or digits.
    // The others each miss in one respect: "KZ5.cfg.a1B2c" has five characters at the end,
    // "a1_2c3" holds an underscore, "W0000ABCD" has capitals where "W0000abcd" passes, "W0000abc"
    // is one digit short, "W7" lacks the zeros of "W007", and 0.02BETA is another version.
    struct Row {
        const char* name;
        bool bRemoved;
    } rows[] = {
        {"KZ5.cfg.Ab12Cd", true},
        {"KZ5.hst.0aZ9yX", true},
        {"KZ5.pro.UDSRuj", true},
        {"KZ5.pro.W0000abcd.q9Q9q9", true},
        {"KZ5.pro.P00000000.AAAAAA", true},
        {"crash.KZ5.log.x1y2z3", true},
        {"crash.KZ5.jpg.x1y2z3", true},
        {"KZ5 2026-12-12 17.25.21 1.500.bmp.Qw3rTy", true},
        {"KZ5 2026-12-12 17.25.21 1234.125.tga.Qw3rTy", true},
        {"W007.KZ5.0.01BETA.betacomment.jpg.b3t4c0", true},
        {"KZ5.log.a1B2c3", false},
        {"KZ5.old.log.a1B2c3", false},
        {"crash.KZ5.txt.a1B2c3", false},
        {"notes.txt.before", false},
        {"KZ5.pro.backup.a1B2c3", false},
        {"KZ5.pro.W0000ABCD.a1B2c3", false},
        {"KZ5.pro.W0000abc.a1B2c3", false},
        {"KZ5 holiday.bmp.a1B2c3", false},
        {"KZ5 2026-12-12 17.25.21.bmp.a1B2c3", false},
        {"W7.KZ5.0.01BETA.betacomment.jpg.a1B2c3", false},
        {"W007.KZ5.0.02BETA.betacomment.jpg.a1B2c3", false},
        {"Velmoran.KZ5.cfg.a1B2c3", false},
        {"KZ5.cfg.a1B2c", false},
        {"KZ5.cfg.a1_2c3", false},
    };
    TestEngine engine("leftovers", "", nullptr, [&](const std::string& home) {
        fs::create_directories(home + DATA);
        for (const Row& row : rows)
            std::ofstream(home + DATA + row.name) << "x";
    });
    int removed = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(fs::exists(engine.dataFolder + row.name), !row.bRemoved);
        // Counting from the table keeps the number expected in the log right when rows are added.
        removed += row.bRemoved ? 1 : 0;
    }
    std::vector<std::string> lines = engine.shutdown();
    EXPECT_GE(findLine(lines, "Removed " + std::to_string(removed) + " temporary file(s) of interrupted saves."), 0);
}

TEST(UserFilesTest, AFolderThatCannotBeWrittenIsReportedOnceAndTheGameRuns)
{
    // A plain file takes the name of the outermost folder, so no data folder can be created below
    // it. That fails for every user, root included, which taking away permissions would not.
    auto blockData = [](const std::string& home) { std::ofstream(home + "/Velmoran") << "not a folder"; };
    testing::internal::CaptureStderr();
    {
        // The block ends this engine before the next one starts, while the stderr capture runs on
        // over both starts.
        TestEngine engine("unwritable", "", nullptr, blockData);
        EXPECT_EQ(engine->pLogger->pFile, nullptr);
        EXPECT_NE(engine->pZeqGraphics, nullptr);
    }
    {
        // A restart in the same process says nothing new.
        TestEngine engine("unwritable", "", nullptr, blockData);
        EXPECT_NE(engine->pConsole, nullptr);
    }
    std::string err = testing::internal::GetCapturedStderr();
    std::string text = "cannot be written. The game runs, but it keeps no log";
    size_t first = err.find(text);
    ASSERT_NE(first, std::string::npos) << err;
    // Searches on from just past the first hit, so a second message from either start fails the
    // test.
    EXPECT_EQ(err.find(text, first + 1), std::string::npos) << err;
}

TEST(UserFilesTest, SettingsOutsideTheirRangesAreReplacedAndSavedCorrected)
{
    TestEngine engine("ranges", "[Zeq]\r\ndebugLevel=999\r\ndebugCode=31742\r\ndefaultLanguage=7\r\n"
                                "[ZeqGraphics]\r\nbFullScreen=No\r\nvideoModeWidth=1\r\nvideoModeHeight=abc\r\n"
                                "[ZeqInput]\r\nrepeatRate=-1\r\njoystickDeadZone=0.5\r\n"
                                "[ZeqAudio]\r\nfrequency=5\r\n");
    EXPECT_EQ(engine->debugLevel, 0);
    EXPECT_EQ(engine->defaultLanguage, -2);
    // A width of 1 gets past the range check and fails in a later step, together with the height:
    // "abc" becomes -1, that turns into 720, and a 1x720 window is too small. Both then end up at
    // the default 1280x720.
    EXPECT_EQ(engine->pZeqGraphics->videoModeWidth, 1280) << "the default: the desktop's width";
    EXPECT_GT(engine->pZeqGraphics->viewportHeight, 0);
    std::vector<std::string> lines = engine.shutdown();
    for (const char* line : {
             "Setting [Zeq] debugLevel=999 is not a number from 0 to 255; using 0.",
             "Setting [Zeq] defaultLanguage=7 is not a number from -2 to 0; using -2.",
             "Setting [ZeqGraphics] videoModeHeight=abc is not a number from -1 to 16384; using -1.",
             "Setting [ZeqInput] repeatRate=-1 is not a number from 0.01 to 5; using 0.10000000.",
             "Setting [ZeqAudio] frequency=5 is not a number from 8000 to 96000; using 22050.",
             "ZeqGraphics::calcClosestMatchParameters(): A 1x720 window is too small",
         })
        EXPECT_GE(findLine(lines, line), 0) << line;
    std::string saved = engine.settingsFile();
    // Corrected values are saved in place of the wrong ones. joystickDeadZone was in range and
    // keeps its spelling "0.5", while the corrected repeatRate is written with eight decimals.
    for (const char* pair :
         {"debugLevel=0\r\n", "defaultLanguage=-2\r\n", "videoModeWidth=1280\r\n", "videoModeHeight=720\r\n",
          "repeatRate=0.10000000\r\n", "joystickDeadZone=0.5\r\n", "frequency=22050\r\n"})
        EXPECT_NE(saved.find(pair), std::string::npos) << pair << "\n" << saved;
}

TEST(UserFilesTest, SettingsReaderKeepsWhatFitsAndCorrectsTheRest)
{
    // A number's row gives its key, default, lowest and highest value; the other two kinds have
    // only a key and a default.
    const SettingRange table[] = {intSetting(u"n", 5, 1, 10), realSetting(u"r", 0.5, 0.0, 1.0), boolSetting(u"b", true),
                                  textSetting(u"t", u"hello")};
    // The last field is the text in the document after the setting was read. Limits count as
    // inside, so 10 stays, and a fitting value keeps its spelling, blanks included. "7x", an empty
    // text and a number too large for an int give way to the default. Flags are not checked:
    // "maybe" stays as it is.
    struct Row {
        const char16_t* key;
        const char16_t* stored; // null: missing
        const char16_t* after;
    } rows[] = {
        {u"n", nullptr, u"5"},
        {u"n", u"10", u"10"},
        {u"n", u" 3 ", u" 3 "},
        {u"n", u"11", u"5"},
        {u"n", u"0", u"5"},
        {u"n", u"7x", u"5"},
        {u"n", u"99999999999", u"5"},
        {u"n", u"", u"5"},
        {u"r", u"1", u"1"},
        {u"r", u"-0.1", u"0.50000000"},
        {u"r", u"inf", u"0.50000000"},
        {u"b", nullptr, u"Yes"},
        {u"b", u"maybe", u"maybe"},
        {u"t", nullptr, u"hello"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(wideToUtf8(row.key) + "=" + (row.stored ? wideToUtf8(row.stored) : "(missing)"));
        MemoryIniFile config;
        // A null leaves the key out altogether, which is a different case from storing an empty
        // text.
        if (row.stored) config.setString(u"S", row.key, row.stored);
        SettingsReader reader(config, u"S");
        const SettingRange& r = SettingsReader::row(table, row.key);
        // Reading is also what writes a default or a correction into the document, so the returned
        // values are not needed here.
        switch (r.kind) {
        case SettingRange::INT:
            reader.readInt(r);
            break;
        case SettingRange::REAL:
            reader.readReal(r);
            break;
        case SettingRange::BOOL:
            reader.readBool(r);
            break;
        case SettingRange::TEXT:
            reader.readText(r);
            break;
        }
        EXPECT_EQ(config.getString(u"S", row.key), row.after);
    }
}

TEST(UserFilesTest, AWrongValueIsQuotedInTheLogShortAndAsPlainText)
{
    const std::string dir = testsupport::makeTempDir("settings-quote");
    Logger logger(W(dir + "/KZ5.log"));
    // Without an engine the reader's message needs a logger set by hand. It is a local object, so
    // it is taken out again below before it goes away.
    setStandaloneLogger(&logger);
    const SettingRange table[] = {intSetting(u"n", 5, 1, 10)};
    MemoryIniFile config;
    // The line break and tab could make the rest look like a log line of its own, the escape
    // characters could steer a terminal, U+202E reverses the direction of text, and the 200
    // letters test the shortening.
    config.setString(u"S", u"n", u"7\r\n\tforged\u001B[2J\u009B\u202E" + UString(200, u'x'));
    SettingsReader reader(config, u"S");
    // The leading 7 would be in range, but what follows it makes the whole value wrong, so the
    // default 5 is used.
    EXPECT_EQ(reader.readInt(table[0]), 5);
    setStandaloneLogger(nullptr);
    // The control characters and U+202E are dropped, while the printable "[2J" stays. "7forged[2J"
    // is 10 characters, and 54 letters bring the quote to 64 before the dots.
    const std::string quoted = "7forged[2J" + std::string(54, 'x') + "...";
    // The tab in front and the line end right behind show that the message stayed on one line.
    EXPECT_NE(testsupport::readBytes(dir + "/KZ5.log")
                  .find("\tSetting [S] n=" + quoted + " is not a number from 1 to 10; using 5.\r\n"),
              std::string::npos);
}
