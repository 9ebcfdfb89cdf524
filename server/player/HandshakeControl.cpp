/*
 * Turns the operator's control file into changes to one status answer. take() reads the file
 * afresh on each call, has parse() check it and uses up one of its count before handing the orders
 * back; apply() then writes them into the answer or throws the refusal. The object holds nothing
 * but the path, so the count lives in the file and outlasts a restart.
 */
#include "server/player/HandshakeControl.h"

#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>

#include "server/protocol/GameProtocol.h"

namespace rabbitserver {

namespace {
constexpr const char* TRACE = "[HandshakeControl] ";
constexpr int OK = 0;
}  // namespace

HandshakeControl::HandshakeControl(std::filesystem::path file) : file_(std::move(file)) {}

// A bad member throws, so a file counts whole or not at all; members with other names are passed
// over. The caller's count is written only when the file has one.
HandshakeControl::Orders HandshakeControl::parse(const std::string& text, std::optional<int>* count) {
    Json j;
    try {
        j = Json::parse(text);
    } catch (const Json::exception& e) {
        throw std::invalid_argument(std::string("not JSON: ") + e.what());
    }
    if (!j.is_object()) throw std::invalid_argument("not a JSON object");
    Orders o;
    if (j.contains("status_code")) {
        // 803.0 is a float to the JSON library, so it is refused just as a text is.
        if (!j["status_code"].is_number_integer()) throw std::invalid_argument("\"status_code\" is not a whole number");
        o.statusCode = j["status_code"].get<int>();
    }
    if (j.contains("message")) {
        if (!j["message"].is_string()) throw std::invalid_argument("\"message\" is not a text");
        o.message = j["message"].get<std::string>();
    }
    if (j.contains("announcement")) {
        if (!j["announcement"].is_boolean()) throw std::invalid_argument("\"announcement\" is not true or false");
        o.announcement = j["announcement"].get<bool>();
    }
    if (j.contains("interrupted")) {
        // A missing member leaves the optional empty, false stores a JSON null, and an object
        // keeps just its two ids. contains() goes first because operator[] on a const Json must
        // not meet a missing key.
        const Json& i = j["interrupted"];
        if (i.is_boolean() && !i.get<bool>())
            o.interrupted = Json();
        else if (i.is_object() && i.contains("node_id") && i["node_id"].is_string() && i.contains("play_id") && i["play_id"].is_string())
            o.interrupted = Json{{"node_id", i["node_id"]}, {"play_id", i["play_id"]}};
        else
            throw std::invalid_argument("\"interrupted\" is neither false nor an object with the texts \"node_id\" and \"play_id\"");
    }
    if (j.contains("count")) {
        if (!j["count"].is_number_integer() || j["count"].get<long long>() < 1)
            throw std::invalid_argument("\"count\" is not a whole number of at least 1");
        if (count) *count = j["count"].get<int>();
    }
    return o;
}

std::optional<HandshakeControl::Orders> HandshakeControl::take() const {
    if (file_.empty()) return std::nullopt;
    std::error_code ec;
    if (!std::filesystem::exists(file_, ec)) return std::nullopt;
    std::ifstream in(file_, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::optional<int> count;
    Orders orders;
    try {
        orders = parse(text.str(), &count);
    } catch (const std::invalid_argument& e) {
        std::cerr << TRACE << file_.filename().string() << " is ignored: " << e.what() << "\n";
        return std::nullopt;
    }
    if (count) {
        // One check used: the rest stays in the file, none removes it.
        Json j = Json::parse(text.str());
        // From a count of 3, the first check writes back 2, the second 1, and the third removes
        // the file: three checks get the orders.
        if (*count <= 1) {
            std::filesystem::remove(file_, ec);
        } else {
            j["count"] = *count - 1;
            // Written beside the file and renamed over it, so a reader never meets half a text.
            // The inner block closes the stream, and so flushes it, before the rename.
            const std::filesystem::path part = file_.string() + ".part";
            {
                std::ofstream out(part, std::ios::binary | std::ios::trunc);
                out << j.dump(2) << "\n";
            }
            std::filesystem::rename(part, file_, ec);
        }
    }
    return orders;
}

void HandshakeControl::apply(const Orders& orders, Json& answer) {
    // A code of 0 refuses nothing and lets the other orders through. The throw comes before the
    // answer is touched.
    if (orders.statusCode && *orders.statusCode != OK)
        throw RequestError(*orders.statusCode, orders.message.empty() ? "status check refused by the operator" : orders.message);
    if (orders.announcement) answer["announcement"] = *orders.announcement ? 1 : 0;
    if (orders.interrupted) {
        if (orders.interrupted->is_null())
            answer.erase("interrupted");
        else
            answer["interrupted"] = *orders.interrupted;
    }
}

}  // namespace rabbitserver
