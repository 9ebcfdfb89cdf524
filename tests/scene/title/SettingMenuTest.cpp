// The settings stop: the eight signs on their two chains, the chain's joints and swing, a sign's
// press, tap and cancel, what each sign opens, and the sound window's sliders and storing.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <set>

#include "core/AppInfo.h"
#include "platform/display/Sprite.h"
#include "core/MasterViewport.h"
#include "core/Terminal.h"
#include "data/UserData.h"
#include "media/MusicPlayer.h"
#include "media/SoundPlayer.h"
#include "net/URLDefines.h"
#include "platform/display/Quad.h"
#include "platform/native/RecordingBrowser.h"
#include "scene/title/SettingButtonsGroup.h"
#include "scene/title/SettingMenu.h"
#include "scene/title/SettingMenuButtonController.h"
#include "scene/title/SwingController.h"
#include "support/kit/SampleTitleGroup.h"
#include "support/kit/ShopScene.h"
#include "support/kit/TouchStage.h"
#include "ui/design/DesignedSprite.h"
#include "ui/window/SoundWindow.h"
#include "utils/fixedEncodeURIComponent.h"

using namespace rabbit;

namespace {

// Fixture for the settings stop. The constructor swaps in a browser that records pages and sets
// both players to 0.5; build() then makes the menu, which the tests drive through touch(),
// frames() or a direct select(). Page openings end up in browser->opened and the menu's two
// callbacks in roads. The joint, controller and track tests work on single parts and do without
// build().
struct SettingMenuTest : ::testing::Test {
    testsupport::ShopScene shop;
    testsupport::SampleTitleGroup title;
    // Not owned: the installed browser belongs to the platform slot. The pointer is good until the
    // destructor puts the previous browser back.
    platform::RecordingBrowser* browser = nullptr;
    std::unique_ptr<platform::Browser> previousBrowser;
    std::vector<std::string> roads;
    std::shared_ptr<SettingMenu> menu;

    SettingMenuTest() {
        auto b = std::make_unique<platform::RecordingBrowser>();
        browser = b.get();
        previousBrowser = platform::Browser::install(std::move(b));
        // The master volumes are global and outlive a test, so each test sets them to a known
        // value.
        MusicPlayer::setMasterVolume(0.5);
        SoundPlayer::setMasterVolume(0.5);
    }
    ~SettingMenuTest() override {
        // The menu is disposed while the shop's scene and the recording browser are still in
        // place, and the earlier browser is put back afterwards.
        if (menu) menu->dispose();
        platform::Browser::install(std::move(previousBrowser));
    }
    void build() {
        // The two callbacks stand for the ways out of the menu to other screens. They only write
        // down which one was taken, with the number passed for the migration.
        menu = std::make_shared<SettingMenu>(*shop.scene, shop.user,
                                             SettingMenu::Roads{[this](int from) { roads.push_back("migration " + std::to_string(from)); },
                                                                [this] { roads.push_back("others"); }});
        MasterViewport::foregroundRoot->addChild(menu);
    }
    // Frames of the menu with the loop's frame between them.
    void touch(platform::RuntimeEvents::TouchPhase phase, double x, double y) {
        // Feeds one finger straight to the foreground's touch handling, in stage coordinates.
        shop.frame->graphics.foreground->handleTouch({0, phase, x, y});
    }
    // The test calls the menu's update itself, then moves the loop on by a sixtieth of a second so
    // that whatever waits on the loop runs too.
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            menu->update();
            shop.frame->loop.advance(1000.0 / 60);
        }
    }
    // The largest turn of a link to either side, in radians; 0 means the whole chain hangs
    // straight.
    static double maxTurn(const SettingButtonsGroup& column) {
        double turn = 0;
        for (const auto& link : column.links()) turn = std::max(turn, std::abs(link->rotation()));
        return turn;
    }
};

