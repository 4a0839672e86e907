// The loss of a ship: the server's terrain test and crash call, the debris, sparks, sound and
// camera shake that each presenting peer shows, and the docks letting their satellites go.
#include "engine/core/system/ErrorManager.h"
#include "engine/media/images/Texture.h"
#include "engine/net/NetRole.h"
#include "game/effects/DebrisEffect.h"
#include "game/effects/LayeredEffectGroup.h"
#include "game/effects/SparkEffects.h"
#include "game/enemies/Dock.h"
#include "game/level/CollisionCircle.h"
#include "game/level/LevelView.h"
#include "game/player/PlayerObject.h"
#include "game/session/GameController.h"
#include "game/shell/ResourceLookup.h"

#include <numbers>

namespace
{

constexpr float PI = std::numbers::pi_v<float>;

} // namespace

void PlayerObject::checkTerrainCollisions()
{
    ZEQ_ASSERT_TEXT(!THEROLE || THEROLE->isServer(), "THEROLE->isServer()");
    GameController* gc = GameController::current();
    LevelView* level = gc ? gc->currentLevel : nullptr;
    if (!level) return;
    // Every circle tests the ship's own position: a ship inside rock reports once per circle, and
    // only the first report finds it active.
    const bool inside = level->isInsideCollisionTerrain(position);
    if (!inside) return;
    for (ZeqBase* child = circles.getFirstChild(); child; child = static_cast<ZeqBase*>(child->next)) {
        auto* circle = dynamic_cast<CollisionCircle*>(child);
        if (circle && circle->bEnabled) sendCrash(circle, nullptr);
    }
}

void PlayerObject::showLossEffects()
{
    GameControllerView* gc = GameControllerView::current();
    if (!gc || !gc->effectsLayer) return;
    const int32_t detail = effectDetailLevel();
    auto* panels = dynamic_cast<Texture*>(findOptionalResource(u"debrisPanel"));
    // The trail puffs smoke and the debris takes its sheets without a fallback, so each flies only
    // where the content has what it draws.
    if (findOptionalResource(u"smoke") && findOptionalResource(u"explosion"))
        gc->effectsLayer->addChild(new SparkTrailEffect(
            panels, detail == 0 ? 2 : 5, position, PI / 2.0f, 3.0f * PI / 2.0f, 200.0f, 400.0f, 0.5f, 1.0f, 0x80800000u,
            0x00000000u, 0xffff0000u, 0xff800000u, 0x80ffff00u, 0x80400000u, 1.0, 0.125));
    if (detail < 1) return;
    if (findOptionalResource(u"debrisNut") && findOptionalResource(u"debrisScrew") && panels)
        gc->effectsLayer->addChild(new DebrisEffect(DEBRIS_ANY_METAL, 10, position, PI / 2.0f, 3.0f * PI / 2.0f, 100.0f,
                                                    300.0f, 1.0f, 1.0f, false, 1.0, 0.0));
    gc->effectsLayer->addChild(new SparkStreakEffect(findOptionalSkin(u"sparkB:0"), 10, position, 0.0f, 2.0f * PI,
                                                     200.0f, 800.0f, 0.5f, 1.0f, 1.0));
}

void PlayerObject::releaseDocks()
{
    if (!docks) return;
    for (ZeqBase* child = docks->getFirstChild(); child; child = static_cast<ZeqBase*>(child->next))
        if (auto* dock = dynamic_cast<Dock*>(child)) dock->setDockedObject(nullptr);
}
