// rabbit-server as an operator starts it: its usage, exit status 2 with a message naming what is
// wrong for a bad command line, an asset folder that is not there or a data folder it cannot
// write, a clean end on SIGTERM or SIGINT that answers a request under way first, and the
// operator's --put-mail, which keeps a mail in a player's box and serves nothing.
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

#include "server/player/PlayerDatabase.h"
#include "server/player/PlayerRules.h"
#include "support/TestSupport.h"
#include "support/https/RawTlsClient.h"

// Runs the built server binary as a child process and judges it from outside: by its exit status,
// the text in its output file, its answers over TLS and the database it leaves behind.
// ServerProcess owns one child, and runCases feeds a table of command lines through it, one child
// after another. Tests that need a serving process wait for the port file, then signal the child,
// then collect its status. Files live in a TempDir, so no test sees the port file or data of
// another.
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
        // The pointers lead into the strings of `all`, so that vector must stay unchanged until
        // the spawn is done.
        for (auto& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // O_TRUNC matters because runCases reuses one output file: without it, text from an
        // earlier case could satisfy a later one.
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // File actions run in the order they are added, so stderr joins the file only because
        // stdout was opened on it first.
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        // posix_spawn takes argv[0] as a path and does not search PATH. It returns an error number
        // instead of setting errno, and any failure leaves pid_ at -1, which started() reports.
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~ServerProcess() {
        // A child already reaped must not be signalled, since its pid may belong to another
        // process by now. The pid_ check also matters: kill with -1 would reach every process the
        // user may signal.
        if (pid_ > 0 && !status_) {
            kill(pid_, SIGKILL);
            // SIGKILL cannot be caught, so this wait ends, and it leaves no zombie when a failed
            // assertion returns from a test early.
            waitpid(pid_, nullptr, 0);
        }
    }
    bool started() const { return pid_ > 0; }
    bool running() {
        if (status_) return false;
        int status = 0;
        // WNOHANG gives 0 while the child lives. Once it has ended this call reaps it, which can
        // happen only once, so the status is kept for wait() and the destructor.
        if (waitpid(pid_, &status, WNOHANG) == pid_) status_ = status;
        return !status_;
    }
    // The exit status (-1 when it died of a signal), once it ended.
    int wait() {
        // Blocks without a time limit, unless running() or an earlier wait() has already collected
        // the status.
        if (!status_) {
            int status = 0;
            waitpid(pid_, &status, 0);
            status_ = status;
        }
        return WIFEXITED(*status_) ? WEXITSTATUS(*status_) : -1;
    }
    // Needs a started child that has not been reaped.
    void signal(int number) const { kill(pid_, number); }
    std::string output() const { return testsupport::readFile(output_); }

private:
    fs::path output_;
    pid_t pid_ = -1;
    // Empty until the child is reaped; a value here means pid_ must no longer be waited for or
    // signalled.
    std::optional<int> status_;
};

// One command line, its exit status and a part of what it says.
struct Case {
    const char* name;
    std::vector<std::string> args;
    int status;
    std::string says;
};

// The ASSERT inside returns from this helper only, so the remaining cases are skipped but the
// calling test goes on.
void runCases(const std::vector<Case>& cases, const fs::path& dir) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ServerProcess server(c.args, dir / "output.txt");
        ASSERT_TRUE(server.started());
        // Waiting comes before the search below, so the output is complete when it is read.
        EXPECT_EQ(server.wait(), c.status) << server.output();
        EXPECT_NE(server.output().find(c.says), std::string::npos) << server.output();
    }
}

}  // namespace

TEST(ServerCommandTest, ABadCommandLineOrFolderEndsWithStatusTwoAndSaysWhy) {
    testsupport::TempDir dir;
    fs::create_directories(dir / "assets");
    // A regular file used as a parent folder makes creating the data folder fail even for root,
    // which permission bits would not.
    testsupport::writeFile(dir / "plain-file", "not a folder");
    const std::string assets = (dir / "assets").string();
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
    runCases(cases, dir.path());
}

