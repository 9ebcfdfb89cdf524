// The boot chain against the loopback asset and game servers: the rule file, the catalogue, the
// first asset groups, the pending takeover, the volumes and the hand-over to the splash, with
// each step's failure and its repeat.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "assets/AssetProvider.h"
#include "assets/Assets.h"
#include "assets/Downloader.h"
#include "assets/SplashAssets.h"
#include "assets/SystemAssets.h"
#include "assets/TitleAssets.h"
#include "core/AppInfo.h"
#include "core/ApplicationContext.h"
#include "core/ApplicationInitializer.h"
#include "core/MasterViewport.h"
#include "core/Terminal.h"
#include "data/UserData.h"
#include "locales/Locales.h"
#include "media/MusicPlayer.h"
#include "media/SoundPlayer.h"
#include "net/RemoteRequest.h"
#include "net/URLDefines.h"
#include "platform/display/Button.h"
#include "platform/files/Settings.h"
#include "platform/http/HttpClient.h"
#include "platform/runtime/EventLoop.h"
#include "platform/runtime/RuntimeEvents.h"
#include "scene/BootScene.h"
#include "scene/ConfirmPopup.h"
#include "scene/SplashScene.h"
#include "scene/TitleScene.h"
#include "utils/NativeErrorDialog.h"
#include "support/LogRecorder.h"
#include "support/ReadOnlyStorage.h"
#include "support/TestSupport.h"
#include "support/assets/AssetGenerator.h"
#include "support/assets/AssetServer.h"
#include "support/frame/TreeOnlyGraphics.h"
#include "support/gameserver/LoopbackGameServer.h"

using namespace rabbit;
using Json = nlohmann::json;
using Fault = testsupport::AssetServer::Fault;

namespace {

constexpr const char* CONNECT_FAILURE_TEXT = "通信に失敗しました Error : ";

// The first groups as the boot chain loads them, the way the asset server lays them out.
const char* const ASSETS = R"(
rule assets-tablet.json: SH-01 SO-02
rule assets-other.json: SO-02
XML LOCALE text: <locale><messages><string name="connect_failure">通信に失敗しました Error : $0</string></messages></locale>
PNG_TEXTURE TEXTURE_TRANSITION_BG size=16x16 color=a8d8eaff opt.repeat=true
PNG_TEXTURE BTN_BACK size=8x8 color=ffffffff
PNG_TEXTURE SPLASH_IMAGE size=200x100 color=ff8040ff
PNG_TEXTURE TITLE_BACKGROUND size=8x8 color=4080ffff
JSON TITLE_TABLE text: {"a": 1}
JSON STAGE_TREE rev=7 text: {}
family BOOT: LOCALE TEXTURE_TRANSITION_BG BTN_BACK
family TITLE: TITLE_BACKGROUND TITLE_TABLE
)";

class BootChain : public ::testing::Test {
public:
    void SetUp() override {
        set = testsupport::AssetGenerator::write(ASSETS, assetDir.path());
    }
    void TearDown() override {
        // The run ends while its client and loop exist, after the program: the groups' loads and
        // the installed download client go with it. The client goes before the loop it runs on.
        if (frame) frame->rabbit.reset();
        context.end();
        client.reset();
        frame.reset();
    }

    // Writes the catalogue anew under another description (before start()).
    void rewrite(const std::string& description) { set = testsupport::AssetGenerator::write(description, assetDir.path()); }

    // Records of an earlier run, written before the program starts.
    void earlierRun(const std::function<void(UserData&)>& change) {
        platform::Settings::set("STORAGE_DIR", storage.path().string());
        UserData earlier;
        change(earlier);
        earlier.writeEncryptedStorage();
        earlier.writeDeviceStorage();
        platform::Settings::reset();
    }

    // Starts the program; the boot scene waits for its screen update, so the clients can be set.
    void start() {
        frame = std::make_unique<testsupport::FrameFixture>();
        platform::Settings::set("STORAGE_DIR", storage.path().string());
        platform::Settings::set("CACHE_DIR", cache.path().string());
        platform::Settings::set("GAME_SERVER_ORIGIN", game.origin());
        assets.use();
        client = std::make_unique<platform::HttpClient>(
            frame->loop, platform::HttpClient::Options{.caFile = testsupport::LoopbackGameServer::caFile()});
        RemoteRequest::setHttpClient(client.get());
        Downloader::install(std::shared_ptr<platform::HttpClient>(client.get(), [](platform::HttpClient*) {}));
        ASSERT_TRUE(boot());
    }

