/*
 * Takes a run straight into one stage. run() initializes the application, startStage() asks the
 * server to start the stage and records the play, and the callback change_ receives the finished
 * game scene. Failures other than a cancellation end in a small popup, and the returned promise
 * settles when that popup has been closed. The continuations are bound to lifetime_, which ends
 * with this object.
 */
#include "scene/DeveloperStageStart.h"

#include "core/ApplicationInitializer.h"
#include "data/UserData.h"
#include "game/GameProgressSaveData.h"
#include "locales/Locales.h"
#include "net/ResultCode.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/Log.h"
#include "scene/AbstractScene.h"
#include "scene/RabbitGameScene.h"
#include "stage/GameNode.h"
#include "stage/StageTree.h"
#include "utils/ErrorCode.h"

namespace rabbit {

std::optional<std::string>& DeveloperStageStart::requestedNode() {
    // One value for the whole program, handed out by reference so that callers can set or clear
    // it.
    static std::optional<std::string> node;
    return node;
}

DeveloperStageStart::DeveloperStageStart(AbstractScene& scene, std::shared_ptr<UserData> userdata, std::string nodeId,
                                         ChangeScene change)
    : scene_(scene), userdata_(std::move(userdata)), nodeId_(std::move(nodeId)), change_(std::move(change)) {}

DeveloperStageStart::~DeveloperStageStart() { lifetime_.end(); }

platform::Promise<void> DeveloperStageStart::run() {
    platform::Log::info("[DeveloperStageStart] starting the stage " + nodeId_);
    // A member, because the continuations below use it after run() has returned.
    initializer_ = std::make_unique<ApplicationInitializer>(&scene_, *userdata_);
    return initializer_->initialize()
        .bind(lifetime_.token())
        .then([this] {
            initializer_->initializeComplete();
            return startStage();
        })
        .otherwise([this](const platform::Error& e) -> platform::Promise<void> {
            // Tested before any member is touched: a cancellation can mean that this object has
            // gone. It is passed on without a popup.
            if (platform::CancelToken::isCancellation(e)) return platform::Promise<void>::rejected(e);
            if (e.code() == ErrorCode::INTERRUPTED_DATA_FOUND && userdata_->gameProgress()) {
                // The server still holds the play this device was interrupted in: go on with it.
                initializer_->initializeComplete();
                // Started without a node, unlike the fresh start in startStage().
                change_(std::make_unique<RabbitGameScene>(userdata_, nullptr, false, true));
                return platform::Promise<void>::resolved();
            }
            platform::Log::error("[DeveloperStageStart] " + e.message());
            return scene_.showConfirmSmall(e.message(), false);
        });
}

platform::Promise<void> DeveloperStageStart::startStage() {
    auto tree = StageTree::getStageTree();
    // No tree, an unknown id and a node that is not a game node all give null and share one
    // message.
    auto node = tree ? std::dynamic_pointer_cast<const GameNode>(tree->getNodeById(nodeId_)) : nullptr;
    if (!node) return scene_.showConfirmSmall("The stage tree has no game node " + nodeId_, false);
    return scene_.connect(userdata_->stage_start(nodeId_))
        .bind(lifetime_.token())
        .then([this, node](const nlohmann::json& answer) -> platform::Promise<void> {
            // An answer without a result code is read as -1.
            const int code = ResultCode::of(answer).value_or(-1);
            if (code != ResultCode::OK) {
                // The server's own message wins; the local text with the code stands in when it is
                // missing or empty.
                const std::string message = answer.value("result_message", std::string());
                return scene_.showConfirmSmall(message.empty() ? Locales::text("connect_failure", code) : message, false);
            }
            GameProgressSaveData record;
            // The record takes its play id after the server has answered, and is written before
            // the scene changes, so the play is already on the device when the game scene takes
            // over.
            record.init(nodeId_, userdata_->playId());
            record.state = GameProgressSaveData::STATE_START;
            userdata_->setGameProgress(record);
            userdata_->writeGameProgressSaveData();
            change_(std::make_unique<RabbitGameScene>(userdata_, node));
            return platform::Promise<void>::resolved();
        })
        .otherwise([this](const platform::Error& e) -> platform::Promise<void> {
            // Handled here, so that run() does not show a second popup for the same error.
            if (platform::CancelToken::isCancellation(e)) return platform::Promise<void>::rejected(e);
            return scene_.showConfirmSmall(Locales::text("connect_failure", e.code()), false);
        });
}

}  // namespace rabbit
