// BootScene: the first scene of every run (and of every restart). It marks the "Boot" section,
// installs the error reporter that sends uncaught errors to the game server for the rest of the
// run, and runs the boot chain: the asset groups of a previous run thrown away, the boot curtain
// and waiting picture carried in the program, the local records into the run's one player
// object, the identity text, the asset rule file and catalogue, the "BOOT" group, the splash
// picture and the "TITLE" group, a pending account takeover committed, the saved volumes
// applied, and the hand-over to the splash. A failing download step asks the player and repeats
// itself alone; a failure without its own handling ends on the fatal dialog.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/display/Image.h"
#include "platform/display/TextField.h"
#include "platform/gpu/BitmapData.h"
#include "platform/runtime/Promise.h"
#include "scene/AbstractScene.h"

namespace rabbit {

class UserData;

class BootScene : public AbstractScene {
public:
    // The no-network message of the download steps.
    static constexpr const char* CONNECT_FAILED_MESSAGE =
        "ネットワークに接続できませんでした\n電波の良い場所でもういちど試してください\n\nError : -1";
    // Reading the local records failed.
    static constexpr const char* RECORDS_UNREADABLE_MESSAGE = "セーブデータの読み込みに失敗しました。";
    static constexpr int RECORDS_UNREADABLE_CODE = -1000;
    static constexpr const char* IDENTITY_FONT = "RocknRollStd";
    static constexpr double IDENTITY_FONT_SIZE = 20;
    static constexpr double IDENTITY_BOX = 200;
    static constexpr double IDENTITY_BOTTOM_MARGIN = 10;
    static constexpr const char* BOOT_FAMILY = "BOOT";
    static constexpr const char* SPLASH_IMAGE = "SPLASH_IMAGE";
    static constexpr const char* TITLE_FAMILY = "TITLE";
    static constexpr const char* CONNECT_FAILURE_LABEL = "connect_failure";

    BootScene();
    ~BootScene() override;

    // Uncaught errors counted by the reporters of every boot scene of this run (at most five sent).
    static int errorReportCount();
    // Removes every reporter and zeroes the count (as the end of a run does too).
    static void resetReporters();

    // The run's player object, made by the local-records step (null before it).
    const std::shared_ptr<UserData>& userdata() const { return *userdata_; }
    // The identity text ("ID:" and the grouped user id when there is one, then "Version:").
    const std::shared_ptr<platform::TextField>& identityText() const { return identityText_; }
    // The boot curtain and the waiting picture (null before the boot-images step).
    const std::shared_ptr<platform::Image>& bootCurtain() const { return curtain_; }
    const std::shared_ptr<platform::Image>& waitMomentImage() const { return waitMoment_; }
    // The boot chain; settles when the splash has been handed over to, or the chain has failed,
    // or (cancelled) when the scene has gone before either.
    const platform::Promise<void>& chain() const { return chain_; }
    // The catalogue the rule file chose (empty before that step).
    const std::string& catalogueName() const { return catalogueName_; }
    // The fatal text the failure dialog shows, once a step has failed for good.
    const std::string& failureText() const { return failureText_; }

    // "ID:" + the user id grouped in threes with blanks + a line break, then "Version:" + the
    // version; without a user id only the "Version:" line.
    static std::string identityLine(const std::optional<std::string>& userID);
    // A stored volume as it is applied: not a number or above 1 is 1, below 0 is 0.
    static double clampVolume(double volume);

    // The two pictures carried in the program: a seamless curtain tile and a badge asking the
    // player to wait.
    static platform::BitmapData EmbedBootCurtainImage();
    static platform::BitmapData EmbedWaitMomentImage();

private:
    using Step = std::function<platform::Promise<void>()>;

    void installErrorReporter();
    void disposeAssetGroups();
    void showBootImages();
    void readLocalRecords();
    void showIdentityText();
    platform::Promise<void> loadRuleFile();
    platform::Promise<void> loadCatalogue();
    platform::Promise<void> commitPendingTakeover();
    platform::Promise<void> commitTakeover();
    void applyVolumes();
    void goToSplash();
    void showFailure(const platform::Error& error);

    // Runs the step; after a failure shows what `ask` shows and, once the player has answered,
    // runs the step again (only that step), for as long as it fails.
    platform::Promise<void> untilDone(Step step, std::function<platform::Promise<void>(const platform::Error&)> ask);
    // A file that came but is damaged: it does not decipher or parse, or the catalogue's entries
    // are malformed.
    static bool isDamagedFile(const platform::Error& error);
    platform::Promise<void> askNoNetwork(const platform::Error& error);
    platform::Promise<void> askConnectFailure(int code);
    platform::Promise<void> nativeErrorDialog(const std::string& message, bool fatal);

    // Shared with the reporter, which outlives the scene.
    std::shared_ptr<std::shared_ptr<UserData>> userdata_ = std::make_shared<std::shared_ptr<UserData>>();
    std::shared_ptr<platform::TextField> identityText_;
    std::shared_ptr<platform::Image> curtain_;
    std::shared_ptr<platform::Image> waitMoment_;
    platform::Promise<void> chain_;
    std::string catalogueName_;
    std::string failureText_;
};

}  // namespace rabbit