    BootScene* boot() const { return dynamic_cast<BootScene*>(AbstractScene::current()); }
    SplashScene* splash() const { return dynamic_cast<SplashScene*>(AbstractScene::current()); }
    TitleScene* title() const { return dynamic_cast<TitleScene*>(AbstractScene::current()); }

    // Runs later turns and timers due now, and waits for the sockets, until pred holds; the
    // manual clock does not move, so no time-out fires and no frame runs.
    bool until(const std::function<bool()>& pred, double realMs = platform::EventLoop::REAL_WAIT_LIMIT_MS) {
        auto begin = std::chrono::steady_clock::now();
        while (!pred()) {
            if (std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count() > realMs)
                return false;
            frame->loop.advance(0);
            frame->loop.runUntil([&] { return pred() || frame->loop.pendingCallbacks() > 0; }, 5);
        }
        return true;
    }
    bool reachesSplash() { return until([&] { return splash() != nullptr; }); }

    // What the player is asked: the native error dialogs on the overlay and the small popups in
    // the window layer.
    struct Shown {
        std::string message;
        std::shared_ptr<platform::DisplayObject> self;
        std::shared_ptr<platform::DisplayObject> ok;  // null without a button
    };
    std::vector<Shown> popups() const {
        std::vector<Shown> found;
        if (MasterViewport::nativeOverlay)
            for (const auto& child : MasterViewport::nativeOverlay->children())
                if (auto d = std::dynamic_pointer_cast<NativeErrorDialog>(child))
                    found.push_back({d->text()->text(), d, d->buttonOK()->visible() ? d->buttonOK() : nullptr});
        if (MasterViewport::windowLayer)
            for (const auto& p : ConfirmPopup::showingIn(*MasterViewport::windowLayer))
                found.push_back({p->message(), p, p->okButton()});
        return found;
    }
    // Waits for a popup, checks its text, and presses its OK button with a real tap.
    void answerPopup(const std::string& text) {
        ASSERT_TRUE(until([&] { return !popups().empty(); })) << "no popup for: " << text;
        Shown popup = popups().back();
        EXPECT_EQ(popup.message, text);
        ASSERT_TRUE(popup.ok);
        tap(*popup.ok);
        ASSERT_TRUE(until([&] { return popup.self->parent() == nullptr; }));
    }
    void tap(const platform::DisplayObject& object) {
        auto b = object.getBounds(nullptr);
        platform::RuntimeEvents::TouchData t{1, platform::RuntimeEvents::TouchPhase::Began, b.x + b.width / 2,
                                             b.y + b.height / 2};
        frame->loop.notifyTouch(t);
        t.phase = platform::RuntimeEvents::TouchPhase::Ended;
        frame->loop.notifyTouch(t);
    }
    bool traced(const std::string& part) const { return log.contains(part); }
    std::unique_ptr<UserData> storedRecords() const {
        auto stored = std::make_unique<UserData>();
        stored->initializeEncryptedStorage();
        stored->initializeDeviceStorage();
        return stored;
    }

    testsupport::TempDir storage, cache, assetDir;
    testsupport::AssetGenerator::Set set;
    testsupport::AssetServer assets{assetDir.path()};
    testsupport::LoopbackGameServer game;
    // The run's state (asset groups, catalogue, locale, run flags, volumes): fresh for each test.
    ApplicationContext context;
    std::unique_ptr<testsupport::FrameFixture> frame;
    std::unique_ptr<platform::HttpClient> client;
    testsupport::LogRecorder log;
};

