// The takeover screens over the sample system and title groups and the local game server: a code
// published on one device and taken over on another (each with its own records folder), a
// refused code that keeps its digits, the back roads to the title and to the settings, the
// disabled takeover after a user authorisation error, and the expiry shown in local time.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "assets/AssetProvider.h"
#include "assets/SystemAssets.h"
#include "assets/TitleAssets.h"
#include "core/ApplicationInitializer.h"
#include "core/MasterViewport.h"
#include "core/Terminal.h"
#include "data/UserData.h"
#include "locales/Locales.h"
#include "mig/TakeoverTransaction.h"
#include "net/RemoteRequest.h"
#include "platform/display/DisplayEvents.h"
#include "platform/files/Settings.h"
#include "platform/http/HttpClient.h"
#include "google/GoogleRequest.h"
#include "platform/display/TextField.h"
#include "scene/BootScene.h"
#include "scene/MigrationCandidateScene.h"
#include "scene/MigrationDataConfirmScene.h"
#include "scene/MigrationGoogleScene.h"
#include "scene/MigrationListCellController.h"
#include "scene/MigrationListTableController.h"
#include "scene/MigrationCompleteScene.h"
#include "scene/MigrationInputIDScene.h"
#include "scene/MigrationPublishIDDoneScene.h"
#include "scene/MigrationPublishIDScene.h"
#include "scene/MigrationScene.h"
#include "scene/MigrationServiceScene.h"
#include "scene/MigrationServiceSelectScene.h"
#include "scene/MigrationTwitterScene.h"
#include "twitter/TwitterRequest.h"
#include "scene/TakeoverSteps.h"
#include "scene/TitleScene.h"
#include "support/LogRecorder.h"
#include "support/TestSupport.h"
#include "support/e2e/LocalPlay.h"
#include "support/frame/TreeOnlyGraphics.h"
#include "support/kit/SampleSystemGroup.h"
#include "support/kit/SampleTitleGroup.h"
#include "support/kit/Snapshot.h"
#include "support/kit/TouchStage.h"
#include "support/signin/LinkSchemeRoute.h"
#include "support/signin/ScriptedBrowser.h"
#include "support/title/TitleRabbitTimeline.h"
#include "ui/controll/ImageButton.h"
#include "ui/controll/SpriteButton.h"
#include "ui/window/UIWindow.h"

using namespace rabbit;

namespace {

const std::filesystem::path kContent = std::filesystem::path(RABBIT_CONTENT_DIR) / AssetProvider::ASSETS_PATH;

class MigrationScenesTest : public ::testing::Test {
protected:
    MigrationScenesTest() {
        ApplicationInitializer::reset();
        platform::Settings::set("GAME_SERVER_ORIGIN", local.server->origin());
        RemoteRequest::setHttpClient(&client);
        SystemAssets::assets->addTimeline(TitleAssets::TITLE_ANIMATION, testsupport::TitleRabbitTimeline().build());
    }
    ~MigrationScenesTest() override {
        AbstractScene::shutdown();
        RemoteRequest::setHttpClient(nullptr);
        ApplicationInitializer::reset();
    }

    // A device: its own records folder, read as the boot reads them.
    std::shared_ptr<UserData> device(const std::string& name) {
        useDevice(name);
        auto user = std::make_shared<UserData>();
        user->initializeEncryptedStorage();
        user->initializeDeviceStorage();
        return user;
    }
    void useDevice(const std::string& name) {
        const auto dir = frame->storage.path() / name;
        std::filesystem::create_directories(dir);
        platform::Settings::set("STORAGE_DIR", dir.string());
    }

