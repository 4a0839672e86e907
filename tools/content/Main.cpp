// The content build's image step: draws every texture of the content manifest that is its to
// draw (the engine's own art and the families of generated art) into a TGA or JPEG file under
// the output folder, writes its ".ini" skin sheet when it has more than the whole image, and
// lists the images (one name a line) for the sheet compiler. Same bytes every run.
//
//   kz5content --out <folder> --list <file> [--preview <folder>] [--part K/N | --part language]
//              [--manifest <file>]
// --part K/N draws the K-th of N shares of the data archive's images (the build runs the shares
// side by side); --part language the language archive's; without it, every image. --preview
// also writes each image as a PNG and all of them on one contact sheet, "contact-sheet.png".
// Exit status: 0 done, 1 the manifest is wrong or a file could not be written, 2 wrong usage.
#include "ContactSheet.h"
#include "ContentImage.h"
#include "ManifestImages.h"

#include "engine/core/system/ErrorManager.h"
#include "engine/media/images/MemoryImageFile.h"
#include "platform/ImageWriter.h"
#include "tools/common/Manifest.h"
#include "tools/common/StepOutput.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>

namespace fs = std::filesystem;

namespace
{

bool endsWith(const std::string& s, const std::string& tail)
{
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The manifest's textures of this run, in manifest order.
bool selectTextures(const std::vector<ManifestEntry>& manifest, const std::string& part,
                    std::vector<const ManifestEntry*>& chosen)
{
    int index = 0, count = 1;
    std::string archive;
    if (part == "language") {
        archive = "language";
    } else if (!part.empty()) {
        if (std::sscanf(part.c_str(), "%d/%d", &index, &count) != 2 || count < 1 || index < 0 || index >= count)
            return false;
        archive = "data";
    }
    std::vector<ManifestEntry> mine;
    int n = 0;
    for (const ManifestEntry& e : manifest) {
        if (e.kind != "texture" || e.text("family") == "font") continue;
        if (!archive.empty() && e.text("archive", "data") != archive) continue;
        if (n++ % count == index) chosen.push_back(&e);
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    // A damaged input ends the tool with its message and status 1, never a message box.
    ErrorManager::setTestHook([](const UString& message) {
        std::fprintf(stderr, "%s: %s\n", "kz5content", wideToUtf8(message).c_str());
        std::exit(1);
    });
    StepOutput output("kz5content");
    if (!output.parseArguments(argc, argv)) return 2;

    std::vector<ManifestEntry> manifest;
    std::string error;
    if (!readManifest(output.manifest.empty() ? KZ5_CONTENT_MANIFEST : output.manifest, manifest, error)) {
        std::fprintf(stderr, "kz5content: %s\n", error.c_str());
        return 1;
    }
    std::vector<const ManifestEntry*> textures;
    if (!selectTextures(manifest, output.part, textures)) {
        std::fprintf(stderr, "kz5content: unknown part '%s'\n", output.part.c_str());
        return 2;
    }

    std::vector<ContentImage> engineImages;
    addEngineImages(engineImages);
    std::map<std::string, const ContentImage*> engineByName;
    for (const ContentImage& image : engineImages)
        engineByName[image.name] = &image;

    std::set<std::string> names;
    ContactSheet contact(int(textures.size()));
    for (const ManifestEntry* entry : textures) {
        ContentImage generated;
        const ContentImage* image = nullptr;
        if (entry->text("family") == "engine") {
            auto it = engineByName.find(entry->file);
            if (it == engineByName.end()) {
                std::fprintf(stderr, "kz5content: line %d: %s is not engine art\n", entry->line, entry->file.c_str());
                return 1;
            }
            image = it->second;
        } else {
            if (!imageFromManifest(*entry, generated, error)) {
                std::fprintf(stderr, "kz5content: %s\n", error.c_str());
                return 1;
            }
            image = &generated;
        }
        if (!names.insert(image->name).second) {
            std::fprintf(stderr, "kz5content: %s is drawn twice\n", image->name.c_str());
            return 1;
        }
        Canvas canvas(image->width, image->height);
        image->draw(canvas.cr());
        std::unique_ptr<MemoryImageFile> pixels = canvas.toImage();
        const std::string path = output.out + "/" + image->name;
        std::string bytes;
        if (endsWith(image->name, ".jpg")) {
            // Photographs of scenery: no alpha, so the transparent rim bleeding does not matter.
            const std::vector<uint8_t> jpeg = platform::encodeJPEG(image->width, image->height, pixels->pImageData, 92);
            bytes.assign(jpeg.begin(), jpeg.end());
        } else {
            bytes = pixels->encodeTGA();
        }
        if (bytes.empty() || !output.writeFile(path, bytes)) return 1;
        // A stale sheet from an earlier build must not outlive an image that lost its sheet.
        std::error_code ec;
        fs::remove(path + ".ini", ec);
        if (!image->skins.empty() && !output.writeFile(path + ".ini", skinSheetText(image->skins))) return 1;
        if (!output.preview.empty()) {
            canvas.writePng(output.previewPath(image->name));
            contact.add(entry->name, canvas);
        }
        output.addToList(image->name);
    }
    if (!output.preview.empty()) {
        std::string name = "contact-sheet";
        if (!output.part.empty()) name += "-" + output.part;
        for (char& c : name)
            if (c == '/') c = '-';
        if (!contact.write(output.preview + "/" + name + ".png")) {
            std::fprintf(stderr, "kz5content: cannot write the contact sheet\n");
            return 1;
        }
    }
    return output.writeList() ? 0 : 1;
}
