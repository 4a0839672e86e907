// The HUD's panels over the game: where each stands on the screen, and how each fades while a ship
// or its speech bubble lies under it.
#include "game/session/ContextHud.h"

#include "engine/media/animation/Camera.h"
#include "engine/media/images/Skin.h"
#include "engine/net/NetRole.h"
#include "game/player/PlayerObject.h"
#include "game/session/GameController.h"
#include "game/session/MyRootObject.h"
#include "game/shell/ResourceLookup.h"

#include <algorithm>
#include <limits>

namespace
{

// Works out, in screen units, where the HUD's panels and the ships stand, and moves each panel's
// opacity by whether they overlap. tickPanelFades drives it: measureShips first refills shipBoxes
// through the world's camera, then panelBox is asked for each panel and its box is compared with
// those of the ships. A panel that is not shown gives an empty box, which overlaps nothing, so its
// opacity returns to 1. Boxes have y growing upward, and both kinds must use the same units.
constexpr FloatRect NO_BOX{1.0f, -1.0f, -1.0f, 1.0f};

bool isEmpty(const FloatRect& box)
{
    return box.left > box.right || box.bottom > box.top;
}

// Edges that only touch do not count: boxes from x 0 to 10 and from 10 to 20 are apart. The
// emptiness tests are needed because an inside-out box can still pass the four comparisons against
// a large one.
bool overlaps(const FloatRect& a, const FloatRect& b)
{
    return !isEmpty(a) && !isEmpty(b) && a.left < b.right && b.left < a.right && a.bottom < b.top && b.bottom < a.top;
}

// The box that holds the box and the point.
void grow(FloatRect& box, float x, float y)
{
    box.left = std::min(box.left, x);
    box.right = std::max(box.right, x);
    box.bottom = std::min(box.bottom, y);
    box.top = std::max(box.top, y);
}

// Starts inside out at the float extremes, so that the first point given to grow sets all four
// edges.
constexpr FloatRect GROWING{std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(),
                            -std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};

// Where a renderable's skin covers the screen, through its placement.
FloatRect boxOf(const Renderable& r)
{
    if (!r.pSkin) return NO_BOX;
    const Skin& k = *r.pSkin;
    FloatRect box = GROWING;
    for (float dx : {-0.5f, 0.5f})
        for (float dy : {-0.5f, 0.5f}) {
            // The corners are transformed before they are measured, so a turned or mirrored sprite
            // gets the upright box around it.
            const Vec3 p =
                vec3TransformCoord(Vec3(k.center.x + dx * k.width, k.center.y + dy * k.height, 0.0f), r.xform);
            grow(box, p.x, p.y);
        }
    return box;
}

// Where drawSkin puts a skin: its corners less its origin, scaled, at the place.
FloatRect skinBox(const UString& name, const V3& at, const V3& scale = V3(1.0f, 1.0f, 1.0f))
{
    const Skin* skin = findOptionalSkin(name);
    if (!skin) return NO_BOX;
    // A negative scale swaps the corners, and grow puts them back in order.
    FloatRect box = GROWING;
    for (float dx : {-0.5f, 0.5f})
        for (float dy : {-0.5f, 0.5f})
            grow(box, at.x + scale.x * (skin->center.x + dx * skin->width - skin->origin.x),
                 at.y + scale.y * (skin->center.y + dy * skin->height - skin->origin.y));
    return box;
}

} // namespace