    template <class S> S* scene() const { return dynamic_cast<S*>(AbstractScene::current()); }
    template <class S> S* reach(int frameLimit = 3000) {
        until([&] { return scene<S>() != nullptr && !scene<S>()->isLocked(); }, frameLimit);
        return scene<S>();
    }
    bool until(const std::function<bool()>& pred, int frameLimit = 3000) { return frame->until(pred, frameLimit); }
    // A tap on a screen's own part (the background tree) or on a dialog (the foreground tree).
    void tapIn(platform::DisplayTree& root, const platform::DisplayObject& object) { testsupport::TouchStage::tapIn(root, object); }
    void tap(MigrationScreen& s, const std::string& button) { tapIn(*frame->graphics.background, *s.layout()->button(button)); }
    // The open dialog's text, once it has dropped in; empty when none came.
    std::string dialogText() {
        std::shared_ptr<UIWindow> open;
        until([&] {
            for (const auto& c : MasterViewport::windowLayer->children())
                if (auto w = std::dynamic_pointer_cast<UIWindow>(c); w && !w->currentTween().isActive()) open = w;
            return open != nullptr;
        });
        if (!open) return "";
        std::string text;
        for (const auto& t : log.texts())
            if (auto at = t.find("] says: "); at != std::string::npos) text = t.substr(at + 8);
        return text;
    }
    void closeDialog() {
        for (const auto& c : MasterViewport::windowLayer->children())
            if (auto w = std::dynamic_pointer_cast<UIWindow>(c))
                if (auto b = std::dynamic_pointer_cast<SpriteButton>(w->getLayout()->getChildByName("buttonOK")))
                    tapIn(*frame->graphics.foreground, *b);
    }
    platform::BitmapData shot(const std::string& name) {
        seconds(1);
        auto& g = frame->graphics;
        auto picture = snapshot.take({g.bgRoot.get(), g.fgRoot.get()}, name);
        EXPECT_EQ(testsupport::Snapshot::placeholderPixels(picture), 0) << name << ": every picture is there";
        return picture;
    }
    void seconds(double s) { frame->loop.advance(s * 1000); }
    std::size_t sent(const std::string& path) const {
        std::size_t n = 0;
        for (const auto& r : local.server->requests())
            if (r.path == path) ++n;
        return n;
    }

    // Publishes a code on `user`'s device from the menu opened from the title; the code shown.
    std::string publish(std::shared_ptr<UserData> user) {
        AbstractScene::launch(std::make_unique<MigrationScene>(user, MigrationScene::FROM_TITLE));
        auto* menu = reach<MigrationScene>();
        EXPECT_NE(menu, nullptr);
        if (!menu) return "";
        tap(*menu, "buttonPublish");
        auto* ask = reach<MigrationPublishIDScene>();
        EXPECT_NE(ask, nullptr);
        if (!ask) return "";
        tap(*ask, "buttonOK");
        auto* done = reach<MigrationPublishIDDoneScene>();
        EXPECT_NE(done, nullptr) << dialogText();
        return done ? done->relationCode() : "";
    }
    // Types `digits` into the code screen's field and taps YES.
    void typeAndTakeOver(MigrationInputIDScene& s, const std::string& digits) {
        log.clear();
        s.codeField()->setText("");
        s.codeField()->insertText(digits);
        tap(s, "buttonYES");
    }

