// One of a level's four parallax layers of scenery: a scene with its own camera whose position
// is the level camera's scaled by the layer's parallax factors; its children are the layer's
// scenery in drawing order.
#pragma once

#include "engine/core/text/V3.h"
#include "engine/media/graphics/Context.h"

class EditorLayer : public Context
{
    ZEQ_DECLARE_CLASS();

public:
    EditorLayer();
    // After ZeqBase's: parallaxScaling with x and y; z is not stored.
    void addPropertiesTo(PropertyContainer* container) override;
    // In the editing view the area the layer's camera sees is shaded first.
    void renderContents() override;

    // The parallax factors a level may hold, x and y alike: the game's layers use 0.5 to 2; at 0 a
    // layer never scrolls, and far above its camera runs off the float range.
    static constexpr float MIN_PARALLAX = 0.1f;
    static constexpr float MAX_PARALLAX = 10.0f;

    V3 parallaxScaling{1.0f, 1.0f, 1.0f};
};
