#include "server/LocalGameServer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <initializer_list>
#include <iostream>
#include <stdexcept>

#include "platform/codec/Hex.h"
#include "platform/crypto/SecureRandom.h"
#include "server/ProtocolBridge.h"
#include "stage/NodeKind.h"
#include "stage/Parser.h"
#include "stage/StageTree.h"
#include "utils/compress.h"

namespace rabbitserver {

namespace {

using Json = nlohmann::json;

// Unsigned calls answered here; every signed endpoint is PlayerRules'.
constexpr const char* SIGNUP = "api/game/signup";
constexpr const char* STATUS_CHECK = "api/game/status_check";
constexpr const char* ERROR_REPORT = "api/game/error_report";
constexpr const char* COMMIT_TRANSACTION = "api/game/commit_transaction";
constexpr const char* JSON_RECORD = "api/tool/json_record";
constexpr const char* TAKEOVER_START = "api/tool/takeover_start";
constexpr const char* GENERATE = "api/tool/generate";
constexpr const char* CANDIDATES = "api/tool/candidates";
constexpr int MIGRATION_ID_NOT_FOUND = 350;
constexpr int MIGRATION_ID_OWNED = 351;
// The takeover's service numbers: the platform account, the social network, a published code.
constexpr int PLATFORM_ACCOUNT = 0;
constexpr int SOCIAL_NETWORK = 1;
constexpr int TAKEOVER_BY_CODE = 3;
// A sign-in is good this long: from the request token to the candidates, and from the
// candidates to the takeover start.
constexpr double SIGN_IN_TTL_S = 600;
constexpr const char* SIGN_IN_NOT_FOUND_MESSAGE = "サインイン情報が見つかりません";
// A published code: this many digits (the code screen takes nine), valid this long.
constexpr int CODE_DIGITS = 9;
constexpr double TAKEOVER_CODE_TTL_S = 3600;
constexpr const char* NOT_FOUND_MESSAGE = "引き継ぎ情報が見つかりません";
// Friends by one-time friend id: an id published is good for three hours and is taken once.
constexpr const char* FRIENDS_PUBLISH_ID = "api/friends/publish_id";
constexpr const char* FRIENDS_ADD_FRIEND = "api/friends/add_friend";
constexpr const char* FRIENDS_GET_LIST = "api/friends/get_list";
constexpr const char* FRIENDS_BYE = "api/friends/bye";
constexpr const char* FRIENDS_REGISTER = "api/friends/register";
constexpr const char* FRIENDS_ASSOCIATION = "api/friends/association";
constexpr double FRIEND_ID_TTL_S = 10800;
constexpr int FRIEND_ID_NOT_FOUND = 400;
constexpr int FRIEND_ID_OWNED = 401;
constexpr int FRIEND_ALREADY = 402;
constexpr int DATABASE_ERROR = 904;
// Random bytes of the opaque "system" text and the certification number of a new player.
constexpr std::size_t TOKEN_BYTES = 8;

std::string randomText() { return platform::Hex::encode(platform::SecureRandom::bytes(TOKEN_BYTES)); }

// Nine random decimal digits: a published code (takeover code or friend id).
std::string nineDigitCode() {
    std::string code = std::to_string(platform::SecureRandom::below(1000000000ULL));
    return std::string(CODE_DIGITS - code.size(), '0') + code;
}

std::string memberText(const Json& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end()) return "";
    return it->is_string() ? it->get<std::string>() : it->dump();
}

// A member that must be a text with something in it, refused with 9003 otherwise.
std::string filledText(const Json& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end() || !it->is_string() || it->get<std::string>().empty())
        throw RequestError(GameProtocol::REQUEST_PARAMETER_ERROR, std::string("the member ") + key + " must be a text");
    return it->get<std::string>();
}

// The service number of a takeover call: one of `allowed`, refused with 9003 otherwise.
int serviceOf(const Json& object, std::initializer_list<int> allowed) {
    auto it = object.find("service");
    if (it != object.end() && it->is_number_integer())
        for (int s : allowed)
            if (it->get<long long>() == s) return s;
    std::string names;
    for (int s : allowed) names += (names.empty() ? "" : ", ") + std::to_string(s);
    throw RequestError(GameProtocol::REQUEST_PARAMETER_ERROR, "the member service must be one of " + names);
}

