// The resolved neighbours read from the system's list: complete entries only, sorted, and lines
// that cannot be read skipped.
#include "platform/NeighbourTable.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

TEST(NeighbourTableTest, OnlyResolvedEntriesCountAndUnreadableLinesAreSkipped)
{
    const char* table = "IP address       HW type     Flags       HW address            Mask     Device\n"
                        "10.20.0.3        0x1         0x2         02:00:00:00:00:03     *        eth0\n"
                        "10.20.7.7        0x1         0x0         00:00:00:00:00:00     *        eth0\n"
                        "10.20.0.2        0x1         0x6         02:00:00:00:00:02     *        eth0\n"
                        "not-an-address   0x1         0x2         02:00:00:00:00:09     *        eth0\n"
                        "10.20.0.9        0x1         zz\n"
                        "10.20.0.4\n"
                        "\n"
                        "10.20.0.3        0x1         0x2         02:00:00:00:00:03     *        eth1\n";
    EXPECT_EQ(platform::parseResolvedNeighbours(table), (std::vector<uint32_t>{0x0A140002u, 0x0A140003u}));
    EXPECT_TRUE(platform::parseResolvedNeighbours("").empty());
    EXPECT_TRUE(platform::parseResolvedNeighbours("IP address HW type Flags\n").empty());
}

// The system's own list reads, whatever it holds (a machine may have no neighbours).
TEST(NeighbourTableTest, TheSystemsListIsSorted)
{
    const std::vector<uint32_t> list = platform::listResolvedNeighbours();
    EXPECT_TRUE(std::is_sorted(list.begin(), list.end()));
}

} // namespace
