/*
 * Wraps the platform's game service in promises and works out which achievements the player's
 * progress has earned. One instance lives in the application context; setUp makes its place and
 * initialize fills it. Requests check that the service can answer, then go through NoticeRequest
 * with a busy flag for their kind. refresh rebuilds the earned list from the records, and
 * synchronize compares that list with the service's own before unlocking what is still open.
 */
#include "core/GameService.h"

#include "core/AchievementID.h"
#include "core/ApplicationContext.h"
#include "core/Terminal.h"
#include "data/UserData.h"
#include "locales/Locales.h"
#include "platform/runtime/Log.h"
#include "stage/StageTree.h"
#include "utils/serialChain.h"

namespace rabbit {

namespace {

using Extension = platform::GameServiceExtension;

// Earning thresholds, inclusive, in the order the achievements are reported.
struct Threshold {
    int count;
    const char* achievement;
};
constexpr Threshold STAGE_CLEAR[] = {{10, AchievementID::STAGE_CLEAR_10},
                                     {20, AchievementID::STAGE_CLEAR_20},
                                     {50, AchievementID::STAGE_CLEAR_50},
                                     {100, AchievementID::STAGE_CLEAR_100}};
constexpr Threshold STARS[] = {{30, AchievementID::GET_STAR_30},
                               {80, AchievementID::GET_STAR_80},
                               {150, AchievementID::GET_STAR_150},
                               {300, AchievementID::GET_STAR_300}};
constexpr Threshold PERFECT[] = {{10, AchievementID::STAGE_PERFECT_10},
                                 {25, AchievementID::STAGE_PERFECT_25},
                                 {50, AchievementID::STAGE_PERFECT_50},
                                 {100, AchievementID::STAGE_PERFECT_100}};
struct AreaRule {
    const char* areaId;
    const char* achievement;
};
// Areas 4 and 5 have achievements of their own but no rule that reports them.
constexpr AreaRule AREA_CLEAR[] = {{"AREA1", AchievementID::AREA_CLEAR_1},
                                   {"AREA2", AchievementID::AREA_CLEAR_2},
                                   {"AREA3", AchievementID::AREA_CLEAR_3}};

void trace(const std::string& what) { platform::Log::info("[GameService] " + what); }

platform::Error failureOf(const platform::Event& e) {
    return platform::NativeFailure::errorOf(e, "[GameService] failure without details");
}

// A locale text, or its label while no locale document is loaded (a failure must still carry a
// message, and a lookup before the document exists would throw).
template <class... A> std::string localeText(const std::string& label, const A&... arguments) {
    return Locales::loaded() ? Locales::text(label, arguments...) : label;
}

// Shared failure handler of the load and unlock requests; signIn builds its own error because its
// text depends on the failure id.
template <class T> void rejectWithFailure(platform::Event& e, platform::Deferred<T>& d) { d.reject(failureOf(e)); }

}  // namespace

// The run's instance, kept by the application context.
struct GameService::Slot {
    std::unique_ptr<GameService> service;
};

std::unique_ptr<GameService>& GameService::slot() { return ApplicationContext::current().state<Slot>().service; }

void GameService::setUp(ApplicationContext& run) { run.setUp<Slot>(); }

void GameService::initialize(std::unique_ptr<Extension> extension) {
    auto& service = slot();
    // A second call leaves here, and an extension passed to it is destroyed with the parameter.
    if (service) return;
    if (!extension) extension = Extension::createDefault();
    // The constructor is private, so std::make_unique could not call it.
    service.reset(new GameService(std::move(extension)));
    service->create();
}

void GameService::create() {
    // Where the service is unsupported, created_ stays false and the requests answer with the
    // unsupported error. The created_ test makes a repeated call do nothing.
    if (created_ || !extension_->isSupported()) return;
    // The service's own lines go to our trace; the front end outlives the service object it owns.
    extension_->create(false, false, [this](const std::string& line) { log(line); });
    created_ = true;
}

void GameService::log(const std::string& line) const { trace(line); }

// The order matters: the sign-in state is asked for only once the service object exists. Nothing
// is cached, so the answer follows a later sign-in or sign-out.
bool GameService::isReady() const { return extension_->isSupported() && created_ && extension_->isSignedIn(); }

platform::Error GameService::unsupported() { return platform::Error(localeText("unsupport_platform")); }

platform::Promise<void> GameService::signIn() {
    // isReady would be the wrong test here, since it demands a player who is already signed in.
    if (!extension_->isSupported() || !created_) return unsupportedLater<void>();
    auto& ext = *extension_;
    return platform::NoticeRequest::ask<void>(
        ext, signInBusy_, "[GameService] a sign-in", Extension::SIGN_IN_SUCCEEDED,
        [](platform::Event&, platform::Deferred<void>& d) { d.resolve(); }, Extension::SIGN_IN_FAILED,
        [](platform::Event& e, platform::Deferred<void>& d) {
            auto* f = e.dataAs<platform::NativeFailure>();
            // A notice without failure data counts as id 0 and so gets the general sign-in text.
            // Id 10002 gets the connection text instead. The id also becomes the error's code.
            int id = f ? f->id : 0;
            auto text = id == NETWORK_ERROR_ID ? localeText("connect_failure", id)
                                               : localeText("google_sign_in_failed", id);
            d.reject(platform::Error(text, id));
        },
        [&ext] { ext.signIn(); });
}

void GameService::signOut() {
    // With no promise to reject, this request reports a missing service by throwing; callers must
    // be ready for that.
    if (!extension_->isSupported() || !created_) throw unsupported();
    extension_->signOut();
}

platform::Promise<void> GameService::showAchievements() {
    if (!isReady()) return unsupportedLater<void>();
    auto& ext = *extension_;
    // The view has no failure notice: it is answered only by its dismissal.
    return platform::NoticeRequest::ask<void>(
        ext, showBusy_, "[GameService] an achievement view", Extension::ACHIEVEMENTS_VIEW_DISMISSED,
        [](platform::Event&, platform::Deferred<void>& d) { d.resolve(); }, "",
        [](platform::Event&, platform::Deferred<void>&) {}, [&ext] { ext.showAchievements(); });
}

platform::Promise<std::vector<GameService::AchievementProgress>> GameService::loadAchievementProgress() {
    using List = std::vector<AchievementProgress>;
    if (!isReady()) return unsupportedLater<List>();
    auto& ext = *extension_;
    return platform::NoticeRequest::ask<List>(
        ext, loadBusy_, "[GameService] an achievement load", Extension::ACHIEVEMENTS_LOADED,
        [](platform::Event& e, platform::Deferred<List>& d) {
            List list;
            // A notice that carries no state list resolves with an empty list, which synchronize
            // reads as nothing completed yet.
            if (auto* states = e.dataAs<std::vector<Extension::AchievementState>>())
                for (auto& s : *states) list.push_back({s.id, s.state == 0});
            d.resolve(std::move(list));
        },
        Extension::ACHIEVEMENTS_LOAD_FAILED, rejectWithFailure<List>, [&ext] { ext.loadAchievements(); });
}

platform::Promise<void> GameService::reportAchievement(const std::string& achievementId) {
    if (!isReady()) return unsupportedLater<void>();
    auto& ext = *extension_;
    return platform::NoticeRequest::ask<void>(
        ext, unlockBusy_, "[GameService] an unlock", Extension::UNLOCK_SUCCEEDED,
        [](platform::Event&, platform::Deferred<void>& d) { d.resolve(); }, Extension::UNLOCK_FAILED,
        rejectWithFailure<void>, [&ext, achievementId] { ext.unlockAchievement(achievementId); });
}

// Rejects in every case, even with a player signed in.
platform::Promise<void> GameService::resetAchievements() { return unsupportedLater<void>(); }

void GameService::titleAnimationAchievement(const std::string& kind) {
    // Nobody waits for it: a failure (not signed in, most often) is dropped on purpose.
    reportAchievement(AchievementID::serviceId(kind)).otherwise([](const platform::Error&) {});
}

std::optional<std::string> GameService::currentPlayerId() const {
    if (!isReady()) return std::nullopt;
    return extension_->currentPlayerId();
}

void GameService::refresh(const UserData& userdata) { refresh(userdata, userdata.numStars()); }

void GameService::refresh(const NodeRecordSource& records, std::int32_t numStars) {
    // The list is rebuilt from nothing each time, so repeated calls do not pile up duplicates.
    completedAchievements_.clear();
    auto tree = StageTree::getStageTree();
    // Without a stage tree both counts are 0, which leaves the star thresholds as the only ones
    // that can be met.
    int cleared = tree ? tree->getNumClearedStages(records) : 0;
    int perfect = tree ? tree->getNumPerfectClearedStages(records) : 0;
    trace("stars " + std::to_string(numStars) + ", cleared stages " + std::to_string(cleared) +
          ", perfect stages " + std::to_string(perfect));
    auto earn = [this](const char* name) {
        trace("earned " + std::string(name));
        completedAchievements_.push_back(AchievementID::serviceId(name));
    };
    // Every threshold reached is added, not just the highest: 20 cleared stages earn the entries
    // for 10 and 20, but not the one for 50.
    for (auto& t : STAGE_CLEAR)
        if (cleared >= t.count) earn(t.achievement);
    for (auto& t : STARS)
        if (numStars >= t.count) earn(t.achievement);
    for (auto& t : PERFECT)
        if (perfect >= t.count) earn(t.achievement);
    // The area rules look nodes up in the tree, so they cannot run without it.
    if (!tree) return;
    for (auto& rule : AREA_CLEAR) {
        auto area = tree->getAreaById(rule.areaId);
        // An area counts as cleared once its end node is selectable; an area id the tree does not
        // know is passed over.
        if (area && tree->isSelectableNode(area->end, records)) earn(rule.achievement);
    }
}

platform::Promise<std::string> GameService::synchronize(const UserData& userdata) {
    return synchronize(userdata, userdata.numStars());
}

platform::Promise<std::string> GameService::synchronize(const NodeRecordSource& records, std::int32_t numStars) {
    // On a desktop the earned list is brought up to date even when the service is not ready and
    // the next line returns.
    if (Terminal::isDesktop()) refresh(records, numStars);
    if (!isReady()) return platform::Promise<std::string>::resolved(localeText("unsupport_platform"));
    refresh(records, numStars);
    // A copy, because another refresh may clear the member before the service's list arrives.
    auto earned = completedAchievements_;
    // The unlocks capture only the shared flag and extension through the instance, which lives
    // for the whole run; a shutdown in between leaves the chain without a service to call.
    return loadAchievementProgress().then([earned](const std::vector<AchievementProgress>& listed) {
        std::vector<std::function<platform::Promise<void>()>> unlocks;
        for (auto& id : earned) {
            const AchievementProgress* entry = nullptr;
            for (auto& p : listed)
                if (p.achievementID == id) {
                    entry = &p;
                    break;
                }
            // An id the service does not list at all is unlocked too. With A, B and C earned, A
            // listed as completed and B as open, the unlocks are B and C.
            if (entry && entry->completed) continue;
            // Wrapped in a function so that nothing is sent yet: unlocks share one busy flag, and
            // a second one in flight would be refused.
            unlocks.push_back([id] {
                auto* s = GameService::service();
                if (!s) return platform::Promise<void>::rejected(platform::Error("[GameService] gone"));
                return s->reportAchievement(id);
            });
        }
        return serialChain(std::move(unlocks)).then([] { return std::string(); });
    });
}

}  // namespace rabbit
