// The test switches as the environment gives them: what each value sets, and values that are no
// switch's, logged and ignored.
#include "game/session/TestSwitches.h"

#include "SessionTestSupport.h"
#include "engine/core/object/RuntimeClassManager.h"
#include "game/waves/Wave.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

using namespace sessiontest;

// Checks how the test switches are read, which wave classes a switch may name, and how much faster
// game time runs. The reader takes a lookup function in place of the real environment, so each
// case supplies its own values and the outcome does not depend on the machine. The first test also
// captures the log, since a rejected value must leave its switch at the default and say so.
TEST(TestSwitchesTest, ValuesSetTheirSwitchesAndOthersAreLoggedAndIgnored)
{
    struct Case {
        std::map<std::string, std::string> env;
        int32_t autoplay;
        int32_t startWave;
        uint32_t startClass;
        // The default is -1 because 0 is a wave of its own here: a value of "0" gives 0, an unset
        // switch gives -1.
        int32_t stopAfter;
        // Matched as a part of an entry, so a case may give just the telling piece of the message.
        const char* logged; // null: nothing logged
    };
    // 0x875b545b is the first wave's class; 0x12345678 is no class; 0x00316133 is the wave base itself; 0x3f3f4483 is a
    // class that is no wave.
    const Case cases[] = {
        {{}, 0, 0, 0, -1, nullptr},
        {{{"KZ5_AUTOPLAY", "1"}, {"KZ5_START_WAVE", "1"}, {"KZ5_STOP_AFTER_WAVE", "1"}}, 1, 1, 0, 1, nullptr},
        {{{"KZ5_AUTOPLAY", "10"}, {"KZ5_START_WAVE", "119"}, {"KZ5_STOP_AFTER_WAVE", "0"}}, 10, 119, 0, 0, nullptr},
        {{{"KZ5_AUTOPLAY", "0"}}, 0, 0, 0, -1, nullptr},
        {{{"KZ5_START_WAVE", "0"}}, 0, 0, 0, -1, nullptr},
        {{{"KZ5_AUTOPLAY", ""}}, 0, 0, 0, -1, nullptr},
        {{{"KZ5_AUTOPLAY", "11"}}, 0, 0, 0, -1, "KZ5_AUTOPLAY=11 is not a number from 0 to 10; ignored."},
        {{{"KZ5_AUTOPLAY", "2x"}}, 0, 0, 0, -1, "KZ5_AUTOPLAY=2x is not a number from 0 to 10; ignored."},
        {{{"KZ5_START_WAVE", "120"}}, 0, 0, 0, -1, "KZ5_START_WAVE=120 is neither a wave from 0 to 119"},
        {{{"KZ5_START_WAVE", "-1"}}, 0, 0, 0, -1, "KZ5_START_WAVE=-1 is neither"},
        {{{"KZ5_START_WAVE", "0x875b545b"}}, 0, 0, 0x875b545bu, -1, nullptr},
        {{{"KZ5_START_WAVE", "0x12345678"}}, 0, 0, 0, -1, "KZ5_START_WAVE=0x12345678 names no wave class; ignored."},
        {{{"KZ5_START_WAVE", "0x00316133"}}, 0, 0, 0, -1, "KZ5_START_WAVE=0x00316133 names no wave class"},
        {{{"KZ5_START_WAVE", "0x3F3F4483"}}, 0, 0, 0, -1, "KZ5_START_WAVE=0x3F3F4483 names no wave class"},
        {{{"KZ5_START_WAVE", "0x123456789"}}, 0, 0, 0, -1, "is neither a wave from 0 to 119 nor a class id"},
        {{{"KZ5_START_WAVE", "%s%n"}}, 0, 0, 0, -1, "KZ5_START_WAVE=%s%n is neither"},
        {{{"KZ5_STOP_AFTER_WAVE", "999"}},
         0,
         0,
         0,
         -1,
         "KZ5_STOP_AFTER_WAVE=999 is not a wave from 0 to 119; ignored."},
    };
    for (const Case& c : cases) {
        const std::string folder = testsupport::makeTempDir("test-switches");
        // Lives for one round only: its destructor unhooks the logger, and the next case starts
        // with a log of its own.
        CapturedLog log(folder);
        const TestSwitches s = TestSwitches::read([&](const char* name) -> const char* {
            auto it = c.env.find(name);
            // An unset name gives null and an empty value gives "", two different inputs that must
            // both leave the defaults without a log entry.
            return it == c.env.end() ? nullptr : it->second.c_str();
        });
        // The map is sorted by name, so a case with several switches is labelled by the
        // alphabetically first.
        const std::string where = c.env.empty() ? "(none)" : c.env.begin()->first + "=" + c.env.begin()->second;
        EXPECT_EQ(s.autoplay, c.autoplay) << where;
        EXPECT_EQ(s.startWave, c.startWave) << where;
        EXPECT_EQ(s.startWaveClassId, c.startClass) << where;
        EXPECT_EQ(s.stopAfterWave, c.stopAfter) << where;
        // Any wave the switch names, 0 included, keeps a saved game from being resumed.
        const bool bNamed = c.env.count("KZ5_START_WAVE") && (c.startWave != 0 || c.startClass != 0 || !c.logged);
        // "0" for the start wave leaves startWave at 0 like an unset switch, yet counts as named
        // because nothing was logged; "120" also leaves 0 but was logged, so it does not count.
        EXPECT_EQ(s.startsElsewhere(), bNamed) << where;
        if (c.logged)
            EXPECT_TRUE(log.has(c.logged)) << where;
        else
            EXPECT_FALSE(log.has("ignored")) << where;
    }
}