    testsupport::Snapshot snapshot{platform::Rectangle(0, 0, 357, 640), 1};
    std::unique_ptr<testsupport::FrameFixture> frame = std::make_unique<testsupport::FrameFixture>(357, 640);
    testsupport::SampleSystemGroup group;
    testsupport::SampleTitleGroup titleGroup;
    testsupport::LocalPlay local{kContent};
    platform::HttpClient client{frame->loop, platform::HttpClient::Options{.caFile = local.server->caFile()}};
    testsupport::LogRecorder log;
};

// Device A, never signed up, publishes a code (signing up first); device B, signed up on its own,
// types a wrong code (refused: the message, then the field again with the digits), then A's code:
// the account moves to B, B's records name A's account, and OK boots again. The code works once.
TEST_F(MigrationScenesTest, ACodePublishedOnOneDeviceMovesItsAccountToAnotherOnce) {
    auto a = device("a");
    ASSERT_FALSE(a->userID());
    const std::string code = publish(a);
    ASSERT_EQ(code.size(), 9u) << code;
    EXPECT_EQ(code.find_first_not_of("0123456789"), std::string::npos) << code;
    EXPECT_EQ(sent("api/game/signup"), 1u) << "a device without a user id signs up first";
    ASSERT_TRUE(a->userID());
    const std::string accountA = *a->userID();
    auto done = shot("takeover-code-published.png");
    ASSERT_NE(scene<MigrationPublishIDDoneScene>()->codeImage(), nullptr);
    EXPECT_GT(scene<MigrationPublishIDDoneScene>()->codeImage()->width(), 100) << "the code is drawn";

    // A publish for a device that has its id sends no second sign-up.
    publish(a);
    EXPECT_EQ(sent("api/game/signup"), 1u);
    const std::string latest = scene<MigrationPublishIDDoneScene>()->relationCode();
    AbstractScene::shutdown();

    auto b = device("b");
    AbstractScene::launch(std::make_unique<MigrationServiceSelectScene>(b));
    auto* select = reach<MigrationServiceSelectScene>();
    ASSERT_NE(select, nullptr);
    shot("takeover-roads.png");
    tap(*select, "buttonCode");
    auto* input = reach<MigrationInputIDScene>();
    ASSERT_NE(input, nullptr);
    EXPECT_FALSE(input->layout()->button("buttonYES")->enabled()) << "YES waits for a digit";
    input->codeField()->insertText("12ab3456789012");
    EXPECT_EQ(input->codeField()->text(), "123456789") << "digits only, nine at most";
    EXPECT_TRUE(input->layout()->button("buttonYES")->enabled());
    shot("takeover-code-typed.png");

    // The first, now replaced code is refused; the digits stay for the player to correct.
    typeAndTakeOver(*input, code == latest ? "000000001" : code);
    const std::string refusal = dialogText();
    EXPECT_FALSE(refusal.empty()) << "the server's message is shown";
    shot("takeover-code-refused.png");
    closeDialog();
    ASSERT_TRUE(until([&] { return scene<MigrationInputIDScene>() && !scene<MigrationInputIDScene>()->isLocked(); }));
    EXPECT_TRUE(input->codeField()->visible());
    EXPECT_EQ(input->codeField()->text(), code == latest ? "000000001" : code);
    EXPECT_FALSE(TakeoverTransaction::isPending(*b));
    ASSERT_TRUE(b->userID()) << "the code road signed B up first";
    const std::string accountB = *b->userID();
    EXPECT_NE(accountB, accountA);

    typeAndTakeOver(*input, latest);
    auto* complete = reach<MigrationCompleteScene>();
    ASSERT_NE(complete, nullptr) << dialogText();
    EXPECT_EQ(b->userID(), accountA);
    shot("takeover-complete.png");
    // What the next boot reads on B: A's account, nothing pending.
    auto reread = device("b");
    EXPECT_EQ(reread->userID(), accountA);
    EXPECT_FALSE(TakeoverTransaction::isPending(*reread));
    AbstractScene::shutdown();

    // The same code on a third device is refused.
    auto c = device("c");
    AbstractScene::launch(std::make_unique<MigrationInputIDScene>(c));
    auto* again = reach<MigrationInputIDScene>();
    ASSERT_NE(again, nullptr);
    typeAndTakeOver(*again, latest);
    EXPECT_FALSE(dialogText().empty());
    closeDialog();
    ASSERT_TRUE(until([&] { return scene<MigrationInputIDScene>() && !scene<MigrationInputIDScene>()->isLocked(); }));
    EXPECT_NE(c->userID(), accountA);
    EXPECT_EQ(again->codeField()->text(), latest);
    AbstractScene::shutdown();

    AbstractScene::launch(std::make_unique<MigrationCompleteScene>(reread));
    complete = reach<MigrationCompleteScene>();
    ASSERT_NE(complete, nullptr);
    tap(*complete, "buttonOK");
    EXPECT_TRUE(until([&] { return scene<BootScene>() != nullptr; }, 100)) << "OK boots again";
}

// A commit whose answer is lost is said and sent again once the message is closed, the
// transaction kept pending on the device all the while; the next answer adopts the account.
TEST_F(MigrationScenesTest, ACommitWhoseAnswerIsLostIsSentAgainUntilTheServerAnswers) {
    auto a = device("lost-a");
    const std::string code = publish(a);
    ASSERT_EQ(code.size(), 9u);
    AbstractScene::shutdown();
    auto b = device("lost-b");
    publish(b);  // signs B up
    AbstractScene::shutdown();
    auto started = TakeoverTransaction::start(*b, TakeoverTransaction::TAKEOVER_CODE, code);
    ASSERT_TRUE(until([&] { return !started.isPending(); }));
    ASSERT_TRUE(TakeoverTransaction::isPending(*b));

    AbstractScene::launch(std::make_unique<MigrationInputIDScene>(b));
    auto* screen = reach<MigrationInputIDScene>();
    ASSERT_NE(screen, nullptr);
    local.server->breakNext(rabbitserver::GameProtocol::Fault::BadJson, 1);
    log.clear();
    auto adopted = TakeoverSteps::commit(*screen, b);
    const std::string failure = dialogText();
    EXPECT_EQ(failure.rfind(Locales::text("connect_failure", "").substr(0, 6), 0), 0u) << failure;
    EXPECT_TRUE(TakeoverTransaction::isPending(*device("lost-b"))) << "pending while unanswered";
    useDevice("lost-b");
    EXPECT_EQ(sent("api/game/commit_transaction"), 1u);
    closeDialog();
    ASSERT_TRUE(until([&] { return !adopted.isPending(); }));
    ASSERT_TRUE(adopted.isFulfilled());
    EXPECT_TRUE(adopted.value());
    EXPECT_EQ(sent("api/game/commit_transaction"), 2u);
    EXPECT_EQ(b->userID(), a->userID());
    EXPECT_FALSE(TakeoverTransaction::isPending(*device("lost-b")));
}

// The menu returns to where it was entered, also after the publish screen's cancel and the
// roads screen's back; the entry is kept for the run by the screens' own back roads.
TEST_F(MigrationScenesTest, TheBackRoadsReturnToTheTitleStateTheMenuWasOpenedFrom) {
    struct Case {
        int from;
        const char* state;
    };
    for (const Case& c : {Case{MigrationScene::FROM_SETTING, TitleScene::SETTING}, Case{MigrationScene::FROM_TITLE, TitleScene::TITLE}}) {
        SCOPED_TRACE(c.state);
        auto user = device(std::string("back-") + c.state);
        AbstractScene::launch(std::make_unique<MigrationScene>(user, c.from));
        auto* menu = reach<MigrationScene>();
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(MigrationScene::FROM(), c.from);
        shot(std::string("takeover-menu-") + c.state + ".png");
        tap(*menu, "buttonPublish");
        auto* ask = reach<MigrationPublishIDScene>();
        ASSERT_NE(ask, nullptr);
        shot("takeover-publish-question.png");
        tap(*ask, "buttonCancel");
        menu = reach<MigrationScene>();
        ASSERT_NE(menu, nullptr);
        tap(*menu, "buttonHikitsugu");
        auto* select = reach<MigrationServiceSelectScene>();
        ASSERT_NE(select, nullptr);
        frame->loop.notifyBackKey();
        menu = reach<MigrationScene>();
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(MigrationScene::FROM(), c.from) << "the back roads keep the entry";
        tapIn(*frame->graphics.foreground, *menu->backButton());
        auto* title = reach<TitleScene>();
        ASSERT_NE(title, nullptr);
        EXPECT_TRUE(until([&] { return scene<TitleScene>() && scene<TitleScene>()->currentState() == c.state; }))
            << scene<TitleScene>()->currentState();
        EXPECT_EQ(sent("api/tool/json_record"), 0u) << "nothing was published";
        AbstractScene::shutdown();
    }
}

// After a user authorisation error only publishing is offered: the takeover button is faded and
// takes no touch.
TEST_F(MigrationScenesTest, AfterAUserAuthorisationErrorTheTakeoverButtonIsDisabled) {
    for (bool refused : {false, true}) {
        ApplicationInitializer::setHasUserAuthorizeError(refused);
        AbstractScene::launch(std::make_unique<MigrationScene>(device("auth"), MigrationScene::FROM_TITLE));
        auto* menu = reach<MigrationScene>();
        ASSERT_NE(menu, nullptr);
        auto takeover = menu->layout()->button("buttonHikitsugu");
        EXPECT_EQ(takeover->enabled(), !refused);
        tap(*menu, "buttonHikitsugu");
        seconds(1);
        EXPECT_EQ(scene<MigrationServiceSelectScene>() != nullptr, !refused);
        if (refused) shot("takeover-menu-after-code-20.png");
        AbstractScene::shutdown();
    }
}

// The platform-account road: the browser's return gives the code and the server is asked for the
// accounts linked to it, without a sign-up first; its list names the account that registered the
// platform game service's id, and the confirmation takes it over. A return without this
// sign-in's state is refused and sends nothing; the cancel goes back without a request.
TEST_F(MigrationScenesTest, ThePlatformAccountRoadAsksForTheLinkedAccountsWithoutASignUp) {
    platform::Settings::set(GoogleRequest::CLIENT_ID_SETTING, "1234567890-abcdefghijklmnopqrstuvwxyz012345.apps.googleusercontent.com");
    platform::Settings::set(GoogleRequest::ACCOUNTS_ORIGIN_SETTING, local.server->origin());
    // The account to take over, linked to the platform account by its game service id.
    auto linked = device("google-a");
    publish(linked);
    AbstractScene::shutdown();
    auto registered = linked->tool_register(0, "g-7");
    ASSERT_TRUE(until([&] { return !registered.isPending(); }));
    ASSERT_TRUE(registered.isFulfilled());
    ASSERT_EQ(registered.value()["result_code"], 0);
    const std::string accountA = *linked->userID();

    testsupport::LinkSchemeRoute link{frame->loop};
    testsupport::ScriptedBrowser::Installed browser;
    // The person signs in as the platform account g-7: the provider's code comes back, escaped.
    auto signIn = [&](const std::string& url) {
        const std::size_t at = url.rfind("&state=");
        std::string code = local.server->grantPlatformSignIn("g-7");
        code.replace(code.find('/'), 1, "%2F");
        link.open("zembrola://google_oauth?state=" + url.substr(at + 7) + "&code=" + code);
    };
    // Signed up by a publish: a signed call of a device the server does not know ends the game.
    auto user = device("google");
    publish(user);
    AbstractScene::shutdown();
    const std::size_t signups = sent("api/game/signup");
    AbstractScene::launch(std::make_unique<MigrationServiceSelectScene>(user));
    auto* select = reach<MigrationServiceSelectScene>();
    ASSERT_NE(select, nullptr);
    tap(*select, "buttonPlatformService");
    auto* google = reach<MigrationGoogleScene>();
    ASSERT_NE(google, nullptr);
    shot("takeover-platform-account.png");
    // A return that does not carry the state sent is another program's: refused with its code.
    browser->setScript([&link](const std::string&) { link.open("zembrola://google_oauth?state=forged&code=4%2Fstolen"); });
    log.clear();
    tap(*google, "buttonOK");
    EXPECT_EQ(dialogText(), Locales::text("mig_e1_fail", GoogleRequest::OAUTH_ERROR));
    closeDialog();
    ASSERT_NE(reach<MigrationGoogleScene>(), nullptr) << "the screen stays";
    EXPECT_EQ(sent("api/tool/candidates"), 0u) << "a failed sign-in asks the game server nothing";

    browser->setScript(signIn);
    tap(*scene<MigrationGoogleScene>(), "buttonOK");
    auto* candidates = reach<MigrationCandidateScene>();
    ASSERT_NE(candidates, nullptr) << dialogText();
    EXPECT_EQ(sent("api/tool/candidates"), 1u);
    EXPECT_EQ(sent("api/game/signup"), signups) << "no sign-up on this road";
    seconds(1);
    ASSERT_EQ(candidates->list()->getCells().size(), 1u);
    candidates->back();
    select = reach<MigrationServiceSelectScene>();
    ASSERT_NE(select, nullptr);
    tap(*select, "buttonPlatformService");
    google = reach<MigrationGoogleScene>();
    ASSERT_NE(google, nullptr);
    tap(*google, "buttonCancel");
    EXPECT_NE(reach<MigrationServiceSelectScene>(), nullptr);
    EXPECT_EQ(sent("api/tool/candidates"), 1u) << "the cancel sends nothing";

    // Signed in again, the account is chosen, confirmed and taken over.
    tap(*scene<MigrationServiceSelectScene>(), "buttonPlatformService");
    google = reach<MigrationGoogleScene>();
    ASSERT_NE(google, nullptr);
    tap(*google, "buttonOK");
    candidates = reach<MigrationCandidateScene>();
    ASSERT_NE(candidates, nullptr) << dialogText();
    seconds(1);
    ASSERT_EQ(candidates->list()->getCells().size(), 1u);
    auto row = std::dynamic_pointer_cast<MigrationListCellController>(candidates->list()->getCells()[0])->row();
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->textField("textRuby")->text(), Locales::text("mig_h1_row_2", local.server->player(accountA)->fvmoney));
    tapIn(*frame->graphics.background, *row->button("buttonSelect"));
    auto* confirm = reach<MigrationDataConfirmScene>();
    ASSERT_NE(confirm, nullptr);
    tap(*confirm, "buttonOK");
    ASSERT_NE(reach<MigrationCompleteScene>(), nullptr) << dialogText();
    EXPECT_EQ(user->userID(), accountA);
    EXPECT_EQ(device("google")->userID(), accountA) << "the records name the account taken over";
}

