// The world map item.
#include "game/frontend/info/WorldMapItem.h"

#include "engine/media/images/Skin.h"
#include "engine/media/images/Texture.h"
#include "game/shell/ResourceLookup.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float PI_F = 3.14159265358979323846f;
} // namespace

WorldMapItem::WorldMapItem(const V3& position, int pinFrame, float scale)
{
    bHasInvXform = true;
    if (Skin* map = findOptionalSkin(u"worldmap:0")) setSkin(map);
    setScale(V3(scale, scale, 1.0f));
    setPosition(position);
    Texture* pins = findOptionalTexture(u"pushpin");
    if (pins && pinFrame >= 0 && size_t(pinFrame) < pins->skins.size()) {
        pushpin = new Renderable();
        pushpin->setSkin(pins->skins[size_t(pinFrame)]);
        pushpin->setPosition(position);
        // The pin lies on the map and must not take the pointer from it.
        pushpin->bInputDisabled = true;
        addChild(pushpin);
    }
}

void WorldMapItem::render()
{
    Renderable::render();
    if (!bHidden && pushpin) pushpin->render();
}

float WorldMapItem::mapWidth() const
{
    return pSkin ? pSkin->width : 0.0f;
}

float WorldMapItem::mapHeight() const
{
    return pSkin ? pSkin->height : 0.0f;
}

void WorldMapItem::placePushpin(const V3& direction)
{
    if (!pushpin) return;
    float longitude = std::atan2(direction.z, direction.x) + PI_F / 2.0f;
    if (longitude > PI_F) longitude -= 2.0f * PI_F;
    if (longitude < -PI_F) longitude += 2.0f * PI_F;
    const float u = (longitude + PI_F) / (2.0f * PI_F);
    // A direction that is not quite a unit vector still lands on the map's edge, not off it.
    const float latitude = std::asin(std::clamp(direction.y, -1.0f, 1.0f));
    const float v = (latitude + PI_F / 2.0f) / PI_F;
    const float w = mapWidth();
    const float h = mapHeight();
    const float k = scale.x;
    pushpin->setPosition(V3(position.x + k * (w * u - w / 2.0f), position.y + k * (h * v - h / 2.0f), position.z));
}
