// What the two soap bubbles share: the squash-and-stretch a hit starts, which dies away over a
// second, and the scale a bubble takes from its skin (a skin without a size leaves it at 1).
#pragma once

#include "engine/media/animation/InterpolatedValue.h"

class Skin;

namespace bubble
{

// The wobble's rate: the squash dies away in one second.
constexpr float WOBBLE_RATE = 1.0f;
constexpr int32_t WOBBLE_EASING = 1;

// How much wider than tall a bubble is drawn at wobble strength w (its height is divided by it):
// 1 + 0.1 w sin(32 w), exactly 1 at rest.
float squash(float w);
// A hit: the wobble jumps to full strength and starts to die away again at its own rate.
void startWobble(InterpolatedValue& wobble);
// numerator / the skin's width (or height), or 1 with one log line when the skin has no such size.
float scaleFromSkin(float numerator, const Skin* skin, bool byHeight, const char16_t* who);

} // namespace bubble
