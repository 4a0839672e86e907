// Resources by exact name and names by resource.
#include "engine/core/files/ResourceManager.h"

#include "support/TestSupport.h"

namespace
{
// The directory only compares addresses, so any distinct objects stand in for resources.
int storage[3];
// Gives a distinct address for each index from 0 to 2, the size of the storage. No ZeqBase lives
// there, so a test may compare the pointer but must not dereference it.
ZeqBase* resource(int i)
{
    return reinterpret_cast<ZeqBase*>(&storage[i]);
}
} // namespace

TEST(ResourceManagerTest, FindsByExactNameOnly)
{
    ResourceManager resources;
    resources.addResource(resource(0), u"bossCrab5Body:0");
    // Differs from the first name only in the case of one letter, and so is a second entry and not
    // a duplicate.
    resources.addResource(resource(1), u"BossCrab5Body:0");
    EXPECT_EQ(resources.find(true, u"bossCrab5Body:0"), resource(0));
    EXPECT_EQ(resources.find(true, u"BossCrab5Body:0"), resource(1));
    // With false a miss returns null instead of being fatal. Leaving off ":0" or adding a blank at
    // the end is enough to miss.
    EXPECT_EQ(resources.find(false, u"bossCrab5Body"), nullptr);
    EXPECT_EQ(resources.find(false, u"bossCrab5Body:0 "), nullptr);
    EXPECT_EQ(resources.resourceCount, 2);
}

TEST(ResourceManagerTest, MissingNameIsFatalWhenAskedTo)
{
    ResourceManager resources;
    EXPECT_FATAL(resources.find(true, u"fontLarge"), "Could not find resource 'fontLarge'.");
    EXPECT_FATAL(resources.find(true, u"fontLarge"), "ResourceManager::find");
}

TEST(ResourceManagerTest, AddingANameTwiceIsFatal)
{
    ResourceManager resources;
    resources.addResource(resource(0), u"a");
    EXPECT_FATAL(resources.addResource(resource(1), u"a"), "map.find(key)==map.end()");
    // The refused add leaves the first resource under its name and the count at 1.
    EXPECT_EQ(resources.find(true, u"a"), resource(0));
    EXPECT_EQ(resources.resourceCount, 1);
}

TEST(ResourceManagerTest, NamesResourcesBack)
{
    ResourceManager resources;
    resources.addResource(resource(0), u"first");
    resources.addResource(resource(0), u"alias");
    EXPECT_EQ(resources.find(true, u"first"), resource(0));
    EXPECT_EQ(resources.find(true, u"alias"), resource(0));
    // One resource may have several names, and the reverse lookup gives the one added first. An
    // address that was not added, or null, gives an empty string.
    EXPECT_EQ(resources.findName(resource(0)), u"first");
    EXPECT_EQ(resources.findName(resource(2)), u"");
    EXPECT_EQ(resources.findName(nullptr), u"");
}
