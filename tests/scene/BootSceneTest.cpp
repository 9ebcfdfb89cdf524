/*
 * Runs the boot scene on a frame fixture and checks the text it shows, the asset groups it
 * replaces, the error reports it sends and its end on an unreadable record. Tests call start() and
 * then runChain(): the first builds the fixture and installs the report recorder, the second moves
 * the loop on until the chain has settled or waits for its download. Stored data goes in between
 * the two calls, because the chain reads it. The asset handles, the current scene and the error
 * count are static, so they are reached without passing a scene along.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assets/AssetProvider.h"
#include "assets/GameAssets.h"
#include "assets/SplashAssets.h"
#include "assets/SystemAssets.h"
#include "assets/TitleAssets.h"
#include "core/AppInfo.h"
#include "core/MasterViewport.h"
#include "core/UncaughtErrorReporter.h"
#include "data/UserData.h"
#include "platform/runtime/Error.h"
#include "scene/AbstractScene.h"
#include "scene/BootScene.h"
#include "support/ReportRecorder.h"
#include "support/TestSupport.h"
#include "support/frame/TreeOnlyGraphics.h"

using namespace rabbit;
using platform::Error;

namespace {

using Report = testsupport::ReportRecorder::Report;

struct BootSceneTest : ::testing::Test {
    // Built by start() and not with the test object, so a test can put static state in place
    // before the fixture exists, as the asset group test does.
    std::unique_ptr<testsupport::FrameFixture> frame;
    testsupport::ReportRecorder reports;
    std::vector<Report>& sent = reports.sent;

    // The frame fixture sends reports nowhere: the recorder takes them back after it.
    void start() {
        frame = std::make_unique<testsupport::FrameFixture>();
        reports.install();
    }
    // Valid only while the current scene is a BootScene: after another scene is launched the cast
    // gives null and must not be dereferenced.
    BootScene& boot() { return *dynamic_cast<BootScene*>(AbstractScene::current()); }
    // Runs the boot chain up to its first download (no HTTP client here: it then asks to repeat).
    void runChain() { frame->loop.advance(1); }
};

TEST_F(BootSceneTest, AFirstRunShowsOnlyTheVersion) {
    start();
    runChain();
    ASSERT_TRUE(boot().chain().isPending());
    ASSERT_TRUE(boot().userdata());
    // The player object exists on a first run, but its id is an absent optional, which leaves the
    // ID line out of the text below.
    EXPECT_FALSE(boot().userdata()->userID().has_value());
    ASSERT_TRUE(boot().identityText());
    EXPECT_EQ(boot().identityText()->text(), "Version:" + AppInfo::VERSION());
    // Bottom-right corner at the view's right edge, 10 above its bottom.
    auto bounds = boot().identityText()->getBounds(MasterViewport::backgroundRoot.get());
    EXPECT_NEAR(bounds.right(), AppInfo::currentView->right(), 1e-6);
    EXPECT_NEAR(bounds.bottom(), 1270, 1e-6);
}

TEST_F(BootSceneTest, TheAssetGroupsOfAnEarlierRunAreThrownAwayAndThreeFreshOnesMade) {
    // These local pointers keep the old groups alive after the static handles let go of them, so
    // isDisposed() can still be asked.
    auto oldSystem = std::make_shared<AssetProvider>();
    auto oldGame = std::make_shared<AssetProvider>();
    SystemAssets::assets = oldSystem;
    GameAssets::assets = oldGame;
    start();
    runChain();
    EXPECT_TRUE(oldSystem->isDisposed());
    EXPECT_TRUE(oldGame->isDisposed());
    // The game group is dropped without a successor; the three fresh ones are the system, splash
    // and title groups.
    EXPECT_FALSE(GameAssets::assets);
    ASSERT_TRUE(SystemAssets::assets);
    EXPECT_NE(SystemAssets::assets, oldSystem);
    EXPECT_FALSE(SystemAssets::assets->isDisposed());
    EXPECT_TRUE(SplashAssets::assets);
    EXPECT_TRUE(TitleAssets::assets);
    // The handles are static, so the fresh groups would otherwise live on into the next test.
    for (auto* h : {&SystemAssets::assets, &SplashAssets::assets, &TitleAssets::assets}) h->reset();
}

TEST_F(BootSceneTest, AStoredIdentityIsShownGroupedInThrees) {
    // Groups are counted from the right: nine digits split evenly, while "1234567" below leaves
    // its odd digit in front as "1 234 567".
    EXPECT_EQ(BootScene::identityLine(std::string("123456789")), "ID:123 456 789\nVersion:" + AppInfo::VERSION());
    start();
    {
        UserData earlier;  // an earlier run signed up
        earlier.setUserID(std::string("1234567"));
        earlier.writeEncryptedStorage();
    }
    runChain();
    ASSERT_TRUE(boot().identityText());
    EXPECT_EQ(boot().identityText()->text(), "ID:1 234 567\nVersion:" + AppInfo::VERSION());
}

TEST_F(BootSceneTest, ErrorsBeforeThePlayerObjectAreCountedButNotSentAndLaterOnesCarryItsIdentity) {
    start();
    // No player object exists yet, so this error raises the count to 1 but has no identity to be
    // sent with.
    frame->loop.reportUncaughtError(Error("too early", 1));
    EXPECT_EQ(BootScene::errorReportCount(), 1);
    EXPECT_TRUE(sent.empty());
    runChain();
    boot().userdata()->setUuid(std::string("uuid-x"));
    boot().userdata()->setUserID(std::string("42"));
    frame->loop.reportUncaughtError(Error("object", 7));
    frame->loop.reportUncaughtError(Error::event("notice", 2032));
    frame->loop.reportUncaughtError(Error::value("bare text"));
    frame->loop.reportUncaughtError(Error("fifth", 5));
    frame->loop.reportUncaughtError(Error("sixth", 6));
    EXPECT_EQ(BootScene::errorReportCount(), 5);
    // Plain errors carry their stack trace under "20", the event its text under "21". With "too
    // early" the count runs 1, then 2 to 5 up to "fifth"; "bare text" takes a place without being
    // sent, and "sixth" is past the limit.
    EXPECT_EQ(sent, (std::vector<Report>{{"uuid-x", "42", "20", Error("object", 7).stackTrace(), 7},
                                         {"uuid-x", "42", "21", "notice", 2032},
                                         {"uuid-x", "42", "20", Error("fifth", 5).stackTrace(), 5}}));
    // The runtime's own handling is suppressed, also past the limit.
    platform::Event late(platform::RuntimeEvents::UNCAUGHT_ERROR, Error("late"));
    EXPECT_FALSE(frame->loop.dispatchEvent(late));
}

TEST_F(BootSceneTest, TheReporterStaysAfterTheSceneHasLeftAndLaterBootScenesShareTheCount) {
    start();
    runChain();
    boot().userdata()->setUserID(std::string("1"));
    auto& first = boot();
    struct Next : AbstractScene {};
    // Leave the boot scene for another scene, then construct a boot scene again (a restart).
    AbstractScene::launch(std::make_unique<Next>());
    frame->loop.drain();
    (void)first;
    frame->loop.reportUncaughtError(Error("after leaving", 3));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].userID, "1");
    AbstractScene::launch(std::make_unique<BootScene>());
    // The count stands at 1 here. Four errors seen by two reporters would bring it to 1 + 8 = 9,
    // so a result of 5 shows the shared limit holding.
    for (int i = 0; i < 4; ++i) frame->loop.reportUncaughtError(Error("again"));
    // Both reporters count every error, sharing the limit of five.
    EXPECT_EQ(BootScene::errorReportCount(), 5);
}

TEST_F(BootSceneTest, AnUnreadableIdentityRecordEndsTheChainOnTheFatalText) {
    start();
    // Written after start(), which creates the storage folder's owner, and before runChain(),
    // which reads the record.
    testsupport::writeFile(frame->storage / "local-store.bin", "not a record");
    runChain();
    ASSERT_TRUE(boot().chain().isRejected());
    EXPECT_EQ(boot().chain().error().code(), -1000);
    EXPECT_EQ(boot().failureText(), "セーブデータの読み込みに失敗しました。\n\nError : -1000");
    EXPECT_FALSE(boot().identityText());
}

}  // namespace
