/*
 * Gives tests a temporary folder, whole-file reading and writing, and a place for screenshots.
 * Files are handled as raw bytes, and a failed read or write throws.
 */
#include "support/TestSupport.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace testsupport {

TempDir::TempDir() {
    // mkdtemp needs the six trailing X characters and replaces them in place, so the template must
    // be a writable string.
    std::string tmpl = (std::filesystem::temp_directory_path() / "rabbit-test-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    path_ = tmpl;
}

TempDir::~TempDir() {
    // The error_code overload reports a failed removal through `ec` instead of throwing, which
    // would end the program from a destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + p.string());
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void writeFile(const std::filesystem::path& p, const std::string& bytes) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    out << bytes;
    if (!out) throw std::runtime_error("cannot write " + p.string());
}

std::filesystem::path screenshotPath(const std::string& name) {
    auto dir = std::filesystem::current_path() / "screenshots";
    std::filesystem::create_directories(dir);
    return dir / name;
}

}  // namespace testsupport
