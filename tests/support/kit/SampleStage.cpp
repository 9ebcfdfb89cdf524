/*
 * Supplies what a stage test starts from: the asset ids to load, a game node with fixed values,
 * and a signed-in player. Connecting sets the server origin, installs an HTTP client for the
 * game's requests, and gives server and user data the same identity.
 */
#include "support/kit/SampleStage.h"

#include "data/UserData.h"
#include "net/RemoteRequest.h"
#include "platform/files/Settings.h"
#include "platform/http/HttpClient.h"
#include "stage/GameKind.h"
#include "stage/GameNode.h"
#include "stage/TimeZone.h"
#include "support/gameserver/LoopbackGameServer.h"
#include "support/kit/SampleSystemGroup.h"

namespace testsupport {

std::vector<std::string> stageScreenAssets() {
    auto ids = SampleSystemGroup::kitAssets();
    // Added to a copy of the kit's list, which itself stays unchanged.
    for (const char* id : {"SHEET_HUD", "SHEET_ITEM_ICON", "STAGE_TREE", "SHEET_GAME_WINDOW", "DESIGN_GAME_UI"}) ids.push_back(id);
    return ids;
}

std::shared_ptr<const rabbit::GameNode> sampleStageNode(const std::string& id, std::optional<std::string> parent,
                                                        const std::string& name) {
    return std::make_shared<rabbit::GameNode>(id, "AREA1", std::move(parent), rabbit::TimeZone::MORNING, 500, 1020, name,
                                              rabbit::GameKind::NORMAL, 55, 5);
}

std::unique_ptr<platform::HttpClient> connectStagePlayer(LoopbackGameServer& server, platform::EventLoop& loop,
                                                         rabbit::UserData& userdata) {
    platform::Settings::set("GAME_SERVER_ORIGIN", server.origin());
    // The client is given the loopback server's CA file so that it can verify that server's
    // certificate.
    auto client = std::make_unique<platform::HttpClient>(loop, platform::HttpClient::Options{.caFile = LoopbackGameServer::caFile()});
    // The request layer gets a plain pointer while ownership goes to the caller, who must not
    // destroy the client while requests may still use it.
    rabbit::RemoteRequest::setHttpClient(client.get());
    server.game().registerDevice(STAGE_USER, STAGE_DEVICE);
    userdata.setUuid(STAGE_DEVICE);
    userdata.setUserID(STAGE_USER);
    userdata.setPlayId("play-1");
    return client;
}

}  // namespace testsupport
