// The content build's image step: draws every generated image of the game's data into a TGA
// file under the output folder, writes its ".ini" skin sheet when it has more than the whole
// image, and lists the images (one name a line) for the sheet compiler. Same bytes every run.
//
//   kz5content --out <folder> --list <file> [--preview <folder>]
// --preview also writes each image as a PNG, to look at. Exit status: 0 done, 1 a file could not
// be written, 2 wrong usage.
#include "ContentImage.h"

#include "engine/core/system/ErrorManager.h"
#include "engine/media/images/MemoryImageFile.h"
#include "tools/common/StepOutput.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>

namespace fs = std::filesystem;

int main(int argc, char** argv)
{
    // A damaged input ends the tool with its message and status 1, never a message box.
    ErrorManager::setTestHook([](const UString& message) {
        std::fprintf(stderr, "%s: %s\n", "kz5content", wideToUtf8(message).c_str());
        std::exit(1);
    });
    StepOutput output("kz5content");
    if (!output.parseArguments(argc, argv)) return 2;

    std::vector<ContentImage> images;
    addEngineImages(images);

    std::set<std::string> names;
    for (const ContentImage& image : images) {
        if (!names.insert(image.name).second) {
            std::fprintf(stderr, "kz5content: %s is drawn twice\n", image.name.c_str());
            return 1;
        }
        Canvas canvas(image.width, image.height);
        image.draw(canvas.cr());
        std::unique_ptr<MemoryImageFile> pixels = canvas.toImage();
        const std::string path = output.out + "/" + image.name;
        if (!output.writeFile(path, pixels->encodeTGA())) return 1;
        // A stale sheet from an earlier build must not outlive an image that lost its sheet.
        std::error_code ec;
        fs::remove(path + ".ini", ec);
        if (!image.skins.empty() && !output.writeFile(path + ".ini", skinSheetText(image.skins))) return 1;
        if (!output.preview.empty()) canvas.writePng(output.previewPath(image.name));
        output.addToList(image.name);
    }
    return output.writeList() ? 0 : 1;
}