// Signs are numbered row by row across the two chains: sign i hangs in column i % 2 at place i /
// 2. POLICY, number 3, is therefore the second sign of the right chain. The order of the entries
// decides which sign opens what, so it is checked name by name.
TEST_F(SettingMenuTest, EightSignsHangInTwoChainsWithTheirIcons) {
    build();
    const char* entries[] = {"SOUND_ON", "REVIEW", "CONTACT", "POLICY", "DATA", "HELP", "NEWS", "CREDIT"};
    ASSERT_EQ(menu->signs().size(), 8u);
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        EXPECT_STREQ(SettingMenu::entryAt(i), entries[i]);
        EXPECT_EQ(menu->controllers()[i]->event().selectedMenu(), entries[i]);
        EXPECT_EQ(menu->signs()[i].get(), menu->column(i % 2)->getButtonSpriteAt(i / 2).get());
        // The sign's own picture and the icon on top, both inside the controller's inner sprite.
        auto& inner = *menu->controllers()[i]->inner();
        // The sign has just the controller's inner sprite as its child. A press can then scale
        // picture and icon together without touching the sign's own rotation, which the chain
        // sets.
        EXPECT_EQ(menu->signs()[i]->numChildren(), 1);
        EXPECT_EQ(inner.numChildren(), 2);
    }
    for (double offset : {0.0, 1600.0, 400.0}) {
        // Both columns shift by the same offset from their places at 180 and 540, which keeps them
        // 360 apart during the slide.
        menu->setOffset(offset);
        EXPECT_EQ(menu->column(0)->x(), 180 + offset);
        EXPECT_EQ(menu->column(1)->x(), 540 + offset);
        EXPECT_EQ(menu->column(0)->y(), 0);
    }
    menu->setOffset(0);
    // Going back from 400 to 0 would otherwise count as speed and set the chains swinging in the
    // picture.
    menu->resetPrevs();
    auto picture = shop.frameShot(menu, "title-setting-menu.png");
    EXPECT_EQ(testsupport::Snapshot::placeholderPixels(picture), 0) << "a picture of the signs is missing";
}

// A joint names one point in the holder and one in the follower. Both are carried into the
// column's space, where they must coincide; eight links in a row make seven such joints.
TEST_F(SettingMenuTest, JointsMeetAndLinksSwingByTheirHeight) {
    SettingButtonsGroup column;
    ASSERT_EQ(column.links().size(), 8u);
    ASSERT_EQ(column.joints().size(), 7u);
    EXPECT_EQ(column.links()[0]->x(), 0);
    EXPECT_EQ(column.links()[0]->y(), 0);
    for (const auto& joint : column.joints()) {
        const platform::Point a = joint.holder->transformationMatrix().transformPoint(joint.holderLocal);
        const platform::Point b = joint.follower->transformationMatrix().transformPoint(joint.followerLocal);
        EXPECT_NEAR(a.x, b.x, 1e-9);
        EXPECT_NEAR(a.y, b.y, 1e-9);
        // The follower turns about the joint.
        EXPECT_NEAR(joint.follower->x(), b.x, 1e-9);
        EXPECT_NEAR(joint.follower->y(), b.y, 1e-9);
    }
    for (std::size_t i = 0; i < 8; ++i) {
        const double h = column.links()[i]->height();
        // Both rates grow with the link's height, measured against 100: a link 50 high gets 0.001
        // and 0.015, half the values of a link 100 high.
        EXPECT_DOUBLE_EQ(column.controllers()[i].swingRate(), 0.002 * h / 100);
        EXPECT_DOUBLE_EQ(column.controllers()[i].swingBackRate(), 0.03 * h / 100);
    }
    // A swing keeps every joint closed.
    column.setX(300);
    for (int i = 0; i < 30; ++i) column.update();
    EXPECT_GT(maxTurn(column), 0.01);
    for (const auto& joint : column.joints()) {
        const platform::Point a = joint.holder->transformationMatrix().transformPoint(joint.holderLocal);
        const platform::Point b = joint.follower->transformationMatrix().transformPoint(joint.followerLocal);
        EXPECT_NEAR(a.x, b.x, 1e-6);
        EXPECT_NEAR(a.y, b.y, 1e-6);
    }
}

