// Text contrast on drawn pixels.
#include "support/TextContrast.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace testsupport
{

namespace
{
// Fewer differing pixels than this are not a text to measure.
constexpr size_t LEAST_PIXELS = 100;
// A pixel whose luminance changes by less is not part of the text.
constexpr double LEAST_CHANGE = 0.01;

// Takes a copy because nth_element reorders it. The list must not be empty; an even count gives
// the upper middle, so 1, 2, 3, 4 gives 3.
double median(std::vector<double> values)
{
    std::nth_element(values.begin(), values.begin() + std::ptrdiff_t(values.size() / 2), values.end());
    return values[values.size() / 2];
}
} // namespace

double luminance(uint32_t pixel)
{
    // Undoes the sRGB curve for one channel. The mask keeps the low byte, so the shifted values
    // need no trimming and alpha is ignored.
    auto linear = [](uint32_t c) {
        const double v = double(c & 0xFFu) / 255.0;
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(pixel >> 16) + 0.7152 * linear(pixel >> 8) + 0.0722 * linear(pixel);
}

double contrastRatio(double a, double b)
{
    // The order of the arguments does not matter. White on black gives 1.05 / 0.05 = 21.
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

TextMeasure measureText(const CapturedImage& with, const CapturedImage& without, int boxLeft, int boxTop, int boxRight,
                        int boxBottom)
{
    TextMeasure m;
    // Frames of different sizes give the empty measure.
    if (with.width != without.width || with.height != without.height) return m;
    const int x0 = std::max(boxLeft, 0), y0 = std::max(boxTop, 0);
    const int x1 = boxRight < 0 ? with.width : std::min(boxRight, with.width);
    const int y1 = boxBottom < 0 ? with.height : std::min(boxBottom, with.height);
    struct Pixel {
        double change;
        size_t at;
    };
    std::vector<Pixel> changed;
    // Start past the far edges, so that the first differing pixel sets them.
    m.left = with.width;
    m.top = with.height;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const size_t i = size_t(y) * with.width + x;
            const double change = std::abs(luminance(with.pixels[i]) - luminance(without.pixels[i]));
            if (change <= LEAST_CHANGE) continue;
            changed.push_back({change, i});
            m.left = std::min(m.left, x), m.right = std::max(m.right, x);
            m.top = std::min(m.top, y), m.bottom = std::max(m.bottom, y);
        }
    m.pixels = changed.size();
    if (changed.empty()) m.left = 0, m.top = 0;
    // The box and the count are already filled in; only the stroke and ratio stay 0.
    if (changed.size() < LEAST_PIXELS) return m;
    std::sort(changed.begin(), changed.end(), [](const Pixel& a, const Pixel& b) { return a.change > b.change; });
    m.stroke = with.pixels[changed.front().at] & 0x00FFFFFFu;
    // Keeps the strongest quarter, 100 of 400 pixels, which leaves out the faint smoothed edges of
    // letters.
    changed.resize(changed.size() / 4);
    std::vector<double> text, behind;
    for (const Pixel& p : changed) {
        text.push_back(luminance(with.pixels[p.at]));
        behind.push_back(luminance(without.pixels[p.at]));
    }
    m.ratio = contrastRatio(median(text), median(behind));
    return m;
}

int firstLetterHeight(const CapturedImage& with, const CapturedImage& without, const TextMeasure& text, int letterWidth)
{
    if (text.width() <= 0) return 0;
    // The box's bottom is inclusive but the parameter is exclusive, hence the 1 added.
    return measureText(with, without, text.left, text.top, text.left + letterWidth, text.bottom + 1).height();
}

} // namespace testsupport
