// rabbit-server: the local game and asset server. Serves the asset folder and the game server's
// endpoints over HTTPS on 127.0.0.1 until interrupted (SIGINT or SIGTERM), after which the requests
// under way are answered before it ends.
//
//   rabbit-server --assets DIR --data DIR [--port N] [--port-file FILE] [--ca-file FILE]
//                 [--stage-tree FILE]
//
// --data holds the players' database (players.sqlite), the certificate made at start and, when the
// operator puts it there, handshake.json: orders for the status check (a result code, an
// announcement, an interrupted play; see server/player/HandshakeControl.h). The CA
// is written to --ca-file (default DIR/ca.pem), which the game's CA_FILE setting must name. Keys
// come from the game's settings (RABBIT_API_SECRET_KEY, RABBIT_API_SHARED_KEY, RABBIT_ASSET_KEY,
// RABBIT_ASSET_IV, or the config file), so one configuration serves both. Once listening it
// prints one line "RABBIT_GAME_SERVER_ORIGIN=https://127.0.0.1:PORT/" (and writes the port to
// --port-file), so scripts can point the game at it. Every game server call is logged on the error
// output as one line "rabbit-server: PATH -> RESULT_CODE". A bad command line, an asset folder that is
// not there or a data folder it cannot write end it at once with status 2 and a message saying so.
//
//   rabbit-server --data DIR --put-mail USER_ID --subject TEXT [--message TEXT] [--rubies N]
//                 [--stamina N] [--items KEY=N,KEY=N] [--icon MAIL_ICON_RUBY|MAIL_ICON_GM] [--sent-ago SECONDS]
//
// puts one mail in the box of a player kept in DIR and ends, serving nothing: the operator's way
// to send presents, which no game client can reach. It may run while a server serves the same
// folder (the database takes one writer at a time). It prints "rabbit-server: mail ID put in the
// box of USER_ID", or ends with status 2 for a bad order, an unknown player or a full box.
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <string>

#include "server/LocalGameServer.h"
#include "server/player/MailOrder.h"
#include "server/player/PlayerDatabase.h"

namespace {

constexpr const char* USAGE =
    "usage: rabbit-server --assets DIR --data DIR [--port N] [--port-file FILE] [--ca-file FILE] [--stage-tree FILE]\n"
    "       rabbit-server --data DIR --put-mail USER_ID --subject TEXT [--message TEXT] [--rubies N] [--stamina N]\n"
    "                     [--items KEY=N,KEY=N] [--icon MAIL_ICON_RUBY|MAIL_ICON_GM] [--sent-ago SECONDS]\n";

const char* const SERVE_OPTIONS[] = {"--assets", "--data", "--port", "--port-file", "--ca-file", "--stage-tree"};
const char* const MAIL_OPTIONS[] = {"--data",    "--put-mail", "--subject", "--message", "--rubies",
                                    "--stamina", "--items",    "--icon",    "--sent-ago"};

int fail(const std::string& message) {
    std::cerr << "rabbit-server: " << message << "\n" << USAGE;
    return 2;
}

// Why the folder cannot take the database and the certificate, or nothing when it can: made when
// missing, then a file written and removed.
std::optional<std::string> unwritable(const std::filesystem::path& folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) return ec.message();
    const std::filesystem::path probe = folder / ".rabbit-server-probe";
    {
        std::ofstream out(probe);
        out << "probe\n";
        if (!out) return std::string("a file cannot be written there");
    }
    std::filesystem::remove(probe, ec);
    return std::nullopt;
}

