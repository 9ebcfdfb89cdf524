// The mail box over the sample system group and the local game server: the inbox in key order as
// text, the ages of the rows, the cut subjects, the new look and its blinking, a present received
// once (the row read, the detail, then the pale "already received" line), a full item box (the
// detail, then its message, the row still new), a refused and a failed call, the read look kept
// by a row scrolled away and back, and the back roads to the map and the title's area select.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>

#include "assets/AssetProvider.h"
#include "assets/SystemAssets.h"
#include "core/AppInfo.h"
#include "core/ApplicationInitializer.h"
#include "core/MasterViewport.h"
#include "core/Terminal.h"
#include "data/UserData.h"
#include "locales/Locales.h"
#include "net/RemoteRequest.h"
#include "net/URLDefines.h"
#include "platform/crypto/Uuid.h"
#include "platform/display/DisplayEvents.h"
#include "platform/display/Image.h"
#include "platform/display/TextField.h"
#include "platform/files/Settings.h"
#include "platform/http/HttpClient.h"
#include "scene/MailBoxScene.h"
#include "scene/MailListCellController.h"
#include "scene/MailListTableController.h"
#include "scene/StageSelectScene.h"
#include "server/player/PlayerDatabase.h"
#include "stage/StageTree.h"
#include "support/LogRecorder.h"
#include "support/TestSupport.h"
#include "support/e2e/LocalPlay.h"
#include "support/frame/TreeOnlyGraphics.h"
#include "support/kit/SampleSystemGroup.h"
#include "support/kit/Snapshot.h"
#include "support/kit/TouchStage.h"
#include "ui/controll/ImageButton.h"
#include "ui/controll/SpriteButton.h"
#include "ui/design/DesignedSprite.h"
#include "ui/window/PopupWindow.h"
#include "utils/encryptPostData.h"

using namespace rabbit;
using Json = nlohmann::json;

