// modelzip: builds a model zip from a JSON model source.
//   modelzip <source.json> <out.zip>
#include <cstdio>
#include <exception>

#include "platform/files/Files.h"
#include "tools/modelzip/ModelZipBuilder.h"

// Returns 2 for a wrong number of arguments, 1 when reading, building or writing throws, and 0 on
// success.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: modelzip <source.json> <out.zip>\n");
        return 2;
    }
    try {
        nlohmann::json j = nlohmann::json::parse(platform::Files::readText(argv[1]));
        auto source = tools::ModelSource::fromJson(j, std::filesystem::path(argv[1]).parent_path());
        platform::Bytes zip = tools::ModelZipBuilder::buildZip(source);
        // Comes last, so a source that fails to parse or build does not touch the output file.
        platform::Files::write(argv[2], zip);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "modelzip: %s\n", e.what());
        return 1;
    }
    return 0;
}
