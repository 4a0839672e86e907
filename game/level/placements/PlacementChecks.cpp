// Placements without their curve: who would fire them.
#include "game/level/placements/PlacementChecks.h"

#include "game/level/model/EditorTriggerPoint.h"
#include "game/level/model/LevelFile.h"
#include "game/level/placements/EditorEnemy.h"

namespace placementchecks
{

// Walks the level's objects and compares pointers, looking for whatever would spawn this one
// placement. A trigger is searched slot by slot, and any other object that is an enemy placement
// through the placements it contains. Errors are appended, one per match, so a trigger holding the
// placement in slots 0 and 2 is reported twice, and a placement that nothing fires adds none.
void refuseFiredWithoutPath(const A99Object* placement, const std::vector<ZeqBase*>& objects,
                            std::vector<UString>& errors)
{
    for (ZeqBase* object : objects) {
        if (auto* trigger = dynamic_cast<EditorTriggerPoint*>(object)) {
            for (int32_t i = 0; i < EditorTriggerPoint::SLOT_COUNT; ++i)
                if (trigger->slot(i) == placement)
                    errors.push_back(formatString(u"pBezier names no curve, and %s fires it (pSpawned%d)",
                                                  LevelFile::describe(trigger, objects).c_str(), i));
        } else if (auto* group = dynamic_cast<EditorEnemy*>(object)) {
            group->forEachContained([&](const UChar* property, EditorEnemy* inner, int64_t) {
                if (inner == placement)
                    errors.push_back(formatString(u"pBezier names no curve, and %s spawns it (%s)",
                                                  LevelFile::describe(group, objects).c_str(), property));
            });
        }
    }
}

} // namespace placementchecks
