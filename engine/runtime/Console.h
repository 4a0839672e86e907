// The engine's debug terminal: a context drawn over the game, opened and closed with Left Shift
// and the grave-accent key in debug mode. Any code can print lines to it (each also goes to the
// log), and it takes one-line commands that switch debug settings.
#pragma once

#include "engine/core/system/ConsoleOutput.h"

#include "engine/media/graphics/Context.h"

#include <vector>

class FontGDI;

class Console : public Context, public ConsoleOutput
{
    ZEQ_DECLARE_CLASS();

public:
    // Lines kept in the scroll-back; the oldest go first, so a program that prints for hours
    // does not grow without bound.
    static constexpr size_t MAX_LINES = 2000;

    Console();
    ~Console() override;

    // Formats with the engine's wide printf rules, appends the line, logs it as "> %s" and keeps
    // the view on the newest line when it was there.
    void print(const UChar* format, ...);
    // Appends a finished line the same way.
    void printLine(const UString& line) override { appendLine(line); }
    // Appends a line that only the console shows, for what changes every frame and would flood
    // the log.
    void show(const UString& line) { appendLine(line, false); }
    // Runs one command line: "debug %d", "fps %lf", "fontcache %d", "rel %d" or "crash".
    virtual void executeCommand(const UString& line);

    void tickContents(double time, double dt) override;
    void renderContents() override;
    void onPresentationChange() override;

    std::vector<UString> lines;
    int32_t scrollIndex = -1;
    UString inputLine;
    bool bOpen = false;
    int32_t maxShownLines = 40;

    // The text colour, opaque white.
    static constexpr uint32_t WHITE = 0xFFFFFFFFu;
    // The height of one line of text in the engine's default system font.
    static float lineHeight(FontGDI& font);

private:
    void appendLine(const UString& text, bool bLog = true);
    // The camera for the current viewport.
    void setUpCamera();
};
