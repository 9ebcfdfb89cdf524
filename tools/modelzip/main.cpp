// modelzip: builds a model zip from a JSON model source.
//   modelzip <source.json> <out.zip>
#include <cstdio>
#include <exception>
#include <fstream>

#include "tools/modelzip/ModelZipBuilder.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: modelzip <source.json> <out.zip>\n");
        return 2;
    }
    try {
        std::ifstream in(argv[1]);
        if (!in) throw std::runtime_error(std::string("cannot read ") + argv[1]);
        nlohmann::json j = nlohmann::json::parse(in);
        auto source = tools::ModelSource::fromJson(j, std::filesystem::path(argv[1]).parent_path());
        platform::Bytes zip = tools::ModelZipBuilder::buildZip(source);
        std::ofstream out(argv[2], std::ios::binary);
        out.write(reinterpret_cast<const char*>(zip.data()), static_cast<std::streamsize>(zip.size()));
        if (!out) throw std::runtime_error(std::string("cannot write ") + argv[2]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "modelzip: %s\n", e.what());
        return 1;
    }
    return 0;
}