// The social-network road: a device without a user id signs up, the server makes a request token,
// the browser authorises it and the verifier of its return goes with the token to the candidates
// call, whose list is shown. A browser that cannot open ends the sign-in with the road's text and
// asks the server for no candidates.
TEST_F(MigrationScenesTest, TheSocialNetworkRoadSignsUpAndSendsTheVerifierForTheCandidates) {
    platform::Settings::set(TwitterRequest::API_ORIGIN_SETTING, local.server->origin());
    testsupport::LinkSchemeRoute link{frame->loop};
    testsupport::ScriptedBrowser::Installed browser;
    browser->setSucceed(false);
    auto user = device("twitter");
    AbstractScene::launch(std::make_unique<MigrationTwitterScene>(user));
    auto* twitter = reach<MigrationTwitterScene>();
    ASSERT_NE(twitter, nullptr);
    shot("takeover-social-network.png");
    log.clear();
    tap(*twitter, "buttonOK");
    EXPECT_EQ(dialogText(), Locales::text("mig_d1_fail", TwitterRequest::OAUTH_ERROR));
    closeDialog();
    ASSERT_NE(reach<MigrationTwitterScene>(), nullptr) << "the screen stays";
    EXPECT_EQ(sent("api/game/signup"), 1u);
    EXPECT_EQ(sent("api/tool/generate"), 1u);
    EXPECT_EQ(sent("api/tool/candidates"), 0u);
    ASSERT_TRUE(user->userID());

    // The account to take over, linked to the social network's account tw-42 by its profile.
    AbstractScene::shutdown();
    auto linked = device("twitter-a");
    publish(linked);
    AbstractScene::shutdown();
    auto registered = linked->friends_register({}, std::string("A"), std::string("tw-42"), std::string("a"), std::nullopt);
    ASSERT_TRUE(until([&] { return !registered.isPending(); }));
    ASSERT_TRUE(registered.isFulfilled());
    ASSERT_EQ(registered.value()["result_code"], 0);
    const std::size_t signups = sent("api/game/signup");
    useDevice("twitter");
    AbstractScene::launch(std::make_unique<MigrationTwitterScene>(user));
    ASSERT_NE(reach<MigrationTwitterScene>(), nullptr);

    // The person signs in to the network as tw-42 at the page of the server's request token.
    browser->setSucceed(true);
    browser->setScript([&](const std::string& url) {
        const std::string token = url.substr(url.find("oauth_token=") + 12);
        const std::string verifier = local.server->grantSocialSignIn(token, "tw-42");
        link.open(std::string(TwitterRequest::OAUTH_CALLBACK) + "?oauth_token=" + token + "&oauth_verifier=" + verifier);
    });
    tap(*scene<MigrationTwitterScene>(), "buttonOK");
    auto* candidates = reach<MigrationCandidateScene>();
    ASSERT_NE(candidates, nullptr) << dialogText();
    EXPECT_EQ(browser->opened().back().find(local.server->origin() + "oauth/authorize?oauth_token="), 0u) << browser->opened().back();
    EXPECT_EQ(sent("api/game/signup"), signups) << "signed up once";
    EXPECT_EQ(sent("api/tool/generate"), 2u);
    EXPECT_EQ(sent("api/tool/candidates"), 1u);
    seconds(1);
    ASSERT_EQ(candidates->list()->getCells().size(), 1u);
    auto row = std::dynamic_pointer_cast<MigrationListCellController>(candidates->list()->getCells()[0])->row();
    ASSERT_NE(row, nullptr);
    tapIn(*frame->graphics.background, *row->button("buttonSelect"));
    auto* confirm = reach<MigrationDataConfirmScene>();
    ASSERT_NE(confirm, nullptr);
    tap(*confirm, "buttonOK");
    ASSERT_NE(reach<MigrationCompleteScene>(), nullptr) << dialogText();
    EXPECT_EQ(user->userID(), linked->userID());
}