TEST_F(BootChain, AFirstRunFetchesTheRuleFileTheCatalogueAndTheThreeGroupsInOrderAndHandsOverToTheSplash) {
    start();
    ASSERT_TRUE(reachesSplash());
    EXPECT_EQ(assets.requestOrder(),
              (std::vector<std::string>{"assets-rule.json", "assets-android.json", "LOCALE.xml",
                                        "TEXTURE_TRANSITION_BG.png", "BTN_BACK.png", "SPLASH_IMAGE.png",
                                        "TITLE_BACKGROUND.png", "TITLE_TABLE.json"}));
    const auto& user = splash()->userdata();
    ASSERT_TRUE(user);
    EXPECT_EQ(user->treeRevision(), 7);
    EXPECT_FALSE(user->userID().has_value());
    EXPECT_TRUE(SystemAssets::assets->isDeployed("BTN_BACK"));
    EXPECT_TRUE(TitleAssets::assets->isDeployed("TITLE_TABLE"));
    EXPECT_TRUE(SplashAssets::assets->isDeployed("SPLASH_IMAGE"));
    // No takeover was pending: the game server saw nothing.
    EXPECT_EQ(game.requestCount(), 0u);
    // The revisions of what was downloaded are in the device settings record.
    EXPECT_EQ(storedRecords()->getRevision("SPLASH_IMAGE"), set.entry("SPLASH_IMAGE").revision);
}

TEST_F(BootChain, TheBootScreenShowsTheCarriedPicturesAndOnlyTheVersionBeforeTheFirstSignUp) {
    start();
    ASSERT_TRUE(until([&] { return boot() && boot()->identityText() != nullptr; }));
    EXPECT_EQ(boot()->identityText()->text(), "Version:" + AppInfo::VERSION());
    ASSERT_TRUE(boot()->bootCurtain());
    ASSERT_TRUE(boot()->waitMomentImage());
    const AppInfo::View view = AppInfo::view();
    auto curtain = boot()->bootCurtain()->getBounds(MasterViewport::backgroundRoot.get());
    EXPECT_NEAR(curtain.x, view.x, 1e-6);
    EXPECT_NEAR(curtain.width, view.width, 1e-6);
    EXPECT_NEAR(curtain.height, view.height, 1e-6);
    // The tile repeats over the view, shifted by whole tiles only.
    EXPECT_NEAR(boot()->bootCurtain()->texCoords(1).x - boot()->bootCurtain()->texCoords(0).x, view.width / 64, 1e-9);
    const double shift = boot()->bootCurtain()->texCoords(0).x;
    EXPECT_NEAR(shift, std::round(shift), 1e-9);
    auto wait = boot()->waitMomentImage()->getBounds(MasterViewport::backgroundRoot.get());
    EXPECT_NEAR(wait.x + wait.width / 2, view.x + view.width / 2, 1e-6);
    EXPECT_NEAR(wait.y + wait.height / 2, view.height / 2, 1e-6);
    // The pictures are not blank: the badge has its text and the tile its dots.
    platform::BitmapData badge = BootScene::EmbedWaitMomentImage();
    platform::BitmapData tile = BootScene::EmbedBootCurtainImage();
    EXPECT_NE(tile.getPixel32(32, 32), tile.getPixel32(16, 32));
    int light = 0;
    for (int x = 0; x < badge.width(); ++x)
        if ((badge.getPixel32(x, badge.height() / 2) & 0xFF) > 0xC0) ++light;
    EXPECT_GT(light, 20) << "no text on the waiting picture";
}

TEST_F(BootChain, TheRuleFileChoosesTheCatalogueOfTheDeviceModelTheLastListingWins) {
    rewrite(std::string(ASSETS) + "catalogue assets-other.json\n");
    start();
    Terminal::DEVICE_MODEL = "SO-02";
    ASSERT_TRUE(reachesSplash());
    EXPECT_EQ(assets.requests("assets-other.json"), 1u);
    EXPECT_EQ(assets.requests("assets-android.json"), 0u);
}

