// GameProcess: runs the game's executable as its own process, as a player would start it, with
// settings given through its environment, and keeps what it printed. The end-to-end tests drive
// it with an input script; it is the one place where a test waits on the wall clock, since a
// separate process keeps its own time.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

class GameProcess {
public:
    struct Result {
        // The exit status, or nothing when it had to be killed (stalled or past the limit) or died
        // of a signal.
        std::optional<int> status;
        bool timedOut = false;
        // Killed (SIGKILL, as a crash or a flat battery ends it) at the point asked for; status
        // is then nothing.
        bool killed = false;
        std::string output;  // stdout and stderr, interleaved as written
        long peakRssKb = 0;  // the process's largest resident set
        double wallSeconds = 0;
        bool printed(const std::string& fragment) const { return output.find(fragment) != std::string::npos; }
    };

    // The executable under test (the build's rabbit).
    static std::filesystem::path executable();

    // A value for run()'s environment that removes the variable instead of setting it.
    static inline const std::string UNSET = std::string("\0unset", 6);

    // A game that keeps working is waited for this long in all: far above what a run takes on a
    // machine loaded several times over its cores, below the test runner's limit for these
    // binaries (WALL_CLOCK, 1200 s).
    static constexpr double LIMIT_SECONDS = 18 * 60;

    // Runs `executable() args...` with the current environment plus `environment` (which wins),
    // in `workDir`. The wait is bounded by the game's progress: it is killed once it has neither
    // used the processor nor written anything for `stallSeconds` (a game that runs its frames
    // always does both), or after LIMIT_SECONDS in all.
    // With `killWhen`, the game is killed at once when it first holds (it is asked at every look
    // at the running game, with what the game printed so far): a run stopped at a chosen point,
    // nothing of it shut down in order.
    using KillWhen = std::function<bool(const std::string& output)>;
    static Result run(const std::vector<std::string>& args, const std::map<std::string, std::string>& environment,
                      const std::filesystem::path& workDir, double stallSeconds, const KillWhen& killWhen = {});
};

}  // namespace testsupport
