// GameService: the front end of the platform's game service: sign-in and sign-out, the
// achievement view, and the achievements the player's progress has earned.
//
// Each request registers for its success and failure notice just before it is sent and drops both
// when either arrives. The service's notices do not say which request they answer, so while one
// request of a kind is in flight a second of that kind is refused with a rejection. Where the
// service is missing, requests answer on a later turn, never at once.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/native/GameServiceExtension.h"
#include "platform/native/NoticeRequest.h"
#include "platform/runtime/Promise.h"

namespace rabbit {

class ApplicationContext;
class NodeRecordSource;
class UserData;

class GameService {
public:
    // The sign-in failure that means the network failed rather than the player.
    static constexpr int NETWORK_ERROR_ID = 10002;

    // One achievement as the service lists it.
    struct AchievementProgress {
        std::string achievementID;
        bool completed = false;
    };

    // Makes the instance on `extension` (the machine's backend when null) and creates the
    // service object where it is supported. A later call keeps the first instance.
    static void initialize(std::unique_ptr<platform::GameServiceExtension> extension = nullptr);
    // The current run's instance (kept by the application context), or null.
    static GameService* service() { return slot().get(); }
    static void shutdown() { slot().reset(); }
    // Sets the run's place of the instance up in `run` (the run's order of set-up).
    static void setUp(ApplicationContext& run);

    void create();
    // Supported, created, and a player is signed in.
    bool isReady() const;
    bool isSignedIn() const { return isReady(); }

    platform::Promise<void> signIn();
    // Throws a platform::Error with the "unsupport_platform" text where there is no service.
    void signOut();
    platform::Promise<void> showAchievements();
    platform::Promise<std::vector<AchievementProgress>> loadAchievementProgress();
    // `achievementId` is the service's identifier (see AchievementID::serviceId).
    platform::Promise<void> reportAchievement(const std::string& achievementId);
    platform::Promise<void> resetAchievements();
    // Unlocks one of the title rabbit's achievements (an AchievementID name); the outcome is dropped.
    void titleAnimationAchievement(const std::string& kind);
    // The signed-in player's id, read by the title screen after a sign-in.
    std::optional<std::string> currentPlayerId() const;

    // Recomputes completedAchievements from the stage tree, the records and the star count.
    void refresh(const UserData& userdata);
    void refresh(const NodeRecordSource& records, std::int32_t numStars);
    // Unlocks, one after another, every earned achievement the service does not list as completed.
    // Resolves with "" when done, or at once with the "unsupport_platform" text when not ready.
    platform::Promise<std::string> synchronize(const UserData& userdata);
    platform::Promise<std::string> synchronize(const NodeRecordSource& records, std::int32_t numStars);

    // Service identifiers of the achievements the progress earned, in table order.
    const std::vector<std::string>& completedAchievements() const { return completedAchievements_; }

private:
    explicit GameService(std::unique_ptr<platform::GameServiceExtension> extension)
        : extension_(std::move(extension)) {}
    static platform::Error unsupported();
    template <class T> static platform::Promise<T> unsupportedLater() {
        return platform::Promise<T>::rejected(unsupported());
    }
    void log(const std::string& line) const;

    std::unique_ptr<platform::GameServiceExtension> extension_;
    bool created_ = false;
    std::vector<std::string> completedAchievements_;
    platform::NoticeRequest::Busy signInBusy_ = platform::NoticeRequest::makeBusy();
    platform::NoticeRequest::Busy showBusy_ = platform::NoticeRequest::makeBusy();
    platform::NoticeRequest::Busy loadBusy_ = platform::NoticeRequest::makeBusy();
    platform::NoticeRequest::Busy unlockBusy_ = platform::NoticeRequest::makeBusy();
    struct Slot;
    static std::unique_ptr<GameService>& slot();
};

}  // namespace rabbit