TEST(TestSwitchesTest, AClassIdNamesAnyWaveClassTheProgramCanCreate)
{
    // A registry of the test's own keeps the made-up ids out of the program's. It is declared
    // before the records that point to it, so it outlives them.
    RuntimeClassManager registry;
    // The creator returns null, which is enough: the id is accepted for having a creator, whatever
    // that yields.
    ClassRecord creatable(
        0x7e57a001u, u"SomeWave", Wave::staticClass(), [] { return static_cast<void*>(nullptr); }, &registry);
    // Same parent class as the record above but no creator, so the lack of one is what makes its
    // id refused.
    ClassRecord abstract(0x7e57a002u, u"AbstractWave", Wave::staticClass(), nullptr, &registry);
    auto lookup = [](const char* value) {
        // Captures the pointer by value, since the outer parameter is gone once this lambda is
        // returned.
        return [value](const char* name) -> const char* {
            return std::string(name) == "KZ5_START_WAVE" ? value : nullptr;
        };
    };
    EXPECT_EQ(TestSwitches::read(lookup("0x7e57a001"), &registry).startWaveClassId, 0x7e57a001u);
    // The prefix and the digits are read in either case.
    EXPECT_EQ(TestSwitches::read(lookup("0X7E57A001"), &registry).startWaveClassId, 0x7e57a001u);
    EXPECT_EQ(TestSwitches::read(lookup("0x7e57a002"), &registry).startWaveClassId, 0u);
}

TEST(TestSwitchesTest, GameTimeRunsFasterOnlyWhenAutoplayingHeadless)
{
    struct Case {
        int32_t autoplay;
        bool bHeadless;
        double factor;
    };
    // A factor of 0.0 stands for no speeding up: autoplay 1 gives 0.0 and not 1.0, 2 gives 2.0,
    // and 10 gives 10.0 headless but 0.0 with a display.
    for (const Case& c :
         {Case{0, true, 0.0}, Case{1, true, 0.0}, Case{2, true, 2.0}, Case{10, true, 10.0}, Case{10, false, 0.0}}) {
        TestSwitches s;
        s.autoplay = c.autoplay;
        // Exact comparison holds because whole numbers this small are exact in a double.
        EXPECT_EQ(s.gameTimeFactor(c.bHeadless), c.factor) << c.autoplay << " " << c.bHeadless;
    }
}
