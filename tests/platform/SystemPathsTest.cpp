// The user's language from the locale environment, and the process facts the log header names.
#include "platform/SystemPaths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace
{
// Sets or clears the locale variables for one test and restores them afterwards.
struct LocaleEnvironment {
    // A variable that was unset and one that was set but empty both leave an empty string here, so
    // `had` keeps them apart and the destructor can unset the first and set the second.
    std::string saved[3];
    bool had[3];
    // The order matches the parameters of `set`, which pairs values with names by index.
    static constexpr const char* NAMES[3] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    LocaleEnvironment()
    {
        for (int i = 0; i < 3; ++i) {
            // The value is copied into a string at once, because a later setenv or unsetenv may
            // invalidate the pointer getenv returned.
            const char* v = std::getenv(NAMES[i]);
            had[i] = v != nullptr;
            saved[i] = v ? v : "";
        }
    }
    ~LocaleEnvironment()
    {
        for (int i = 0; i < 3; ++i) {
            if (had[i])
                setenv(NAMES[i], saved[i].c_str(), 1);
            else
                unsetenv(NAMES[i]);
        }
    }
    void set(const char* all, const char* messages, const char* lang)
    {
        // A null pointer unsets the variable, while "" sets it to an empty value; the table below
        // uses both.
        const char* values[3] = {all, messages, lang};
        for (int i = 0; i < 3; ++i) {
            if (values[i])
                setenv(NAMES[i], values[i], 1);
            else
                unsetenv(NAMES[i]);
        }
    }
};
} // namespace

TEST(SystemPathsTest, LanguageCodeComesFromTheMessagesLocale)
{
    LocaleEnvironment environment;
    struct Row {
        const char *all, *messages, *lang;
        const char* code;
    } rows[] = {
        {"de_DE.UTF-8", "fr_FR", "it_IT", "de"}, {nullptr, "fr_FR.UTF-8", "it_IT", "fr"},
        {nullptr, nullptr, "ja_JP", "ja"},       {"", "", "pt_BR.UTF-8", "pt"},
        {nullptr, nullptr, "C", "en"},           {nullptr, nullptr, "POSIX", "en"},
        {nullptr, nullptr, nullptr, "en"},       {nullptr, nullptr, "fil_PH", "fil"},
        {nullptr, nullptr, "C.UTF-8", "en"},
    };
    for (const Row& row : rows) {
        // All three variables are rewritten for each row, so nothing carries over from the row
        // before. With "", "" and "pt_BR.UTF-8" the two empty values must be passed over, giving
        // "pt".
        environment.set(row.all, row.messages, row.lang);
        EXPECT_EQ(platform::userLanguageCode(), row.code) << (row.lang ? row.lang : "(none)");
    }
}

TEST(SystemPathsTest, KnowsTheProgramAndTheUser)
{
    std::string program = platform::executablePath();
    // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole string is
    // compared. The expected name ties this test to the name of its executable.
    EXPECT_EQ(program.substr(program.find_last_of('/') + 1), "test_platform");
    EXPECT_FALSE(platform::currentDirectory().empty());
    EXPECT_FALSE(platform::hostName().empty());
    EXPECT_FALSE(platform::userName().empty());
}