TEST_F(BootChain, WithTheNetworkOffTheRuleFileIsAskedForAgainAfterEachOkWithoutRedoingTheEarlierSteps) {
    assets.setFault("assets-rule.json", Fault::Fail);
    start();
    ASSERT_TRUE(until([&] { return !popups().empty(); }));
    auto* scene = boot();
    auto identity = scene->identityText();
    auto user = scene->userdata();
    answerPopup(BootScene::CONNECT_FAILED_MESSAGE);
    ASSERT_TRUE(until([&] { return !popups().empty(); }));
    assets.setFault("assets-rule.json", Fault::None);
    answerPopup(BootScene::CONNECT_FAILED_MESSAGE);
    ASSERT_TRUE(reachesSplash());
    EXPECT_EQ(assets.requests("assets-rule.json"), 3u);
    EXPECT_EQ(splash()->userdata(), user);  // the records were read once
    EXPECT_EQ(MasterViewport::backgroundRoot->numChildren(), 1);
    (void)identity;
}

TEST_F(BootChain, AFirstStartWhoseStorageTakesNoWritesSaysSoInsteadOfBlamingTheNetworkAndGoesOnOnceItDoes) {
    start();
    auto readOnly = std::make_unique<testsupport::ReadOnlyStorage>();
    ASSERT_TRUE(until([&] { return !popups().empty(); }));
    const std::string said = popups().back().message;
    std::string traces;
    for (const auto& line : log.texts()) traces += line + "\n";
    EXPECT_NE(said, BootScene::CONNECT_FAILED_MESSAGE) << traces;
    EXPECT_EQ(said.find("通信に失敗"), std::string::npos) << said;
    EXPECT_NE(said.find(std::strerror(EROFS)), std::string::npos) << "the system's reason: " << said;
    EXPECT_EQ(said.find(storage.path().string()), std::string::npos) << "no folder in the dialog: " << said;
    EXPECT_TRUE(log.contains(storage.path().string())) << "the folder is in the log";
    EXPECT_GE(readOnly->refused(), 1);
    // The player makes room; OK tries the step again and the start goes on.
    readOnly.reset();
    answerPopup(said);
    ASSERT_TRUE(reachesSplash());
    EXPECT_EQ(storedRecords()->getRevision("SPLASH_IMAGE"), set.entry("SPLASH_IMAGE").revision);
}

TEST_F(BootChain, AnAssetThatDoesNotDecipherIsNamedOnTheConsoleAndItsDialogDoesNotBlameTheSignal) {
    // The title's table as the server sends it, damaged there.
    std::filesystem::path served;
    for (const auto& f : std::filesystem::recursive_directory_iterator(assetDir.path()))
        if (f.path().filename() == "TITLE_TABLE.json") served = f.path();
    ASSERT_FALSE(served.empty());
    const std::string good = testsupport::readFile(served);
    testsupport::writeFile(served, "damaged on the server");
    testsupport::LogRecorder errors{platform::Log::Level::Error};
    start();
    ASSERT_TRUE(until([&] { return !popups().empty(); }));
    const std::string said = popups().back().message;
    EXPECT_EQ(said.find("通信に失敗"), std::string::npos) << said;
    EXPECT_EQ(said.find("AES"), std::string::npos) << "no cipher's words: " << said;
    EXPECT_EQ(said.find("["), std::string::npos) << said;
    EXPECT_TRUE(errors.contains("TITLE_TABLE")) << "the asset is named at error level";
    // Mended on the server, OK fetches it again and the start goes on.
    testsupport::writeFile(served, good);
    answerPopup(said);
    ASSERT_TRUE(reachesSplash());
}

// A catalogue that came but is damaged (it does not decipher, or its entries are malformed) is
// asked about in the same native dialog as a failed download, which says it is a failure with
// its code instead of blaming the signal; the console names it. Mended on the server, OK fetches
// it again and the start goes on.
struct DamagedCatalogueCase {
    const char* name;
    bool deciphers;  // the file deciphers, but its entries are malformed
};

class DamagedCatalogue : public BootChain, public ::testing::WithParamInterface<DamagedCatalogueCase> {};

