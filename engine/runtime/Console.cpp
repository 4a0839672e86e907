// The debug console: scroll-back, typing and commands.
#include "engine/runtime/Console.h"

#include "engine/core/system/ServiceView.h"

#include "engine/core/system/ErrorManager.h"
#include "engine/core/system/Log.h"
#include "engine/core/system/TimeKeeper.h"
#include "engine/input/ZeqInput.h"
#include "engine/media/animation/Camera.h"
#include "engine/media/fonts/FontGDI.h"
#include "engine/media/graphics/ZeqGraphics.h"
#include "engine/runtime/Zeq.h"
#include "platform/KeyCodes.h"

ZEQ_REGISTER_CLASS_NO_FACTORY(Console, Context);

Console::Console()
{
    ZEQ_LOG(u"Starting console...");
    setUpCamera();
    ServiceView<ConsoleOutput>::attach(this, this);
}

void Console::setUpCamera()
{
    // One unit of the console's space is one viewport pixel, with the origin at the centre.
    ZeqGraphics* graphics = zeq ? zeq->pZeqGraphics : nullptr;
    if (!camera || !graphics || graphics->viewportWidth <= 0) return;
    camera->eye = V3(0.0f, 0.0f, -static_cast<float>(graphics->viewportWidth / 2));
    camera->target.x = 0.0f;
    camera->target.y = 0.0f;
    camera->aspect = static_cast<float>(graphics->viewportHeight) / static_cast<float>(graphics->viewportWidth);
}

void Console::onPresentationChange()
{
    setUpCamera();
}

Console::~Console()
{
    ServiceView<ConsoleOutput>::detach(this);
}

void Console::print(const UChar* format, ...)
{
    va_list args;
    va_start(args, format);
    UString text = formatStringV(format, args);
    va_end(args);
    appendLine(text);
}

void Console::appendLine(const UString& text, bool bLog)
{
    bool bFollowing = scrollIndex == static_cast<int32_t>(lines.size()) - 1;
    lines.push_back(text);
    if (bLog) zeqLog(u"> %s", text.c_str());
    if (bFollowing) ++scrollIndex;
    if (lines.size() > MAX_LINES) {
        size_t drop = lines.size() - MAX_LINES;
        lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(drop));
        // The view stays on the same line while it is still kept, else on the oldest one.
        scrollIndex = scrollIndex - static_cast<int32_t>(drop);
        if (scrollIndex < 0) scrollIndex = 0;
    }
}

void Console::executeCommand(const UString& line)
{
    int number = 0;
    double real = 0.0;
    if (scanString(line.c_str(), u"debug %d", &number) == 1) {
        zeq->debugLevel = number;
    } else if (scanString(line.c_str(), u"fps %lf", &real) == 1) {
        zeq->timer.period = real;
        double now = zeq->pTimeKeeper ? zeq->pTimeKeeper->getTime() : 0.0;
        zeq->timer.lastTime = now;
        zeq->timer.previousTime = now;
    } else if (scanString(line.c_str(), u"fontcache %d", &number) == 1) {
        if (zeq->pZeqGraphics) zeq->pZeqGraphics->bEnableFontCache = number != 0;
    } else if (scanString(line.c_str(), u"rel %d", &number) == 1) {
        zeq->bRelease = number != 0;
    } else if (line == u"crash") {
        ZEQ_ERROR(u"Crash requested.");
    } else if (!line.empty()) {
        print(u"Unknown command: %s", line.c_str());
    }
}

void Console::tickContents(double, double)
{
    ZeqInput* input = zeq ? zeq->pZeqInput : nullptr;
    if (!input) return;
    // Left Shift and the grave-accent key open and close it, in debug mode only.
    if (!zeq->bRelease && input->isKeyDown(DIK_LSHIFT) && input->wasKeyPressed(DIK_GRAVE)) {
        bOpen = !bOpen;
        return;
    }
    if (!bOpen) return;
    // Escape closes the console; the screen below must not take it as its own Escape (the screen
    // manager leaves it alone while the console is open).
    if (input->wasKeyPressed(DIK_ESCAPE)) {
        bOpen = false;
        return;
    }

    UChar c = input->lastChar;
    if (c == 13) {
        UString line = inputLine;
        inputLine.clear();
        executeCommand(line);
    } else if (c == 8) {
        if (!inputLine.empty()) inputLine.pop_back();
    } else if (c != 0) {
        inputLine.push_back(c);
    }

    // One line per frame while the key is held.
    if (input->isKeyDown(DIK_PRIOR) && scrollIndex > 0)
        --scrollIndex;
    else if (input->isKeyDown(DIK_NEXT) && scrollIndex < static_cast<int32_t>(lines.size()) - 1)
        ++scrollIndex;
}

void Console::renderContents()
{
    FontGDI* font = zeq ? zeq->pFontGDI : nullptr;
    if (!bOpen || !font || !camera) return;
    // The console's own text must not grow debug outlines.
    int savedDebugLevel = zeq->debugLevel;
    zeq->debugLevel = 0;

    float h = lineHeight(*font);
    // The view's top-left corner; lines go downwards from one line height below it.
    float x = camera->target.x + camera->eye.z;
    float y = camera->target.y - camera->aspect * camera->eye.z - h;
    // The cursor blinks: 1/8 s on, 1/8 s off.
    bool bCursor = static_cast<int64_t>(zeq->timer.lastTime * 8.0) % 2 == 0;
    font->drawText(V3(x, y, 0.0f), WHITE, 0, formatString(bCursor ? u"> %s_" : u"> %s", inputLine.c_str()));
    for (int32_t i = scrollIndex, shown = 0; i >= 0 && shown <= maxShownLines; --i, ++shown) {
        y -= h;
        font->drawText(V3(x, y, 0.0f), WHITE, 0, lines[i]);
    }
    zeq->debugLevel = savedDebugLevel;
}

float Console::lineHeight(FontGDI& font)
{
    float h = font.measureText(u"Ag").height;
    return h > 0.0f ? h : static_cast<float>(font.pixelHeight);
}
