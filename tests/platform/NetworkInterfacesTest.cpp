// The interface list as the system gives it: every machine has its loopback address.
#include "platform/NetworkInterfaces.h"

#include <gtest/gtest.h>

namespace
{

TEST(NetworkInterfacesTest, ListsTheLoopbackAddressWithItsNetmask)
{
    bool bLoopback = false;
    for (const platform::InterfaceAddress& a : platform::listInterfaceAddresses()) {
        EXPECT_NE(a.address, 0u);
        if (a.address == 0x7F000001u) bLoopback = a.netmask == 0xFF000000u && a.bLoopback;
    }
    EXPECT_TRUE(bLoopback);
}

} // namespace
