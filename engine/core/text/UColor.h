// A 32-bit ARGB colour, alpha in the top byte, as the drawing code and the property inspector
// hold it.
#pragma once

#include <cstdint>

using UColor = uint32_t;
