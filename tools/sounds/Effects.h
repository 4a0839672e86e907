// Sound effects by kind: each kind is a recipe (noise bursts, partials, sweeps, formants,
// plucked strings) whose details the seed varies, so that the members of a sound group differ
// while sounding alike.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Mono samples of `length` seconds at `rate`, peaking at the kind's level; loops join their end
// to their start without a click. Empty for an unknown kind.
std::vector<float> synthesiseEffect(const std::string& kind, double length, uint32_t seed, int rate, bool loop);

// Whether the kind is known.
bool isEffectKind(const std::string& kind);
