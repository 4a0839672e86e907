// What the tests of the content built from the manifest share: the manifest's lines for each test
// (which skips where the build made no content), the staging folder of a line's archive, and a
// compiled sheet read from it.
#pragma once

#include "engine/media/images/SkinSheet.h"
#include "support/TestSupport.h"

#include "ContentManifest.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace manifesttest
{

namespace fs = std::filesystem;

inline std::string stagingFor(const contentmanifest::Line& line)
{
    const std::string archive = line.key("archive", "data");
    return contentmanifest::binaryDir() + "/content/KZ5.dat" + (archive == "data" ? "" : "." + archive) + "/";
}

inline bool parseSheet(const std::string& path, const std::string& file, SkinSheet& sheet)
{
    const std::string bytes = testsupport::readBytes(path);
    UString error;
    return sheet.parse(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), W(file), error);
}

struct ManifestTest : ::testing::Test {
    void SetUp() override
    {
        lines = contentmanifest::read();
        ASSERT_GT(lines.size(), 400u) << contentmanifest::sourcePath();
        if (!fs::exists(contentmanifest::binaryDir() + "/content/check.stamp"))
            GTEST_SKIP() << "the build made no content";
    }
    std::vector<contentmanifest::Line> lines;
};

} // namespace manifesttest
