// ShopScene: a live scene over the sample system group, with a player signed up at a loopback game
// server that keeps it by the local server's rules, and a scripted store: the stage on which the
// purchase chain and the economy operations run in tests. The helpers wait (on the manual clock,
// moving it only while nothing is in flight) for what the player would see and answer it the way
// a player would, by tapping.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "data/UserData.h"
#include "platform/http/HttpClient.h"
#include "platform/native/ScriptedStoreBilling.h"
#include "scene/AbstractScene.h"
#include "ui/EconomyOperations.h"
#include "support/LogRecorder.h"
#include "support/frame/TreeOnlyGraphics.h"
#include "support/gameserver/LoopbackGameServer.h"
#include "support/gameserver/PlayerServer.h"
#include "support/kit/SampleSystemGroup.h"
#include "support/kit/Snapshot.h"

namespace rabbit {
class UIWindow;
}

namespace testsupport {

class ShopScene {
public:
    struct Scene : rabbit::AbstractScene {
        // The scene's economy operations, held as a screen holds them and disposed with it.
        std::unique_ptr<rabbit::EconomyOperations> economy = std::make_unique<rabbit::EconomyOperations>(*this);
        void dispose() override {
            AbstractScene::dispose();
            economy->dispose();
        }
    };

    static constexpr const char* USER = "1000001";
    static constexpr const char* DEVICE = "0b8f6a4e-1c2d-4e3f-9a0b-1c2d3e4f5a6b";

    // `storeRuns`: the store's start is answered ready (billing runs) or unsupported.
    explicit ShopScene(bool storeRuns = true);
    ~ShopScene();

    // Runs the loop until pred holds; false when it never does.
    bool until(const std::function<bool()>& pred);
    // Windows in the window layer that are not closing, front-most last.
    std::vector<std::shared_ptr<rabbit::UIWindow>> windows() const;
    // Waits for a window with the named button to have dropped in, and taps the button; false when
    // none came.
    bool tap(const std::string& button);
    // Taps the middle of a display object through the foreground tree.
    void tapOn(const platform::DisplayObject& object);
    // Waits until the store has been asked `n` requests in all.
    bool storeAsked(std::size_t n);
    // What the player was told and asked, in order (the traces of the dialogs' texts).
    std::vector<std::string> said() const;
    // The live scene's economy operations.
    rabbit::EconomyOperations& economy() const { return *scene->economy; }
    // The player as the server keeps it.
    PlayerServer::Player serverPlayer() const { return player.player(); }
    void seconds(double s) { frame->loop.advance(s * 1000); }
    // A whole 714 x 1280 frame of the object drawn into the half-size picture (the object moves
    // into the drawing's holder).
    platform::BitmapData frameShot(const std::shared_ptr<platform::DisplayObject>& object, const std::string& name);

    Snapshot snapshot{platform::Rectangle(0, 0, 357, 640), 1};
    std::unique_ptr<FrameFixture> frame = std::make_unique<FrameFixture>(357, 640);
    SampleSystemGroup group;
    LoopbackGameServer server;
    PlayerServer player{server.game()};
    platform::HttpClient client;
    std::shared_ptr<rabbit::UserData> user = std::make_shared<rabbit::UserData>();
    platform::ScriptedStoreBilling* store = nullptr;
    Scene* scene = nullptr;
    LogRecorder log;
    std::vector<std::string> sounds;
};

}  // namespace testsupport
