#include "server/player/Player.h"

namespace rabbitserver {

Play* Player::findPlay(const std::string& playId) {
    for (auto& p : plays)
        if (p.playId == playId) return &p;
    return nullptr;
}

const Play* Player::openPlay() const {
    for (const auto& p : plays)
        if (p.isOpen()) return &p;
    return nullptr;
}

Play* Player::openPlay() {
    for (auto& p : plays)
        if (p.isOpen()) return &p;
    return nullptr;
}

const nlohmann::json* Player::progressOf(const std::string& nodeId) const {
    for (const auto& e : progress)
        if (e.value("node_id", "") == nodeId) return &e;
    return nullptr;
}

}  // namespace rabbitserver
