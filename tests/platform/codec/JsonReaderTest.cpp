// The bounded JSON reader: depth counted on the text (brackets in strings do not count), texts
// nested past the bound refused as one of the library's exceptions before any value is built.
#include <gtest/gtest.h>

#include <string>

#include "platform/codec/JsonReader.h"

namespace {

using platform::JsonReader;

// Builds JSON nested depth levels deep with arrays at even levels and objects at odd ones, so
// nested(3) is [{"k":[1]}]. The closing loop walks the levels backwards to match each bracket; it
// tests i before decrementing, which keeps the unsigned index from wrapping at zero.
std::string nested(std::size_t depth, const std::string& inner = "1") {
    std::string text;
    for (std::size_t i = 0; i < depth; ++i) text += i % 2 ? "{\"k\":" : "[";
    text += inner;
    for (std::size_t i = depth; i-- > 0;) text += i % 2 ? "}" : "]";
    return text;
}

TEST(JsonReaderTest, DepthIsCountedOnTheTextAndOnAValueAlike) {
    const struct {
        std::string text;
        std::size_t depth;
    } cases[] = {
        {"1", 0},
        {"\"[[[{\"", 0},
        {"[]", 1},
        {R"({"a": [1, {"b": "]]]\"[["}], "c": []})", 3},
        {nested(7), 7},
        {"[[1],[2],[[3]]]", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // One overload scans the text and the other walks the parsed value; both have to give the
        // same number.
        EXPECT_EQ(JsonReader::depthOf(c.text), c.depth);
        EXPECT_EQ(JsonReader::depthOf(JsonReader::parse(c.text)), c.depth);
    }
}

TEST(JsonReaderTest, TextsDeeperThanTheBoundAreRefusedAsAJsonException) {
    // The sizes can be compared because nested() writes no spaces and dump() is compact by
    // default.
    EXPECT_EQ(JsonReader::parse(nested(JsonReader::MAX_DEPTH)).dump().size(), nested(JsonReader::MAX_DEPTH).size());
    for (std::size_t depth : {JsonReader::MAX_DEPTH + 1, std::size_t(20000)}) {
        SCOPED_TRACE(depth);
        try {
            JsonReader::parse(nested(depth));
            ADD_FAILURE() << "read";
        } catch (const nlohmann::json::exception& e) {
            // The handler catches the library's base class, as a caller would, and the cast
            // confirms the exact type.
            EXPECT_NE(dynamic_cast<const JsonReader::TooDeep*>(&e), nullptr);
            EXPECT_NE(std::string(e.what()).find("deeper than 256"), std::string::npos) << e.what();
        }
    }
    EXPECT_THROW(JsonReader::parse(nested(3, "x")), nlohmann::json::parse_error);
    EXPECT_NO_THROW(JsonReader::parse(nested(2), 2));
    // The bound is inclusive: depth 2 passes a bound of 2, depth 3 does not.
    EXPECT_THROW(JsonReader::parse(nested(3), 2), JsonReader::TooDeep);
}

}  // namespace
