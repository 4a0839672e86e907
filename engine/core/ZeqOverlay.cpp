// The engine's debug overlays, drawn over the console's view while debugLevel is not 0: the
// frame-rate and timing lines (bits 1 and 2) and the graphs of frame work time and resident
// memory (bit 4), newest value at the right, one unit per frame to the left.
#include "engine/core/Zeq.h"

#include "engine/core/Console.h"
#include "engine/media/Camera.h"
#include "engine/media/VertexBuffer.h"
#include "engine/media/ZeqGraphics.h"
#include "platform/GfxMath.h"

#include <vector>

namespace
{

// One line through points given from the newest (at the right edge) to the oldest.
void drawSeries(const std::vector<float>& heights, float right, float baseline, uint32_t color)
{
    if (heights.empty()) return;
    VertexBuffer buffer(static_cast<int32_t>(heights.size()));
    for (size_t i = 0; i < heights.size(); ++i)
        buffer.vertices[i] = Vertex{right - static_cast<float>(i), baseline + heights[i], 0.0f, color, 0.0f, 0.0f};
    buffer.upload();
    buffer.draw(nullptr, VertexBuffer::LINE_STRIP, 0, -1);
}

} // namespace

void Zeq::drawDebugOverlays()
{
    if (!pConsole || !pConsole->camera || !pZeqGraphics || !pZeqGraphics->dxDevice) return;
    GfxDevice* device = pZeqGraphics->dxDevice;
    // Drawn in the console's space: one unit per viewport pixel, origin at the centre.
    pConsole->camera->render();
    Matrix identity = matrixIdentity();
    device->setTransform(GFXTS_WORLD, &identity);
    float halfWidth = -pConsole->camera->eye.z;
    float halfHeight = halfWidth * pConsole->camera->aspect;
    float right = halfWidth - 1.0f;

    // The text lines of bits 1 and 2 are written with the default system font, which the media
    // layer adds.

    if (!(debugLevel & 4)) return;
    // Frame work time, one unit per millisecond, over the frame period's level.
    float baseline = -halfHeight + 1.0f;
    std::vector<float> series(FRAME_RING);
    for (int i = 0; i < FRAME_RING; ++i)
        series[i] = static_cast<float>(frameWorkRing[((frameCount - i) % FRAME_RING + FRAME_RING) % FRAME_RING]);
    drawSeries(series, right, baseline, 0xFFFF0000u);
    float periodMs = static_cast<float>(timer.period * 1000.0);
    drawLine(right - (FRAME_RING - 1), baseline + periodMs, right, baseline + periodMs, 0x80FF0000u);

    // Resident memory, stacked: textures, memory images, streams, samples, in megabytes; the
    // scale starts at 16 units per megabyte and halves until the newest total fits.
    const int* rings[4] = {textureBytesRing, memoryImageBytesRing, soundStreamBytesRing, soundBytesRing};
    const uint32_t colors[4] = {0x8000FF00u, 0x8000FF00u, 0x8000FF00u, 0xFF00FF00u};
    int newest = frameCount % FRAME_RING;
    double newestTotal = 0.0;
    for (const int* ring : rings)
        newestTotal += static_cast<double>(ring[newest]) / 1048576.0;
    float memoryBaseline = 1.0f;
    float room = halfHeight - 2.0f;
    double scale = 16.0;
    while (newestTotal * scale > room && scale > 1e-6)
        scale /= 2.0;
    std::vector<double> stacked(FRAME_RING, 0.0);
    for (int k = 0; k < 4; ++k) {
        for (int i = 0; i < FRAME_RING; ++i) {
            stacked[i] +=
                static_cast<double>(rings[k][((frameCount - i) % FRAME_RING + FRAME_RING) % FRAME_RING]) / 1048576.0;
            series[i] = static_cast<float>(stacked[i] * scale);
        }
        drawSeries(series, right, memoryBaseline, colors[k]);
    }
    // Each graph's labels ("%.0lfms"; "tex %.1lf", "image", "stream", "sfx" and the total
    // "%.1lfMB") are written with the default system font as well.
}
