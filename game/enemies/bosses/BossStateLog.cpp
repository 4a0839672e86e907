// The bosses' state line.
#include "game/enemies/bosses/BossStateLog.h"

#include "engine/core/object/ClassRecord.h"
#include "engine/core/object/StateBase.h"
#include "engine/core/object/ZeqBase.h"
#include "engine/core/system/Log.h"

namespace bosslog
{

// Writes one log line for a boss's new state, given its age by the caller; state 0 and peers whose
// ServerScope does not run return before anything is written.
void stateEntered(const ZeqBase& boss, int32_t state, double age)
{
    if (state == 0) return;
    ServerScope scope;
    if (!scope.runs()) return;
    ZEQ_LOG(u"Boss %s: state %d at %.3f s", boss.getClass()->getReadableName().c_str(), state, age);
}

} // namespace bosslog
