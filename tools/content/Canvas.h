// A drawing surface for generated art: a Cairo image surface of straight-alpha pixels once done.
// Cairo keeps premultiplied colour; `toImage` converts it and lets the colour of the opaque
// pixels bleed into the fully transparent ones around them, so that filtered edges in the game
// fade into the shape's own colour instead of black.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <string>

class MemoryImageFile;

class Canvas
{
public:
    Canvas(int width, int height);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    cairo_t* cr() const { return context; }
    int width() const { return w; }
    int height() const { return h; }

    // The pixels as 0xAARRGGBB with straight alpha.
    std::unique_ptr<MemoryImageFile> toImage() const;
    // A PNG of the surface, for looking at the art while drawing it.
    bool writePng(const std::string& path) const;

private:
    int w;
    int h;
    cairo_surface_t* surface;
    cairo_t* context;
};

// Small drawing helpers shared by the art.
namespace art
{
struct Colour {
    double r, g, b, a;
};
Colour rgb(uint32_t hex, double alpha = 1.0);
void setColour(cairo_t* cr, Colour c);
void addStop(cairo_pattern_t* pattern, double offset, Colour c);
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double radius);
// A glow: a radial gradient from the centre colour to transparent at the radius.
void glow(cairo_t* cr, double cx, double cy, double radius, Colour centre, Colour middle, double middleAt);

// The same pseudo-random numbers on every build: x <- x * 214013 + 2531011, 15 bits.
class Random
{
public:
    explicit Random(uint32_t seed) : x(seed) {}
    double next()
    {
        x = x * 214013u + 2531011u;
        return double((x >> 16) & 0x7FFF) / 32768.0;
    }

private:
    uint32_t x;
};
} // namespace art
