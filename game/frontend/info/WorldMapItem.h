// A picture of the world map with one pushpin that the owner places from a direction on the
// globe. The map is an equirectangular projection: longitude runs linearly across the width with
// the direction (0, 0, -1) at the centre, latitude linearly up the height. The country page of the
// online set-up uses it.
#pragma once

#include "engine/media/graphics/Renderable.h"

class WorldMapItem : public Renderable
{
public:
    // The map at `position` scaled by `scale` in x and y; the pin shows frame `pinFrame` of the
    // "pushpin" set. The pin's place is undefined until the first placePushpin.
    WorldMapItem(const V3& position, int pinFrame, float scale);

    // The map, then the pin.
    void render() override;
    // The pin over the point of the map that the unit vector points at from the globe's centre.
    void placePushpin(const V3& direction);

    // The map picture's size in its own units (0 without the picture).
    float mapWidth() const;
    float mapHeight() const;

    // A child of the map; null when the set has no such frame.
    Renderable* pushpin = nullptr;
};