// The candidates a sign-in named: the row shows the area number and the confirmation the whole
// area id, rubies as paid and free together, "mig_h1_row_1_n" without a latest stage; quit goes
// back to the same list; a start the server refuses says why and writes nothing.
TEST_F(MigrationScenesTest, TheCandidatesListAndTheirConfirmationShowTheAccountAndARefusedStartWritesNothing) {
    const auto answer = nlohmann::json::parse(R"({"candidates": [
        {"user_id": "7654321", "vmoney": 3, "fvmoney": 4, "num_stars": 12,
         "last_stage": {"area_id": "AREA3", "node_name": "A3_S04"},
         "num_items": {"ITEM_ICE": 1, "ITEM_TSUKIMI": 2, "ITEM_KINAKO": 3, "ITEM_ISOBE": 4, "ITEM_KASHIWA": 5}},
        {"user_id": "1234567", "vmoney": 0, "fvmoney": 0, "num_stars": 0, "num_items": {}}]})");
    const auto list = MigrationCandidate::listOf(answer);
    auto user = device("candidates");
    publish(user);
    AbstractScene::shutdown();
    const auto before = user->userID();
    AbstractScene::launch(std::make_unique<MigrationCandidateScene>(user, TakeoverTransaction::PLATFORM_ACCOUNT, list));
    auto* candidates = reach<MigrationCandidateScene>();
    ASSERT_NE(candidates, nullptr);
    seconds(1);
    const auto& cells = candidates->list()->getCells();
    ASSERT_EQ(cells.size(), 2u);
    auto row = [&](std::size_t i) { return std::dynamic_pointer_cast<MigrationListCellController>(cells[i])->row(); };
    ASSERT_NE(row(0), nullptr);
    ASSERT_NE(row(1), nullptr);
    EXPECT_EQ(row(0)->textField("textTitle")->text(), Locales::text("mig_h1_row_1_y", "3", "A3_S04"));
    EXPECT_EQ(row(0)->textField("textRuby")->text(), Locales::text("mig_h1_row_2", 7));
    EXPECT_EQ(row(1)->textField("textTitle")->text(), Locales::text("mig_h1_row_1_n"));
    shot("takeover-candidates.png");

    tapIn(*frame->graphics.background, *row(0)->button("buttonSelect"));
    auto* confirm = reach<MigrationDataConfirmScene>();
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(confirm->layout()->textField("textStage")->text(), Locales::text("mig_h1_row_1_y", "AREA3", "A3_S04"));
    EXPECT_EQ(confirm->layout()->textField("textDescription1")->text(), Locales::text("mig_h2_text1", 1, 2, 3, 4, 5));
    EXPECT_FALSE(frame->loop.notifyBackKey() && scene<MigrationDataConfirmScene>() == nullptr) << "no back key here";
    shot("takeover-confirm.png");
    tap(*confirm, "buttonYAMERU");
    candidates = reach<MigrationCandidateScene>();
    ASSERT_NE(candidates, nullptr);
    seconds(1);
    ASSERT_EQ(candidates->list()->getCells().size(), 2u) << "the same list, without a request";
    EXPECT_EQ(sent("api/tool/candidates"), 0u);

    auto again = std::dynamic_pointer_cast<MigrationListCellController>(candidates->list()->getCells()[0])->row();
    tapIn(*frame->graphics.background, *again->button("buttonSelect"));
    confirm = reach<MigrationDataConfirmScene>();
    ASSERT_NE(confirm, nullptr);
    log.clear();
    tap(*confirm, "buttonOK");
    EXPECT_FALSE(dialogText().empty()) << "the refusal is said";
    closeDialog();
    EXPECT_NE(reach<MigrationDataConfirmScene>(), nullptr);
    EXPECT_FALSE(TakeoverTransaction::isPending(*device("candidates"))) << "nothing written";
    EXPECT_EQ(user->userID(), before);
}

