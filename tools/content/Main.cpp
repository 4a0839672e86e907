// The content build's image step: draws every generated image of the game's data into a TGA
// file under the output folder, writes its ".ini" skin sheet when it has more than the whole
// image, and lists the images (one name a line) for the sheet compiler. Same bytes every run.
//
//   kz5content --out <folder> --list <file> [--preview <folder>]
// --preview also writes each image as a PNG, to look at. Exit status: 0 done, 1 a file could not
// be written, 2 wrong usage.
#include "ContentImage.h"

#include "engine/core/ErrorManager.h"
#include "engine/core/MemoryIniFile.h"
#include "engine/media/MemoryImageFile.h"
#include "platform/FileSystem.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>

namespace fs = std::filesystem;

namespace
{

int usage()
{
    std::fprintf(stderr, "usage: kz5content --out <folder> --list <file> [--preview <folder>]\n");
    return 2;
}

bool writeFile(const std::string& path, const std::string& bytes)
{
    std::error_code ec;
    fs::create_directories(fs::path(path).parent_path(), ec);
    std::string error;
    if (!platform::writeFileAtomically(path, bytes.data(), bytes.size(), &error)) {
        std::fprintf(stderr, "kz5content: %s\n", error.c_str());
        return false;
    }
    return true;
}

std::string sheetText(const ContentImage& image)
{
    MemoryIniFile ini;
    for (size_t i = 0; i < image.skins.size(); ++i) {
        const SkinRecord& r = image.skins[i];
        const UString section = formatString(u"Skin %d", int(i));
        ini.setInt(section, u"left", r.left);
        ini.setInt(section, u"top", r.top);
        ini.setInt(section, u"width", r.width);
        ini.setInt(section, u"height", r.height);
        if (r.originAdjustX) ini.setInt(section, u"origin_adjust_x", r.originAdjustX);
        if (r.originAdjustY) ini.setInt(section, u"origin_adjust_y", r.originAdjustY);
    }
    return ini.serialize();
}

} // namespace

int main(int argc, char** argv)
{
    // A damaged input ends the tool with its message and status 1, never a message box.
    ErrorManager::setTestHook([](const UString& message) {
        std::fprintf(stderr, "%s: %s\n", "kz5content", wideToUtf8(message).c_str());
        std::exit(1);
    });
    std::string out, list, preview;
    for (int i = 1; i < argc; ++i) {
        std::string* target = nullptr;
        if (std::strcmp(argv[i], "--out") == 0) target = &out;
        if (std::strcmp(argv[i], "--list") == 0) target = &list;
        if (std::strcmp(argv[i], "--preview") == 0) target = &preview;
        if (!target || ++i >= argc) return usage();
        *target = argv[i];
    }
    if (out.empty() || list.empty()) return usage();

    std::vector<ContentImage> images;
    addEngineImages(images);

    std::set<std::string> names;
    std::string listText;
    for (const ContentImage& image : images) {
        if (!names.insert(image.name).second) {
            std::fprintf(stderr, "kz5content: %s is drawn twice\n", image.name.c_str());
            return 1;
        }
        Canvas canvas(image.width, image.height);
        image.draw(canvas.cr());
        std::unique_ptr<MemoryImageFile> pixels = canvas.toImage();
        const std::string path = out + "/" + image.name;
        if (!writeFile(path, pixels->encodeTGA())) return 1;
        // A stale sheet from an earlier build must not outlive an image that lost its sheet.
        std::error_code ec;
        fs::remove(path + ".ini", ec);
        if (!image.skins.empty() && !writeFile(path + ".ini", sheetText(image))) return 1;
        if (!preview.empty()) {
            fs::create_directories(preview, ec);
            std::string flat = image.name;
            for (char& c : flat)
                if (c == '/') c = '_';
            canvas.writePng(preview + "/" + flat + ".png");
        }
        listText += image.name + "\n";
    }
    return writeFile(list, listText) ? 0 : 1;
}
