// MigrationScene: the takeover menu: publish a takeover code on this device, or take an account
// over onto it. It remembers for the run from where the takeover screens were entered (the
// title and the failure panel, or the settings) and every road out of them returns there.
#pragma once

#include <memory>

#include "scene/MigrationScreen.h"

namespace rabbit {

class UserData;

class MigrationScene : public MigrationScreen {
public:
    static constexpr int FROM_TITLE = 0;
    static constexpr int FROM_SETTING = 1;
    static constexpr const char* LAYOUT = "COMPONENTS/MIG_A_0";

    // `from` 0 or 1 is remembered for the run; -1 (the takeover screens' own back roads) keeps
    // what was remembered.
    explicit MigrationScene(std::shared_ptr<UserData> userdata, int from = -1);

    // Where the takeover screens were entered from this run; -1 before the first entry.
    static int FROM();
    // The menu's back: to the title in the remembered state.
    void back();

    // The run's memory of the entry.
    struct RunState {
        int from = -1;
    };
};

}  // namespace rabbit
