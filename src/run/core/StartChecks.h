// StartChecks: what a start makes sure of before its first scene, so that a fault of the settings
// or of the game's folders is reported as what it is instead of failing later as something else.
#pragma once

#include <string>
#include <vector>

namespace rabbit {

class StartChecks {
public:
    StartChecks() = delete;

    // Reads the config file and every setting whose form the game relies on (keys, server
    // addresses); throws platform::Error named "SettingsError" whose message names the file or
    // the setting, never a value.
    static void settings();

    // One line for each of the cache and storage folders that cannot be made or written, naming
    // the folder and the system's reason; empty when both take files.
    static std::vector<std::string> folderFaults();
};

}  // namespace rabbit