TEST_P(DamagedCatalogue, IsAskedAboutInTheNetworkDialogWithoutBlamingTheSignal) {
    std::filesystem::path catalogue;
    for (const auto& f : std::filesystem::recursive_directory_iterator(assetDir.path()))
        if (f.path().filename() == "assets-android.json") catalogue = f.path();
    ASSERT_FALSE(catalogue.empty());
    const std::string good = testsupport::readFile(catalogue);
    testsupport::writeFile(catalogue, GetParam().deciphers ? platform::toString(testsupport::AssetGenerator::enciphered(R"({"ids": [7]})"))
                                                           : std::string("damaged on the server"));
    testsupport::LogRecorder errors{platform::Log::Level::Error};
    start();
    ASSERT_TRUE(until([&] { return !popups().empty(); }));
    const Shown shown = popups().back();
    EXPECT_NE(std::dynamic_pointer_cast<NativeErrorDialog>(shown.self), nullptr) << "the boot's network dialog";
    EXPECT_NE(shown.message, BootScene::CONNECT_FAILED_MESSAGE);
    EXPECT_EQ(shown.message.find("通信に失敗"), std::string::npos) << shown.message;
    EXPECT_EQ(shown.message.find("["), std::string::npos) << "no internal words: " << shown.message;
    EXPECT_TRUE(errors.contains("assets-android.json") || errors.contains("CatalogueError")) << "named at error level";
    testsupport::writeFile(catalogue, good);
    answerPopup(shown.message);
    ASSERT_TRUE(reachesSplash());
}

