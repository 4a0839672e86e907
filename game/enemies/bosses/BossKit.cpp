// The bosses' shared steps: the state log line, the creation protocol of script-made objects and
// the feather burst of a hit.
#include "game/enemies/bosses/BossKit.h"

#include "engine/core/object/ClassRecord.h"
#include "engine/core/object/StateBase.h"
#include "engine/core/system/Log.h"
#include "engine/core/text/GameRandom.h"
#include "engine/core/text/UString.h"
#include "engine/media/effects/BendQuad.h"
#include "engine/media/images/Quad.h"
#include "game/effects/FallingFeather.h"
#include "game/enemies/Enemy.h"
#include "game/enemies/creatures/CreatureKit.h"
#include "game/enemies/navigation/NavCommand.h"
#include "game/enemies/navigation/Navigator.h"
#include "game/level/GameControllerView.h"
#include "game/projectiles/Bullet.h"
#include "game/shell/ResourceLookup.h"

#include <cstdio>

namespace
{

// At most one burst per this much physical time, however many hits arrive.
constexpr double FEATHER_INTERVAL = 0.1;
constexpr int32_t FEATHER_KIND = 3;
constexpr float FEATHER_SPEED_MIN = 50.0f;
constexpr float FEATHER_SPEED_SPAN = 150.0f;

} // namespace

namespace boss
{

std::string stateLine(const ZeqBase& boss, int32_t state, double seconds)
{
    // snprintf cuts a line that would pass 159 characters and still ends it with a zero, so an
    // overlong class name costs the tail of the line, not memory.
    char line[160];
    std::snprintf(line, sizeof line, "Boss %s: state %d at %.2f s",
                  wideToUtf8(boss.getClass()->getReadableName()).c_str(), state, seconds);
    return line;
}

void logState(const ZeqBase& boss, int32_t state, double seconds)
{
    if (state == 0) return;
    // A client's copy runs the same script: the server's line alone tells the fight.
    NetRoleBase* role = NetRoleBase::current();
    if (role && !role->isServer()) return;
    // The finished line goes in as an argument, not as the format, so a percent sign in it would
    // be printed as it stands.
    zeqLog(u"%s", utf8ToWide(stateLine(boss, state, seconds)).c_str());
}

void registerNew(ZeqBase* object)
{
    // With no current role there is nothing to register with, and the object is left as it was
    // made.
    if (NetRoleBase* role = NetRoleBase::current()) role->registerObject(object, 0);
}

void fileShot(ZeqBase* shot)
{
    // The shot should already be registered and launched, as BossCaveSpitter::local_fire does it:
    // both calls run on the set-up object before it joins the list.
    shot->netCallPostReplicate();
    shot->netCallPostReplicateTree();
    if (GameControllerView* gc = GameControllerView::current(); gc && gc->enemyShotLayer)
        gc->enemyShotLayer->netAddChild(shot);
}

void queueCommand(Enemy& owner, NavCommand* command)
{
    command->netCallPostReplicate();
    command->netCallPostReplicateTree();
    if (Navigator* nav = owner.getNavigator()) nav->addCommand(command);
}

bool navigatorIdle(const Enemy& owner)
{
    Navigator* nav = owner.getNavigator();
    // A missing navigator counts as idle. Otherwise a script that waits for arrival, such as
    // BossCaveSpitter::tick in its MOVE state, would wait for ever.
    return !nav || !nav->getFirstChild();
}

BendQuad* bendQuadFrom(const char16_t* frameName, int32_t segments, int anchor)
{
    auto* bend = new BendQuad;
    auto* frame = dynamic_cast<Quad*>(findOptionalSkin(frameName));
    // A skin that is missing or is not a Quad gives null here; the strip then keeps its default
    // look and gets no origin correction below.
    if (frame) {
        bend->texture = frame->texture;
        bend->uv = frame->uv;
    }
    bend->segments = segments;
    bend->resetStrip();
    bend->setOriginAnchor(anchor);
    if (frame) {
        // Added to the origin the anchor has just set, so this must follow setOriginAnchor. A
        // frame with its origin at x 12 and its centre at x 10 moves the strip's origin by 2.
        bend->origin.x += frame->origin.x - frame->center.x;
        bend->origin.y += frame->origin.y - frame->center.y;
    }
    return bend;
}

void featherBurst(double& lastTime, const V3& at, float baseAngle)
{
    const double now = gamePhysicalTime();
    // The caller keeps lastTime, so each caller has its own limit. After a burst at 5.0 a hit at
    // 5.05 is dropped and one at 5.2 passes.
    if (now <= lastTime + FEATHER_INTERVAL) return;
    const uint32_t n = gameRandom.getI(gameDetailLevel() > 0 ? 3u : 2u);
    for (uint32_t i = 0; i < n; ++i) {
        const float speed = FEATHER_SPEED_MIN + FEATHER_SPEED_SPAN * gameRandom.getF();
        const float angle = baseAngle + creature::PI * gameRandom.getF();
        addLocalEffect(new FallingFeather(FEATHER_KIND, at, speed, angle));
    }
    // Set even when n came out as 0, so an empty burst also starts the waiting time.
    lastTime = now;
}

} // namespace boss
