// The output side of a content build step that draws images: its command line
// ("--out <folder> --list <file> [--preview <folder>] [--part <part>] [--manifest <file>]"), the
// files it writes into the staging folder, the PNG previews, and the list of images it hands to
// the sheet compiler.
#pragma once

#include "engine/media/images/SkinSheet.h"

#include <string>
#include <vector>

class StepOutput
{
public:
    // `tool` names the program in its usage line and error messages.
    explicit StepOutput(std::string tool);

    // False, with the usage line printed, on an unknown option, a missing value, or no output
    // folder or list file.
    bool parseArguments(int argc, char** argv);

    // Writes the whole file through a temporary file and a rename, making its folders first;
    // false, with the reason printed, when it cannot.
    bool writeFile(const std::string& path, const std::string& bytes) const;

    // Where the preview of the image `name` goes: in the preview folder (made when missing), the
    // image's folders joined with "_" so that every preview lies in one folder.
    std::string previewPath(const std::string& name) const;

    // The images written so far, one name a line, for the sheet compiler.
    void addToList(const std::string& name) { listText += name + "\n"; }
    bool writeList() const { return writeFile(listPath, listText); }

    std::string out;
    std::string listPath;
    std::string preview;
    // Which share of its work the step does (the tool says what its parts are); empty: all of it.
    std::string part;
    // The content manifest to read instead of the tool's built-in path.
    std::string manifest;

private:
    std::string tool;
    std::string listText;
};

// The ".ini" skin sheet of the records, one "[Skin N]" section each; the origin adjustments
// only where they are not zero.
std::string skinSheetText(const std::vector<SkinRecord>& skins);