FloatRect ContextHud::panelBox(int32_t panel) const
{
    NetRole* role = THEROLE;
    GameController* gc = controller();
    MyRootObject* root = MyRootObject::current();
    switch (panel) {
    case PANEL_SCORE:
        // Side -1 gives a horizontal scale of 1 and side 1 gives -1, so one skin serves both
        // corners, mirrored on the right.
        return skinBox(u"hud:0", scoreCorner(hudSide), V3(float(-hudSide), 1.0f, 1.0f));
    case PANEL_COUNTERS:
        return skinBox(hudSide == -1 ? u"hud:1" : u"hud:2", counterCorner(hudSide));
    case PANEL_GAUGE:
        if (!gc || !gc->isDestructionMeterVisible() || (role && role->bSecondaryClient)) return NO_BOX;
        return skinBox(u"hud:4", gaugePlate());
    case PANEL_SCOREBOARD:
        if (!role || !root || role->gameType == NetRole::GAME_LOCAL || role->gameType == NetRole::GAME_LOCAL2)
            return NO_BOX;
        return scoreboardBox(root->countPlayers());
    case PANEL_DESTRUCTION:
        if (!gc || !gc->hasUnlockable(DESTRUCTION_METER)) return NO_BOX;
        return boxOf(*destructionBar);
    default:
        return NO_BOX;
    }
}

void ContextHud::measureShips()
{
    shipBoxes.clear();
    GameController* gc = controller();
    const Camera* camera = gc && gc->worldContext ? gc->worldContext->camera : nullptr;
    // The list is already cleared here, so without a ship layer or camera no old box keeps a panel
    // faded.
    if (!gc || !gc->shipLayer || !camera) return;
    const Matrix viewProjection = matrixMultiply(camera->getView(), camera->getProjection());
    const float halfWidth = float(screenWidth()) / 2.0f, halfHeight = float(screenHeight()) / 2.0f;
    // The screen box of a box of the world, its corners through the camera.
    const auto onScreen = [&](float left, float bottom, float right, float top, float z) {
        FloatRect box = GROWING;
        for (float x : {left, right})
            for (float y : {bottom, top}) {
                const Vec3 p = vec3TransformCoord(Vec3(x, y, z), viewProjection);
                // Projected x and y run from -1 to 1 across the screen, so 0.5 on a screen 800
                // wide lands 200 right of the middle.
                grow(box, p.x * halfWidth, p.y * halfHeight);
            }
        return box;
    };
    for (ZeqBase* c = gc->shipLayer->getFirstChild(); c; c = static_cast<ZeqBase*>(c->next)) {
        auto* ship = dynamic_cast<PlayerObject*>(c);
        if (!ship || ship->bHidden) continue;
        const V3 p = ship->position;
        shipBoxes.push_back(onScreen(p.x - SHIP_REACH, p.y - SHIP_REACH, p.x + SHIP_REACH, p.y + SHIP_REACH, p.z));
        const SpeechBubble& bubble = ship->speechBubble;
        if (bubble.remaining <= 0.0 || !bubble.pSkin) continue;
        // The panel hangs from its origin corner, mirrored by the sign of its scale; its shadow
        // falls below it.
        const V3 b = bubble.position;
        // With a negative scale the far edge lies left of the origin: b.x 100, width 60 and scale
        // -1 give 40. The min and max below restore the order.
        const float x1 = b.x + bubble.panelWidth() * bubble.scale.x;
        const float y1 = b.y + bubble.panelHeight() * bubble.scale.y;
        shipBoxes.push_back(onScreen(std::min(b.x, x1), std::min(b.y, y1) - SpeechBubble::SHADOW_DROP,
                                     std::max(b.x, x1), std::max(b.y, y1), b.z));
    }
}

void ContextHud::tickPanelFades(double dt)
{
    measureShips();
    const float step = PANEL_FADE_RATE * float(dt);
    for (int32_t panel = 0; panel < PANEL_COUNT; ++panel) {
        const FloatRect box = panelBox(panel);
        bool bCovering = false;
        for (const FloatRect& ship : shipBoxes)
            bCovering = bCovering || overlaps(box, ship);
        const float target = bCovering ? FADED_PANEL : 1.0f;
        float& opacity = panelOpacity[panel];
        // The clamp stops the fade exactly at its target: with dt 0.05 the step is 0.2, and the
        // opacity goes 1, 0.8, 0.6, 0.4, 0.25.
        opacity = opacity < target ? std::min(opacity + step, target) : std::max(opacity - step, target);
    }
}
