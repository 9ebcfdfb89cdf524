// timelinebundle: builds a timeline bundle zip from a JSON timeline source.
//   timelinebundle <source.json> <out.zip>
#include <cstdio>
#include <exception>

#include "platform/files/Files.h"
#include "tools/timelinebundle/TimelineBundleBuilder.h"

// Returns 2 for a wrong number of arguments, 1 for any standard exception and 0 on success.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: timelinebundle <source.json> <out.zip>\n");
        return 2;
    }
    try {
        // Files named in the source are looked up beside it. For a bare file name the parent path
        // is empty, which means the current directory.
        auto source = tools::TimelineSource::fromJson(nlohmann::json::parse(platform::Files::readText(argv[1])), std::filesystem::path(argv[1]).parent_path());
        platform::Bytes zip = tools::TimelineBundleBuilder::buildZip(source);
        platform::Files::write(argv[2], zip);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "timelinebundle: %s\n", e.what());
        return 1;
    }
    return 0;
}
