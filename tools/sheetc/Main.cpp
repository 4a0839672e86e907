// The skin-sheet compiler: for each image it reads the image's header and its ".ini" sheet (or
// takes the whole image as the one skin when there is none) and writes the binary ".ini.preload"
// sheet beside it, exactly as the engine reads sheets from disk. The content build runs it on
// every image it packs.
//
//   sheetc [--root <folder>] [--list <file>] [<image>...]
// Image names are relative to the folder (default "."); a list file holds one name a line.
// Exit status: 0 done, 1 an image or sheet is damaged or a sheet could not be written (a message
// on stderr says which), 2 wrong usage.
#include "engine/core/files/FileManager.h"
#include "engine/core/system/ErrorManager.h"
#include "engine/media/images/SkinSheet.h"
#include "platform/FileSystem.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace
{

int usage()
{
    std::fprintf(stderr, "usage: sheetc [--root <folder>] [--list <file>] [<image>...]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    // A damaged input ends the tool with its message and status 1, never a message box.
    ErrorManager::setTestHook([](const UString& message) {
        std::fprintf(stderr, "%s: %s\n", "sheetc", wideToUtf8(message).c_str());
        std::exit(1);
    });
    std::string root = ".";
    std::vector<std::string> images;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--root") == 0) {
            if (++i >= argc) return usage();
            root = argv[i];
        } else if (std::strcmp(argv[i], "--list") == 0) {
            if (++i >= argc) return usage();
            std::ifstream list(argv[i]);
            if (!list) {
                std::fprintf(stderr, "sheetc: cannot read the list %s\n", argv[i]);
                return 1;
            }
            for (std::string line; std::getline(list, line);)
                if (!line.empty()) images.push_back(line);
        } else if (argv[i][0] == '-') {
            return usage();
        } else {
            images.push_back(argv[i]);
        }
    }
    if (images.empty()) return usage();
    if (root.empty() || root.back() != '/') root += '/';

    FileManager files;
    files.rootFolder = W(root);
    files.bUseWad = false;
    for (const std::string& image : images) {
        const SkinSheet sheet = SkinSheet::readFromDisk(files, W(image));
        const MemoryBlock bytes = sheet.serialize();
        const std::string path = root + N(SkinSheet::preloadName(W(image)));
        std::string error;
        if (!platform::writeFileAtomically(path, bytes.data, size_t(bytes.size), &error)) {
            std::fprintf(stderr, "sheetc: %s\n", error.c_str());
            return 1;
        }
    }
    return 0;
}