std::shared_ptr<const rabbit::StageTree> treeOf(const Json& tree) {
    if (!tree.is_object() || !tree.contains("tree") || !tree.contains("area"))
        throw std::runtime_error("[LocalGameServer] the stage tree has no \"tree\" or \"area\"");
    return rabbit::Parser::parse(tree.at("tree"), tree.at("area"));
}

HttpsListener::Reply plain(int status, const std::string& text) {
    HttpsListener::Reply r;
    r.status = status;
    r.body = text;
    r.headers = {{"Content-Type", "text/plain"}};
    return r;
}

}  // namespace

LocalGameServer::LocalGameServer(Options options)
    : options_(std::move(options)),
      assets_(options_.assets),
      handshakeControl_(options_.handshakeControl),
      reportRate_(options_.reports.burst, options_.reports.interval) {
    if (options_.caFile.empty()) throw std::invalid_argument("[LocalGameServer] no CA file was given");
    if (options_.certificateFolder.empty())
        options_.certificateFolder = options_.database.has_parent_path() ? options_.database.parent_path() : ".";
    std::shared_ptr<const rabbit::StageTree> tree;
    if (!options_.stageTree.empty())
        tree = treeOf(AssetFolder::readStageTreeFile(options_.stageTree));
    else if (auto fromAssets = assets_.stageTree())
        tree = treeOf(*fromAssets);
    rules_ = std::make_unique<PlayerRules>(options_.economy, tree);
    database_ = std::make_unique<PlayerDatabase>(options_.database);
    if (options_.maxDatabaseBytes > 0) database_->setSizeLimit(options_.maxDatabaseBytes);
    protocol_.setRecording(options_.recordRequests);
    protocol_.setDeviceLookup([this](const std::string& userID) { return database_->deviceOf(userID); });
    install();

    const CertificateAuthority ca("rabbit local server CA");
    const CertificateSet set = ca.issue(options_.certificateFolder, "server");
    ca.writeCaFile(options_.caFile);
    listener_ = std::make_unique<HttpsListener>(set.certFile, set.keyFile, options_.port, options_.listener);
    listener_->setRecording(false);
    listener_->setResponder([this](const HttpsListener::Request& r) { return serve(r); });
}

LocalGameServer::~LocalGameServer() {
    // The listener's thread ends before what it serves goes away.
    listener_.reset();
}

int LocalGameServer::port() const { return listener_->port(); }

std::string LocalGameServer::origin() const { return "https://127.0.0.1:" + std::to_string(port()) + "/"; }

