// MigrationServiceScene: the screen both sign-in roads of a takeover share: a title, a text, and
// OK, which each road makes its sign-in, and cancel, back to the choice of roads. The back key
// does nothing here.
#pragma once

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/runtime/Promise.h"
#include "scene/MigrationScreen.h"
#include "ui/EconomyOperations.h"

namespace rabbit {

class MigrationServiceScene : public MigrationScreen {
public:
    static constexpr const char* LAYOUT = "COMPONENTS/MIG_B_0";

    ~MigrationServiceScene() override;

    virtual void onButtonOKPressed() {}
    virtual void onButtonCancelPressed() { backToServiceSelectScene(); }
    void backToServiceSelectScene();

protected:
    MigrationServiceScene(std::shared_ptr<UserData> userdata, const std::string& title, const std::string& text);

    // The candidates call of a road and the candidate list it leads to: code 0 builds the list
    // (an answer whose candidates cannot be read is said as a failed request is), any other code
    // says the server's message, a failed request "connect_failure"; the screen then stays.
    platform::Promise<void> showCandidates(int service, platform::Promise<nlohmann::json> candidatesCall);

    void dispose() override;

    EconomyOperations economy_;
};

}  // namespace rabbit
