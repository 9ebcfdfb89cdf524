/*
 * Boots the run in a chain of promises. The constructor installs the error reporter first and then
 * queues the steps: asset groups, a screen update, local records, identity text. Steps that touch
 * the scene pass through a guard on alive_, so a scene freed in between is not called back. The
 * player object sits in a shared slot, which exists before the player does; that lets the reporter
 * be installed early and find the player later. A step that throws skips the rest and ends in
 * showFailure.
 */
#include "scene/BootScene.h"

#include <vector>

#include "Rabbit.h"
#include "assets/AssetProvider.h"
#include "assets/GameAssets.h"
#include "assets/ProfileImageAssets.h"
#include "assets/SplashAssets.h"
#include "assets/StageSelectAssets.h"
#include "assets/SystemAssets.h"
#include "assets/TitleAssets.h"
#include "core/AppInfo.h"
#include "core/MasterViewport.h"
#include "core/UncaughtErrorReporter.h"
#include "data/UserData.h"
#include "platform/runtime/Log.h"
#include "utils/numberFormat.h"
#include "utils/waitScreenUpdate.h"

namespace rabbit {

namespace {
// The reporters stay for the rest of the run, also after their scene has gone.
struct Reporter {
    // The listener captures the raw reporter pointer. That address stays valid while the list
    // grows, because growth moves the unique_ptr and not the reporter.
    std::unique_ptr<UncaughtErrorReporter> reporter;
    platform::EventDispatcher* source;
    platform::EventDispatcher::ListenerId listener;
};
std::vector<Reporter>& reporters() {
    static std::vector<Reporter> list;
    return list;
}
}  // namespace

BootScene::BootScene() {
    if (MasterViewport::monitor) MasterViewport::monitor->begin("Boot");
    installErrorReporter();

    // Held weakly: alive_ goes with the scene, so expired() tells a late step that `this` must not
    // be used.
    std::weak_ptr<bool> alive = alive_;
    auto step = [alive](auto fn) {
        return [alive, fn]() {
            if (alive.expired()) return platform::Promise<void>();  // the scene has gone: the chain ends
            fn();
            return platform::Promise<void>::resolved();
        };
    };
    chain_ = platform::Promise<void>::resolved()
                 .then(step([this] { disposeAssetGroups(); }))
                 .then([] { return waitScreenUpdate(); })
                 .then(step([this] { readLocalRecords(); }))
                 .then(step([this] { showIdentityText(); }));
    // Attached at the end of the chain, so an error thrown by one of the steps arrives here.
    chain_.otherwise([this, alive](const platform::Error& e) {
        if (!alive.expired()) showFailure(e);
    });
}

BootScene::~BootScene() = default;

void BootScene::installErrorReporter() {
    if (!MasterViewport::root) return;
    std::weak_ptr<std::shared_ptr<UserData>> player = userdata_;
    auto identity = [player]() -> UncaughtErrorReporter::Identity {
        // The slot exists from construction but stays empty until readLocalRecords fills it, hence
        // the two checks.
        auto slot = player.lock();
        if (!slot || !*slot) throw std::runtime_error("no player object yet");
        return {(*slot)->uuid(), (*slot)->userID()};
    };
    // The reporter keeps the player object of its scene for the rest of the run.
    auto keep = userdata_;
    auto reporter = std::make_unique<UncaughtErrorReporter>("BootScene", "20", "21", errorReportCount_,
                                                            [identity, keep] { return identity(); });
    platform::EventDispatcher& source = MasterViewport::root->uncaughtErrorEvents();
    UncaughtErrorReporter* r = reporter.get();
    auto id = source.addEventListener(platform::RuntimeEvents::UNCAUGHT_ERROR, [r](platform::Event& e) { r->handle(e); });
    reporters().push_back({std::move(reporter), &source, id});
}

void BootScene::resetReporters() {
    // Each listener goes before its reporter is destroyed, since it calls that reporter through a
    // raw pointer.
    for (auto& r : reporters()) r.source->removeEventListener(r.listener);
    reporters().clear();
    errorReportCount_ = 0;
}

void BootScene::disposeAssetGroups() {
    for (auto* holder : {&SystemAssets::assets, &TitleAssets::assets, &SplashAssets::assets, &StageSelectAssets::assets,
                         &GameAssets::assets, &ProfileImageAssets::assets}) {
        // Disposed explicitly, because reset() gives up just this one reference.
        if (*holder) (*holder)->dispose();
        holder->reset();
    }
    // The stage-map, game and profile-picture groups are filled again by the screens using them.
    SystemAssets::assets = std::make_shared<AssetProvider>();
    SplashAssets::assets = std::make_shared<AssetProvider>();
    TitleAssets::assets = std::make_shared<AssetProvider>();
}

void BootScene::readLocalRecords() {
    try {
        // The player object enters the shared slot only after all three initializations have
        // succeeded, so the reporter and the later steps never see a half-read one.
        auto user = std::make_shared<UserData>();
        user->initializeEncryptedStorage();
        user->initializeDeviceStorage();
        user->initializeGameProgressSaveData();
        *userdata_ = std::move(user);
    } catch (...) {
        throw platform::Error(RECORDS_UNREADABLE_MESSAGE, RECORDS_UNREADABLE_CODE);
    }
}

std::string BootScene::identityLine(const std::optional<std::string>& userID) {
    std::string text;
    // For the user id 123456789 the result is "ID:123 456 789", a line break and the version line.
    if (userID) text = "ID:" + numberFormat(*userID, " ") + "\n";
    return text + "Version:" + AppInfo::VERSION();
}

void BootScene::showIdentityText() {
    const auto& user = *userdata_;
    platform::TextFormat format(IDENTITY_FONT, IDENTITY_FONT_SIZE, 0xFFFFFF, "right", "bottom");
    identityText_ = std::make_shared<platform::TextField>(IDENTITY_BOX, IDENTITY_BOX,
                                                          identityLine(user ? user->userID() : std::nullopt), format);
    // With the pivot in the bottom right corner, setPosition places that corner: at the right edge
    // of the view and 10 above its bottom.
    identityText_->alignPivot("right", "bottom");
    AppInfo::View view = AppInfo::currentView.value_or(AppInfo::View{0, 0, AppInfo::STAGE_MIN_WIDTH, AppInfo::STAGE_HEIGHT});
    identityText_->setPosition(view.right(), view.bottom() - IDENTITY_BOTTOM_MARGIN);
    background->addChild(identityText_);
}

void BootScene::showFailure(const platform::Error& error) {
    // The fatal dialog: the program stays on it.
    failureText_ = error.message() + "\n\nError : " + std::to_string(error.code());
    platform::Log::error("[BootScene] " + failureText_);
}

}  // namespace rabbit
