// The class registry as logs read it: every class shows under its name in the code, a class
// registered under a fixed id as well as a named one.
#include "engine/core/object/ClassRecord.h"
#include "engine/core/object/RuntimeClassManager.h"

#include "support/TestSupport.h"

namespace
{

TEST(ClassRegistryReadableNameTest, EveryClassReadsInLogsUnderItsNameInTheCode)
{
    RuntimeClassManager* registry = RuntimeClassManager::getInstance();
    for (ClassRecord* r = registry->firstRecord; r; r = r->next) {
        const UString readable = r->getReadableName();
        SCOPED_TRACE(N(r->name));
        ASSERT_FALSE(readable.empty());
        EXPECT_NE(readable[0], u'_') << "a fixed id shows instead of the class's name";
        if (r->name[0] != u'_') {
            EXPECT_EQ(readable, r->name);
        }
    }
    EXPECT_EQ(registry->findClassId(0x02468b57u)->getReadableName(), u"RPCZeqBaseAddChild");
}

} // namespace