// One step works out as velocity = (velocity + swingRate * change of speed - swingBackRate *
// rotation) * 0.8, and the rotation then moves by the velocity. A link 100 high gives the plain
// rates 0.002 and 0.03.
TEST_F(SettingMenuTest, ControllerStepFollowsTheSpeedChangeAndStaysWithinAQuarterTurn) {
    auto link = std::make_shared<platform::Quad>(10, 100, 0xFFFFFF);
    SwingController swing(*link);
    EXPECT_DOUBLE_EQ(swing.swingRate(), 0.002);
    EXPECT_DOUBLE_EQ(swing.swingBackRate(), 0.03);
    swing.update(10);
    // The speed goes from 0 to 10: 0.002 * 10 * 0.8 = 0.016.
    EXPECT_NEAR(link->rotation(), 0.016, 1e-12);
    // Passing 0 is a change of -10, not a pause: (0.016 - 0.02 - 0.03 * 0.016) * 0.8 = -0.003584,
    // so the link turns back from 0.016 to 0.012416.
    swing.update(0);
    EXPECT_NEAR(swing.velocity(), -0.003584, 1e-12);
    EXPECT_NEAR(link->rotation(), 0.012416, 1e-12);
    // The link's own motion counts like a push.
    link->setX(10);
    const double before = link->rotation();
    // The argument is 0 again, yet the link has moved by 10 since the last step. That motion is
    // added to the speed and turns the link further.
    swing.update(0);
    EXPECT_GT(link->rotation(), before);
    for (double push : {1e6, -1e6}) {
        for (int i = 0; i < 20; ++i) {
            // The push changes sign each step, so the speed change is twice the push and the raw
            // turn would be thousands of radians. The quarter turn must hold on both sides.
            swing.update(i % 2 ? push : -push);
            EXPECT_LE(std::abs(link->rotation()), std::numbers::pi / 2 + 1e-12);
        }
    }
}

// The swing comes from how far a column moved since the last step. resetPrevs takes the present
// place as the earlier one, so a jump followed by it has no speed, while the same way in steps of
// 200 does.
TEST_F(SettingMenuTest, SlidingInSwingsBothChainsButAJumpAfterResetDoesNot) {
    build();
    menu->setOffset(1600);
    menu->resetPrevs();
    menu->setOffset(0);
    menu->resetPrevs();
    frames(5);
    // Compared exactly: a chain that was never pushed must not drift at all.
    EXPECT_EQ(maxTurn(*menu->column(0)), 0);
    EXPECT_EQ(maxTurn(*menu->column(1)), 0);
    for (double offset = 1600; offset >= 0; offset -= 200) {
        menu->setOffset(offset);
        frames(1);
    }
    // A few more frames at rest let the swing run down to the lowest links before they are
    // checked.
    frames(10);
    EXPECT_GT(maxTurn(*menu->column(0)), 0.01);
    EXPECT_GT(maxTurn(*menu->column(1)), 0.01);
    // Every link below the root swings after it.
    for (const auto& link : menu->column(0)->links()) EXPECT_NE(link->rotation(), 0);
}

