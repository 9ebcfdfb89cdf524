// DeveloperStageStart: the developer's road from the stand-in title straight into one stage (the
// run command's --stage NODE_ID, until the map exists): the start-up exchange with the game
// server, the stage start as the map makes it (the economy operations' start, with the stamina
// offer when stamina is short), and the stage screen; an interrupted play is resumed instead.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/runtime/CancelToken.h"
#include "ui/EconomyOperations.h"
#include "platform/runtime/Promise.h"

namespace rabbit {

class AbstractScene;
class ApplicationInitializer;
class GameNode;
class UserData;

class DeveloperStageStart {
public:
    using ChangeScene = std::function<void(std::unique_ptr<AbstractScene>)>;

    // The node the run command asked for; nothing: the title stays as it is.
    static std::optional<std::string>& requestedNode();

    // The game node of the stage tree with that id, or nothing after a warning on the console
    // naming the id (no stage tree, no such node, or a node of another kind).
    static std::shared_ptr<const GameNode> gameNodeOf(const std::string& nodeId);

    // `scene` shows the exchange's spinner and messages and hands over through `change`.
    DeveloperStageStart(AbstractScene& scene, std::shared_ptr<UserData> userdata, std::string nodeId, ChangeScene change);
    ~DeveloperStageStart();

    // Resolves once the stage screen was handed over, or after the reason it could not start
    // was shown (an unknown node, a refused start, a failed exchange).
    platform::Promise<void> run();

private:
    platform::Promise<void> startStage();

    AbstractScene& scene_;
    std::shared_ptr<UserData> userdata_;
    std::string nodeId_;
    ChangeScene change_;
    std::unique_ptr<ApplicationInitializer> initializer_;
    EconomyOperations economy_;
    platform::Lifetime lifetime_;
};

}  // namespace rabbit
