// The star map.
#include "game/frontend/ingame/StarMapContext.h"

#include "engine/core/system/ZeqServices.h"
#include "engine/input/ZeqInput.h"
#include "engine/language/LanguageStringId.h"
#include "engine/media/audio/SoundStream.h"
#include "engine/media/fonts/TextLabel.h"
#include "engine/runtime/Console.h"
#include "game/effects/Ladder.h"
#include "game/effects/MeshSkin.h"
#include "game/effects/SpaceshipModel.h"
#include "game/frontend/gui/ContextMenu.h"
#include "game/frontend/gui/TransitionRings.h"
#include "game/shell/ContextManager.h"
#include "game/shell/Global.h"
#include "game/shell/ResourceLookup.h"
#include "platform/KeyCodes.h"

#include <algorithm>
#include <cmath>

namespace
{

struct RouteVertex {
    float px, py, hx, hy;
};

// Position and control handle of each vertex; the last repeats the first, closing the loop.
constexpr RouteVertex ROUTE[StarMapContext::ROUTE_VERTICES] = {
    {-230, -137, -286, -77}, {-112, -39, -70, -33},  {8, -62, 29, -96},     {121, -61, 154, -94},
    {243, -76, 300, 7},      {250, 75, 229, 119},    {291, 134, 327, 86},   {169, 97, 120, 127},
    {54, 119, 24, 165},      {-100, 194, -149, 148}, {-255, 111, -242, 37}, {-128, -6, -79, -48},
    {-230, -137, -286, -77}};

constexpr float FIRST_STOPS[9] = {0, 186, 559, 559, 876, 876, 1604, 1604, 1778};

constexpr UColor MARKER_COLOUR = 0xffffcc00u;

// The route as the trail's layout reads it.
class Route : public MeshPath
{
public:
    explicit Route(const BezierPath& path) : path(path) {}
    V3 pointAt(float distance, float& heading) const override
    {
        return path.evaluate(distance, &heading, false, false);
    }
    float length() const override { return path.totalLength; }

private:
    const BezierPath& path;
};

void setRingsCoverage(float target)
{
    if (global && global->contextManager && global->contextManager->transitionRings)
        global->contextManager->transitionRings->targetCoverage = target;
}

// Where the trip to a planet starts and ends along the route. Several planets share a place: a trip
// always ends at the planet's own place and starts at the place before it, so a planet in the same
// place as the one before still shows the flight there.
void tripTo(const float (&stops)[StarMapContext::STOPS], int32_t planet, float& from, float& to)
{
    if (planet < 1 || planet >= StarMapContext::STOPS) planet = 1;
    to = stops[planet];
    from = stops[0];
    for (int32_t i = planet - 1; i >= 0; --i)
        if (stops[i] < to) {
            from = stops[i];
            break;
        }
}

} // namespace

StarMapContext::StarMapContext(SoundStream* music, int32_t planet)
{
    // The interlude decides about skipping (not while the chat strip is open).
    bCloseOnInput = false;
    soundtrack = music;
    for (const RouteVertex& v : ROUTE)
        path.addVertex(V3(v.px, v.py, 0.0f), V3(v.hx - v.px, v.hy - v.py, 0.0f));
    std::copy(std::begin(FIRST_STOPS), std::end(FIRST_STOPS), stops);
    for (int32_t i = 9; i < STOPS; ++i)
        stops[i] = path.totalLength;
    travel.bClamp = true;
    float from = 0.0f, to = 0.0f;
    tripTo(stops, planet, from, to);
    travel.setValue(from);
    travel.moveTo(to, 0.0f);

    ladder = new Ladder;
    ladder->bSkipVisibility = true;
    backdrop->addChild(ladder);
    for (int32_t i : NAMED_STOPS) {
        auto* marker = new Renderable;
        marker->bSkipVisibility = true;
        marker->setSkin(findOptionalSkin(u"mapMarker:0"));
        marker->color = MARKER_COLOUR;
        marker->setPosition(path.evaluate(stops[i], nullptr, false, false));
        backdrop->addChild(marker);
    }
    ship = new ProfileSpaceshipModel;
    ship->bSkipVisibility = true;
    ship->setScaleXY(0.75f);
    backdrop->addChild(ship);
    FontQuad* font = global ? global->fontSmall : nullptr;
    for (int32_t i : NAMED_STOPS) {
        const V3 at = path.evaluate(stops[i], nullptr, false, false);
        auto* label = new TextLabel(V3(std::trunc(at.x), std::trunc(at.y + 10.0f), 0.0f), menuText(STR_PLANETNAME0 + i),
                                    font, MARKER_COLOUR);
        label->flags = 0x24;
        label->bShadow = false;
        label->bDeleteWhenExpired = false;
        addChild(label);
    }
    nextStateAfter(1, 4.0);
}

void StarMapContext::onStateChange()
{
    switch (state) {
    case 1:
        nextStateAfter(2, 10.0);
        break;
    case 2:
        setRingsCoverage(1.0f);
        nextStateAfter(3, 2.0);
        break;
    case 3:
        bDone = true;
        break;
    default:
        break;
    }
}

void StarMapContext::tickContents(double time, double dt)
{
    if (state == 1) travel.tick(time, dt);
    // By hand the ship moves along the route and stops at its ends.
    float d = std::clamp(travel.value, 0.0f, path.totalLength);
    ladder->layoutAlongPath(Route(path), d);
    // Shown on the console only: a line each frame would flood the log.
    if (zeq && zeq->pConsole) zeq->pConsole->show(formatString(u"%.0lf", double(d)));
    ZeqInput* input = zeq ? zeq->pZeqInput : nullptr;
    if (input && (input->isKeyDown(DIK_RIGHT) || input->isKeyDown(DIK_LEFT))) {
        if (input->isKeyDown(DIK_RIGHT)) d += float(HAND_SPEED * dt);
        if (input->isKeyDown(DIK_LEFT)) d -= float(HAND_SPEED * dt);
        d = std::clamp(d, 0.0f, path.totalLength);
        travel.value = travel.from = travel.to = d;
        travel.progress = 0.0f;
    }
    float heading = 0.0f;
    ship->setPosition(path.evaluate(d, &heading, false, false));
    ship->spin = heading;
    const float t = std::clamp(travel.progress, 0.0f, 1.0f);
    ship->flameScale.setValue(InterpolatedValue::interpolate(9, 0.25f, 1.0f, t));
    ZeqBase::tick(time, dt);
}
