// The engine's debug overlays, drawn over the console's view while debugLevel is not 0: the
// frame-rate and timing lines (bits 1 and 2) and the graphs of frame work time and resident
// memory (bit 4), newest value at the right, one unit per frame to the left.
#include "engine/runtime/Zeq.h"

#include "engine/core/files/MemoryFile.h"
#include "engine/core/object/ChildIterator.h"
#include "engine/input/TouchPoint.h"
#include "engine/input/ZeqInput.h"
#include "engine/media/animation/Camera.h"
#include "engine/media/audio/Sound.h"
#include "engine/media/audio/SoundStream.h"
#include "engine/media/fonts/FontGDI.h"
#include "engine/media/graphics/VertexBuffer.h"
#include "engine/media/graphics/ZeqGraphics.h"
#include "engine/media/images/MemoryImageFile.h"
#include "engine/media/images/Texture.h"
#include "engine/runtime/Console.h"
#include "platform/AudioLibrary.h"
#include "platform/GfxMath.h"

#include <vector>

// Writes the overlay's lines one below the other from the top of the view.
class OverlayLines
{
public:
    OverlayLines(FontGDI* font, float left, float top) : font(font), x(left), y(top)
    {
        if (font) h = Console::lineHeight(*font);
    }
    void line(const UString& text)
    {
        if (!font) return;
        y -= h;
        font->drawText(V3(x, y, 0.0f), Console::WHITE, 0, text);
    }

private:
    FontGDI* font;
    float x, y;
    float h = 0.0f;
};

namespace
{

// One line through points given from the newest (at the right edge) to the oldest.
void drawSeries(const std::vector<float>& heights, float right, float baseline, uint32_t color)
{
    if (heights.empty()) return;
    // The line's colour is the draw's tint alone and its points are in the view's units, whatever
    // the text drawn before left selected.
    if (zeq && zeq->pZeqGraphics && zeq->pZeqGraphics->dxDevice) {
        GfxDevice* d = zeq->pZeqGraphics->dxDevice;
        d->setTextureStageState(0, GFXTSS_COLOROP, GFXTOP_MODULATE);
        d->setTextureStageState(0, GFXTSS_ALPHAOP, GFXTOP_MODULATE);
        Matrix identity = matrixIdentity();
        d->setTransform(GFXTS_WORLD, &identity);
    }
    VertexBuffer buffer(static_cast<int32_t>(heights.size()));
    for (size_t i = 0; i < heights.size(); ++i)
        buffer.vertices[i] = Vertex{right - static_cast<float>(i), baseline + heights[i], 0.0f, color, 0.0f, 0.0f};
    buffer.upload();
    buffer.draw(nullptr, VertexBuffer::LINE_STRIP, 0, -1);
}

int milliseconds(double seconds)
{
    return static_cast<int>(seconds * 1000.0);
}

// A graph's label beside its newest point.
void label(FontGDI* font, float x, float y, uint32_t color, const UString& text)
{
    if (font) font->drawText(V3(x, y, 0.0f), color, TEXT_RIGHT | TEXT_BOTTOM, text);
}

} // namespace

void Zeq::drawDebugOverlays()
{
    if (!pConsole || !pConsole->camera || !pZeqGraphics || !pZeqGraphics->dxDevice) return;
    // Drawn in the console's space: one unit per viewport pixel, origin at the centre.
    pConsole->camera->render();
    float halfWidth = -pConsole->camera->eye.z;
    float halfHeight = halfWidth * pConsole->camera->aspect;
    float right = halfWidth - 1.0f;

    OverlayLines out(pFontGDI, -halfWidth, halfHeight);
    if (debugLevel & 1) {
        double average = frameCount > 0 ? totalFrameWorkTime * 1000.0 / frameCount : 0.0;
        double audio = pZeqAudio ? static_cast<double>(BASS_GetCPU()) : 0.0;
        out.line(formatString(u"frame: fps=%.1lf(forced=%.1lf), avg=%.1lfms, accuracy=%.1lfms, audio=%.2lf%%",
                              unpacedFps, fps, average, timer.lateness * 1000.0, audio));
    }
    if (debugLevel & 2) drawTimingLines(out);

    if (!(debugLevel & 4)) return;
    // Frame work time, one unit per millisecond, over the frame period's level.
    float baseline = -halfHeight + 1.0f;
    std::vector<float> series(FRAME_RING);
    for (int i = 0; i < FRAME_RING; ++i)
        series[i] = static_cast<float>(frameWorkRing[((frameCount - i) % FRAME_RING + FRAME_RING) % FRAME_RING]);
    drawSeries(series, right, baseline, 0xFFFF0000u);
    float periodMs = static_cast<float>(timer.period * 1000.0);
    drawSeries(std::vector<float>(FRAME_RING, periodMs), right, baseline, 0x80FF0000u);
    label(pFontGDI, right, baseline + series[0], 0xFFFF0000u, formatString(u"%.0lfms", static_cast<double>(series[0])));

    // Resident memory, stacked: textures, memory images, streams, samples, in megabytes; the
    // scale starts at 16 units per megabyte and halves until the newest total fits.
    const int* rings[4] = {textureBytesRing, memoryImageBytesRing, soundStreamBytesRing, soundBytesRing};
    const UChar* names[4] = {u"tex", u"image", u"stream", u"sfx"};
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
        double own = static_cast<double>(rings[k][newest]) / 1048576.0;
        label(pFontGDI, right, memoryBaseline + series[0], colors[k], formatString(u"%s %.1lf", names[k], own));
    }
    label(pFontGDI, right - 80.0f, memoryBaseline + series[0], colors[3], formatString(u"%.1lfMB", newestTotal));
}

