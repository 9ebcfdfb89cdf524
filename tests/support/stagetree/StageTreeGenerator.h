// StageTreeGenerator: builds "STAGE_TREE" objects from a compact description, for tests.
//
// One line per chain of nodes, each hanging under the one before it:
//
//     AREA1: s1 > g1:gift(ITEM_ICE*2) > l1:lock(5) > s2
//     AREA1: g1 > e1:event@night > s3:game(45,3,ex)
//     AREA2 after AREA1: ^s2 > p2:prev > s4
//
// "AREA2 after AREA1" gives the area its parent area; "index N" after the area ID sets its menu
// index (default: order of first appearance, from 1). A chain's first element is a node already
// described (written plainly, or with "^" to name a node of another area) that the chain hangs
// under, or a new node under the root. An element is ID[:kind[(arguments)]][@time zone]; the kind
// defaults to game. Arguments: game(target time, retry price, NORMAL or EX), defaults 60, 5 and
// NORMAL; gift(KIND*count, ...) with one entry per pair, ALL*count giving five entries;
// lock(threshold). The first line of an area sets its begin node (its first new node) and its
// end node (the line's last node); later lines add branches. Lines starting with "#" are comments.
//
// The result is plain JSON, so a test can still change any member afterwards (numbers as text,
// odd letter cases, broken links).
#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

namespace testsupport {

class StageTreeGenerator {
public:
    // The {"tree": ..., "area": ...} object of a description; a malformed description throws
    // std::invalid_argument naming the line.
    static nlohmann::json build(const std::string& description);

    // A description of a random map: areaCount areas in a row, each with a trunk of trunkLength
    // nodes of mixed kinds and a few side branches, the same for the same seed.
    static std::string randomDescription(std::uint32_t seed, int areaCount, int trunkLength);
};

}  // namespace testsupport
