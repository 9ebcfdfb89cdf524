/*
 * Takes one node id to its stage screen through a chain of promises. run makes the start-up
 * exchange, then startStage looks the node up and has economy_ start it. The stage screen is
 * handed over through change_, while failures end in a message on scene_. Continuations are bound
 * to lifetime_, which ends with this object.
 */
#include "scene/DeveloperStageStart.h"

#include "core/ApplicationInitializer.h"
#include "data/UserData.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/Log.h"
#include "scene/AbstractScene.h"
#include "scene/RabbitGameScene.h"
#include "stage/GameNode.h"
#include "stage/StageTree.h"
#include "utils/ErrorCode.h"

namespace rabbit {

// One value for the whole process, returned by reference so that the caller can set it as well as
// read it.
std::optional<std::string>& DeveloperStageStart::requestedNode() {
    static std::optional<std::string> node;
    return node;
}

std::shared_ptr<const GameNode> DeveloperStageStart::gameNodeOf(const std::string& nodeId) {
    auto tree = StageTree::getStageTree();
    if (!tree) {
        platform::Log::warning("[DeveloperStageStart] no stage tree is loaded: the stage " + nodeId + " cannot start");
        return nullptr;
    }
    // A missing node and one of another kind both leave the cast null; the uncast pointer is kept
    // so the warning can tell them apart.
    auto any = tree->getNodeById(nodeId);
    auto node = std::dynamic_pointer_cast<const GameNode>(any);
    if (!node)
        platform::Log::warning("[DeveloperStageStart] the stage tree has " +
                               std::string(any ? "a node " + nodeId + " that is not a game node" : "no node " + nodeId) +
                               ": --stage names the id of a stage");
    return node;
}

DeveloperStageStart::DeveloperStageStart(AbstractScene& scene, std::shared_ptr<UserData> userdata, std::string nodeId,
                                         ChangeScene change)
    : scene_(scene), userdata_(std::move(userdata)), nodeId_(std::move(nodeId)), change_(std::move(change)), economy_(scene) {}

// Ends the lifetime first, because the bound continuations capture this.
DeveloperStageStart::~DeveloperStageStart() { lifetime_.end(); }

platform::Promise<void> DeveloperStageStart::run() {
    platform::Log::info("[DeveloperStageStart] starting the stage " + nodeId_);
    initializer_ = std::make_unique<ApplicationInitializer>(&economy_.purchaseChain(), *userdata_);
    return initializer_->initialize()
        .bind(lifetime_.token())
        .then([this] {
            initializer_->initializeComplete();
            return startStage();
        })
        .otherwise([this](const platform::Error& e) -> platform::Promise<void> {
            // This handler follows startStage in the chain, so its failures arrive here too.
            // Cancellation is passed on before any member is touched, as the object may already be
            // gone.
            if (platform::CancelToken::isCancellation(e)) return platform::Promise<void>::rejected(e);
            if (e.code() == ErrorCode::INTERRUPTED_DATA_FOUND && userdata_->gameProgress()) {
                // The server still holds the play this device was interrupted in: go on with it,
                // though the developer still hears of a node that would not have started.
                gameNodeOf(nodeId_);
                platform::Log::info("[DeveloperStageStart] resuming the interrupted play instead of " + nodeId_);
                // The interrupted exchange skipped the success handler above, so it is completed
                // here before the scene changes.
                initializer_->initializeComplete();
                change_(std::make_unique<RabbitGameScene>(userdata_, nullptr, false, true));
                return platform::Promise<void>::resolved();
            }
            platform::Log::error("[DeveloperStageStart] " + e.message());
            return scene_.showConfirmSmall(e.message(), false);
        });
}

// The node is looked up before the server is asked, so an unknown id never starts a play there.
platform::Promise<void> DeveloperStageStart::startStage() {
    auto node = gameNodeOf(nodeId_);
    if (!node) return scene_.showConfirmSmall("The stage tree has no game node " + nodeId_, false);
    // The map's own start: the suspended-play record written on success, the stamina offer on a
    // shortage, the server's message on any other refusal.
    return economy_.stageStart(userdata_, nodeId_)
        .bind(lifetime_.token())
        .then([this, node](const std::optional<nlohmann::json>& started) {
            // An empty answer means the player declined or has already seen the reason, so the
            // current scene simply stays.
            if (started) change_(std::make_unique<RabbitGameScene>(userdata_, node));
        });
}

}  // namespace rabbit