// Sign 3 is pressed twice, with the release first away from it and then on it. In between it must
// return to the state it had before, or the second press would start from a wrong place among its
// siblings.
TEST_F(SettingMenuTest, APressedSignGrowsAndOnlyAReleaseOnItActs) {
    build();
    frames(1);
    auto& sign = *menu->signs()[3];  // POLICY, the right column's second
    auto* parent = sign.parent();
    // The pressed sign is brought to the front so that its larger picture is not covered. Its old
    // index is kept here because the release has to put it back exactly there.
    const int place = parent->getChildIndex(&sign);
    const platform::Point centre = testsupport::TouchStage::centreOf(sign);
    // Released outside: nothing, and the sign goes back among its siblings.
    touch(platform::RuntimeEvents::TouchPhase::Began, centre.x, centre.y);
    frames(1);
    // The press shows after the next update, on the inner sprite and not on the sign.
    EXPECT_DOUBLE_EQ(menu->controllers()[3]->inner()->scaleX(), 1.2);
    EXPECT_EQ(parent->getChildIndex(&sign), parent->numChildren() - 1);
    EXPECT_EQ(sign.rotation(), 0) << "the sign's own turn is the chain's";
    // 400 units each way is well off the sign, so the release must count as a cancel: no page, and
    // normal size again.
    touch(platform::RuntimeEvents::TouchPhase::Moved, centre.x + 400, centre.y + 400);
    touch(platform::RuntimeEvents::TouchPhase::Ended, centre.x + 400, centre.y + 400);
    frames(1);
    EXPECT_TRUE(browser->opened.empty());
    EXPECT_EQ(menu->controllers()[3]->inner()->scaleX(), 1);
    EXPECT_EQ(parent->getChildIndex(&sign), place);
    // Released on it: the terms, then the trace and the tap sound.
    shop.log.clear();
    shop.sounds.clear();
    touch(platform::RuntimeEvents::TouchPhase::Began, centre.x, centre.y);
    frames(1);
    touch(platform::RuntimeEvents::TouchPhase::Ended, centre.x, centre.y);
    frames(1);
    EXPECT_EQ(browser->opened, std::vector<std::string>{URLDefines::POLICY()});
    EXPECT_TRUE(shop.log.wrote("[SettingMenu] Tapped:POLICY"));
    EXPECT_EQ(shop.sounds, std::vector<std::string>{"SE_SYS_TOUCH_1"});
    EXPECT_EQ(parent->getChildIndex(&sign), place);
}

// select() is called directly here, so this covers the choice of page, not the touch. Lists are
// compared whole: a sign that opened a second page or took a road as well would fail.
TEST_F(SettingMenuTest, EverySignOpensItsPage) {
    build();
    struct Case {
        const char* entry;
        std::vector<std::string> pages;
        std::vector<std::string> roads;
    };
    // The store page depends on the platform the test runs as, so the expected page is chosen by
    // the same constant.
    for (const Case& c : {Case{"REVIEW", {std::string(Terminal::PLATFORM) == "1" ? URLDefines::APP_STORE() : URLDefines::GOOGLE_PLAY()}, {}},
                          Case{"POLICY", {URLDefines::POLICY()}, {}}, Case{"HELP", {URLDefines::HELP()}, {}},
                          Case{"DATA", {}, {"migration 1"}}, Case{"CREDIT", {}, {"others"}}}) {
        SCOPED_TRACE(c.entry);
        browser->opened.clear();
        roads.clear();
        menu->select(c.entry);
        EXPECT_EQ(browser->opened, c.pages);
        EXPECT_EQ(roads, c.roads);
    }
    // The contact form after a yes only, every value encoded; no id yet is "null".
    EXPECT_EQ(SettingMenu::contactPage(std::nullopt),
              URLDefines::CONTACT() + "?entry_os=" + fixedEncodeURIComponent(Terminal::DEVICE_OS.value().value_or("null")) +
                  "&entry_model=" + fixedEncodeURIComponent(Terminal::DEVICE_MODEL.value().value_or("null")) +
                  "&entry_id=null&entry_appli=" + fixedEncodeURIComponent(AppInfo::VERSION()));
    // The question is answered no first and yes second. The order matters, as the check after the
    // loop reads the page that the yes has left in the recorder.
    for (const char* answer : {"buttonNO", "buttonYES"}) {
        browser->opened.clear();
        menu->select("CONTACT");
        ASSERT_TRUE(shop.tap(answer)) << answer;
        // The answer is handled by a command of the scene; looking at the browser before it has
        // ended could miss the page.
        ASSERT_TRUE(shop.until([&] { return shop.scene->exclusiveCommandsRunning() == 0; }));
        EXPECT_EQ(browser->opened.size(), std::string(answer) == "buttonYES" ? 1u : 0u);
    }
    EXPECT_EQ(browser->opened, std::vector<std::string>{SettingMenu::contactPage(std::string(testsupport::ShopScene::USER))});
}