double LocalGameServer::now() const {
    if (options_.clock) return options_.clock();
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

std::optional<Player> LocalGameServer::player(const std::string& userID) {
    std::lock_guard lock(mutex_);
    return database_->load(userID);
}

std::string LocalGameServer::putMail(const MailOrder& order) {
    std::lock_guard lock(mutex_);
    return order.deliver(*database_, now());
}

long long LocalGameServer::playerCount() {
    std::lock_guard lock(mutex_);
    return database_->playerCount();
}

long long LocalGameServer::errorReportCount() {
    std::lock_guard lock(mutex_);
    return database_->errorReportCount();
}

std::vector<GameProtocol::Received> LocalGameServer::requests() const {
    std::lock_guard lock(mutex_);
    return protocol_.requests();
}

void LocalGameServer::breakNext(GameProtocol::Fault fault, int count) {
    std::lock_guard lock(mutex_);
    protocol_.breakNext(fault, count);
}

void LocalGameServer::breakNextOf(const std::string& path, GameProtocol::Fault fault, int count) {
    std::lock_guard lock(mutex_);
    protocol_.breakNextOf(path, fault, count);
}

void LocalGameServer::finishInFlight() { listener_->finishInFlight(); }

std::size_t LocalGameServer::openConnections() const { return listener_->openConnections(); }

void LocalGameServer::on(const std::string& path, GameProtocol::Handler handler) {
    if (!options_.logCalls) {
        protocol_.on(path, std::move(handler));
        return;
    }
    protocol_.on(path, [path, handler = std::move(handler)](const GameProtocol::Received& r) {
        try {
            Json answer = handler(r);
            const Json& code = answer.is_object() && answer.contains("result_code") ? answer.at("result_code") : Json();
            std::cerr << "rabbit-server: " << path << " -> " << (code.is_number_integer() ? code.get<int>() : 0) << std::endl;
            return answer;
        } catch (const RequestError& e) {
            std::cerr << "rabbit-server: " << path << " -> " << e.code() << std::endl;
            throw;
        }
    });
}

void LocalGameServer::install() {
    on(SIGNUP, [this](const GameProtocol::Received& r) {
        // The protocol has checked that the field decrypts to a UUID.
        const std::string uuid = protocol_.decrypt(r.form.at("uuid"));
        Json answer;
        transaction([&] {
            Player p = rules_->newPlayer(database_->newUserID(), uuid, now());
            p.system = randomText();
            p.certNum = randomText();
            database_->save(p);
            answer = rules_->handshakeAnswer(p);
            answer["user_id"] = p.userID;
            answer["cert_num"] = p.certNum;
        });
        return answer;
    });
    on(STATUS_CHECK, [this](const GameProtocol::Received& r) {
        if (!r.userID) throw RequestError(GameProtocol::REQUEST_PARAMETER_ERROR, "user_id is missing");
        Json answer;
        transaction([&] {
            std::optional<Player> p = database_->load(*r.userID, PlayerDatabase::Plays::Open);
            if (!p) throw RequestError(GameProtocol::USER_AUTHORIZE_ERROR, "unknown user");
            // Healed for the answer only: the next call heals alike, so a check stores nothing.
            rules_->heal(*p, now());
            answer = rules_->handshakeAnswer(*p);
        });
        if (auto orders = handshakeControl_.take()) HandshakeControl::apply(*orders, answer);
        return answer;
    });
    on(ERROR_REPORT, [this](const GameProtocol::Received& r) {
        auto field = [&](const char* name) {
            auto it = r.form.find(name);
            return it == r.form.end() ? std::string() : it->second;
        };
        const std::string code = field("error_code");
        const std::string description = GameProtocol::percentDecode(field("description"), false);
        const std::string playData = GameProtocol::percentDecode(field("play_data"), false);
        const Options::ReportLimits& limits = options_.reports;
        if (code.size() + description.size() + playData.size() > limits.maxBytes)
            throw RequestError(GameProtocol::REQUEST_PARAMETER_ERROR,
                               "an error report is kept up to " + std::to_string(limits.maxBytes) + " bytes");
        if (!reportRate_.take(r.peer, now()))
            throw RequestError(GameProtocol::REQUEST_PARAMETER_ERROR, "too many error reports from this address; try later");
        transaction([&] { database_->addErrorReport(r.userID, code, description, playData, now(), limits.kept); });
        return Json{{"result_code", 0}, {"result_message", ""}};
    });
    on(COMMIT_TRANSACTION, [this](const GameProtocol::Received& r) {
        const std::string id = memberText(r.json, "transaction_id");
        const std::string from = r.userID.value_or("");
        transaction([&] {
            const std::optional<PlayerDatabase::Takeover> t = database_->takeover(id);
            if (!t) throw RequestError(MIGRATION_ID_NOT_FOUND, NOT_FOUND_MESSAGE);
            if (t->committed) {
                // The receiving device sends it again when its answer was lost: by then it may
                // already play the account it took over.
                if (from != t->toUser && from != t->fromUser) throw RequestError(MIGRATION_ID_NOT_FOUND, NOT_FOUND_MESSAGE);
                return;
            }
            if (from != t->fromUser) throw RequestError(MIGRATION_ID_NOT_FOUND, NOT_FOUND_MESSAGE);
            database_->commitTakeover(id);
        });
        return Json{{"result_code", 0}, {"result_message", ""}};
    });
    for (const auto& path : rules_->endpoints())
        on(path, [this, path](const GameProtocol::Received& r) {
            // The protocol has checked the user: the signed calls name a known player.
            Json answer;
            transaction([&] {
                // Most calls look at the open play alone: a player's thousands of plays are not read.
                std::optional<Player> p = database_->load(
                    r.userID.value_or(""), PlayerRules::needsAllPlays(path) ? PlayerDatabase::Plays::All : PlayerDatabase::Plays::Open);
                if (!p) throw RequestError(GameProtocol::USER_AUTHORIZE_ERROR, "unknown user");
                const Player before = *p;
                bool changed = false;
                answer = rules_->answer(path, r, *p, now(), &changed);
                // A call that changed nothing (a load, a menu) writes nothing; another writes the
                // rows it changed.
                if (changed) database_->saveChanges(before, *p);
            });
            return answer;
        });
    installTakeover();
    installFriends();
}

std::string LocalGameServer::freshCode(PlayerDatabase::CodeKind kind) {
    std::string code = nineDigitCode();
    while (database_->code(kind, code)) code = nineDigitCode();
    return code;
}

// The takeover by code over the players kept here, in place of the rules' stand-in answers: a
// code published by one player is taken once, by another player's device, before it expires;
// the commit gives the account to that device, whose old account stays behind unplayed.
void LocalGameServer::installTakeover() {
    on(JSON_RECORD, [this](const GameProtocol::Received& r) {
        Json answer;
        transaction([&] {
            if (!database_->load(r.userID.value_or(""), PlayerDatabase::Plays::Open))
                throw RequestError(GameProtocol::USER_AUTHORIZE_ERROR, "unknown user");
            const std::string code = freshCode(PlayerDatabase::CodeKind::Takeover);
            database_->putCode(PlayerDatabase::CodeKind::Takeover, code, *r.userID, now() + TAKEOVER_CODE_TTL_S);
            answer = {{"result_code", 0}, {"result_message", ""}, {"server_time", std::floor(now())},
                      {"relation_code", code}, {"ttl", TAKEOVER_CODE_TTL_S}};
        });
        return answer;
    });
    on(TAKEOVER_START, [this](const GameProtocol::Received& r) {
        const Json& j = r.json;
        const int service = serviceOf(j, {PLATFORM_ACCOUNT, SOCIAL_NETWORK, TAKEOVER_BY_CODE});
        if (!j.contains("to") || !j["to"].is_string())
            throw RequestError(GameProtocol::REQUEST_PARAMETER_ERROR, "the member to must be a text");
        const std::string to = j["to"].get<std::string>();
        Json answer;
        transaction([&] {
            const std::optional<Player> me = database_->load(r.userID.value_or(""), PlayerDatabase::Plays::Open);
            if (!me) throw RequestError(GameProtocol::USER_AUTHORIZE_ERROR, "unknown user");
            std::string taken;
            if (service == TAKEOVER_BY_CODE) {
                const std::optional<PlayerDatabase::PublishedCode> c = database_->code(PlayerDatabase::CodeKind::Takeover, to);
                if (!c || c->used || c->expires < now()) throw RequestError(MIGRATION_ID_NOT_FOUND, NOT_FOUND_MESSAGE);
                if (c->userID == me->userID) throw RequestError(MIGRATION_ID_OWNED, "この端末のデータの引き継ぎ番号です");
                // A code works once, whether or not its commit follows.
                database_->useCode(PlayerDatabase::CodeKind::Takeover, to);
                taken = c->userID;
            } else {
                // A candidate of a sign-in this device made: the account it proved must still be
                // linked to the player asked for.
                const std::optional<std::string> account = database_->proof(me->userID, service, now());
                if (!account) throw RequestError(MIGRATION_ID_NOT_FOUND, SIGN_IN_NOT_FOUND_MESSAGE);
                const std::vector<std::string> linked = database_->linkedPlayers(service, *account);
                if (std::find(linked.begin(), linked.end(), to) == linked.end())
                    throw RequestError(MIGRATION_ID_NOT_FOUND, NOT_FOUND_MESSAGE);
                if (to == me->userID) throw RequestError(MIGRATION_ID_OWNED, "この端末で遊んでいるデータです");
                taken = to;
            }
            const std::string id = randomText() + randomText();
            database_->addTakeover(id, {me->userID, taken, me->uuid, false});
            answer = {{"result_code", 0}, {"result_message", ""}, {"server_time", std::floor(now())},
                      {"transaction_id", id}, {"user_id", taken}};
        });
        return answer;
    });
    installSignIns();
}

Json LocalGameServer::candidateOf(const Player& p) const {
    Json items = Json::object();
    for (const char* k : PlayerRules::ITEM_KEYS) {
        auto it = p.items.find(k);
        items[k] = it == p.items.end() ? 0 : it->second;
    }
    Json c = {{"user_id", p.userID}, {"vmoney", p.vmoney}, {"fvmoney", p.fvmoney}, {"num_stars", p.numStars},
              {"num_items", items}};
    // The latest stage: the last stage of the progress list (entries keep the order of their
    // first clear), its area from the tree when the entry does not name it.
    for (auto e = p.progress.rbegin(); e != p.progress.rend(); ++e) {
        if (!e->is_object() || e->value("node_kind", "GAME") != "GAME" || !e->contains("node_id")) continue;
        const std::string node = memberText(*e, "node_id");
        std::string area = memberText(*e, "area_id");
        if (area.empty() && rules_->tree())
            if (auto n = rules_->tree()->getNodeById(node)) area = n->areaId;
        if (area.empty()) continue;
        c["last_stage"] = {{"area_id", area}, {"node_name", node}};
        break;
    }
    return c;
}

// The sign-ins that lead to a takeover, the server standing in for both providers: the social
// network's request token is made here and signed in by grantSocialSignIn (the person at the
// network's page), the platform account's code is made by grantPlatformSignIn. The candidates of
// a sign-in are the players linked to the account it proved: by the social network's id their
// profile carries ("api/friends/register") or by the platform game service's id they registered
// ("api/tool/register" with service 0). A sign-in is used once, by the device that asked for it.
void LocalGameServer::installSignIns() {
    on(GENERATE, [this](const GameProtocol::Received& r) {
        serviceOf(r.json, {SOCIAL_NETWORK});
        Json answer;
        transaction([&] {
            if (!database_->load(r.userID.value_or(""), PlayerDatabase::Plays::Open))
                throw RequestError(GameProtocol::USER_AUTHORIZE_ERROR, "unknown user");
            const std::string token = randomText() + randomText();
            database_->putSignIn(token, {SOCIAL_NETWORK, *r.userID, "", "", now() + SIGN_IN_TTL_S, false});
            answer = {{"result_code", 0}, {"result_message", ""}, {"server_time", std::floor(now())}, {"oauth_token", token}};
        });
        return answer;
    });
    on(CANDIDATES, [this](const GameProtocol::Received& r) {
        const int service = serviceOf(r.json, {PLATFORM_ACCOUNT, SOCIAL_NETWORK});
        const std::string code = filledText(r.json, "oauth_code");
        // The social network's verifier proves nothing without the token it was given for.
        const std::string key = service == SOCIAL_NETWORK ? filledText(r.json, "request_token") : code;
        Json answer;
        transaction([&] {
            const std::optional<Player> me = database_->load(r.userID.value_or(""), PlayerDatabase::Plays::Open);
            if (!me) throw RequestError(GameProtocol::USER_AUTHORIZE_ERROR, "unknown user");
            std::optional<PlayerDatabase::SignIn> in = database_->signIn(key);
            // The game passes the code on as the return's address carried it, escapes and all.
            std::string used = key;
            if (!in && service == PLATFORM_ACCOUNT) {
                used = GameProtocol::percentDecode(key, false);
                in = database_->signIn(used);
            }
            const bool sound = in && in->service == service && !in->used && in->expires >= now() && !in->account.empty() &&
                               (service != SOCIAL_NETWORK || (in->askedBy == me->userID && in->verifier == code));
            if (!sound) throw RequestError(MIGRATION_ID_NOT_FOUND, SIGN_IN_NOT_FOUND_MESSAGE);
            in->used = true;
            database_->putSignIn(used, *in);
            database_->putProof(me->userID, service, in->account, now() + SIGN_IN_TTL_S);
            Json list = Json::array();
            for (const std::string& id : database_->linkedPlayers(service, in->account)) {
                if (id == me->userID) continue;  // the account this device already plays
                if (std::optional<Player> p = database_->load(id, PlayerDatabase::Plays::Open)) list.push_back(candidateOf(*p));
            }
            answer = {{"result_code", 0}, {"result_message", ""}, {"server_time", std::floor(now())}, {"candidates", list}};
        });
        return answer;
    });
}

std::string LocalGameServer::grantSocialSignIn(const std::string& requestToken, const std::string& account) {
    if (account.empty()) throw std::invalid_argument("[LocalGameServer] a sign-in needs an account");
    std::lock_guard lock(mutex_);
    std::string verifier;
    transaction([&] {
        std::optional<PlayerDatabase::SignIn> in = database_->signIn(requestToken);
        if (!in || in->service != SOCIAL_NETWORK || in->used || in->expires < now() || !in->account.empty())
            throw std::invalid_argument("[LocalGameServer] no request token waits for a sign-in");
        verifier = randomText();
        in->verifier = verifier;
        in->account = account;
        database_->putSignIn(requestToken, *in);
    });
    return verifier;
}

std::string LocalGameServer::grantPlatformSignIn(const std::string& account) {
    if (account.empty()) throw std::invalid_argument("[LocalGameServer] a sign-in needs an account");
    std::lock_guard lock(mutex_);
    const std::string code = "4/" + randomText() + randomText();
    transaction([&] { database_->putSignIn(code, {PLATFORM_ACCOUNT, "", "", account, now() + SIGN_IN_TTL_S, false}); });
    return code;
}

std::optional<std::string> LocalGameServer::takeoverCodeOf(const std::string& userID) {
    std::lock_guard lock(mutex_);
    return database_->codeOf(PlayerDatabase::CodeKind::Takeover, userID, now());
}

namespace {

// A friend's row of the list as the other player's profile has it now; a friend kept only by a
// social-network id (no player here) has no name.
Json friendRow(const std::string& id, const std::optional<Player>& friendPlayer) {
    Json row = {{"user_id", id}, {"profile_image_url", nullptr}};
    if (!friendPlayer) return row;
    for (const char* key : {"name", "screen_name", "profile_image_url"}) {
        auto it = friendPlayer->profile.find(key);
        if (it != friendPlayer->profile.end() && it->is_string()) row[key] = *it;
    }
    return row;
}

void befriend(Player& p, const std::string& id) {
    if (std::find(p.friends.begin(), p.friends.end(), id) == p.friends.end()) p.friends.push_back(id);
}

void unfriend(Player& p, const std::string& id) { p.friends.erase(std::remove(p.friends.begin(), p.friends.end(), id), p.friends.end()); }

// Whether the progress entry records a clear.
bool cleared(const Json* entry) {
    if (!entry) return false;
    auto it = entry->find("achievement_clear");
    if (it == entry->end()) return false;
    return (it->is_number() && it->get<double>() != 0) || (it->is_boolean() && it->get<bool>());
}

// The furthest stage of the area the player has cleared: the one most steps along the road from
// the area's first node (the earlier in the tree's order of two as far); none before a clear there.
std::optional<std::string> furthestNode(const rabbit::StageTree& tree, const rabbit::Area& area, const Player& p) {
    std::optional<std::string> best;
    int bestDepth = -1;
    for (const auto& node : tree.nodes()) {
        if (node->areaId != area.areaId || &node->nodeKind != &rabbit::NodeKind::GAME || !cleared(p.progressOf(node->nodeId)))
            continue;
        int depth = 0;
        for (auto at = node; at && at->nodeId != area.begin && at->parentNodeId; at = tree.getNodeById(at->parentNodeId)) ++depth;
        if (depth > bestDepth) {
            bestDepth = depth;
            best = node->nodeId;
        }
    }
    return best;
}

// A profile as a request gives it: an object of plain values, so storing it never recurses.
const Json& profileOf(const Json& request) {
    auto it = request.find("profile");
    if (it == request.end() || !it->is_object() ||
        std::any_of(it->begin(), it->end(), [](const Json& v) { return v.is_structured(); }))
        throw RequestError(GameProtocol::REQUEST_PARAMETER_ERROR, "the member profile must be an object of plain values");
    return *it;
}

}  // namespace

// Friendship over the players kept here, in place of the rules' stand-in answers: a player
// publishes a one-time id, another player takes it once before it expires and both lists then
// hold the other; a removal ends it on both sides; a list shows each friend's current profile.
void LocalGameServer::installFriends() {
    const auto me = [this](const GameProtocol::Received& r) {
        std::optional<Player> p = database_->load(r.userID.value_or(""), PlayerDatabase::Plays::Open);
        if (!p) throw RequestError(GameProtocol::USER_AUTHORIZE_ERROR, "unknown user");
        return *p;
    };
    const auto ok = [this] { return Json{{"result_code", 0}, {"result_message", ""}, {"server_time", std::floor(now())}}; };
    on(FRIENDS_PUBLISH_ID, [this, me, ok](const GameProtocol::Received& r) {
        Json answer;
        transaction([&] {
            const Player p = me(r);
            const std::string id = freshCode(PlayerDatabase::CodeKind::Friend);
            database_->putCode(PlayerDatabase::CodeKind::Friend, id, p.userID, now() + FRIEND_ID_TTL_S);
            answer = ok();
            answer["friend_temp_id"] = id;
            answer["ttl"] = FRIEND_ID_TTL_S;
        });
        return answer;
    });
    on(FRIENDS_ADD_FRIEND, [this, me, ok](const GameProtocol::Received& r) {
        auto typed = r.json.find("friend_temp_id");
        if (typed == r.json.end() || !typed->is_string())
            throw RequestError(GameProtocol::REQUEST_PARAMETER_ERROR, "the member friend_temp_id must be a text");
        const std::string id = typed->get<std::string>();
        transaction([&] {
            Player p = me(r);
            const std::optional<PlayerDatabase::PublishedCode> c = database_->code(PlayerDatabase::CodeKind::Friend, id);
            if (!c || c->used || c->expires < now()) throw RequestError(FRIEND_ID_NOT_FOUND, "フレンドIDが見つかりません");
            if (c->userID == p.userID) throw RequestError(FRIEND_ID_OWNED, "自分のフレンドIDです");
            std::optional<Player> other = database_->load(c->userID, PlayerDatabase::Plays::Open);
            if (!other) throw RequestError(FRIEND_ID_NOT_FOUND, "フレンドIDが見つかりません");
            // Already friends: the id stays for someone else.
            if (std::find(p.friends.begin(), p.friends.end(), other->userID) != p.friends.end())
                throw RequestError(FRIEND_ALREADY, "すでにフレンドです");
            database_->useCode(PlayerDatabase::CodeKind::Friend, id);
            const Player myBefore = p;
            const Player otherBefore = *other;
            befriend(p, other->userID);
            befriend(*other, p.userID);
            database_->saveChanges(myBefore, p);
            database_->saveChanges(otherBefore, *other);
        });
        return ok();
    });
    on(FRIENDS_GET_LIST, [this, me, ok](const GameProtocol::Received& r) {
        Json answer;
        transaction([&] {
            const Player p = me(r);
            answer = ok();
            PlayerRules::friendListPage(answer, p.friends, r.json, [this](const std::string& id) {
                return friendRow(id, database_->load(id, PlayerDatabase::Plays::Open));
            });
        });
        return answer;
    });
    // The link of a social-network account: the player's profile becomes the account's, and
    // each mutual follower who linked a player here becomes a friend on both sides; one who has
    // not is kept by its social-network id until that account links a player, and the players
    // who kept this account's id so get this player in its place. One account may link several
    // players (a person's old and new data, which the social takeover names as candidates).
    on(FRIENDS_REGISTER, [this, me, ok](const GameProtocol::Received& r) {
        const Json profile = profileOf(r.json);
        const std::vector<std::string> mutual = r.json.contains("data") ? PlayerRules::packedIds(r.json) : std::vector<std::string>();
        auto linkedIt = profile.find("twitter_id");
        const std::string account = linkedIt != profile.end() && linkedIt->is_string() ? linkedIt->get<std::string>() : "";
        Json answer;
        transaction([&] {
            Player p = me(r);
            const Player myBefore = p;
            p.profile = profile;
            const auto befriendPlayer = [&](const std::string& id, const std::optional<std::string>& replacing) {
                std::optional<Player> other = database_->load(id, PlayerDatabase::Plays::Open);
                if (!other || other->userID == p.userID) return;
                const Player otherBefore = *other;
                if (replacing) unfriend(*other, *replacing);
                befriend(p, other->userID);
                befriend(*other, p.userID);
                database_->saveChanges(otherBefore, *other);
            };
            for (const auto& id : mutual) {
                if (id == account) continue;
                const std::vector<std::string> players = database_->playersLinkedTo(id);
                if (players.empty()) befriend(p, id);
                for (const auto& other : players) befriendPlayer(other, std::nullopt);
            }
            if (!account.empty())
                for (const auto& holder : database_->playersBefriending(account)) befriendPlayer(holder, account);
            database_->saveChanges(myBefore, p);
            answer = ok();
            answer["profile"] = p.profile;
        });
        return answer;
    });
    // The friends on the map of an area: each friend on the furthest stage of the area it has
    // cleared, with its name and picture; friends without a clear there are not on that map.
    on(FRIENDS_ASSOCIATION, [this, me, ok](const GameProtocol::Received& r) {
        const std::string areaId = memberText(r.json, "area_id");
        const std::shared_ptr<const rabbit::StageTree>& tree = rules_->tree();
        const rabbit::StageTree::AreaPtr area = tree ? tree->getAreaById(areaId) : nullptr;
        if (tree && !area) throw RequestError(GameProtocol::REQUEST_PARAMETER_ERROR, "no area " + areaId);
        Json answer;
        transaction([&] {
            const Player p = me(r);
            Json rows = Json::array();
            for (const auto& id : area ? p.friends : std::vector<std::string>()) {
                const std::optional<Player> other = database_->load(id, PlayerDatabase::Plays::Open);
                if (!other) continue;
                const std::optional<std::string> node = furthestNode(*tree, *area, *other);
                if (!node) continue;
                Json row = friendRow(id, other);
                row.erase("user_id");
                row.erase("screen_name");
                if (!row.contains("name")) row["name"] = "";
                row["node_id"] = *node;
                rows.push_back(row);
            }
            answer = ok();
            answer["friends"] = rows;
        });
        return answer;
    });
    on(FRIENDS_BYE, [this, me, ok](const GameProtocol::Received& r) {
        const std::vector<std::string> ids = PlayerRules::packedIds(r.json);
        transaction([&] {
            Player p = me(r);
            const Player myBefore = p;
            for (const auto& id : ids) {
                unfriend(p, id);
                if (id == p.userID) continue;
                if (std::optional<Player> other = database_->load(id, PlayerDatabase::Plays::Open)) {
                    const Player otherBefore = *other;
                    unfriend(*other, p.userID);
                    database_->saveChanges(otherBefore, *other);
                }
            }
            database_->saveChanges(myBefore, p);
        });
        return ok();
    });
}

void LocalGameServer::transaction(const std::function<void()>& work) {
    try {
        database_->transaction(work);
    } catch (const PlayerDatabase::Error& e) {
        // The client is told what it can do about it; where the file is stays with the operator.
        std::cerr << "[LocalGameServer] " << e.what() << "\n";
        if (e.full())
            throw RequestError(DATABASE_ERROR, "the server's storage is full: nothing was changed, try again later");
        throw RequestError(DATABASE_ERROR, "the server's database failed: nothing was changed");
    }
}

std::vector<std::string> LocalGameServer::assetRequests() const {
    std::lock_guard lock(assetLogMutex_);
    return assetLog_;
}

HttpsListener::Reply LocalGameServer::serveAsset(const HttpsListener::Request& request, const std::string& path) {
    if (request.method() != "GET") return plain(405, "Method Not Allowed");
    const std::string file = path.substr(std::string(AssetFolder::BASE_PATH).size());
    if (options_.recordRequests) {
        std::lock_guard lock(assetLogMutex_);
        assetLog_.push_back(file);
    }
    auto bytes = assets_.read(file);
    if (!bytes) return plain(404, "Not Found");
    HttpsListener::Reply r;
    r.body = std::move(*bytes);
    r.headers = {{"Content-Type", "application/octet-stream"}};
    return r;
}

HttpsListener::Reply LocalGameServer::serve(const HttpsListener::Request& request) {
    const GameProtocol::HttpRequest http = ProtocolBridge::toProtocol(request);
    if (http.path.rfind(AssetFolder::BASE_PATH, 0) == 0) return serveAsset(request, http.path);
    std::lock_guard lock(mutex_);
    try {
        return ProtocolBridge::toListener(protocol_.handle(http));
    } catch (const std::exception& e) {
        // Nothing a request holds may end the server.
        return plain(500, "Internal Server Error");
    }
}

}  // namespace rabbitserver
