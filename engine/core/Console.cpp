// The debug console: scroll-back, typing and commands.
#include "engine/core/Console.h"

#include "engine/core/ErrorManager.h"
#include "engine/core/Log.h"
#include "engine/core/TimeKeeper.h"
#include "engine/core/Zeq.h"
#include "engine/media/ZeqGraphics.h"

ZEQ_REGISTER_CLASS_NO_FACTORY(Console, Context);

Console::Console()
{
    ZEQ_LOG(u"Starting console...");
}

Console::~Console() = default;

void Console::print(const UChar* format, ...)
{
    va_list args;
    va_start(args, format);
    UString text = formatStringV(format, args);
    va_end(args);
    appendLine(text);
}

void Console::appendLine(const UString& text)
{
    bool bFollowing = scrollIndex == static_cast<int32_t>(lines.size()) - 1;
    lines.push_back(text);
    zeqLog(u"> %s", text.c_str());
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

// Opening, typing and scrolling read the keyboard through the input service, and drawing uses
// the engine's default system font; both are wired in as those services arrive.
void Console::tickContents(double, double) {}

void Console::renderContents() {}

void Console::onPresentationChange() {}
