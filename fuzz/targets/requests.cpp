// The game server's request handling, in process: the protocol's checks of a request and the
// player rules behind them. Mode byte: even, the input is the body of a signed call as received
// (form fields); odd, the input is J, enciphered and hashed here first so that it reaches the
// rules. The byte's other bits pick the endpoint. Whatever comes, handle() answers: it never
// throws, and an answer that is no JSON object is a finding.
#include <optional>
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "core/AppInfo.h"
#include "net/RequestHash.h"
#include "server/player/PlayerRules.h"
#include "server/protocol/GameProtocol.h"
#include "utils/encryptPostData.h"

using fuzzing::FuzzInput;
using rabbitserver::GameProtocol;
using rabbitserver::Player;
using rabbitserver::PlayerRules;

namespace {

constexpr const char* ORIGIN = "https://127.0.0.1:1/";
constexpr const char* USER_ID = "1234";
constexpr const char* UUID = "fuzz-uuid";
constexpr double NOW = 1'700'000'000;

// The characters of Base64 that a form field cannot carry as they are.
std::string formEscaped(const std::string& text) {
    std::string out;
    for (const char c : text) {
        if (c == '+') out += "%2B";
        else if (c == '/') out += "%2F";
        else if (c == '=') out += "%3D";
        else out += c;
    }
    return out;
}

struct Server {
    PlayerRules rules{PlayerRules::Economy{}, nullptr};
    GameProtocol protocol{ORIGIN};
    Player player;

    Server() {
        protocol.setRecording(false);
        protocol.registerDevice(USER_ID, UUID);
        for (const auto& path : rules.endpoints())
            protocol.on(path, [this, path](const GameProtocol::Received& r) { return rules.answer(path, r, player, NOW); });
    }
    // A player with stock, rubies and an open play, as each input finds it.
    void reset() {
        player = rules.newPlayer(USER_ID, UUID, NOW);
        player.vmoney = 100;
        rabbitserver::Play play;
        play.playId = "p1";
        play.nodeId = "s1";
        player.plays.push_back(play);
    }
};

Server& server() {
    static Server s;
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzInput::prepareProcess();
    server();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const FuzzInput in(data, size);
    Server& s = server();
    s.reset();
    const std::vector<std::string> paths = s.rules.endpoints();
    GameProtocol::HttpRequest request;
    request.method = "POST";
    request.path = paths[(in.mode() / 2) % paths.size()];
    const std::string url = std::string(ORIGIN) + request.path;
    std::string hash = "0";
    if (in.mode() % 2) {
        const std::string j(in.rest().text());
        request.body = "t=" + formEscaped(rabbit::encryptPostData(j, rabbit::AppInfo::API_SECRET_KEY()));
        hash = rabbit::RequestHash::requestHash(std::string(UUID), url, j, std::string(USER_ID));
    } else {
        request.body = std::string(in.rest().text());
    }
    request.headers = {{"PLATFORM", "2"}, {"HTTP_ZEMBROLA_USER_ID", USER_ID}, {"HTTP_ZEMBROLA_HASH", hash},
                       {"HTTP_ZEMBROLA_ENCRYPTION_MODE", "1"}};
    const GameProtocol::Reply reply = s.protocol.handle(request);
    if (reply.action != GameProtocol::Reply::Action::Answer || reply.status != 200)
        FuzzInput::fail("a request to " + request.path + " was not answered");
    const nlohmann::json answer = nlohmann::json::parse(s.protocol.decrypt(reply.body), nullptr, false);
    if (!answer.is_object() || !answer.contains("result_code")) FuzzInput::fail("an answer without its code");
    return 0;
}
