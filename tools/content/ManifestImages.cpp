// Turning the manifest's texture lines into images to draw: the image size, the frames of its
// sheet with their origin adjustments, and the family drawer run once per frame.
#include "ManifestImages.h"

#include "Families.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace
{

// Checks one texture entry of the manifest and turns it into a ContentImage whose draw function
// paints the sheet later. imageFromManifest settles the drawer, the size and the frames, taken
// from a cell grid or else an explicit list, before the origins, which refer to frames by index.
// The first bad value ends it through fail, possibly leaving the image partly filled. When drawn,
// each frame gets its own clip, shifted origin and a seed based on hashName.
uint32_t hashName(const std::string& s)
{
    uint32_t h = 2166136261u;
    for (unsigned char c : s)
        h = (h ^ c) * 16777619u;
    return h;
}

// Returns false so that a caller can set the message and leave in one statement.
bool fail(const ManifestEntry& e, const std::string& what, std::string& error)
{
    error = "line " + std::to_string(e.line) + " (" + e.name + "): " + what;
    return false;
}

} // namespace

bool imageFromManifest(const ManifestEntry& e, ContentImage& image, std::string& error)
{
    const FamilyDrawer drawer = familyDrawer(e.text("family"));
    if (!drawer) return fail(e, "no drawer for family '" + e.text("family") + "'", error);
    if (!e.pair("size", image.width, image.height)) return fail(e, "needs size=WxH", error);
    image.name = e.file;
    image.skins.clear();
    int cw = 0, ch = 0;
    if (e.pair("cells", cw, ch)) {
        const int columns = image.width / cw;
        const int count = int(e.number("count", 1));
        // Tests the bottom of the last frame's row: 8 cells of 64 x 64 in a 256 wide image make 4
        // columns, so 7 / 4 * 64 + 64 needs a height of 128.
        if (columns < 1 || count < 1 || (count - 1) / columns * ch + ch > image.height)
            return fail(e, "the frames do not fit the image", error);
        for (int i = 0; i < count; ++i)
            image.skins.push_back({i % columns * cw, i / columns * ch, cw, ch, 0, 0});
    } else if (!e.text("skins").empty()) {
        std::istringstream list(e.text("skins"));
        for (std::string item; std::getline(list, item, ';');) {
            SkinRecord r;
            if (std::sscanf(item.c_str(), "%d,%d,%d,%d", &r.left, &r.top, &r.width, &r.height) != 4 || r.width < 1 ||
                r.height < 1 || r.left + r.width > image.width || r.top + r.height > image.height)
                return fail(e, "bad skin '" + item + "'", error);
            image.skins.push_back(r);
        }
    }
    std::istringstream origins(e.text("origins"));
    for (std::string item; std::getline(origins, item, ';');) {
        int index = 0, dx = 0, dy = 0;
        // With no frames defined, every index is refused.
        if (std::sscanf(item.c_str(), "%d:%d,%d", &index, &dx, &dy) != 3 || index < 0 ||
            size_t(index) >= image.skins.size())
            return fail(e, "bad origin '" + item + "'", error);
        image.skins[size_t(index)].originAdjustX = dx;
        image.skins[size_t(index)].originAdjustY = dy;
    }
    const ManifestEntry* entry = &e;
    // A plain image is painted as one whole frame, but its skins stay empty so that main writes no
    // skin sheet for it.
    const std::vector<SkinRecord> frames =
        image.skins.empty() ? std::vector<SkinRecord>{{0, 0, image.width, image.height, 0, 0}} : image.skins;
    // The entry is held by pointer, so the manifest must outlive the image; the frames are copied.
    image.draw = [entry, drawer, frames](cairo_t* cr) {
        // Hashing the name keeps the seeds the same on every run; frame 0 uses the hash unchanged.
        const uint32_t base = hashName(entry->name);
        for (size_t i = 0; i < frames.size(); ++i) {
            const SkinRecord& r = frames[i];
            cairo_save(cr);
            cairo_rectangle(cr, r.left, r.top, r.width, r.height);
            cairo_clip(cr);
            cairo_translate(cr, r.left, r.top);
            const Frame frame{cr,
                              double(r.width),
                              double(r.height),
                              int(i),
                              int(frames.size()),
                              *entry,
                              art::rgb(entry->colour("colour", 0xFFFFFF)),
                              art::rgb(entry->colour("colour2", 0x808080)),
                              entry->text("variant"),
                              base ^ uint32_t(i * 2654435761u)};
            drawer(frame);
            cairo_restore(cr);
        }
    };
    return true;
}
