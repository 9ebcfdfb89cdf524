// HandshakeControl: the operator's orders for the start-up status check, so that a real run can
// reach every answer the game's title must handle. They are read from a control file (by default
// handshake.json in the server's data folder) at every status check; without the file the check
// answers from the player's own state. The file holds one JSON object:
//
//   {"status_code": 803, "message": "text", "count": 1, "announcement": true,
//    "interrupted": {"node_id": "A1_S02", "play_id": "..."}}
//
// every member optional: "status_code" refuses the check with that code and message (any code,
// also one the game does not know); "count" is how many checks the orders last (then the file is
// removed; without it they last until the file goes); "announcement" sets the answer's member;
// "interrupted" reports that play as interrupted (false: none, even while the player has one
// open). A file that is no such object is named on the error output and changes nothing.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace rabbitserver {

class HandshakeControl {
public:
    using Json = nlohmann::json;
    static constexpr const char* FILE_NAME = "handshake.json";

    struct Orders {
        std::optional<int> statusCode;
        std::string message;
        std::optional<bool> announcement;
        // An object to report, or null to report none; nothing: the player's own.
        std::optional<Json> interrupted;
    };

    // No file: no orders ever.
    explicit HandshakeControl(std::filesystem::path file = {});

    // The orders for this check, using one of their count; nothing without a (good) file.
    std::optional<Orders> take() const;
    // Reads the orders of a file's text; throws std::invalid_argument naming what is wrong.
    static Orders parse(const std::string& text, std::optional<int>* count = nullptr);
    // The check's answer as the orders change it (a refusal throws RequestError).
    static void apply(const Orders& orders, Json& answer);

    const std::filesystem::path& file() const { return file_; }

private:
    std::filesystem::path file_;
};

}  // namespace rabbitserver
