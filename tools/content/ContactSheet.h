// One PNG with every image of a run side by side, scaled into equal cells over a checkerboard
// and named underneath, so that a reviewer sees all the art at a glance.
#pragma once

#include "Canvas.h"

#include <string>

class ContactSheet
{
public:
    explicit ContactSheet(int images);
    ~ContactSheet();
    ContactSheet(const ContactSheet&) = delete;
    ContactSheet& operator=(const ContactSheet&) = delete;

    void add(const std::string& label, const Canvas& image);
    bool write(const std::string& path) const;

private:
    static constexpr int CELL = 144;
    static constexpr int LABEL = 16;
    static constexpr int COLUMNS = 14;
    int next = 0;
    cairo_surface_t* surface;
    cairo_t* cr;
};
