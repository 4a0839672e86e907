// Display sizes and their aspect labels.
#include "engine/media/graphics/DisplayMode.h"

#include <cmath>

// Labels a display size with a familiar aspect ratio by comparing width / height with a short
// table, then with whole-number ratios. When nothing fits, the size itself is stored as the ratio,
// which toString recognises by aspectX equal to width.
DisplayMode::DisplayMode(int width, int height) : width(width), height(height)
{
    classifyAspect(width, height, &aspectX, &aspectY);
}

void DisplayMode::classifyAspect(int width, int height, int* aspectX, int* aspectY)
{
    struct Ratio {
        double reference;
        int x, y;
    };
    // Two-decimal references, not exact quotients: 1366 × 768 (1.7786) must land on 16:9.
    static const Ratio ratios[] = {{1.25, 5, 4}, {1.33, 4, 3}, {1.5, 3, 2}, {1.6, 16, 10}, {1.66, 5, 3}, {1.77, 16, 9}};
    const double tolerance = static_cast<double>(0.01f);
    float r = static_cast<float>(width) / static_cast<float>(height);
    for (const Ratio& ratio : ratios) {
        if (std::fabs(static_cast<double>(r) - ratio.reference) < tolerance) {
            *aspectX = ratio.x;
            *aspectY = ratio.y;
            return;
        }
    }
    // The division truncates, so only ratios at or just above a whole number match: 1600x800 gives
    // 2:1, but 1599x800 has c = 1 and stays unlabelled. The height must not be 0.
    int c = width / height;
    if (static_cast<double>(std::fabs(r - static_cast<float>(c))) < tolerance) {
        *aspectX = c;
        *aspectY = 1;
        return;
    }
    *aspectX = width;
    *aspectY = height;
}

UString DisplayMode::toString() const
{
    if (aspectX == width) return formatString(u"%dx%d", width, height);
    return formatString(u"%dx%d (%d:%d)", width, height, aspectX, aspectY);
}
