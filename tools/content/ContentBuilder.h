// ContentBuilder: the sample asset tree built from the text descriptions of a folder
// (docs/content.md): every "*.txt" file, in name order, adds its entries and family members;
// pictures are drawn with Painter, sounds made with SoundSynth, timelines and models built with
// the timeline and model tools' libraries, and everything laid out by AssetTree.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tools/content/AssetTree.h"

namespace tools {

class ContentBuilder {
public:
    // One description line with the lines indented below it.
    struct Block {
        std::string text;
        std::string where;  // "file.txt:12"
        std::vector<Block> children;
    };

    // Builds the whole tree. A malformed description, a family naming an id that no description
    // gives, an id given twice or a tree without "STAGE_TREE" throws std::invalid_argument naming
    // the place.
    static AssetTree build(const std::filesystem::path& descriptions);

    // The blocks of one description text (comments and blank lines dropped).
    static std::vector<Block> blocksOf(const std::string& text, const std::string& fileName);

    // Builds, then writes the tree below `out` at the path the game fetches it from
    // ("assets/1_0_7/2/"), replacing what an earlier run wrote there.
    static AssetTree writeTree(const std::filesystem::path& descriptions, const std::filesystem::path& out);
};

}  // namespace tools
