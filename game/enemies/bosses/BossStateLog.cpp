// The bosses' state line.
#include "game/enemies/bosses/BossStateLog.h"

#include "engine/core/object/ClassRecord.h"
#include "engine/core/object/StateBase.h"
#include "engine/core/object/ZeqBase.h"
#include "engine/core/system/Log.h"
#include "engine/core/text/UString.h"

#include <cstdio>

std::string bossStateLine(const ZeqBase& boss, int32_t state, double secondsSinceConstruction)
{
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.2f", secondsSinceConstruction);
    return "Boss " + wideToUtf8(boss.getClass()->getReadableName()) + ": state " + std::to_string(state) + " at " +
           seconds + " s";
}

void logBossState(const ZeqBase& boss, int32_t state, double secondsSinceConstruction)
{
    if (state == 0) return;
    ServerScope scope;
    if (!scope.runs()) return;
    ZEQ_LOG(u"%s", utf8ToWide(bossStateLine(boss, state, secondsSinceConstruction)).c_str());
}
