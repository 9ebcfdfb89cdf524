// The standard URI component encoding of post links and purchase fields.
#include <gtest/gtest.h>

#include "utils/encodeURIComponent.h"

using rabbit::encodeURIComponent;

TEST(EncodeURIComponent, EscapesAllButTheUnreservedCharacters) {
    EXPECT_EQ(encodeURIComponent("az AZ09-_.!~*'()"), "az%20AZ09-_.!~*'()");
    EXPECT_EQ(encodeURIComponent("a&b=c#d+e/f?g%"), "a%26b%3Dc%23d%2Be%2Ff%3Fg%25");
    EXPECT_EQ(encodeURIComponent("\xE3\x81\x86"), "%E3%81%86");  // one Japanese letter
    EXPECT_EQ(encodeURIComponent(std::string("a\0b", 3)), "a%00b");
    EXPECT_EQ(encodeURIComponent(""), "");
    EXPECT_EQ(encodeURIComponent("{\"k\":\"v\"}"), "%7B%22k%22%3A%22v%22%7D");
}
