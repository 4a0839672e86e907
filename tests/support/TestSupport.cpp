// Shared helpers of the tests.
#include "TestSupport.h"

#include <filesystem>
#include <unistd.h>

namespace testsupport {

std::string makeTempDir(const std::string& name)
{
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("kz5-test-" + std::to_string(getpid())) / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir.string();
}

} // namespace testsupport
