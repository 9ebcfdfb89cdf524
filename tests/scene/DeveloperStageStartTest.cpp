/*
 * Checks that looking up a stage by its id yields a game node or null, and that a null comes with
 * a log line giving the reason: no tree, no such node, or a node of another kind.
 */
#include "scene/DeveloperStageStart.h"

#include <gtest/gtest.h>

#include <string>

#include "stage/GameNode.h"
#include "stage/StageTree.h"
#include "support/LogRecorder.h"
#include "support/stagetree/StageTreeGenerator.h"

using namespace rabbit;

namespace {

// --stage names a node by its id: a wrong one is said on the console, whichever road follows.
TEST(DeveloperStageStartTest, TheNodeAskedForIsAGameNodeOrAWarningNamesIt) {
    testsupport::LogRecorder log;
    // The tree is static, so one left by an earlier test would hide the case without a tree.
    StageTree::reset();
    EXPECT_FALSE(DeveloperStageStart::gameNodeOf("s1"));
    EXPECT_EQ(log.count("[DeveloperStageStart] no stage tree is loaded: the stage s1 cannot start"), 1u);

    // Three nodes in one area: g1 is a gift between two game nodes, so it exists in the tree and
    // must still be refused.
    StageTree::init(testsupport::StageTreeGenerator::build("AREA1: s1 > g1:gift(ITEM_ICE*2) > s2"));
    struct Case {
        const char* id;
        bool found;
        const char* says;
    };
    for (const Case& c : {Case{"s1", true, ""}, Case{"s2", true, ""},
                          Case{"g1", false, "the stage tree has a node g1 that is not a game node"},
                          Case{"A1_S99", false, "the stage tree has no node A1_S99"}}) {
        SCOPED_TRACE(c.id);
        // Cleared for each id, so that the line count below belongs to this lookup alone.
        log.clear();
        const auto node = DeveloperStageStart::gameNodeOf(c.id);
        EXPECT_EQ(node != nullptr, c.found);
        if (node) {
            EXPECT_EQ(node->nodeId, c.id);
            EXPECT_TRUE(log.lines().empty());
        } else {
            ASSERT_EQ(log.lines().size(), 1u);
            EXPECT_EQ(log.lines()[0].level, platform::Log::Level::Warning);
            EXPECT_NE(log.lines()[0].text.find(c.says), std::string::npos) << log.lines()[0].text;
        }
    }
    StageTree::reset();
}

}  // namespace
