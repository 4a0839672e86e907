// Without the system's secure generator the link ids and the connect tokens' key are still drawn:
// ids that a handshake can carry, each unlike the others and unlike another run's, a key that is
// not zero, and one log line for each of the two.
#include "engine/net/NetSecret.h"
#include "engine/core/system/Log.h"
#include "engine/core/system/Logger.h"
#include "engine/net/NetHost.h"
#include "engine/net/Node.h"
#include "platform/SecureRandom.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace netsecrettest
{

constexpr int IDS_DRAWN = 64;

// The key and the log line of a failed generator come once a process, so each run is a process of
// its own; it leaves what it drew in a folder its parent named before it started.
std::string runFolder(int run)
{
    const std::string key = "KZ5_TEST_DIR_net-secret-" + std::to_string(run);
    if (const char* dir = std::getenv(key.c_str())) return dir;
    const std::string dir = testsupport::makeTempDir("net-secret-" + std::to_string(run));
    setenv(key.c_str(), dir.c_str(), 1);
    return dir;
}

[[noreturn]] void drawWithoutTheGenerator(const std::string& dir)
{
    {
        Logger log(W(dir + "/KZ5.log"));
        setStandaloneLogger(&log);
        platform::setSecureRandomFailing(true);
        std::ofstream out(dir + "/drawn.txt");
        for (int i = 0; i < IDS_DRAWN; ++i)
            out << Node::drawUID() << '\n';
        const SipHashKey& key = netSecretKey();
        out << key.k0 << ' ' << key.k1 << '\n';
        setStandaloneLogger(nullptr);
    }
    std::_Exit(0);
}

struct Drawn {
    std::vector<uint32_t> ids;
    SipHashKey key{};
};

Drawn readDrawn(const std::string& dir)
{
    Drawn drawn;
    std::istringstream in(testsupport::readBytes(dir + "/drawn.txt"));
    for (int i = 0; i < IDS_DRAWN; ++i) {
        uint32_t id = 0;
        if (in >> id) drawn.ids.push_back(id);
    }
    in >> drawn.key.k0 >> drawn.key.k1;
    return drawn;
}

int countEntries(const std::vector<std::string>& entries, const std::string& text)
{
    return static_cast<int>(std::count(entries.begin(), entries.end(), text));
}

TEST(NetSecretTest, WithoutTheSystemsGeneratorIdsAndTheKeyAreStillDrawn)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::vector<uint32_t> firstRunIds;
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        const std::string dir = runFolder(run);
        EXPECT_EXIT(drawWithoutTheGenerator(dir), testing::ExitedWithCode(0), "");

        const Drawn drawn = readDrawn(dir);
        ASSERT_EQ(drawn.ids.size(), size_t(IDS_DRAWN));
        std::vector<uint32_t> sorted = drawn.ids;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << "two ids alike";
        for (const uint32_t id : drawn.ids) {
            EXPECT_NE(id, 0u);
            EXPECT_NE(id, NetHost::MARKER);
        }
        EXPECT_NE(drawn.key.k0, 0u);
        EXPECT_NE(drawn.key.k1, 0u);

        const std::vector<std::string> entries = testsupport::readLogEntries(dir + "/KZ5.log");
        EXPECT_EQ(countEntries(entries, "NetHost: the system's random generator could not be read; link keys and "
                                        "ids are hashed from a count."),
                  1);
        EXPECT_EQ(countEntries(entries, "NetHost: the system's random generator could not be read; connect tokens "
                                        "use a weaker key."),
                  1);

        if (run == 0)
            firstRunIds = drawn.ids;
        else
            EXPECT_NE(drawn.ids, firstRunIds) << "two runs drew the same ids";
    }
}

} // namespace netsecrettest