void Zeq::drawTimingLines(OverlayLines& out)
{
    out.line(formatString(u"global clock: %.3lf , delta %.3lf", timer.lastTime, ZeqInput::frameDelta()));
    // This frame's tick, console and drawing; the later phases and the gap before this frame are
    // the previous frame's, as this frame's are not measured yet.
    out.line(formatString(
        u"tick(%2dms), console(%2dms), render(%2dms), hud(%2dms), present(%2dms), timerwait(%2dms), misc(%2dms)",
        milliseconds(tickEndTime - tickStartTime), milliseconds(consoleEndTime - tickEndTime),
        milliseconds(renderEndTime - consoleEndTime), milliseconds(sceneEndTime - renderEndTime),
        milliseconds(presentEndTime - sceneEndTime), milliseconds(timerWaitEndTime - presentEndTime),
        milliseconds(frameStartTime - timerWaitEndTime)));
    out.line(formatString(u"%d/%d renderables, %d vertices, %d vbuffer writes, %d update visuals, %d invXforms, %d "
                          u"collisions",
                          renderablesDrawn, renderablesVisited, verticesDrawn, vertexBufferWrites, visualUpdates,
                          inverseTransforms, collisionTests));
    out.line(formatString(u"resident: %dK textures (%d used: %dK), %dK memoryimagefiles, %dK sounds, %dK streams, "
                          u"%dK memoryfiles.",
                          static_cast<int>(Texture::residentBytes / 1024), texturesUsed,
                          static_cast<int>(static_cast<int64_t>(texelsUsed) * 4 / 1024),
                          static_cast<int>(MemoryImageFile::residentBytes / 1024), Sound::sampleMemoryBytes / 1024,
                          SoundStream::streamMemoryBytes / 1024, MemoryFile::residentBytes / 1024));
    if (!pZeqInput) return;
    ZeqInput& input = *pZeqInput;
    out.line(formatString(u"inputMode %d. mouse: %.3lf,%.3lf,%.3lf", input.inputMode,
                          static_cast<double>(input.pointerPosition.x), static_cast<double>(input.pointerPosition.y),
                          static_cast<double>(input.pointerPosition.z)));
    out.line(formatString(u"masterList.count(): %d", masterList.countChildren()));
    for (int i = 0; i < 4; ++i) {
        bool bMouse = i < ZeqInput::MOUSE_BUTTONS;
        out.line(formatString(u"button: %s %s %s | %s %s %s", input.isPointerDown(i) ? u"DOWN" : u"",
                              input.isPointerPressed(i) ? u"PRESSED" : u"", input.isPointerUp(i) ? u"UP" : u"",
                              bMouse && input.wasMouseButtonPressed(i) ? u"MDOWN" : u"",
                              bMouse && input.mouseButtons[i] ? u"MPRESSED" : u"",
                              bMouse && input.wasMouseButtonReleased(i) ? u"MUP" : u""));
    }
    int n = 0;
    for (ChildIterator it(&input.pointerList); !it.bDone; it.next(), ++n) {
        TouchPoint* point = it.get<TouchPoint>();
        out.line(formatString(u"touch:%d tag:%08x state:%d pos:%.1lf, %.1lf %s usage:%d handled:%x", n,
                              static_cast<unsigned>(point->touchId), point->state,
                              static_cast<double>(point->screenPosition.x),
                              static_cast<double>(point->screenPosition.y), point->bMovedFar ? u"DRAG" : u"",
                              point->usage, static_cast<unsigned>(reinterpret_cast<uintptr_t>(point->claimant))));
    }
}
