// The program's class registry, in a test program linked the way the game is: every class that
// the engine and the game register through a static initialiser must be present under its id,
// none may be dropped by the link, and the whole set must fit a network role's class counters.
//
// Whoever registers a class adds its row to the table of its folder's area (ClassRegistry*Rows.h).
#include "engine/core/object/ClassRecord.h"
#include "engine/core/object/RuntimeClassManager.h"

#include "support/TestSupport.h"

#include "ClassRegistryEnemyRows.h"
#include "ClassRegistryEngineRows.h"
#include "ClassRegistryLevelRows.h"
#include "ClassRegistryPlayerRows.h"
#include "ClassRegistryProjectileRows.h"
#include "ClassRegistrySessionRows.h"
#include "ClassRegistryWaveRows.h"

#include <set>

namespace
{

using classregistrytest::ExpectedClass;

// The rows of every area as one table.
constexpr auto kRegisteredClasses = classregistrytest::joinRows(
    classregistrytest::kEngineClasses, classregistrytest::kLevelClasses, classregistrytest::kSessionClasses,
    classregistrytest::kPlayerClasses, classregistrytest::kProjectileClasses, classregistrytest::kEnemyClasses,
    classregistrytest::kWaveClasses);

// A network role counts calls per class index in arrays of this length and refuses to start when
// the program registers this many classes or more.
constexpr size_t ROLE_CLASS_LIMIT = 1024;

TEST(ClassRegistryTest, HoldsEveryClassTheProgramRegistersUnderItsId)
{
    RuntimeClassManager* registry = RuntimeClassManager::getInstance();
    for (const ExpectedClass& expected : kRegisteredClasses) {
        UString name = expected.name ? UString(expected.name) : fixedClassIdName(expected.classId);
        SCOPED_TRACE(N(name));
        ClassRecord* record = registry->findClassId(expected.classId);
        ASSERT_NE(record, nullptr) << "class dropped from the link or registered under another id";
        EXPECT_EQ(record->name, name);
        if (expected.name) {
            EXPECT_EQ(record->classId, classIdOf(expected.name)) << "named classes use the name hash";
        }
        if (expected.parent) {
            ASSERT_NE(record->parent, nullptr);
            EXPECT_EQ(record->parent->name, expected.parent);
        } else {
            EXPECT_EQ(record->parent, nullptr);
        }
        EXPECT_EQ(record->hasFactory(), expected.bFactory);
    }
}

TEST(ClassRegistryTest, RegistersNothingElseAndNoIdOrNameTwice)
{
    RuntimeClassManager* registry = RuntimeClassManager::getInstance();
    std::set<uint32_t> ids;
    std::set<UString> names;
    for (ClassRecord* r = registry->firstRecord; r; r = r->next) {
        EXPECT_TRUE(ids.insert(r->classId).second) << "class id used twice: " << N(r->name);
        EXPECT_TRUE(names.insert(r->name).second) << "class name used twice: " << N(r->name);
    }
    EXPECT_EQ(static_cast<size_t>(registry->countRegistered()), std::size(kRegisteredClasses))
        << "every registered class needs its row, and test-only classes stay out of the program";
    EXPECT_LT(static_cast<size_t>(registry->countRegistered()), ROLE_CLASS_LIMIT);

    registry->sortClasses();
    EXPECT_FALSE(registry->bBadClasses);
    EXPECT_EQ(registry->classArray.size(), std::size(kRegisteredClasses));
    for (size_t i = 0; i + 1 < registry->classArray.size(); ++i)
        EXPECT_LT(registry->classArray[i]->name, registry->classArray[i + 1]->name);
}

} // namespace
