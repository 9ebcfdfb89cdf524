// BootScene: the first scene of every run (and of every restart). It marks the "Boot" section,
// installs the error reporter that sends uncaught errors to the game server for the rest of the
// run, and runs the boot chain: the asset groups of a previous run of the screens thrown away,
// one screen update, the local records into the run's one player object, and the identity text.
#pragma once

#include <memory>
#include <string>

#include "platform/display/TextField.h"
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

    BootScene();
    ~BootScene() override;

    // Uncaught errors counted by the reporters of every boot scene of this run (at most five sent).
    static int errorReportCount() { return errorReportCount_; }
    // Removes every reporter and zeroes the count (the end of a run; tests).
    static void resetReporters();

    // The run's player object, made by the local-records step (null before it).
    const std::shared_ptr<UserData>& userdata() const { return *userdata_; }
    // The identity text ("ID:" and the grouped user id when there is one, then "Version:").
    const std::shared_ptr<platform::TextField>& identityText() const { return identityText_; }
    // The boot chain as far as it has been built; settles when its last built step is done.
    const platform::Promise<void>& chain() const { return chain_; }
    // The fatal text the failure dialog shows, once a step has failed.
    const std::string& failureText() const { return failureText_; }

    // "ID:" + the user id grouped in threes with blanks + a line break, then "Version:" + the
    // version; without a user id only the "Version:" line.
    static std::string identityLine(const std::optional<std::string>& userID);

private:
    void installErrorReporter();
    void disposeAssetGroups();
    void readLocalRecords();
    void showIdentityText();
    void showFailure(const platform::Error& error);

    static inline int errorReportCount_ = 0;
    // Shared with the reporter, which outlives the scene.
    std::shared_ptr<std::shared_ptr<UserData>> userdata_ = std::make_shared<std::shared_ptr<UserData>>();
    std::shared_ptr<platform::TextField> identityText_;
    platform::Promise<void> chain_;
    std::string failureText_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace rabbit