INSTANTIATE_TEST_SUITE_P(Catalogues, DamagedCatalogue,
                         ::testing::Values(DamagedCatalogueCase{"NotDeciphered", false}, DamagedCatalogueCase{"EntriesMalformed", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Each download step fails once; only that step is repeated after the dialog's OK.
struct StepFailure {
    const char* name;
    const char* file;
    Fault fault;
    bool smallPopup;  // the title group asks with the locale text and the error's code
};

class BootStepFailure : public BootChain, public ::testing::WithParamInterface<StepFailure> {};

TEST_P(BootStepFailure, AsksAndRepeatsOnlyThatStep) {
    const StepFailure& c = GetParam();
    assets.setFault(c.file, c.fault);
    start();
    ASSERT_TRUE(until([&] { return !popups().empty(); }));
    assets.setFault(c.file, Fault::None);
    std::string expected = BootScene::CONNECT_FAILED_MESSAGE;
    if (c.smallPopup) {
        // The locale text with the failure's own code.
        expected = popups().back().message;
        EXPECT_EQ(expected.rfind(CONNECT_FAILURE_TEXT, 0), 0u) << expected;
        EXPECT_NE(expected, std::string(CONNECT_FAILURE_TEXT) + "0");
    }
    answerPopup(expected);
    ASSERT_TRUE(reachesSplash());
    EXPECT_EQ(assets.requests(c.file), 2u);
    EXPECT_EQ(assets.requests("assets-rule.json"), 1u);
    EXPECT_EQ(assets.requests("SPLASH_IMAGE.png"), 1u + (std::string(c.file) == "SPLASH_IMAGE.png"));
    EXPECT_EQ(assets.requests("assets-android.json"), 1u + (std::string(c.file) == "assets-android.json"));
}

INSTANTIATE_TEST_SUITE_P(Steps, BootStepFailure,
                         ::testing::Values(StepFailure{"Catalogue", "assets-android.json", Fault::Fail, false},
                                           StepFailure{"BootGroup", "BTN_BACK.png", Fault::Missing, false},
                                           StepFailure{"SplashPicture", "SPLASH_IMAGE.png", Fault::Truncate, false},
                                           StepFailure{"TitleGroup", "TITLE_TABLE.json", Fault::Missing, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The boot scene leaves (another scene is launched) while a step waits: the scene's own request
// is dropped, its chain settles as cancelled, and no later step, repeat or scene follows.
struct LeftMidChain {
    const char* name;
    Fault fault;
    const char* file;
    bool scenesOwnRequest;  // fetched by the scene itself, not by an asset group
    const char* neverAsked;  // the file the next step (or the repeat) would ask for
    std::size_t askedTimes;
};

class BootLeftMidChain : public BootChain, public ::testing::WithParamInterface<LeftMidChain> {};

struct Successor : AbstractScene {};

TEST_P(BootLeftMidChain, RunsNothingOfTheChainAfterwards) {
    const LeftMidChain& c = GetParam();
    assets.setFault(c.file, c.fault);
    start();
    if (c.fault == Fault::Stall)
        ASSERT_TRUE(until([&] { return assets.stalledNow() == 1; }));
    else
        ASSERT_TRUE(until([&] { return !popups().empty(); }));
    platform::Promise<void> chain = boot()->chain();
    AbstractScene::launch(std::make_unique<Successor>());
    // The boot scene is freed now: a step that still reached it would touch freed memory.
    frame->loop.drain();
    ASSERT_TRUE(chain.isRejected());
    EXPECT_TRUE(platform::CancelToken::isCancellation(chain.error()));
    if (c.scenesOwnRequest) {
        EXPECT_EQ(client->pending(), 0u) << "the scene's request was dropped with it";
    }
    assets.clearFaults();
    assets.releaseStalled();
    for (const auto& p : popups())
        if (p.ok) tap(*p.ok);
    ASSERT_TRUE(until([&] { return client->pending() == 0; }));
    frame->loop.drain();
    EXPECT_EQ(assets.requests(c.neverAsked), c.askedTimes);
    EXPECT_NE(dynamic_cast<Successor*>(AbstractScene::current()), nullptr);
    EXPECT_TRUE(popups().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Steps, BootLeftMidChain,
    ::testing::Values(LeftMidChain{"RuleFileInFlight", Fault::Stall, "assets-rule.json", true, "assets-android.json", 0},
                      LeftMidChain{"CatalogueInFlight", Fault::Stall, "assets-android.json", true, "LOCALE.xml", 0},
                      LeftMidChain{"BootGroupInFlight", Fault::Stall, "LOCALE.xml", false, "SPLASH_IMAGE.png", 0},
                      LeftMidChain{"RuleFileDialogOpen", Fault::Fail, "assets-rule.json", true, "assets-rule.json", 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BootChain, ACatalogueWithoutTheStageTreeIsRefusedLikeAFailedDownload) {
    std::string withoutTree = ASSETS;
    withoutTree.replace(withoutTree.find("JSON STAGE_TREE"), std::string("JSON STAGE_TREE").size(), "JSON NOT_THE_TREE");
    rewrite(withoutTree);
    start();
    ASSERT_TRUE(until([&] { return !popups().empty(); }));
    rewrite(ASSETS);
    answerPopup(BootScene::CONNECT_FAILED_MESSAGE);
    ASSERT_TRUE(reachesSplash());
    EXPECT_EQ(splash()->userdata()->treeRevision(), 7);
}

// --- The pending takeover ---

constexpr const char* OLD_USER = "1000001";
constexpr const char* OLD_UUID = "0b8f6a4e-1c2d-4e3f-9a0b-1c2d3e4f5a6b";
constexpr const char* NEW_USER = "2000002";

class BootTakeover : public BootChain {
public:
    void pendingTakeover(const std::string& name) {
        game.game().registerDevice(OLD_USER, OLD_UUID);
        earlierRun([&](UserData& u) {
            u.setUuid(std::string(OLD_UUID));
            u.setUserID(std::string(OLD_USER));
            u.setTransaction_name(name);
            u.setTransaction_id(std::string("tx-9"));
            u.setTakeover_user_id(std::string(NEW_USER));
        });
    }
    // Answers the commits with these codes in turn (the last one repeats).
    void commitAnswers(std::vector<int> codes) {
        auto next = std::make_shared<std::size_t>(0);
        game.game().on("api/game/commit_transaction", [codes, next](const testsupport::GameServer::Received& r) {
            EXPECT_EQ(r.json.value("transaction_id", ""), "tx-9");
            int code = codes[std::min(*next, codes.size() - 1)];
            ++*next;
            return Json{{"result_code", code}, {"result_message", "message " + std::to_string(code)}};
        });
    }
    std::size_t commits() const {
        std::size_t n = 0;
        for (const auto& r : game.requests()) {
            EXPECT_TRUE(r.problems.empty()) << r.problems.front();
            n += r.path == "api/game/commit_transaction";
        }
        return n;
    }
    std::string takeoverStart() const { return game.origin() + "api/tool/takeover_start"; }
};

TEST_F(BootTakeover, ACommitAnsweredZeroSwitchesTheStoredIdentityBeforeTheSplash) {
    pendingTakeover(takeoverStart());
    commitAnswers({0});
    start();
    ASSERT_TRUE(reachesSplash());
    EXPECT_EQ(commits(), 1u);
    EXPECT_EQ(splash()->userdata()->userID(), NEW_USER);
    auto stored = storedRecords();
    EXPECT_EQ(stored->userID(), NEW_USER);
    EXPECT_EQ(stored->uuid(), OLD_UUID);
    EXPECT_FALSE(stored->transaction_id().has_value());
    EXPECT_FALSE(stored->transaction_name().has_value());
    EXPECT_FALSE(stored->takeover_user_id().has_value());
    EXPECT_TRUE(popups().empty());
}

TEST_F(BootTakeover, MaintenanceAndVersionCodesShowTheMessageAndSendTheCommitAgainAfterEachOk) {
    pendingTakeover(takeoverStart());
    const std::vector<int> repeating{810, 811, 800, 801, 802};
    std::vector<int> codes = repeating;
    codes.push_back(0);
    commitAnswers(codes);
    start();
    for (int code : repeating) answerPopup("message " + std::to_string(code));
    ASSERT_TRUE(reachesSplash());
    EXPECT_EQ(commits(), codes.size());
    EXPECT_EQ(storedRecords()->userID(), NEW_USER);
}

TEST_F(BootTakeover, AnyOtherCodeDropsTheTakeoverAndKeepsTheOldAccount) {
    pendingTakeover(takeoverStart());
    commitAnswers({350});
    start();
    answerPopup("message 350");
    ASSERT_TRUE(reachesSplash());
    EXPECT_EQ(commits(), 1u);
    auto stored = storedRecords();
    EXPECT_EQ(stored->userID(), OLD_USER);
    EXPECT_FALSE(stored->transaction_id().has_value());
    EXPECT_FALSE(stored->takeover_user_id().has_value());
    EXPECT_EQ(splash()->userdata()->userID(), OLD_USER);
}

TEST_F(BootTakeover, NoAnswerShowsTheConnectFailureAndSendsTheCommitAgain) {
    pendingTakeover(takeoverStart());
    commitAnswers({0});
    game.breakNext(testsupport::GameServer::Fault::Close);
    start();
    ASSERT_TRUE(until([&] { return !popups().empty(); }));
    EXPECT_EQ(popups().back().message.rfind(CONNECT_FAILURE_TEXT, 0), 0u) << popups().back().message;
    answerPopup(popups().back().message);
    ASSERT_TRUE(reachesSplash());
    EXPECT_EQ(commits(), 2u);
    EXPECT_EQ(storedRecords()->userID(), NEW_USER);
}

TEST_F(BootTakeover, ATransactionOfAnotherEndpointIsLeftAlone) {
    pendingTakeover(game.origin() + "api/tool/something_else");
    commitAnswers({0});
    start();
    ASSERT_TRUE(reachesSplash());
    EXPECT_EQ(commits(), 0u);
    EXPECT_EQ(storedRecords()->transaction_id(), "tx-9");
}

// --- Volumes and records ---

TEST_F(BootChain, StoredVolumesOutsideZeroToOneAreAppliedClampedInThePlayersCopyOnly) {
    earlierRun([](UserData& u) {
        u.setVolumeBGM(1.7);
        u.setVolumeSE(-0.2);
    });
    start();
    ASSERT_TRUE(reachesSplash());
    EXPECT_EQ(MusicPlayer::masterVolume(), 1);
    EXPECT_EQ(SoundPlayer::masterVolume(), 0);
    EXPECT_EQ(splash()->userdata()->volumeBGM(), 1);
    EXPECT_EQ(splash()->userdata()->volumeSE(), 0);
    struct Case {
        double stored, applied;
    };
    for (Case c : {Case{1.7, 1}, Case{-0.2, 0}, Case{NAN, 1}, Case{0.4, 0.4}, Case{0, 0}, Case{1, 1}, Case{INFINITY, 1},
                   Case{-INFINITY, 0}})
        EXPECT_EQ(BootScene::clampVolume(c.stored), c.applied) << c.stored;
}

TEST_F(BootChain, UnreadableSettingsFallBackToTheDefaultsAndABrokenSuspendedPlayCountsAsNone) {
    earlierRun([](UserData& u) { u.setUserID(std::string("1234567")); });
    testsupport::writeFile(storage / AppInfo::DS_NAME(), "not a record");
    testsupport::writeFile(storage / AppInfo::GPSD_NAME(), "{ broken");
    start();
    ASSERT_TRUE(reachesSplash());
    const auto& user = splash()->userdata();
    EXPECT_EQ(user->userID(), "1234567");
    EXPECT_EQ(user->volumeBGM(), 1);
    EXPECT_FALSE(user->gameProgress().has_value());
    EXPECT_TRUE(traced("the device settings record is unreadable"));
    EXPECT_TRUE(traced("the suspended-play record is unreadable"));
}

TEST_F(BootChain, AnUnreadableIdentityRecordStaysOnTheFatalDialog) {
    testsupport::writeFile(storage / "local-store.bin", "not a store");
    start();
    ASSERT_TRUE(until([&] { return !popups().empty(); }));
    frame->loop.advance(10000);
    ASSERT_TRUE(boot());
    EXPECT_TRUE(boot()->chain().isRejected());
    EXPECT_EQ(boot()->failureText(), "セーブデータの読み込みに失敗しました。\n\nError : -1000");
    ASSERT_EQ(popups().size(), 1u);
    EXPECT_EQ(popups().back().message, boot()->failureText());
    EXPECT_FALSE(popups().back().ok);
    EXPECT_EQ(assets.totalRequests(), 0u);
}

// --- The splash ---

class Splash : public BootChain {
public:
    void SetUp() override {
        BootChain::SetUp();
        start();
        ASSERT_TRUE(reachesSplash());
    }
    // Frames of the splash sequence (60 a second).
    void frames(int n) { frame->loop.advanceFrames(static_cast<std::uint64_t>(n)); }
};

TEST_F(Splash, ShowsTheLogoOnWhiteForAboutTwoSecondsThenOpensTheTitleFromTheSplash) {
    const AppInfo::View view = AppInfo::view();
    auto logo = splash()->logoImage();
    auto container = splash()->logoContainer();
    const double w = view.width - 160, h = view.height - 140;
    EXPECT_NEAR(logo->width(), 0.7 * w, 1e-6);
    EXPECT_NEAR(logo->height(), 0.7 * w / 2, 1e-6);  // the picture is twice as wide as high
    EXPECT_NEAR(logo->x(), view.x + 80 + w / 2 - logo->width() / 2, 1e-6);
    EXPECT_NEAR(logo->y(), 60 + h / 2 - logo->height() / 2, 1e-6);
    EXPECT_NEAR(container->alpha(), 0, 1e-9);
    frames(15);
    EXPECT_GT(container->alpha(), 0.1);
    EXPECT_LT(container->alpha(), 0.5);  // quadratic ease-in: slow at first
    frames(20);
    EXPECT_NEAR(container->alpha(), 1, 1e-9);
    frames(85);  // 2 s: still waiting
    EXPECT_NEAR(logo->alpha(), 1, 1e-9);
    frames(8);  // the logo fades on the white backdrop
    EXPECT_LT(logo->alpha(), 1);
    EXPECT_NEAR(container->alpha(), 1, 1e-9);
    EXPECT_TRUE(splash());
    frames(10);
    ASSERT_TRUE(title());
    EXPECT_EQ(title()->initialState(), "title");
    EXPECT_FALSE(title()->areaId().has_value());
    EXPECT_TRUE(title()->fromSplashScene());
    // The splash picture's group lived exactly as long as the splash.
    EXPECT_TRUE(SplashAssets::assets->isDisposed());
    EXPECT_TRUE(traced("[TitleScene] title"));
}

TEST_F(Splash, ATouchReleasedAnywhereGoesToTheTitleAtOnce) {
    frames(3);
    platform::RuntimeEvents::TouchData t{1, platform::RuntimeEvents::TouchPhase::Began, 20, 600};
    frame->loop.notifyTouch(t);
    EXPECT_TRUE(splash());  // a press alone does not skip
    t.phase = platform::RuntimeEvents::TouchPhase::Ended;
    frame->loop.notifyTouch(t);
    ASSERT_TRUE(title());
    EXPECT_TRUE(title()->fromSplashScene());
}

}  // namespace
