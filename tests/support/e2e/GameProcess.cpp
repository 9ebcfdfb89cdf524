/*
 * Starts the game as a child process, watches it by polling, and returns its exit status, output,
 * peak memory and duration. run() builds the environment and argument arrays, spawns the child
 * with both output streams going to one file, then loops until the child exits, the caller's
 * condition holds or a time bound is passed. The helpers in the unnamed namespace supply the
 * progress reading that tells a working child from a stalled one. The loop ends with a wait4 on
 * the child, which also collects the resource usage for the result.
 */
#include "support/e2e/GameProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <utility>

#include "support/TestSupport.h"

extern char** environ;

namespace testsupport {

namespace {
// How often a running game is looked at.
constexpr auto POLL = std::chrono::milliseconds(20);

// What shows that a running game is getting on: the processor time it used (clock ticks of
// user and system time, from /proc) and the size of what it printed. Zero when unreadable.
std::uint64_t processorTicks(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The command name in parentheses may hold spaces: the fields are counted after its end.
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos) return 0;
    // For a line such as "42 (my game) S 1 ..." the text after the last parenthesis starts at S,
    // which is field 3, so the count below begins there.
    std::istringstream fields(text.substr(close + 1));
    std::string field;
    std::uint64_t utime = 0, stime = 0;
    // After the name: state (3), ... utime (14), stime (15).
    for (int index = 3; index <= 15 && fields >> field; ++index) {
        if (index == 14) utime = std::strtoull(field.c_str(), nullptr, 10);
        if (index == 15) stime = std::strtoull(field.c_str(), nullptr, 10);
    }
    return utime + stime;
}

// The error-code overload does not throw for a file that is missing; such a file counts as size 0.
std::uintmax_t sizeOf(const std::filesystem::path& file) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    return error ? 0 : size;
}
}  // namespace

std::filesystem::path GameProcess::executable() {
#ifdef RABBIT_GAME_EXECUTABLE
    return RABBIT_GAME_EXECUTABLE;
#else
    throw std::logic_error("[GameProcess] the build did not name the game's executable");
#endif
}

GameProcess::Result GameProcess::run(const std::vector<std::string>& args,
                                     const std::map<std::string, std::string>& environment,
                                     const std::filesystem::path& workDir, double stallSeconds,
                                     const KillWhen& killWhen) {
    std::map<std::string, std::string> env;
    for (char** e = environ; *e; ++e) {
        const char* eq = std::strchr(*e, '=');
        if (eq) env[std::string(*e, static_cast<std::size_t>(eq - *e))] = eq + 1;
    }
    // The caller's entries are applied after the inherited ones and so replace them. The UNSET
    // marker removes a name, and does nothing when the name is absent.
    for (const auto& [k, v] : environment) {
        if (v == UNSET)
            env.erase(k);
        else
            env[k] = v;
    }
    std::vector<std::string> envText;
    for (const auto& [k, v] : env) envText.push_back(k + "=" + v);
    std::vector<char*> envp;
    // These pointers refer into envText, which must be complete by now: adding to it later could
    // move the strings.
    for (auto& t : envText) envp.push_back(t.data());
    envp.push_back(nullptr);

    const std::string exe = executable().string();
    std::vector<std::string> argText{exe};
    argText.insert(argText.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argText) argv.push_back(a.data());
    argv.push_back(nullptr);

    const std::filesystem::path outFile = workDir / "game-output.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child carries out these actions in the order they are added. Standard error becomes a
    // copy of the opened descriptor, so both streams share one file offset and do not overwrite
    // each other. The folder changes last, so a relative outFile is still opened from the parent's
    // current folder.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    posix_spawn_file_actions_addchdir_np(&actions, workDir.c_str());
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number itself, so the message is made from that value and not
    // from errno.
    if (spawned != 0) throw std::runtime_error("[GameProcess] cannot start " + exe + ": " + std::strerror(spawned));

    Result result;
    const auto begin = std::chrono::steady_clock::now();
    const auto deadline = begin + std::chrono::duration<double>(LIMIT_SECONDS);
    const auto stall = std::chrono::duration<double>(stallSeconds);
    auto lastProgress = begin;
    std::pair<std::uint64_t, std::uintmax_t> seen{0, 0};
    int wstatus = 0;
    struct rusage usage {};
    for (;;) {
        const pid_t done = wait4(pid, &wstatus, WNOHANG, &usage);
        if (done == pid) break;
        const auto now = std::chrono::steady_clock::now();
        const std::pair<std::uint64_t, std::uintmax_t> progress{processorTicks(pid), sizeOf(outFile)};
        // With 150 ticks and 4000 bytes seen, a look that finds 151 ticks or 4001 bytes restarts
        // the stall window; the same pair lets it run on.
        if (progress != seen) {
            seen = progress;
            lastProgress = now;
        }
        // Asked before the time bounds, so when both apply at one look the result says killed and
        // not timedOut. A child that has already exited leaves the loop above without being asked
        // about.
        if (killWhen && killWhen(readFile(outFile))) {
            kill(pid, SIGKILL);
            wait4(pid, &wstatus, 0, &usage);
            result.killed = true;
            break;
        }
        if (now > deadline || now - lastProgress > stall) {
            kill(pid, SIGKILL);
            wait4(pid, &wstatus, 0, &usage);
            result.timedOut = true;
            break;
        }
        std::this_thread::sleep_for(POLL);
    }
    result.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    result.peakRssKb = usage.ru_maxrss;
    if (!result.timedOut && !result.killed && WIFEXITED(wstatus)) result.status = WEXITSTATUS(wstatus);
    result.output = readFile(outFile);
    return result;
}

}  // namespace testsupport
