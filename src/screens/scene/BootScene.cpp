#include "scene/BootScene.h"

#include <cmath>
#include <vector>

#include <nlohmann/json.hpp>

#include "locales/PlayerMessage.h"
#include "utils/ErrorCode.h"
#include "assets/AssetList.h"
#include "assets/AssetProvider.h"
#include "assets/GameAssets.h"
#include "assets/ProfileImageAssets.h"
#include "assets/SplashAssets.h"
#include "assets/StageSelectAssets.h"
#include "assets/SystemAssets.h"
#include "assets/TitleAssets.h"
#include "core/AppInfo.h"
#include "core/ApplicationContext.h"
#include "core/ApplicationInitializer.h"
#include "core/MasterViewport.h"
#include "core/Terminal.h"
#include "core/UncaughtErrorReporter.h"
#include "data/UserData.h"
#include "data/StorageFault.h"
#include "utils/ValueConversion.h"
#include "locales/Locales.h"
#include "media/MusicPlayer.h"
#include "mig/TakeoverTransaction.h"
#include "media/SoundPlayer.h"
#include "net/RemoteRequest.h"
#include "net/ResultCode.h"
#include "platform/display/Texture.h"
#include "platform/http/HttpRequest.h"
#include "platform/runtime/Log.h"
#include "scene/SplashScene.h"
#include "display/Curtain.h"
#include "utils/generateEmbedTextTexture.h"
#include "utils/numberFormat.h"
#include "utils/showNativeErrorDialog.h"
#include "utils/roundedRectBitmap.h"
#include "utils/waitScreenUpdate.h"

