// The level check shared by the placements that cannot be spawned without a curve (the thunder,
// the tentacle, the cave plant): such a placement may lie in a level, but nothing may fire it.
#pragma once

#include "engine/core/text/UString.h"

#include <vector>

class A99Object;
class ZeqBase;

namespace placementchecks
{

// One error for each trigger slot, and each placement of a group, that would spawn `placement`.
void refuseFiredWithoutPath(const A99Object* placement, const std::vector<ZeqBase*>& objects,
                            std::vector<UString>& errors);

} // namespace placementchecks