// What the code field makes of bad input: letters are dropped (nothing to send, YES stays off),
// a tenth digit is dropped, and a code of the wrong length goes to the server, whose refusal is
// said; the digits stay, and the identity and the records are as they were.
TEST_F(MigrationScenesTest, ACodeOfLettersOrOfTheWrongLengthIsRefusedAndChangesNothing) {
    auto user = device("bad-code");
    publish(user);  // signs the device up
    AbstractScene::shutdown();
    const auto before = user->userID();
    AbstractScene::launch(std::make_unique<MigrationInputIDScene>(user));
    auto* input = reach<MigrationInputIDScene>();
    ASSERT_NE(input, nullptr);
    struct Case {
        const char* typed;
        const char* kept;  // what the field holds
        bool sent;         // whether it reaches the server
    };
    for (const Case& c : {Case{"abcdefghi", "", false}, Case{"１２３", "", false}, Case{"1234567890", "123456789", true},
                          Case{"12345", "12345", true}, Case{"1a2b3c", "123", true}}) {
        SCOPED_TRACE(c.typed);
        const std::size_t starts = sent("api/tool/takeover_start");
        typeAndTakeOver(*input, c.typed);
        EXPECT_EQ(input->codeField()->text(), c.kept);
        EXPECT_EQ(input->layout()->button("buttonYES")->enabled(), c.sent);
        if (c.sent) {
            EXPECT_FALSE(dialogText().empty()) << "the refusal is said";
            closeDialog();
        }
        ASSERT_TRUE(until([&] { return scene<MigrationInputIDScene>() && !scene<MigrationInputIDScene>()->isLocked(); }));
        EXPECT_EQ(sent("api/tool/takeover_start"), starts + (c.sent ? 1 : 0));
        EXPECT_TRUE(input->codeField()->visible());
        EXPECT_EQ(input->codeField()->text(), c.kept) << "the digits stay for the player to correct";
        EXPECT_EQ(user->userID(), before);
        auto stored = device("bad-code");
        EXPECT_EQ(stored->userID(), before);
        EXPECT_FALSE(TakeoverTransaction::isPending(*stored));
    }
    EXPECT_EQ(sent("api/game/commit_transaction"), 0u);
}

