// Parser: reads the "tree" and "area" members of the "STAGE_TREE" asset into a StageTree.
//
// Enumeration names may come in any letter case and numbers as text. A tree that breaks the
// map's invariants (a parent that names no node, parent links that loop, an area whose begin
// node is not on the way up from its end node, a present without contents) fails with an
// error instead of being built, since every walk over such a tree would be wrong or endless.
#pragma once

#include <memory>

#include <nlohmann/json.hpp>

#include "stage/StageTree.h"

namespace rabbit {

class Parser {
public:
    static std::shared_ptr<StageTree> parse(const nlohmann::json& tree, const nlohmann::json& area);
};

}  // namespace rabbit
