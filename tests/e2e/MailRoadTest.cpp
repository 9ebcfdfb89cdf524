// The mail box end to end: the built game as its own process against the local server. A first
// start signs the player up; the operator puts a mail with a present in the player's box; the
// next start goes from the map's mail button to the box, reads the mail (the present credited)
// and closes its detail; after a restart of the server the box shows the mail read, and reading
// it again says it was received and credits nothing more. Every screen is kept as a picture.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assets/AssetProvider.h"
#include "platform/files/Settings.h"
#include "platform/gpu/BitmapData.h"
#include "server/LocalGameServer.h"
#include "support/TestSupport.h"
#include "support/e2e/GameProcess.h"
#include "support/e2e/LocalPlay.h"
#include "support/e2e/ScreenPicture.h"

using namespace rabbit;

namespace {

const std::filesystem::path kContent = std::filesystem::path(RABBIT_CONTENT_DIR) / AssetProvider::ASSETS_PATH;
const std::filesystem::path kScripts = RABBIT_E2E_SCRIPTS;
constexpr const char* PLAYER = "1000001";

class MailRoad : public ::testing::Test {
protected:
    void TearDown() override { platform::Settings::reset(); }

    testsupport::GameProcess::Result play(const std::string& script) { return local.play(kScripts / script); }
    // The picture a run kept, kept again in the build folder under `as`, and gone from the run's
    // folder so that the next run writes its own.
    platform::BitmapData picture(const std::string& name, const std::string& as) {
        auto p = testsupport::ScreenPicture::keep(work / name, "e2e-" + as);
        std::filesystem::remove(work / name);
        return p;
    }
    // Pixels of the top row's "NEW" label that are its red.
    static int newLabelRed(const platform::BitmapData& p) {
        int red = 0;
        for (int y = 133; y < 147; ++y)
            for (int x = 36; x < 56; ++x) {
                const std::uint32_t c = p.getPixel32(x, y);
                const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
                red += r > 200 && g < 120 && b < 100;
            }
        return red;
    }

    testsupport::LocalPlay local{kContent};
    testsupport::TempDir& work = local.work;
};

TEST_F(MailRoad, AMailPutInTheBoxIsReceivedOnceAndShownReadAfterARestart) {
    auto first = play("first-start.txt");
    ASSERT_TRUE(first.printed("rabbit: point StageSelectScene_ready")) << first.output;
    ASSERT_TRUE(local.server->player(PLAYER));
    rabbitserver::MailOrder order;
    order.userID = PLAYER;
    order.subject = "おとしだま";
    order.message = "ルビー10個とアイテムをどうぞ。";
    order.rubies = 10;
    order.items = {{"ITEM_KINAKO", 2}};
    const std::string id = local.server->putMail(order);
    const auto before = *local.server->player(PLAYER);

    auto read = play("mail-box.txt");
    EXPECT_TRUE(read.printed("rabbit: scene MailBoxScene")) << read.output;
    EXPECT_TRUE(read.printed("[MailBoxScene] receiving " + id)) << read.output;
    EXPECT_TRUE(read.printed("[MailBoxScene] shows: おとしだま / ルビー10個とアイテムをどうぞ。\n")) << read.output;
    auto after = *local.server->player(PLAYER);
    EXPECT_EQ(after.fvmoney, before.fvmoney + 10);
    EXPECT_EQ(after.items["ITEM_KINAKO"], before.items.at("ITEM_KINAKO") + 2);
    EXPECT_EQ(after.findMail(id)->status, "READ");
    picture("mail-map.png", "mail-map.png");
    const auto unread = picture("mail-list.png", "mail-list.png");
    picture("mail-detail.png", "mail-detail.png");
    const auto closed = picture("mail-closed.png", "mail-closed.png");
    EXPECT_GT(newLabelRed(unread), 30) << "the new mail's label";
    EXPECT_EQ(newLabelRed(closed), 0) << "read: the label is gone";
    // Back: the map of the area again, at the node it showed.
    const std::string map = "[StageSelectScene] AREA1 at A1_START";
    const auto firstMap = read.output.find(map);
    ASSERT_NE(firstMap, std::string::npos) << read.output;
    EXPECT_NE(read.output.find(map, firstMap + map.size()), std::string::npos) << "the map again: " << read.output;
    picture("mail-back.png", "mail-back.png");

    // A restarted server keeps the box: the mail is read, and its present was handed over.
    local.restart();
    auto again = play("mail-box.txt");
    EXPECT_TRUE(again.printed("[MailBoxScene] receiving " + id)) << again.output;
    EXPECT_TRUE(again.printed("このプレゼントは受け取り済みです。")) << again.output;
    const auto later = *local.server->player(PLAYER);
    EXPECT_EQ(later.fvmoney, after.fvmoney) << "credited once";
    EXPECT_EQ(later.items.at("ITEM_KINAKO"), after.items.at("ITEM_KINAKO"));
    const auto shownRead = picture("mail-list.png", "mail-list-after-restart.png");
    picture("mail-detail.png", "mail-detail-after-restart.png");
    EXPECT_EQ(newLabelRed(shownRead), 0) << "shown read after the restart";
}

}  // namespace