// The place along the track is rounded to a hundredth and held between 0 and 1.
TEST_F(SettingMenuTest, VolumesComeInHundredthsFromTheTrack) {
    const platform::Rectangle track(100, 0, 400, 20);
    struct Case {
        double x, volume;
    };
    // The track runs from 100 to 500, so one hundredth is 4 units wide. 101 is 0.25 hundredths and
    // gives 0; 102 is exactly half of one and rounds up to 0.01; 497 is 99.25 and gives 0.99; 499
    // is 99.75 and gives 1.
    for (const Case& c : {Case{50, 0}, Case{100, 0}, Case{101, 0}, Case{102, 0.01}, Case{300, 0.5}, Case{497, 0.99},
                          Case{499, 1}, Case{500, 1}, Case{900, 1}})
        EXPECT_DOUBLE_EQ(SoundWindow::volumeAt(c.x, track), c.volume) << c.x;
    std::set<double> distinct;
    // Half-unit steps from before the track to past its end cannot skip a hundredth, so the 101
    // values 0, 0.01 and so on to 1 must each turn up, and nothing between them.
    for (double x = 90; x <= 510; x += 0.5) distinct.insert(SoundWindow::volumeAt(x, track));
    EXPECT_EQ(distinct.size(), 101u);
}

// Opens the window three times: OK without a change, OK after both sliders moved, and the back key
// after a change. The device record is compared after each.
TEST_F(SettingMenuTest, SoundWindowSlidesVolumesAndStoresThemOnlyWhenOKChangedThem) {
    build();
    // The record on the device says 0.9; the player's stored volumes are 0.5, as the players'.
    shop.user->setVolumeBGM(0.9);
    shop.user->setVolumeSE(0.9);
    shop.user->writeDeviceStorage();
    shop.user->setVolumeBGM(0.5);
    shop.user->setVolumeSE(0.5);
    auto recorded = [] {
        // A new reader loads from the device, so values that exist just in shop.user cannot pass
        // for stored ones.
        UserData reader;
        reader.initializeDeviceStorage();
        return std::pair<double, double>(reader.volumeBGM(), reader.volumeSE());
    };
    auto open = [&]() -> std::shared_ptr<SoundWindow> {
        menu->select("SOUND_ON");
        std::shared_ptr<SoundWindow> window;
        EXPECT_TRUE(shop.until([&] {
            for (const auto& w : shop.windows())
                if (auto s = std::dynamic_pointer_cast<SoundWindow>(w); s && !s->currentTween().isActive()) window = s;
            return window != nullptr;
        }));
        return window;
    };
    auto at = [](SoundWindow& w, const char* area, double volume) {
        // Turns a volume into the stage point at that share of the zone's width, halfway down its
        // height.
        const platform::Rectangle& r = *w.getLayout()->getGuideAreaByName(area);
        return w.getLayout()->localToGlobal({r.x + volume * r.width, r.y + r.height / 2});
    };
    auto feed = [&](platform::RuntimeEvents::TouchPhase phase, platform::Point p) { touch(phase, p.x, p.y); };
    auto settle = [&] { return shop.until([&] { return shop.scene->exclusiveCommandsRunning() == 0; }); };
    using Phase = platform::RuntimeEvents::TouchPhase;

    // OK without a change writes nothing.
    ASSERT_TRUE(open());
    ASSERT_TRUE(shop.tap("buttonOK"));
    ASSERT_TRUE(settle());
    EXPECT_EQ(recorded(), (std::pair<double, double>(0.9, 0.9)));

    auto window = open();
    ASSERT_TRUE(window);
    auto knobBGM = window->getLayout()->part("tsumamiBGM");
    auto knobSE = window->getLayout()->part("tsumamiSE");
    const platform::Rectangle bgm = *window->getLayout()->getGuideAreaByName("area$bgm");
    EXPECT_DOUBLE_EQ(knobBGM->x(), bgm.x + 0.5 * bgm.width);
    // A touch that begins outside both zones moves nothing, even over a track.
    platform::Point outside = window->getLayout()->localToGlobal({bgm.x + 10, bgm.y - 120});
    // The touch begins 120 above the music zone. The zone is picked at the beginning of a touch,
    // so moving onto the track later must not take hold of the knob.
    feed(Phase::Began, outside);
    feed(Phase::Moved, at(*window, "area$bgm", 0.1));
    feed(Phase::Ended, at(*window, "area$bgm", 0.1));
    EXPECT_EQ(MusicPlayer::masterVolume(), 0.5);
    EXPECT_EQ(SoundPlayer::masterVolume(), 0.5);
    // A drag that starts on the music keeps to the music over the effects' track.
    shop.sounds.clear();
    feed(Phase::Began, at(*window, "area$bgm", 0.2));
    EXPECT_DOUBLE_EQ(MusicPlayer::masterVolume(), 0.2);
    EXPECT_DOUBLE_EQ(knobBGM->scaleX(), 1.2);
    EXPECT_DOUBLE_EQ(knobBGM->x(), bgm.x + 0.2 * bgm.width);
    // Just the sideways place counts after the start. 0.8 along the effects' track reads as 0.8
    // for the music too, while the effects stay at 0.5.
    feed(Phase::Moved, at(*window, "area$se", 0.8));
    EXPECT_DOUBLE_EQ(MusicPlayer::masterVolume(), 0.8);
    EXPECT_EQ(SoundPlayer::masterVolume(), 0.5);
    feed(Phase::Ended, at(*window, "area$se", 0.8));
    EXPECT_TRUE(shop.sounds.empty()) << "releasing the music knob is silent";
    EXPECT_EQ(knobBGM->scaleX(), 1);
    feed(Phase::Began, at(*window, "area$se", 0.25));
    feed(Phase::Ended, at(*window, "area$se", 0.25));
    EXPECT_DOUBLE_EQ(SoundPlayer::masterVolume(), 0.25);
    // Releasing the effects knob plays one tap sound, so the new loudness can be heard; the list
    // was emptied before the music drag, which added nothing to it.
    EXPECT_EQ(shop.sounds, std::vector<std::string>{"SE_SYS_TOUCH_1"});
    auto picture = shop.frameShot(window, "title-sound-window.png");
    EXPECT_EQ(testsupport::Snapshot::placeholderPixels(picture), 0) << "a picture of the window is missing";
    // The window has to stand in the window layer for the tap on OK that follows.
    MasterViewport::windowLayer->addChild(window);
    ASSERT_TRUE(shop.tap("buttonOK"));
    ASSERT_TRUE(settle());
    // Both volumes are stored by the one OK, and the player's own data is brought in line with the
    // record.
    EXPECT_EQ(recorded(), (std::pair<double, double>(0.8, 0.25)));
    EXPECT_EQ(shop.user->volumeBGM(), 0.8);

    // Back after a change puts the volumes back and writes nothing.
    window = open();
    ASSERT_TRUE(window);
    feed(Phase::Began, at(*window, "area$bgm", 0.1));
    feed(Phase::Ended, at(*window, "area$bgm", 0.1));
    EXPECT_DOUBLE_EQ(MusicPlayer::masterVolume(), 0.1);
    // False tells the caller that the key has been used up and needs no further handling.
    EXPECT_FALSE(shop.frame->loop.notifyBackKey()) << "the back key closes the window";
    ASSERT_TRUE(settle());
    // The slider had already changed the player's volume to 0.1 while dragging, so closing has to
    // restore the 0.8 from when the window opened.
    EXPECT_DOUBLE_EQ(MusicPlayer::masterVolume(), 0.8);
    EXPECT_DOUBLE_EQ(SoundPlayer::masterVolume(), 0.25);
    EXPECT_EQ(recorded(), (std::pair<double, double>(0.8, 0.25)));
    EXPECT_EQ(shop.user->volumeBGM(), 0.8);
}

}  // namespace
