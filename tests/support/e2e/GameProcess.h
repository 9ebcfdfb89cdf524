// GameProcess: runs the game's executable as its own process, as a player would start it, with
// settings given through its environment, and keeps what it printed. The end-to-end tests drive
// it with an input script; it is the one place where a test waits on the wall clock, since a
// separate process keeps its own time.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

class GameProcess {
public:
    struct Result {
        // The exit status, or nothing when it had to be killed (time-out) or died of a signal.
        std::optional<int> status;
        bool timedOut = false;
        std::string output;  // stdout and stderr, interleaved as written
        long peakRssKb = 0;  // the process's largest resident set
        double wallSeconds = 0;
        bool printed(const std::string& fragment) const { return output.find(fragment) != std::string::npos; }
    };

    // The executable under test (the build's rabbit).
    static std::filesystem::path executable();

    // A value for run()'s environment that removes the variable instead of setting it.
    static inline const std::string UNSET = std::string("\0unset", 6);

    // Runs `executable() args...` with the current environment plus `environment` (which wins),
    // in `workDir`; kills it after `timeoutSeconds`.
    static Result run(const std::vector<std::string>& args, const std::map<std::string, std::string>& environment,
                      const std::filesystem::path& workDir, double timeoutSeconds);
};

}  // namespace testsupport