TEST(ServerCommandTest, TermAndInterruptEndItCleanly) {
    for (const int number : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(strsignal(number));
        // A fresh folder for each signal: a port file left from the first round would end the
        // second round's wait too early.
        testsupport::TempDir dir;
        fs::create_directories(dir / "assets");
        const fs::path portFile = dir / "port";
        ServerProcess server({"--assets", (dir / "assets").string(), "--data", (dir / "data").string(), "--port-file",
                              portFile.string()},
                             dir / "output.txt");
        ASSERT_TRUE(server.started());
        // Listening once the port file is there; bounded by the process, which either writes it or ends.
        while (!fs::exists(portFile) && server.running()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // The loop also ends when the process dies, so this tells the two apart and shows what the
        // server said.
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
    // Seeing "stopping" proves the signal was handled before the request is completed; otherwise
    // the answer might come from ordinary serving.
    while (server.output().find("stopping") == std::string::npos && server.running())
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(server.running()) << "it waits for the request under way: " << server.output();
    // The empty line ends the headers, and with no body announced the request is now whole.
    ASSERT_TRUE(client.send("\r\n"));
    const auto answer = client.readAnswer();
    ASSERT_TRUE(answer) << server.output();
    // rfind from position 0 tests for a prefix. The asset folder is empty, so 404 is the proper
    // answer here.
    EXPECT_EQ(answer->rfind("HTTP/1.1 404", 0), 0u) << *answer;
    EXPECT_EQ(server.wait(), 0) << server.output();
}

TEST(ServerCommandTest, PutMailKeepsOneMailInAPlayersBoxAndRefusesABadOrderWithStatusTwo) {
    testsupport::TempDir dir;
    const fs::path data = dir / "data";
    {
        // The inner scope closes this database before the child processes open the same file.
        rabbitserver::PlayerDatabase db(data / "players.sqlite");
        const rabbitserver::PlayerRules rules(rabbitserver::PlayerRules::Economy{}, nullptr);
        db.transaction([&] { db.save(rules.newPlayer("1000001", "uuid", 1'700'000'000)); });
    }
    const std::string folder = data.string();
    // The cases share one player and run in order. Only the first may store a mail, so a refused
    // order that still stored one would show in the count below.
    const std::vector<Case> cases = {
        {"a mail with rubies and items",
         {"--data", folder, "--put-mail", "1000001", "--subject", "お知らせ", "--message", "ありがとう", "--rubies", "10",
          "--items", "ITEM_ICE=2,ITEM_KINAKO=1", "--sent-ago", "86400"},
         0, "mail 2 put in the box of 1000001"},
        {"a date in the future", {"--data", folder, "--put-mail", "1000001", "--subject", "x", "--sent-ago", "-60"}, 2,
         "--sent-ago must be a whole number"},
        {"an unknown player", {"--data", folder, "--put-mail", "99", "--subject", "x"}, 2, "no player 99"},
        {"no subject", {"--data", folder, "--put-mail", "1000001"}, 2, "needs --data and --subject"},
        {"a count that is no number", {"--data", folder, "--put-mail", "1000001", "--subject", "x", "--rubies", "10e3"}, 2,
         "--rubies must be a whole number"},
        {"an item without its count", {"--data", folder, "--put-mail", "1000001", "--subject", "x", "--items", "ITEM_ICE"}, 2,
         "KEY=COUNT"},
        {"too many of an item", {"--data", folder, "--put-mail", "1000001", "--subject", "x", "--items", "ITEM_ICE=100"}, 2,
         "from 1 to 99"},
        {"an icon the game does not have", {"--data", folder, "--put-mail", "1000001", "--subject", "x", "--icon", "BTN_BACK"},
         2, "no mail icon"},
        {"a serving option with it", {"--data", folder, "--put-mail", "1000001", "--subject", "x", "--port", "1"}, 2,
         "--port does not belong to --put-mail"},
        {"a mail option without it", {"--data", folder, "--assets", folder, "--subject", "x"}, 2,
         "--subject belongs to --put-mail"},
        {"a folder without players", {"--data", (dir / "empty").string(), "--put-mail", "1000001", "--subject", "x"}, 2,
         "no players in"},
    };
    runCases(cases, dir.path());
    EXPECT_FALSE(fs::exists(dir / "empty" / "players.sqlite")) << "a mistyped folder gets no database";
    rabbitserver::PlayerDatabase db(data / "players.sqlite");
    const auto player = db.load("1000001");
    ASSERT_TRUE(player);
    ASSERT_EQ(player->mails.size(), 2u) << "the welcome mail and the one mail taken";
    const rabbitserver::Mail& m = player->mails.back();
    EXPECT_EQ(m.subject, "お知らせ");
    EXPECT_EQ(m.message, "ありがとう");
    EXPECT_EQ(m.rubies, 10);
    // "ITEM_ICE=2,ITEM_KINAKO=1" comes back as two keys with their counts.
    EXPECT_EQ(m.items, (std::map<std::string, int>{{"ITEM_ICE", 2}, {"ITEM_KINAKO", 1}}));
    // The order named no icon, so this one was chosen by the command itself.
    EXPECT_EQ(m.assetId, "MAIL_ICON_RUBY");
    const double now = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    // 86400 seconds are one day; the 600 seconds of tolerance cover the time between storing the
    // mail and reading the clock here.
    EXPECT_NEAR(m.sent, now - 86400, 600) << "dated a day back";
    EXPECT_EQ(m.status, "UNREAD");
    // One, although the box holds two mails: the welcome mail does not add to the unread count.
    EXPECT_EQ(player->mailUnread, 1);
}
