// The command line and the files of a content step that draws images.
#include "StepOutput.h"

#include "engine/core/files/MemoryIniFile.h"
#include "platform/FileSystem.h"

#include <cstdio>
#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;

StepOutput::StepOutput(std::string tool_) : tool(std::move(tool_)) {}

bool StepOutput::parseArguments(int argc, char** argv)
{
    bool bValid = true;
    for (int i = 1; i < argc && bValid; ++i) {
        std::string* target = nullptr;
        if (std::strcmp(argv[i], "--out") == 0) target = &out;
        if (std::strcmp(argv[i], "--list") == 0) target = &listPath;
        if (std::strcmp(argv[i], "--preview") == 0) target = &preview;
        if (std::strcmp(argv[i], "--part") == 0) target = &part;
        if (std::strcmp(argv[i], "--manifest") == 0) target = &manifest;
        bValid = target && ++i < argc;
        if (bValid) *target = argv[i];
    }
    if (bValid && !out.empty() && !listPath.empty()) return true;
    std::fprintf(stderr,
                 "usage: %s --out <folder> --list <file> [--preview <folder>] [--part <part>] "
                 "[--manifest <file>]\n",
                 tool.c_str());
    return false;
}

bool StepOutput::writeFile(const std::string& path, const std::string& bytes) const
{
    std::error_code ec;
    fs::create_directories(fs::path(path).parent_path(), ec);
    std::string error;
    if (!platform::writeFileAtomically(path, bytes.data(), bytes.size(), &error)) {
        std::fprintf(stderr, "%s: %s\n", tool.c_str(), error.c_str());
        return false;
    }
    return true;
}

std::string StepOutput::previewPath(const std::string& name) const
{
    std::error_code ec;
    fs::create_directories(preview, ec);
    std::string flat = name;
    for (char& c : flat)
        if (c == '/') c = '_';
    return preview + "/" + flat + ".png";
}

std::string skinSheetText(const std::vector<SkinRecord>& skins)
{
    MemoryIniFile ini;
    for (size_t i = 0; i < skins.size(); ++i) {
        const SkinRecord& r = skins[i];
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
