// Helpers shared by all tests: temporary folders and the source tree's location.
#pragma once

#include <filesystem>
#include <string>

namespace testsupport {

// A fresh folder under the system's temporary directory, removed when the object goes away.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

std::string readFile(const std::filesystem::path& p);
void writeFile(const std::filesystem::path& p, const std::string& bytes);
// Where a test that renders writes its screenshot: "screenshots/<name>" below the test's working
// folder (in the build folder); the folder is made on demand.
std::filesystem::path screenshotPath(const std::string& name);

}  // namespace testsupport