namespace {

// The asset folder below the content directory fixed at build time; the local game server is
// started on it.
const std::filesystem::path kContent = std::filesystem::path(RABBIT_CONTENT_DIR) / AssetProvider::ASSETS_PATH;

// Adds to the kit's own assets the mail and HUD sheets and the stage tree, which the fixture's
// constructor reads out of the system group.
std::vector<std::string> mailAssets() {
    auto ids = testsupport::SampleSystemGroup::kitAssets();
    for (const char* id : {"SHEET_MAIL", "SHEET_HUD", "STAGE_TREE"}) ids.push_back(id);
    return ids;
}

// The local "YYYY-MM-DD hh:mm:ss" of a time.
std::string localText(std::int64_t at) {
    // Formatted in the machine's own time zone, so the ages expected from these texts do not
    // depend on where the tests run. The result is 19 characters, which fits the buffer with its
    // terminator.
    const std::time_t t = static_cast<std::time_t>(at);
    std::tm local{};
    localtime_r(&t, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

// Joins a frame fixture, sample assets and a local game server, with one player already signed up.
// A test usually puts mails on the server, calls open(), then works through read(), dialog() and
// closeDialog(), and asks said() what was logged. Mails must be put before open(), since the box
// lists what the inbox call returned.
class MailBoxSceneTest : public ::testing::Test {
protected:
    MailBoxSceneTest() {
        ApplicationInitializer::reset();
        // Both settings have to be in place before signedUp() at the end of this constructor sends
        // the first request.
        platform::Settings::set("GAME_SERVER_ORIGIN", local.server->origin());
        platform::Settings::set("STORAGE_DIR", (frame->storage.path()).string());
        // Hands over a plain pointer to a member, which is why the destructor takes it back before
        // the members are destroyed.
        RemoteRequest::setHttpClient(&client);
        // The pointer from getJSON() is dereferenced unchecked, so STAGE_TREE must be among the
        // ids given to the asset group.
        StageTree::init(*SystemAssets::assets->getJSON(SystemAssets::STAGE_TREE));
        // The program's own first scene goes before the loop runs: it would look for its server.
        AbstractScene::shutdown();
        user = signedUp();
    }
    ~MailBoxSceneTest() override {
        // This body runs before the members are destroyed, so the scene, the HTTP client pointer
        // and the static state are released while the frame and the server still exist.
        AbstractScene::shutdown();
        RemoteRequest::setHttpClient(nullptr);
        ApplicationInitializer::reset();
        StageTree::reset();
    }

    // A player signed up on the local server and loaded, as the title leaves it.
    std::shared_ptr<UserData> signedUp() {
        auto user = std::make_shared<UserData>();
        // A fresh uuid makes a new player for each test, so mails and items start from the sign-up
        // state.
        const std::string uuid = platform::Uuid::v4();
        auto answer = settle(RemoteRequest::getAPI(URLDefines::SIGNUP(), {{"uuid", encryptPostData(uuid, AppInfo::API_SECRET_KEY())},
                                                                          {"device_name", "test"},
                                                                          {"graphics_name", "gl"},
                                                                          {"os_version", "1"}}));
        // The identity from the sign-up answer is stored first, and player_load() then follows
        // with the record already naming its player.
        user->setUuid(uuid);
        user->setUserID(answer.value("user_id", ""));
        user->setSystem(answer.value("system", ""));
        settle(user->player_load());
        return user;
    }
    // Runs the loop until the promise is settled. A rejection fails the test with its message but
    // does not stop it: the caller gets a null Json and carries on.
    Json settle(const platform::Promise<Json>& p) {
        frame->loop.advanceWhenIdleUntil([&] { return !p.isPending(); });
        EXPECT_TRUE(p.isFulfilled()) << (p.isRejected() ? p.error().message() : "pending");
        return p.isFulfilled() ? p.value() : Json();
    }
    // Sends a mail to the signed-up player and returns its id. The age is in seconds, so 125 means
    // two minutes ago. The message is the subject plus a fixed ending, which the checks on the
    // logged text below rely on.
    std::string put(const std::string& subject, int rubies = 0, std::map<std::string, int> items = {}, double ago = 0) {
        rabbitserver::MailOrder order;
        order.userID = *user->userID();
        order.subject = subject;
        order.message = subject + "のおしらせです。";
        order.rubies = rubies;
        order.items = std::move(items);
        order.sentAgo = ago;
        return local.server->putMail(order);
    }

    // Opens the box as if coming from the map at AREA1, A1_S02 unless told otherwise, and waits
    // for it to unlock. The log is cleared first, so said() then speaks of this opening. The
    // result is null if another scene is current, hence the checks in the tests.
    MailBoxScene* open(std::optional<MailPrevSceneStatus> from = std::nullopt) {
        log.clear();
        AbstractScene::launch(std::make_unique<MailBoxScene>(
            user, from.value_or(MailPrevSceneStatus(MailPrevSceneStatus::SCENE_STAGE_SELECT, MailPrevSceneStatus::Option{"AREA1", "A1_S02"}))));
        until([&] { return box() && !box()->isLocked(); });
        // The rows are built by the list's first update after the lock.
        frame->loop.advanceFrames(2);
        return box();
    }
    // Null while a scene of another type is current, so waiting code tests the pointer before
    // asking for the lock.
    MailBoxScene* box() const { return dynamic_cast<MailBoxScene*>(AbstractScene::current()); }
    bool until(const std::function<bool()>& pred, int frameLimit = 3000) { return frame->until(pred, frameLimit); }
    void tapIn(platform::DisplayTree& root, const platform::DisplayObject& object) { testsupport::TouchStage::tapIn(root, object); }
    // Needs an open box with a list: after a failed inbox call the table controller is null and
    // this must not be called.
    MailListCellController* row(const std::string& mailId) const { return box()->tableController()->cellOf(mailId); }
    // Taps the read button of the mail's row (shown at the top of the list).
    void read(const std::string& mailId) {
        log.clear();
        auto* cell = row(mailId);
        ASSERT_NE(cell, nullptr);
        // A cell exists for a mail even when its row is scrolled away; what is missing then is the
        // column with the button.
        ASSERT_NE(cell->column(), nullptr) << "the row is shown";
        // The list is tapped through the background root, whereas dialogs and the back button are
        // tapped through the foreground root.
        tapIn(*frame->graphics.background, *cell->column()->button("buttonRead"));
    }
    // The open dialog once it has dropped in, or null.
    std::shared_ptr<PopupWindow> dialog() {
        std::shared_ptr<PopupWindow> open;
        // Windows that are closing or still moving are passed over. That lets a test close one
        // dialog and call this again for the one that follows, without getting the old one back.
        // With several candidates the last child wins.
        until([&] {
            for (const auto& c : MasterViewport::windowLayer->children())
                if (auto w = std::dynamic_pointer_cast<PopupWindow>(c); w && !w->isClosing() && !w->currentTween().isActive()) open = w;
            return open != nullptr;
        });
        return open;
    }
    void closeDialog() {
        auto w = dialog();
        ASSERT_NE(w, nullptr);
        tapIn(*frame->graphics.foreground, *w->getLayout()->button("buttonOK"));
        // Waits for the window to leave its layer and then for the box to unlock, so that a
        // following tap meets neither the old dialog nor a locked screen.
        until([&] { return !w->parent(); });
        until([&] { return box() && !box()->isLocked(); });
    }
    // Looks for the fragment anywhere in the lines logged since the last clear; open() and read()
    // both clear, so a match cannot come from an earlier step.
    bool said(const std::string& fragment) const {
        for (const auto& t : log.texts())
            if (t.find(fragment) != std::string::npos) return true;
        return false;
    }
    // Takes the background and foreground roots into one picture and fails if any placeholder
    // pixel is left, which would mean an asset id is absent from mailAssets().
    platform::BitmapData shot(const std::string& name) {
        frame->loop.advance(500);
        auto& g = frame->graphics;
        auto picture = snapshot.take({g.bgRoot.get(), g.fgRoot.get()}, name);
        EXPECT_EQ(testsupport::Snapshot::placeholderPixels(picture), 0) << name << ": every picture is there";
        return picture;
    }
    std::size_t sent(const std::string& path) const {
        std::size_t n = 0;
        // The comparison adds 1 for a match and 0 otherwise; the path must match exactly, written
        // without a leading slash.
        for (const auto& r : local.server->requests()) n += r.path == path;
        return n;
    }

    // The area equals the 357 by 640 size of the frame below; change both together.
    testsupport::Snapshot snapshot{platform::Rectangle(0, 0, 357, 640), 1};
    std::unique_ptr<testsupport::FrameFixture> frame = std::make_unique<testsupport::FrameFixture>(357, 640);
    testsupport::SampleSystemGroup group{mailAssets()};
    testsupport::LocalPlay local{kContent};
    // Members are built in the order they are declared. The client takes the loop from frame and
    // the certificate file from local, so it has to stand after both, and it is destroyed before
    // them.
    platform::HttpClient client{frame->loop, platform::HttpClient::Options{.caFile = local.server->caFile()}};
    testsupport::LogRecorder log;
    std::shared_ptr<UserData> user;
};

}  // namespace

TEST(MailBoxRules, TheInboxIsListedByKeyAsTextAndLeavesOutWhatIsNoMail) {
    struct Case {
        const char* name;
        Json answer;
        std::vector<std::string> subjects;
    };
    // Nested braces become a JSON object when each element is a pair starting with a string. The
    // empty object and the list therefore have to be spelled out with Json::object() and
    // Json::array().
    const std::vector<Case> cases = {
        {"keys 9, 10 and 11", {{"mail_list", {{"9", {{"subject", "nine"}}}, {"10", {{"subject", "ten"}}}, {"11", {{"subject", "eleven"}}}}}},
         {"ten", "eleven", "nine"}},
        {"no mail_list", {{"result_code", 0}}, {}},
        {"an empty one", {{"mail_list", Json::object()}}, {}},
        {"a list that is no record", {{"mail_list", Json::array({{{"subject", "x"}}})}}, {}},
        {"entries that are no mail", {{"mail_list", {{"1", "text"}, {"2", {{"subject", "two"}}}, {"3", nullptr}}}}, {"two"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> subjects;
        // Keys compare character by character: "10" and "11" start with '1' and come before "9",
        // which gives ten, eleven, nine. Text and null entries are skipped without ending the
        // list.
        for (const auto& m : MailBoxScene::mailsOf(c.answer)) subjects.push_back(m.value("subject", ""));
        EXPECT_EQ(subjects, c.subjects);
    }
}

TEST(MailBoxRules, ARefusalSaysItsMessageOrElseThatTheCallFailedWithItsCode) {
    // The frame and the asset group come first because the expected values in the table are read
    // from the sample texts.
    testsupport::FrameFixture frame(357, 640);
    testsupport::SampleSystemGroup group{mailAssets()};
    struct Case {
        const char* name;
        Json answer;
        std::string says;
    };
    // A message counts only if it is a text that is not empty; otherwise the general failure text
    // is used with the result code, or with -1 when the answer has none.
    const std::vector<Case> cases = {
        {"its message", {{"result_code", 9003}, {"result_message", "このメールはありません"}}, "このメールはありません"},
        {"an empty message", {{"result_code", 9003}, {"result_message", ""}}, Locales::text("connect_failure", 9003)},
        {"no code and no message", Json::object(), Locales::text("connect_failure", -1)},
        {"a message that is no text", {{"result_code", 5}, {"result_message", nullptr}}, Locales::text("connect_failure", 5)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MailBoxScene::messageOf(c.answer), c.says);
    }
    // The table compares texts made by the same function, so it could not tell if the code were
    // dropped from them; this line does.
    EXPECT_NE(Locales::text("connect_failure", 5).find("5"), std::string::npos) << "the code is in the text";
}

TEST(MailBoxRules, AMailsAgeIsItsWholeDaysHoursOrMinutesElseJustNow) {
    testsupport::FrameFixture frame(357, 640);
    testsupport::SampleSystemGroup group{mailAssets()};
    // The present moment is passed to ageText(), so a fixed value keeps the cases independent of
    // the clock.
    const std::int64_t now = 1'767'000'000;
    const std::string days = Locales::text("mail_ts_0"), hours = Locales::text("mail_ts_1"), minutes = Locales::text("mail_ts_2"),
                      justNow = Locales::text("mail_ts_3");
    // If the texts were not loaded, both sides of the comparisons could agree on bare keys; this
    // stops the test before that.
    ASSERT_NE(days, "mail_ts_0") << "the sample texts are loaded";
    struct Case {
        const char* name;
        std::string datetime;
        std::string shown;
    };
    // The largest unit that fits is used and rounded down: 86399 seconds are 23 hours, 61 seconds
    // are 1 minute, and anything under 60 or in the future is just now. In the case with blanks,
    // position 10 is the gap after the ten characters of the date. A text without a time gives an
    // empty string.
    const std::vector<Case> cases = {
        {"a day", localText(now - 86400), "1" + days},
        {"just under a day", localText(now - 86399), "23" + hours},
        {"twelve days", localText(now - 12 * 86400 - 5), "12" + days},
        {"an hour", localText(now - 3600), "1" + hours},
        {"a minute and a second", localText(now - 61), "1" + minutes},
        {"59 seconds", localText(now - 59), justNow},
        {"a time after now", localText(now + 500), justNow},
        {"anything around the numbers, and several blanks", "at " + localText(now - 7200).replace(10, 1, "   ") + " JST", "2" + hours},
        {"no time", "yesterday", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MailListCellController::ageText(c.datetime, now), c.shown) << c.datetime;
    }
}

TEST(MailBoxRules, ATextPastItsFieldEndsInTwoDotsAndAShortOneIsKept) {
    testsupport::FrameFixture frame(357, 640);
    platform::TextField shortField(200, 40);
    shortField.setFontSize(30);
    MailListCellController::fitText(shortField, "short");
    EXPECT_EQ(shortField.text(), "short");
    platform::TextField field(200, 40);
    field.setFontSize(30);
    // Each of these characters takes three bytes in UTF-8, which the byte arithmetic at the end of
    // the test depends on.
    const std::string longText = "とてもながいおしらせのけんめいです";
    MailListCellController::fitText(field, longText);
    const std::string shown = field.text();
    ASSERT_GE(shown.size(), 2u);
    EXPECT_EQ(shown.substr(shown.size() - 2), "..");
    const std::string kept = shown.substr(0, shown.size() - 2);
    // With a start position of 0, rfind() can match only at the beginning, so this tests that the
    // kept part is a prefix, not cut inside or reordered.
    EXPECT_EQ(longText.rfind(kept, 0), 0u) << "the start of the text: " << shown;
    EXPECT_LT(kept.size(), longText.size());
    // Two characters fewer than the first that did not fit.
    platform::TextField again(200, 40);
    // Font, size and automatic sizing are set by hand so that the field grows with its text and
    // fieldWidth() measures it against the 200 of the original field.
    again.setFontSize(30);
    again.setFont(MailListCellController::FONT);
    again.setAutoSize(platform::TextField::AUTO_SIZE_BOTH);
    // With n characters kept, n + 2 must overflow and n + 1 must still fit. The sizes are in
    // bytes, hence 3 * 2 for two characters and 3 for one.
    again.setText(longText.substr(0, kept.size() + 3 * 2));
    EXPECT_GT(again.fieldWidth(), 200) << "the text that overflowed was two characters longer";
    again.setText(longText.substr(0, kept.size() + 3));
    EXPECT_LE(again.fieldWidth(), 200) << "and one character fewer still fitted";
}

TEST_F(MailBoxSceneTest, ANewPlayersBoxShowsTheWelcomeMailNewAndBlinking) {
    auto* s = open();
    ASSERT_NE(s, nullptr);
    ASSERT_NE(s->tableController(), nullptr);
    // Signing up alone leaves one mail in the box, which the other tests have to count in.
    ASSERT_EQ(s->mailList().size(), 1u);
    EXPECT_EQ(s->tableController()->emptyText(), nullptr);
    auto* cell = row(s->mailList()[0]["mail_id"]);
    ASSERT_NE(cell, nullptr);
    ASSERT_NE(cell->column(), nullptr);
    EXPECT_EQ(cell->column()->textField("textTime")->text(), Locales::text("mail_ts_3"));
    EXPECT_EQ(cell->column()->textField("textSubject")->text(), "ようこそ");
    for (const char* part : {"newLabel", "newLabelHighlight", "newMarkBadge"}) EXPECT_TRUE(cell->column()->part(part)->visible()) << part;
    // The highlight blinks with the row's update: up in a second, down in the next.
    auto highlight = cell->column()->part("newLabelHighlight");
    // Thirty frames are half a second, so the alpha is read near 0.5, 1 and 0.5 again. The frames
    // already run by open() shift the phase a little: two frames of sixty are about 0.03, which
    // the tolerances allow for.
    frame->loop.advanceFrames(30);
    const double half = highlight->alpha();
    frame->loop.advanceFrames(30);
    const double up = highlight->alpha();
    frame->loop.advanceFrames(30);
    EXPECT_NEAR(half, 0.5, 0.1);
    EXPECT_NEAR(up, 1, 0.05);
    EXPECT_NEAR(highlight->alpha(), 0.5, 0.1);
    EXPECT_EQ(sent("api/mail/inbox"), 1u);
    shot("mailbox-welcome.png");
}

TEST_F(MailBoxSceneTest, AnEmptyBoxSaysSoAndTheBackKeyLeavesForTheMapItCameFrom) {
    {
        // The server keeps every mail: the box is emptied in its file.
        rabbitserver::PlayerDatabase db(local.work / "server" / "players.sqlite");
        // Loads the player, copies the record and saves the difference between the two, all in one
        // transaction. It must happen before open(), as the scene then reads the inbox from the
        // server.
        db.transaction([&] {
            const auto before = *db.load(*user->userID());
            auto after = before;
            after.mails.clear();
            db.saveChanges(before, after);
        });
    }
    auto* s = open();
    ASSERT_NE(s, nullptr);
    ASSERT_NE(s->tableController(), nullptr);
    EXPECT_TRUE(s->mailList().empty());
    EXPECT_TRUE(s->tableController()->getCells().empty());
    const auto& empty = s->tableController()->emptyText();
    ASSERT_NE(empty, nullptr);
    const AppInfo::View v = AppInfo::view();
    const auto bounds = empty->getBounds(s->tableController()->getView().get());
    // The text is centred across the view and sits 170 above its middle, measured in the
    // coordinates of the table's own view.
    EXPECT_NEAR(bounds.x + bounds.width / 2, v.left() + v.width / 2, 1);
    EXPECT_NEAR(bounds.y + bounds.height / 2, v.top() + v.height / 2 - 170, 1);
    shot("mailbox-empty.png");

    frame->loop.notifyBackKey();
    // Leaving is given 30 frames instead of the usual 3000, so a back key that does nothing fails
    // quickly at the assertion below.
    until([] { return dynamic_cast<StageSelectScene*>(AbstractScene::current()) != nullptr; }, 30);
    auto* map = dynamic_cast<StageSelectScene*>(AbstractScene::current());
    ASSERT_NE(map, nullptr);
    // The area and node are the ones open() passed in by default, carried through the box and back
    // to the map.
    EXPECT_EQ(map->start().areaId, "AREA1");
    EXPECT_EQ(map->start().nodeId, "A1_S02");
}

TEST_F(MailBoxSceneTest, APresentIsReceivedOnceTheRowTurnsReadAndAFullItemBoxKeepsItsMailNew) {
    // Six weekly mails, from twelve down to seven weeks old, make the list long enough to scroll
    // its top row out of view later on.
    for (int week = 12; week >= 7; --week) put("しゅうかんニュース" + std::to_string(week), 0, {}, week * 7 * 86400);
    // The player already holds 3 of this item, as checked further down, and 99 more do not fit.
    // The extra 60 seconds keep the age at three whole days while the test runs.
    const std::string full = put("アイスもち99こ", 0, {{"ITEM_ICE", 99}}, 3 * 86400 + 60);
    const std::string note = put("メンテナンスのおしらせ", 0, {}, 5 * 3600 + 10);
    const std::string rubies = put("おとしだまのルビーをプレゼントします", 10, {}, 125);
    auto* s = open();
    ASSERT_NE(s, nullptr);
    // Six weekly mails, the three put after them and the welcome mail from the sign-up.
    ASSERT_EQ(s->mailList().size(), 10u);
    // The mail put last leads the list, even though at 125 seconds old it is dated before the
    // welcome mail.
    EXPECT_EQ(s->mailList()[0]["mail_id"], rubies) << "the newest first";
    // Reads a text from a row's column, so the row must be in view when this is called.
    auto text = [&](const std::string& id, const char* field) { return row(id)->column()->textField(field)->text(); };
    EXPECT_EQ(text(rubies, "textTime"), "2" + Locales::text("mail_ts_2"));
    EXPECT_EQ(text(note, "textTime"), "5" + Locales::text("mail_ts_1"));
    EXPECT_EQ(text(full, "textTime"), "3" + Locales::text("mail_ts_0"));
    const std::string subject = text(rubies, "textSubject");
    EXPECT_EQ(subject.substr(subject.size() - 2), "..") << "a long subject is cut: " << subject;
    shot("mailbox-full.png");

    // The present: handed over, the row read, the detail with the text.
    const auto free = user->freeToken();
    read(rubies);
    auto detail = dialog();
    ASSERT_NE(detail, nullptr);
    EXPECT_TRUE(said("shows: おとしだまのルビーをプレゼントします / おとしだまのルビーをプレゼントしますのおしらせです。"));
    EXPECT_FALSE(said(Locales::text("mail_already_received")));
    EXPECT_EQ(detail->getLayout()->componentName(), PopupWindow::CONFIRM_LARGE);
    EXPECT_FALSE(detail->getLayout()->part("buttonClose")->visible()) << "closed by its button only";
    EXPECT_EQ(user->freeToken(), free + 10);
    // The key may or may not be reported as handled; what must not happen is that the detail is
    // gone afterwards.
    EXPECT_FALSE(frame->loop.notifyBackKey() && !detail->parent()) << "the back key leaves the detail open";
    EXPECT_NE(detail->parent(), nullptr);
    shot("mailbox-detail.png");
    closeDialog();
    auto* cell = row(rubies);
    EXPECT_TRUE(cell->isRead());
    for (const char* part : {"newLabel", "newLabelHighlight", "newMarkBadge"}) EXPECT_FALSE(cell->column()->part(part)->visible()) << part;
    EXPECT_DOUBLE_EQ(cell->iconImage()->alpha(), 0.8);
    EXPECT_EQ(cell->iconImage()->color(), 0x404040u);
    EXPECT_DOUBLE_EQ(cell->column()->part("textSubject")->alpha(), 0.6);

    // Again: nothing more, and the pale line says it was received.
    read(rubies);
    ASSERT_NE(dialog(), nullptr);
    EXPECT_TRUE(said(" / " + Locales::text("mail_already_received")));
    // Still 10 above the start and not 20, so reading the mail again pays nothing.
    EXPECT_EQ(user->freeToken(), free + 10);
    const auto content = dialog()->contents();
    ASSERT_NE(content, nullptr);
    shot("mailbox-already-received.png");
    closeDialog();

    // A full item box: the detail without that line, then its message; the row stays new.
    read(full);
    ASSERT_NE(dialog(), nullptr);
    EXPECT_TRUE(said("shows: アイスもち99こ / アイスもち99このおしらせです。"));
    EXPECT_FALSE(said(Locales::text("mail_already_received")));
    closeDialog();
    // Closing the detail brings up a second dialog with the reason, so this call returns a
    // different window from the one just closed.
    ASSERT_NE(dialog(), nullptr);
    EXPECT_TRUE(said("says: " + Locales::text("mail_item_full")));
    shot("mailbox-item-full.png");
    closeDialog();
    EXPECT_FALSE(row(full)->isRead());
    EXPECT_TRUE(row(full)->column()->part("newLabel")->visible());
    // Asked of the server's own record, not the client's copy: the count is still 3, with no part
    // of the 99 added.
    EXPECT_EQ(local.server->player(*user->userID())->items.at("ITEM_ICE"), 3) << "nothing was handed over";
    EXPECT_TRUE(user->hasUnreadMail());

    // A row scrolled away and back keeps its read look: it lives in the mail record.
    s->tableController()->setScrollOffset(-10000);
    frame->loop.advanceFrames(2);
    EXPECT_EQ(row(rubies)->column(), nullptr) << "scrolled out of view";
    s->tableController()->setScrollOffset(0);
    frame->loop.advanceFrames(2);
    ASSERT_NE(row(rubies)->column(), nullptr);
    EXPECT_FALSE(row(rubies)->column()->part("newLabel")->visible());
    EXPECT_DOUBLE_EQ(row(rubies)->iconImage()->alpha(), 0.8);
}

TEST_F(MailBoxSceneTest, ARefusedOrFailedCallSaysWhyAndTheScreenCanStillBeLeft) {
    auto* s = open();
    ASSERT_NE(s, nullptr);
    // A mail the server does not know: its message.
    log.clear();
    // Called directly with a made-up record, since a mail the server does not know has no row to
    // tap.
    s->receive({{"mail_id", "404"}, {"subject", "lost"}});
    ASSERT_NE(dialog(), nullptr);
    EXPECT_TRUE(said("says: このメールはありません"));
    closeDialog();
    // A request that fails: "connect_failure" with the error's code, the row as it was.
    const std::string welcome = s->mailList()[0]["mail_id"];
    // The fault hits the next request, so it is set immediately before the tap that sends it.
    local.server->breakNext(rabbitserver::GameProtocol::Fault::Close);
    read(welcome);
    ASSERT_NE(dialog(), nullptr);
    const std::string failure = Locales::text("connect_failure", 0);
    // Compares up to the first line break of the failure text; without a break, find() gives npos
    // and the whole text is used.
    EXPECT_TRUE(said("says: " + failure.substr(0, failure.find('\n'))));
    closeDialog();
    EXPECT_FALSE(row(welcome)->isRead());

    // An inbox that fails: the message, no list, and the back button still leads out.
    local.server->breakNext(rabbitserver::GameProtocol::Fault::Close);
    // The pointer is assigned anew because this launch replaces the scene it pointed to. AREA2
    // differs from the default origin, so the last check shows that this opening's origin was
    // used.
    s = open(MailPrevSceneStatus(MailPrevSceneStatus::SCENE_STAGE_SELECT, MailPrevSceneStatus::Option{"AREA2", "A2_S01"}));
    ASSERT_NE(dialog(), nullptr);
    EXPECT_TRUE(said("says: " + failure.substr(0, failure.find('\n'))));
    closeDialog();
    until([&] { return !box()->isLocked(); });
    // A null controller means no list was built at all, unlike the empty box, which has a
    // controller without cells.
    EXPECT_EQ(box()->tableController(), nullptr);
    tapIn(*frame->graphics.foreground, *box()->backButton());
    until([] { return dynamic_cast<StageSelectScene*>(AbstractScene::current()) != nullptr; }, 30);
    auto* map = dynamic_cast<StageSelectScene*>(AbstractScene::current());
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->start().areaId, "AREA2");
}