// A sign-in road whose candidates answer is given by the test.
class AnsweredRoad : public MigrationServiceScene {
public:
    AnsweredRoad(std::shared_ptr<UserData> user, nlohmann::json answer)
        : MigrationServiceScene(std::move(user), "title", "text"), answer_(std::move(answer)) {}
    void onButtonOKPressed() override {
        exclusiveCommand(showCandidates(TakeoverTransaction::PLATFORM_ACCOUNT, platform::Promise<nlohmann::json>::resolved(answer_)))
            .done();
    }

private:
    nlohmann::json answer_;
};

// A candidates answer of code 0 whose list cannot be read is said as a failed request (the
// player's words, not the member's name) and leads nowhere; the screen stays for another try.
TEST_F(MigrationScenesTest, ACandidatesAnswerMissingMembersIsSaidAndLeadsNowhere) {
    const nlohmann::json good = {{"user_id", "7654321"}, {"vmoney", 1}, {"fvmoney", 2}, {"num_stars", 3}, {"num_items", nlohmann::json::object()}};
    auto without = [&](const char* key) {
        nlohmann::json c = good;
        c.erase(key);
        return nlohmann::json{{"result_code", 0}, {"candidates", {good, c}}};
    };
    struct Case {
        const char* name;
        nlohmann::json answer;
    };
    const std::vector<Case> cases = {
        {"no candidates", {{"result_code", 0}}},
        {"candidates an object", {{"result_code", 0}, {"candidates", good}}},
        {"no user_id", without("user_id")},
        {"no vmoney", without("vmoney")},
        {"no num_stars", without("num_stars")},
        {"rubies as words", {{"result_code", 0}, {"candidates", {{{"user_id", "1"}, {"vmoney", "many"}, {"fvmoney", 0}, {"num_stars", 0}}}}}},
    };
    auto user = device("broken-candidates");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AbstractScene::launch(std::make_unique<AnsweredRoad>(user, c.answer));
        auto* road = reach<AnsweredRoad>();
        ASSERT_NE(road, nullptr);
        log.clear();
        tap(*road, "buttonOK");
        const std::string said = dialogText();
        EXPECT_EQ(said, Locales::text("connect_failure", 0));
        EXPECT_EQ(said.find("[MigrationCandidate]"), std::string::npos) << said;
        closeDialog();
        EXPECT_NE(reach<AnsweredRoad>(), nullptr) << "the screen stays";
        EXPECT_EQ(scene<MigrationCandidateScene>(), nullptr);
        AbstractScene::shutdown();
    }
}

// The expiry is the local date and time, plain numbers: a code published at 23:50 for an hour
// runs out on the next day at hour 0.
TEST_F(MigrationScenesTest, TheExpiryNamesTheLocalDateAndTime) {
    const char* old = std::getenv("TZ");
    const std::string saved = old ? old : "";
    setenv("TZ", "JST-9", 1);
    tzset();
    std::tm local{};
    local.tm_year = 2026 - 1900;
    local.tm_mon = 2;  // March
    local.tm_mday = 31;
    local.tm_hour = 23;
    local.tm_min = 50;
    local.tm_sec = 5;
    local.tm_isdst = -1;
    const auto published = std::chrono::system_clock::from_time_t(std::mktime(&local));
    const std::string text = MigrationPublishIDDoneScene::expiryText(published + std::chrono::hours(1));
    if (old)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
    EXPECT_EQ(text, Locales::text("mig_b2_text", 4, 1, 0, 50, 5));
    EXPECT_NE(text.find("4月1日 0時50分5秒"), std::string::npos) << text;
}

}  // namespace
