// rabbit-server as an operator starts it: its usage, exit status 2 with a message naming what is
// wrong for a bad command line, an asset folder that is not there or a data folder it cannot
// write, and a clean end on SIGTERM or SIGINT that answers a request under way first.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/TestSupport.h"
#include "support/https/RawTlsClient.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// The server started with `args`, its output going to a file.
class ServerProcess {
public:
    ServerProcess(const std::vector<std::string>& args, const fs::path& output) : output_(output) {
        std::vector<std::string> all = {RABBIT_SERVER_EXECUTABLE};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~ServerProcess() {
        if (pid_ > 0 && !status_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    bool started() const { return pid_ > 0; }
    bool running() {
        if (status_) return false;
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) status_ = status;
        return !status_;
    }
    // The exit status (-1 when it died of a signal), once it ended.
    int wait() {
        if (!status_) {
            int status = 0;
            waitpid(pid_, &status, 0);
            status_ = status;
        }
        return WIFEXITED(*status_) ? WEXITSTATUS(*status_) : -1;
    }
    void signal(int number) const { kill(pid_, number); }
    std::string output() const { return testsupport::readFile(output_); }

private:
    fs::path output_;
    pid_t pid_ = -1;
    std::optional<int> status_;
};

}  // namespace

TEST(ServerCommandTest, ABadCommandLineOrFolderEndsWithStatusTwoAndSaysWhy) {
    testsupport::TempDir dir;
    fs::create_directories(dir / "assets");
    testsupport::writeFile(dir / "plain-file", "not a folder");
    const std::string assets = (dir / "assets").string();
    struct Case {
        const char* name;
        std::vector<std::string> args;
        int status;
        std::string says;
    };
    const std::vector<Case> cases = {
        {"the usage asked for", {"--help"}, 0, "usage: rabbit-server"},
        {"an option it does not know", {"--colour", "red"}, 2, "unknown option --colour"},
        {"an option without its value", {"--assets"}, 2, "--assets needs a value"},
        {"no data folder", {"--assets", assets}, 2, "--assets and --data are required"},
        {"a port that is no port", {"--assets", assets, "--data", (dir / "d1").string(), "--port", "http"}, 2,
         "--port must be"},
        {"an asset folder that is not there", {"--assets", (dir / "nowhere").string(), "--data", (dir / "d2").string()},
         2, "no asset folder"},
        {"a data folder it cannot write", {"--assets", assets, "--data", (dir / "plain-file" / "data").string()}, 2,
         "cannot write the data folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ServerProcess server(c.args, dir / "output.txt");
        ASSERT_TRUE(server.started());
        EXPECT_EQ(server.wait(), c.status);
        EXPECT_NE(server.output().find(c.says), std::string::npos) << server.output();
    }
}

TEST(ServerCommandTest, TermAndInterruptEndItCleanly) {
    for (const int number : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(strsignal(number));
        testsupport::TempDir dir;
        fs::create_directories(dir / "assets");
        const fs::path portFile = dir / "port";
        ServerProcess server({"--assets", (dir / "assets").string(), "--data", (dir / "data").string(), "--port-file",
                              portFile.string()},
                             dir / "output.txt");
        ASSERT_TRUE(server.started());
        // Listening once the port file is there; bounded by the process, which either writes it or ends.
        while (!fs::exists(portFile) && server.running()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_TRUE(fs::exists(portFile)) << server.output();
        server.signal(number);
        EXPECT_EQ(server.wait(), 0) << server.output();
        EXPECT_NE(server.output().find("stopping"), std::string::npos) << server.output();
    }
}

TEST(ServerCommandTest, ARequestUnderWayWhenTheServerIsToldToStopIsAnswered) {
    testsupport::TempDir dir;
    fs::create_directories(dir / "assets");
    const fs::path portFile = dir / "port";
    ServerProcess server({"--assets", (dir / "assets").string(), "--data", (dir / "data").string(), "--port-file",
                          portFile.string()},
                         dir / "output.txt");
    ASSERT_TRUE(server.started());
    while (!fs::exists(portFile) && server.running()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(fs::exists(portFile)) << server.output();
    testsupport::RawTlsClient client(std::stoi(testsupport::readFile(portFile)));
    ASSERT_TRUE(client.handshake());
    // Half of a request, then the signal; the rest once the server says it is stopping.
    ASSERT_TRUE(client.send("GET /assets/1_0_7/2/none HTTP/1.1\r\nHost: 127.0.0.1\r\n"));
    server.signal(SIGTERM);
    while (server.output().find("stopping") == std::string::npos && server.running())
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(server.running()) << "it waits for the request under way: " << server.output();
    ASSERT_TRUE(client.send("\r\n"));
    const auto answer = client.readAnswer();
    ASSERT_TRUE(answer) << server.output();
    EXPECT_EQ(answer->rfind("HTTP/1.1 404", 0), 0u) << *answer;
    EXPECT_EQ(server.wait(), 0) << server.output();
}
