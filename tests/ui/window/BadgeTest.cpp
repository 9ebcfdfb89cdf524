// The count bubble: its number, its width by the number's, its centre on its place.
#include <gtest/gtest.h>

#include "platform/display/TextField.h"
#include "platform/runtime/EventLoop.h"
#include "platform/ui/SlicedImage.h"
#include "support/kit/SampleGameGroup.h"
#include "support/kit/SampleSystemGroup.h"
#include "support/kit/Snapshot.h"
#include "ui/window/Badge.h"

using namespace rabbit;

namespace {

// The four badges stand 100 units apart in one holder, yet their parts are measured in the badge's
// own space, so the centring checks hold wherever a badge stands.
TEST(BadgeTest, TheBubbleWidensWithItsNumberAndStaysCentred) {
    platform::EventLoop loop{platform::EventLoop::ClockMode::Manual};
    testsupport::Snapshot snapshot({0, 0, 400, 100}, 1);
    testsupport::SampleSystemGroup group(testsupport::playWindowSystemAssets());
    auto holder = std::make_shared<platform::Sprite>();
    struct Case {
        int num;
        bool wider;  // than the 52-unit minimum: two digits are
    };
    const Case cases[] = {{0, false}, {2, false}, {12, true}, {1234, true}};
    double x = 50;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.num);
        auto badge = holder->addChild(std::make_shared<Badge>());
        badge->setNum(c.num);
        badge->setPosition(x, 50);
        x += 100;
        EXPECT_EQ(badge->num(), c.num);
        EXPECT_EQ(badge->text()->text(), std::to_string(c.num));
        EXPECT_FALSE(badge->touchable());
        const double width = badge->image()->explicitWidth();
        if (c.wider) {
            // One digit leaves the bubble at its 52-unit minimum. From two digits on, the width is
            // the text field's width plus 26, so a field 40 wide gives 66.
            EXPECT_DOUBLE_EQ(width, badge->text()->fieldWidth() + 26);
            EXPECT_GT(width, 52);
        } else {
            EXPECT_DOUBLE_EQ(width, 52);
        }
        // Measured in the badge's own space, 0 is the point that setPosition places in the holder.
        const auto b = badge->image()->getBounds(badge.get());
        EXPECT_NEAR(b.x + b.width / 2, 0, 1e-6) << "centred on its place";
        EXPECT_NEAR(b.y + b.height / 2, 0, 1e-6);
        const auto t = badge->text()->getBounds(badge.get());
        EXPECT_NEAR(t.x + t.width / 2, 0, 1e-6);
    }
    auto picture = snapshot.take(*holder, "badges.png");
    // The second badge stands at x 150 and spans 124 to 176, so x 130 falls on its bubble, left of
    // the digit.
    EXPECT_NE(snapshot.at(picture, 150 - 20, 50), 0x507090u) << "the bubble is drawn";
}

}  // namespace