// The --put-mail mode: one mail into the database of the data folder.
int putMail(const std::map<std::string, std::string>& args) {
    for (const auto& [name, value] : args)
        if (std::find(std::begin(MAIL_OPTIONS), std::end(MAIL_OPTIONS), name) == std::end(MAIL_OPTIONS))
            return fail(name + " does not belong to --put-mail");
    if (!args.count("--data") || !args.count("--subject")) return fail("--put-mail needs --data and --subject");
    const std::filesystem::path database = std::filesystem::path(args.at("--data")) / "players.sqlite";
    std::error_code ec;
    // A mail for a player needs the players: a folder without them is a mistyped one.
    if (!std::filesystem::is_regular_file(database, ec)) return fail("no players in " + args.at("--data"));
    try {
        rabbitserver::MailOrder order;
        order.userID = args.at("--put-mail");
        order.subject = args.at("--subject");
        if (args.count("--message")) order.message = args.at("--message");
        if (args.count("--icon")) order.icon = args.at("--icon");
        if (args.count("--rubies")) order.rubies = rabbitserver::MailOrder::parseCount(args.at("--rubies"), "--rubies", 0, rabbitserver::MailOrder::MAX_RUBIES);
        if (args.count("--stamina"))
            order.stamina = rabbitserver::MailOrder::parseCount(args.at("--stamina"), "--stamina", 0, rabbitserver::MailOrder::MAX_STAMINA);
        if (args.count("--sent-ago"))
            order.sentAgo = rabbitserver::MailOrder::parseCount(args.at("--sent-ago"), "--sent-ago", 0,
                                                                static_cast<int>(rabbitserver::MailOrder::MAX_SENT_AGO));
        if (args.count("--items")) order.items = rabbitserver::MailOrder::parseItems(args.at("--items"));
        rabbitserver::PlayerDatabase players(database);
        const double now = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
        const std::string id = order.deliver(players, now);
        std::cout << "rabbit-server: mail " << id << " put in the box of " << order.userID << std::endl;
        return 0;
    } catch (const std::invalid_argument& e) {
        return fail(e.what());
    } catch (const std::exception& e) {
        std::cerr << "rabbit-server: " << e.what() << "\n";
        return 1;
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::map<std::string, std::string> args;
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (name == "--help" || name == "-h") {
            std::cout << USAGE;
            return 0;
        }
        if (std::find(std::begin(SERVE_OPTIONS), std::end(SERVE_OPTIONS), name) == std::end(SERVE_OPTIONS) &&
            std::find(std::begin(MAIL_OPTIONS), std::end(MAIL_OPTIONS), name) == std::end(MAIL_OPTIONS))
            return fail("unknown option " + name);
        if (i + 1 >= argc) return fail(name + " needs a value");
        if (args.count(name)) return fail(name + " is given twice");
        args[name] = argv[++i];
    }
    if (args.count("--put-mail")) return putMail(args);
    for (const char* mailOnly : {"--subject", "--message", "--rubies", "--stamina", "--items", "--icon", "--sent-ago"})
        if (args.count(mailOnly)) return fail(std::string(mailOnly) + " belongs to --put-mail");
    if (!args.count("--assets") || !args.count("--data")) return fail("--assets and --data are required");

    rabbitserver::LocalGameServer::Options options;
    options.assets = args["--assets"];
    const std::filesystem::path data = args["--data"];
    options.database = data / "players.sqlite";
    options.handshakeControl = data / rabbitserver::HandshakeControl::FILE_NAME;
    options.logCalls = true;
    options.caFile = args.count("--ca-file") ? std::filesystem::path(args["--ca-file"]) : data / "ca.pem";
    if (args.count("--stage-tree")) options.stageTree = args["--stage-tree"];
    if (args.count("--port")) {
        const std::string& text = args["--port"];
        char* end = nullptr;
        const long port = std::strtol(text.c_str(), &end, 10);
        if (text.empty() || *end != '\0' || port < 0 || port > 65535) return fail("--port must be from 0 to 65535");
        options.port = static_cast<int>(port);
    }
    std::error_code ec;
    if (!std::filesystem::is_directory(options.assets, ec)) return fail("no asset folder " + options.assets.string());
    if (auto why = unwritable(data)) return fail("cannot write the data folder " + data.string() + ": " + *why);

    // Signals are taken by the main thread alone: blocked before any thread starts.
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    sigaddset(&stop, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);
    signal(SIGPIPE, SIG_IGN);

    try {
        rabbitserver::LocalGameServer server(options);
        if (!server.hasStageTree())
            std::cerr << "rabbit-server: no stage tree in the asset folder; node ids are not checked\n";
        if (args.count("--port-file")) {
            const std::filesystem::path file = args["--port-file"];
            const std::filesystem::path partial = file.string() + ".part";
            {
                std::ofstream out(partial);
                out << server.port() << "\n";
                if (!out) return fail("cannot write " + partial.string());
            }
            // Readers see the whole number or nothing.
            std::filesystem::rename(partial, file);
        }
        std::cout << "RABBIT_GAME_SERVER_ORIGIN=" << server.origin() << "\n"
                  << "RABBIT_CA_FILE=" << std::filesystem::absolute(server.caFile()).string() << std::endl;
        int signal = 0;
        sigwait(&stop, &signal);
        std::cerr << "rabbit-server: stopping\n";
        // No new connection is taken; a request under way is answered (or cut by its deadline).
        server.finishInFlight();
    } catch (const std::exception& e) {
        std::cerr << "rabbit-server: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