namespace rabbit {

namespace {

using platform::Promise;

// The reporters stay for the rest of the run, also after their scene has gone: the application
// context keeps them with their shared count, and ends them with the run.
struct Reporter {
    std::unique_ptr<UncaughtErrorReporter> reporter;
    platform::EventDispatcher* source;
    platform::EventDispatcher::ListenerId listener;
};
struct Reporters {
    std::vector<Reporter> list;
    int count = 0;
    // Ends with clear(): a listener left on a source does nothing from then on.
    std::unique_ptr<platform::Lifetime> lifetime = std::make_unique<platform::Lifetime>();
    Reporters() = default;
    Reporters(const Reporters&) = delete;
    Reporters& operator=(const Reporters&) = delete;
    ~Reporters() { clear(); }
    void clear() {
        lifetime->end();
        // The notices come from the loop; one that has gone took its listeners with it.
        auto* loop = static_cast<platform::EventDispatcher*>(platform::EventLoop::currentOrNull());
        for (auto& r : list)
            if (r.source == loop) r.source->removeEventListener(r.listener);
        list.clear();
        count = 0;
        lifetime = std::make_unique<platform::Lifetime>();
    }
};
Reporters& reporters() { return ApplicationContext::current().state<Reporters>(); }

// The curtain tile: pale blue with white dots, seamless at 64 × 64.
constexpr int TILE_SIZE = 64;
constexpr std::uint32_t TILE_COLOR = 0xFFA8D8EA;
constexpr std::uint32_t TILE_DOT_COLOR = 0xFFF4FBFD;
constexpr double TILE_DOT_RADIUS = 7;
// The waiting badge.
constexpr int WAIT_WIDTH = 440;
constexpr int WAIT_HEIGHT = 120;
constexpr const char* WAIT_TEXT = "しばらくお待ちください";
constexpr std::uint32_t WAIT_COLOR = 0xD81D3557;

// The answer codes after which the takeover commit is simply sent again.
bool retriesCommit(int code) {
    return code == ResultCode::MAINTENANCE || code == ResultCode::MAINTENANCE_FORCE ||
           code == ResultCode::APP_VERSION_UP || code == ResultCode::APP_VERSION_UP_IOS ||
           code == ResultCode::APP_VERSION_UP_ANDROID;
}

std::string resultMessage(const nlohmann::json& answer) {
    auto it = answer.find("result_message");
    if (it == answer.end()) return "";
    return it->is_string() ? it->get<std::string>() : it->dump();
}

// One file below the asset base address as raw bytes, deciphered with the asset cipher.
Promise<platform::Bytes> fetchAssetFile(const std::string& file, const platform::CancelToken& owner) {
    return RemoteRequest::load(platform::HttpRequest::get(AssetProvider::assetBaseAddress() + file), false, owner)
        .then([](const std::string& body) { return platform::Bytes(body.begin(), body.end()); });
}

std::shared_ptr<platform::Texture> textureOf(const platform::BitmapData& bitmap, bool repeat = false) {
    platform::TextureOptions options;
    options.repeat = repeat;
    options.mipMapping = false;
    options.premultipliedAlpha = bitmap.premultiplied();
    return platform::Texture::fromBitmapData(bitmap, options);
}

}  // namespace

BootScene::BootScene() {
    if (MasterViewport::monitor) MasterViewport::monitor->begin("Boot");
    installErrorReporter();

    auto noNetwork = [this](const platform::Error& e) { return askNoNetwork(e); };
    auto connectFailure = [this](const platform::Error& e) {
        // A file that came but does not decipher or parse: named on the console, and the dialog
        // asks to try again without blaming the signal.
        return isDamagedFile(e) ? bound(showConfirmSmall(PlayerMessage::of(e, "BootScene"), false)) : askConnectFailure(e.code());
    };
    // Every step is the scene's: once it has gone none of them runs and the chain ends.
    auto steps = bound(Promise<void>::resolved())
                     .then([this] { disposeAssetGroups(); })
                     .then([this] { showBootImages(); })
                     .then([] { return waitScreenUpdate(); })
                     .then([this] { readLocalRecords(); })
                     .then([this] { showIdentityText(); })
                     .then([this, noNetwork] { return untilDone([this] { return loadRuleFile(); }, noNetwork); })
                     .then([this, noNetwork] { return untilDone([this] { return loadCatalogue(); }, noNetwork); })
                     .then([this, noNetwork] {
                         return untilDone([this] { return SystemAssets::assets->loadFamily(BOOT_FAMILY, *userdata()); },
                                          noNetwork);
                     })
                     .then([this, noNetwork] {
                         return untilDone([this] { return SplashAssets::assets->load(SPLASH_IMAGE, *userdata()); },
                                          noNetwork);
                     })
                     .then([this, connectFailure] {
                         return untilDone([this] { return TitleAssets::assets->loadFamily(TITLE_FAMILY, *userdata()); },
                                          connectFailure);
                     })
                     .then([] {
                         if (MasterViewport::monitor) MasterViewport::monitor->end();
                     })
                     .then([this] { return commitPendingTakeover(); })
                     .then([this] { applyVolumes(); });
    // What the chain tells a watcher: the hand-over, the failure, or the cancellation of a scene
    // that went before either. It settles before the hand-over, which ends the scene's lifetime.
    platform::Deferred<void> outcome;
    chain_ = outcome.promise();
    lifetime().onCancel([outcome] { outcome.reject(platform::CancelToken::cancelledError("the boot scene has gone")); });
    steps
        .then(
            [this, outcome] {
                outcome.resolve();
                goToSplash();
            },
            [this, outcome](const platform::Error& e) {
                outcome.reject(e);
                showFailure(e);
            })
        .done();
}

BootScene::~BootScene() = default;

bool BootScene::isDamagedFile(const platform::Error& error) {
    return error.name() == "CryptoError" || error.name() == "ParseError" || error.name() == "DecodeError" ||
           error.name() == "CatalogueError";
}

Promise<void> BootScene::untilDone(Step step, std::function<Promise<void>(const platform::Error&)> ask) {
    // A step that throws before it has a promise fails like one that rejects.
    return bound(Promise<void>::resolved()).then(step).otherwise([this, step, ask](const platform::Error& e) {
        auto again = [this, step, ask] { return untilDone(step, ask); };
        if (StorageFault::is(e)) {
            // No signal helps a full disk or a folder that takes no files: the dialog says what it
            // is, and the step is tried again once the player has made room.
            platform::Log::error("[BootScene] the records cannot be written: " + e.message());
            return bound(showConfirmSmall(StorageFault::dialogText(e), false)).then(again);
        }
        if (e.code() == ErrorCode::ASSET_DOWNLOAD_FIALED_2) {
            // The cache folder took no file: the download's error says so with the system's reason.
            return bound(showConfirmSmall(e.message(), false)).then(again);
        }
        platform::Log::warning("[BootScene] " + e.message() + " (" + std::to_string(e.code()) + "): asking to repeat");
        return bound(ask(e)).then([this, step, ask] { return untilDone(step, ask); });
    });
}

void BootScene::installErrorReporter() {
    if (!MasterViewport::uncaughtErrors) return;
    std::weak_ptr<std::shared_ptr<UserData>> player = userdata_;
    auto identity = [player]() -> UncaughtErrorReporter::Identity {
        auto slot = player.lock();
        if (!slot || !*slot) throw std::runtime_error("no player object yet");
        return {(*slot)->uuid(), (*slot)->userID()};
    };
    // The reporter keeps the player object of its scene for the rest of the run.
    auto keep = userdata_;
    auto reporter = std::make_unique<UncaughtErrorReporter>("BootScene", "20", "21", reporters().count,
                                                            [identity, keep] { return identity(); });
    platform::EventDispatcher& source = *MasterViewport::uncaughtErrors;
    UncaughtErrorReporter* r = reporter.get();
    auto id = source.addEventListener(platform::RuntimeEvents::UNCAUGHT_ERROR,
                                      reporters().lifetime->guard([r](platform::Event& e) { r->handle(e); }));
    reporters().list.push_back({std::move(reporter), &source, id});
}

int BootScene::errorReportCount() { return reporters().count; }

void BootScene::resetReporters() { reporters().clear(); }

void BootScene::disposeAssetGroups() {
    for (auto* holder : {&SystemAssets::assets, &TitleAssets::assets, &SplashAssets::assets, &StageSelectAssets::assets,
                         &GameAssets::assets, &ProfileImageAssets::assets}) {
        if (*holder) (*holder)->dispose();
        holder->reset();
    }
    // The stage-map, game and profile-picture groups are filled again by the screens using them.
    SystemAssets::assets = std::make_shared<AssetProvider>();
    SplashAssets::assets = std::make_shared<AssetProvider>();
    TitleAssets::assets = std::make_shared<AssetProvider>();
}

platform::BitmapData BootScene::EmbedBootCurtainImage() {
    platform::BitmapData tile(TILE_SIZE, TILE_SIZE, TILE_COLOR);
    platform::BitmapData dot = roundedRectBitmap(int(2 * TILE_DOT_RADIUS), int(2 * TILE_DOT_RADIUS), TILE_DOT_RADIUS,
                                                 TILE_DOT_COLOR);
    const int r = int(TILE_DOT_RADIUS);
    // A dot in the middle and a quarter dot in each corner, so the tiles join seamlessly.
    drawOver(tile, dot, TILE_SIZE / 2 - r, TILE_SIZE / 2 - r);
    for (int cx : {0, TILE_SIZE})
        for (int cy : {0, TILE_SIZE}) drawOver(tile, dot, cx - r, cy - r);
    return tile;
}

platform::BitmapData BootScene::EmbedWaitMomentImage() {
    platform::BitmapData badge = roundedRectBitmap(WAIT_WIDTH, WAIT_HEIGHT, WAIT_HEIGHT / 2.0, WAIT_COLOR, 4, 0xFFFFFFFF);
    platform::BitmapData text = generateEmbedTextBitmap(WAIT_TEXT, false, EmbedText::SIZE_TO_TEXT, 0xFFFFFF, 30);
    drawOver(badge, text, (WAIT_WIDTH - text.width()) / 2, (WAIT_HEIGHT - text.height()) / 2);
    return badge;
}

void BootScene::showBootImages() {
    const AppInfo::View view = AppInfo::view();
    // Of the same make as the shared curtain, whose texture comes only with the "BOOT" group.
    curtain_ = std::make_shared<Curtain>(textureOf(EmbedBootCurtainImage(), true));
    background->addChild(curtain_);
    waitMoment_ = std::make_shared<platform::Image>(textureOf(EmbedWaitMomentImage()));
    waitMoment_->alignPivot();
    waitMoment_->setPosition(view.x + view.width / 2, view.y + view.height / 2);
    background->addChild(waitMoment_);
}

void BootScene::readLocalRecords() {
    auto user = std::make_shared<UserData>();
    try {
        user->initializeEncryptedStorage();
    } catch (const std::exception& e) {
        // The account must not be lost silently: the program stays on the fatal dialog.
        platform::Log::error(std::string("[BootScene] the identity record is unreadable: ") + e.what());
        throw platform::Error(RECORDS_UNREADABLE_MESSAGE, RECORDS_UNREADABLE_CODE);
    }
    // The other two records hold nothing that cannot be had again: a broken one would otherwise
    // keep the program on the fatal dialog at every start.
    try {
        user->initializeDeviceStorage();
    } catch (const std::exception& e) {
        platform::Log::warning(std::string("[BootScene] the device settings record is unreadable, using the defaults: ") +
                               e.what());
    }
    try {
        user->initializeGameProgressSaveData();
    } catch (const std::exception& e) {
        platform::Log::warning(std::string("[BootScene] the suspended-play record is unreadable, taken as none: ") +
                               e.what());
        user->setGameProgress(std::nullopt);
    }
    *userdata_ = std::move(user);
}

std::string BootScene::identityLine(const std::optional<std::string>& userID) {
    std::string text;
    if (userID) text = "ID:" + numberFormat(*userID, " ") + "\n";
    return text + "Version:" + AppInfo::VERSION();
}

void BootScene::showIdentityText() {
    const auto& user = *userdata_;
    platform::TextFormat format(IDENTITY_FONT, IDENTITY_FONT_SIZE, 0xFFFFFF, "right", "bottom");
    identityText_ = std::make_shared<platform::TextField>(IDENTITY_BOX, IDENTITY_BOX,
                                                          identityLine(user ? user->userID() : std::nullopt), format);
    identityText_->alignPivot("right", "bottom");
    const AppInfo::View view = AppInfo::view();
    identityText_->setPosition(view.right(), view.bottom() - IDENTITY_BOTTOM_MARGIN);
    background->addChild(identityText_);
}

Promise<void> BootScene::loadRuleFile() {
    return bound(fetchAssetFile(AssetList::RULE_FILE, lifetime())).then([this](const platform::Bytes& file) {
        catalogueName_ = AssetList::chooseCatalogue(file, Terminal::DEVICE_MODEL);
    });
}

Promise<void> BootScene::loadCatalogue() {
    return bound(fetchAssetFile(catalogueName_, lifetime())).then([this](const platform::Bytes& file) {
        AssetList::readCatalogue(file, *userdata(), catalogueName_);
    });
}

Promise<void> BootScene::commitPendingTakeover() {
    if (!TakeoverTransaction::isPending(*userdata())) return Promise<void>::resolved();
    platform::Log::info("[BootScene] committing the pending takeover");
    return commitTakeover();
}

Promise<void> BootScene::commitTakeover() {
    auto again = [this] { return commitTakeover(); };
    // The player object outlives the scene; the answer is the scene's to handle.
    return bound(userdata()->game_commit_transaction(*userdata()->transaction_id()))
        .then(
            [this, again](const nlohmann::json& answer) -> Promise<void> {
                const int code = ValueConversion::toInt32(ValueConversion::member(answer, "result_code"));
                if (retriesCommit(code)) return showConfirmSmall(resultMessage(answer), false).then(again);
                // Adopted, or dropped: then the device keeps its previous account and says why.
                if (TakeoverTransaction::settle(*userdata(), answer) == TakeoverTransaction::Outcome::Adopted)
                    return Promise<void>::resolved();
                return showConfirmSmall(resultMessage(answer), false);
            },
            [this, again](const platform::Error& e) -> Promise<void> {
                return askConnectFailure(e.code()).then(again);
            });
}

double BootScene::clampVolume(double volume) {
    if (std::isnan(volume) || volume > 1) return 1;
    if (volume < 0) return 0;
    return volume;
}

void BootScene::applyVolumes() {
    UserData& user = *userdata();
    user.setVolumeBGM(clampVolume(user.volumeBGM()));
    user.setVolumeSE(clampVolume(user.volumeSE()));
    MusicPlayer::setMasterVolume(user.volumeBGM());
    SoundPlayer::setMasterVolume(user.volumeSE());
}

void BootScene::goToSplash() {
    ApplicationInitializer::reset();
    changeScene(std::make_unique<SplashScene>(userdata()));
}

Promise<void> BootScene::askNoNetwork(const platform::Error& error) {
    // The rule file, the catalogue and the first groups ask in the native dialog; a file that came
    // but is damaged (it does not decipher or parse, or the catalogue's entries are malformed)
    // says so there instead of blaming the signal.
    if (isDamagedFile(error)) return nativeErrorDialog(PlayerMessage::of(error, "BootScene"), false);
    return nativeErrorDialog(CONNECT_FAILED_MESSAGE, false);
}

Promise<void> BootScene::askConnectFailure(int code) {
    std::string text = Locales::text(CONNECT_FAILURE_LABEL, code);
    // Without the locale document the code still tells the failure apart.
    if (text.empty()) text = "Error : " + std::to_string(code);
    return showConfirmSmall(text, false);
}

Promise<void> BootScene::nativeErrorDialog(const std::string& message, bool fatal) {
    return bound(showNativeErrorDialog(message, fatal)).then([](const platform::Event&) {});
}

void BootScene::showFailure(const platform::Error& error) {
    // The fatal dialog: the program stays on it.
    // The detail goes to the log; the dialog says only what the player may read.
    platform::Log::error("[BootScene] " + error.message() + "\n\nError : " + std::to_string(error.code()));
    failureText_ = PlayerMessage::isForThePlayer(error) ? error.message() + "\n\nError : " + std::to_string(error.code())
                                                        : PlayerMessage::of(error, "BootScene");
    nativeErrorDialog(failureText_, true);
}

}  // namespace rabbit
