// MigrationPublishIDScene: asks whether to publish a takeover code; OK signs the device up when
// it has no user id yet, asks the server for a code and shows it (MigrationPublishIDDoneScene).
// A refusal or a failed request leaves the screen as it was, so that OK can be tapped again.
#pragma once

#include <memory>

#include "scene/MigrationScreen.h"
#include "ui/EconomyOperations.h"

namespace rabbit {

class MigrationPublishIDScene : public MigrationScreen {
public:
    static constexpr const char* LAYOUT = "COMPONENTS/MIG_B_0";

    explicit MigrationPublishIDScene(std::shared_ptr<UserData> userdata);
    ~MigrationPublishIDScene() override;

    // The OK button: the publish, as one user action under the lock.
    void publish();

protected:
    void dispose() override;

private:
    EconomyOperations economy_;
};

}  // namespace rabbit
