// Three-component float vector of world positions, scales and directions (x right, y up, z into
// the screen). Kept a plain 12-byte value: packets and arrays copy it as three 32-bit floats.
#pragma once

struct V3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr V3() = default;
    constexpr V3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    constexpr bool operator==(const V3&) const = default;
};
static_assert(sizeof(V3) == 12);
