// SampleStage: what the stage screen's tests play on: the system assets the screen draws with
// (the kit's, the HUD's, the item icons', the stage tree's and the play windows') and a game node
// of the sample tree whose level every game node uses.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class EventLoop;
class HttpClient;
}

namespace rabbit {
class GameNode;
class UserData;
}

namespace testsupport {

std::vector<std::string> stageScreenAssets();

// The tree's second stage by default: the sample level, without a tutorial of its own.
std::shared_ptr<const rabbit::GameNode> sampleStageNode(const std::string& id = "A1_S02",
                                                        std::optional<std::string> parent = "A1_S01",
                                                        const std::string& name = "2");

// The player of the stage screen's tests, signed in at a loopback game server: the game's
// requests go there through the client returned (keep it while the test runs), under this device
// and user id, in the play "play-1".
constexpr const char* STAGE_DEVICE = "0b8f6a4e-1c2d-4e3f-9a0b-1c2d3e4f5a6b";
constexpr const char* STAGE_USER = "1000001";
class LoopbackGameServer;
std::unique_ptr<platform::HttpClient> connectStagePlayer(LoopbackGameServer& server, platform::EventLoop& loop,
                                                         rabbit::UserData& userdata);

}  // namespace testsupport
