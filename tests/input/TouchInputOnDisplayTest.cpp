// TouchInput on a display object of a real 2D tree, touches arriving as runtime notices.
#include <gtest/gtest.h>

#include "input/TouchInput.h"
#include "platform/display/DisplayTree.h"
#include "platform/display/Quad.h"
#include "platform/display/Sprite.h"
#include "platform/runtime/EventLoop.h"

using namespace rabbit;
using platform::RuntimeEvents::TouchData;
using platform::RuntimeEvents::TouchPhase;

namespace {

// The board stands at (20, 30) with a 150 by 150 quad, the button at (100, 0) with 50 by 50. They
// overlap from x 100 to 150 and y 30 to 50, and the button, added later, lies on top.
struct TouchInputOnDisplayTest : ::testing::Test {
    platform::EventLoop loop{platform::EventLoop::ClockMode::Manual};
    std::shared_ptr<platform::Sprite> root = std::make_shared<platform::Sprite>();
    platform::DisplayTree tree{nullptr, root, platform::Rectangle(0, 0, 200, 200)};
    std::shared_ptr<platform::Sprite> board = std::make_shared<platform::Sprite>();
    std::shared_ptr<platform::Quad> button = std::make_shared<platform::Quad>(50, 50);

    void SetUp() override {
        tree.start();
        board->setPosition(20, 30);
        board->addChild(std::make_shared<platform::Quad>(150, 150));
        root->addChild(board);
        button->setPosition(100, 0);
        root->addChild(button);
    }
    // Sends the notice only; the flags of a TouchInput change at its next update(). The touch id
    // is always 1, one finger.
    void touch(TouchPhase phase, double x, double y) { loop.notifyTouch(TouchData{1, phase, x, y}); }
};

TEST_F(TouchInputOnDisplayTest, PointsAreInTheWatchedObjectsCoordinates) {
    TouchInput input(board);
    touch(TouchPhase::Began, 50, 60);
    input.update();
    EXPECT_TRUE(input.press());
    // The board's position is taken off the tree's point: 50 - 20 = 30 and 60 - 30 = 30. The move
    // below gives 70 - 20 = 50 and 90 - 30 = 60.
    EXPECT_EQ(input.head(), (TouchInput::Point{30, 30}));
    touch(TouchPhase::Moved, 70, 90);
    input.update();
    EXPECT_EQ(input.touch(), (TouchInput::Point{50, 60}));
    touch(TouchPhase::Ended, 70, 90);
    input.update();
    EXPECT_TRUE(input.release());
}

TEST_F(TouchInputOnDisplayTest, ATouchBeginningOnAVisibleTouchableCancellerIsNotTaken) {
    TouchInput input(board);
    input.addCanceller(button);
    touch(TouchPhase::Began, 110, 40);  // on the board and on the button above it
    input.update();
    EXPECT_FALSE(input.down());
    touch(TouchPhase::Ended, 110, 40);
    input.update();
    // A touch that was refused at its beginning gives no release edge at its end either.
    EXPECT_FALSE(input.release());
    // A hidden canceller cancels nothing.
    button->setVisible(false);
    touch(TouchPhase::Began, 110, 40);
    input.update();
    EXPECT_TRUE(input.press());
}

// The watcher is disposed before the touch begins, so the notice must not reach it.
TEST_F(TouchInputOnDisplayTest, DisposeStopsWatching) {
    TouchInput input(board);
    input.dispose();
    touch(TouchPhase::Began, 50, 60);
    input.update();
    EXPECT_FALSE(input.down());
}

}  // namespace
