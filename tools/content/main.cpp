// content: writes the sample asset tree from the text descriptions of a folder.
//   content <descriptions folder> <output folder>
// The tree goes to <output folder>/assets/1_0_7/2/, enciphered with the configured ASSET_KEY and
// ASSET_IV (docs/content.md).
#include <cstdio>
#include <exception>

#include "tools/content/ContentBuilder.h"
#include "tools/content/Painter.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: content <descriptions folder> <output folder>\n");
        return 2;
    }
    int status = 0;
    try {
        auto tree = tools::ContentBuilder::writeTree(argv[1], argv[2]);
        std::printf("content: %zu assets, %zu families\n", tree.entries.size(), tree.families.size());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "content: %s\n", e.what());
        status = 1;
    }
    tools::Painter::releaseFonts();
    return status;
}
