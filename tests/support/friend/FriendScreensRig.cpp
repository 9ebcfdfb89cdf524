/*
 * Sets up the friend screens against a local game server, with a small stage tree and separate
 * storage for each simulated device. The constructor shuts down the program's first scene, then
 * directs requests to the local server and installs the stages. device() signs up a user in a
 * folder of its own, while press() and tap() send touches to dialogs and screens. shot() takes a
 * picture and checks it for placeholders.
 */
#include "support/friend/FriendScreensRig.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "assets/AssetProvider.h"
#include "core/ApplicationInitializer.h"
#include "data/UserData.h"
#include "net/RemoteRequest.h"
#include "platform/files/Settings.h"
#include "stage/StageTree.h"
#include "support/stagetree/StageTreeGenerator.h"
#include "ui/controll/SpriteButton.h"

namespace testsupport {

namespace {

std::vector<std::string> assetsWith(const std::vector<std::string>& more) {
    std::vector<std::string> ids = SampleSystemGroup::kitAssets();
    ids.push_back("SHEET_FRIEND_MENU");
    ids.push_back("SHEET_GAME_WINDOW");
    ids.insert(ids.end(), more.begin(), more.end());
    return ids;
}

std::filesystem::path content() { return std::filesystem::path(RABBIT_CONTENT_DIR) / rabbit::AssetProvider::ASSETS_PATH; }

}  // namespace

FriendScreensRig::FriendScreensRig(const std::vector<std::string>& moreAssets)
    : group(assetsWith(moreAssets)), local(content()), client(frame->loop, platform::HttpClient::Options{.caFile = local.server->caFile()}) {
    // The program's own first scene would boot against servers of its own.
    rabbit::AbstractScene::shutdown();
    rabbit::ApplicationInitializer::reset();
    // The origin and the client belong together: the client was built with the certificate file of
    // this same local server.
    platform::Settings::set("GAME_SERVER_ORIGIN", local.server->origin());
    rabbit::RemoteRequest::setHttpClient(&client);
    // Stages of the sample tree's first area, numbered as the map draws them, the first two in
    // the map's first view.
    nlohmann::json tree = StageTreeGenerator::build("AREA1: A1_S01 > A1_S02 > A1_S03");
    // Each key is both the stage's shown name and the end of its node key: "2" gives node A1_S02
    // the name 2 and the place x 500, y 760.
    const std::map<std::string, std::pair<int, int>> places{{"1", {220, 980}}, {"2", {500, 760}}, {"3", {900, 1000}}};
    for (const auto& [n, at] : places) {
        nlohmann::json& node = tree["tree"]["A1_S0" + n];
        node["node_name"] = n;
        node["x"] = at.first;
        node["y"] = at.second;
    }
    rabbit::StageTree::init(tree);
}

// The scene is shut down first, while the client is still set. The static client pointer is then
// cleared, because it must not outlast the client it was given.
FriendScreensRig::~FriendScreensRig() {
    rabbit::AbstractScene::shutdown();
    rabbit::RemoteRequest::setHttpClient(nullptr);
    rabbit::ApplicationInitializer::reset();
    rabbit::StageTree::reset();
}

// Points the storage setting at a folder named after the device, below the fixture's temporary
// one. The setting stays there until the next call, so records opened later go to the device used
// last.
void FriendScreensRig::use(const std::string& device) {
    const auto dir = frame->storage.path() / device;
    std::filesystem::create_directories(dir);
    platform::Settings::set("STORAGE_DIR", dir.string());
}

// Storage is selected before the user data is opened, so each name gets its own records. The
// sign-up promise is then waited for within the frame bound; a failure is recorded but the user is
// still returned.
std::shared_ptr<rabbit::UserData> FriendScreensRig::device(const std::string& name) {
    use(name);
    auto user = std::make_shared<rabbit::UserData>();
    user->initializeEncryptedStorage();
    user->initializeDeviceStorage();
    rabbit::ApplicationInitializer initializer(nullptr, *user);
    auto signedUp = initializer.game_signup();
    steps.until([&] { return !signedUp.isPending(); });
    EXPECT_TRUE(signedUp.isFulfilled() && user->userID()) << "the device " << name << " signed up";
    return user;
}

// Dialogs are tapped through the foreground tree. After the tap, up to 120 frames are given for
// the window to leave its parent. True means the button was found and tapped, not that the window
// closed; a missing dialog or button records a failure and gives false.
bool FriendScreensRig::press(const std::string& button) {
    auto w = window();
    if (!w) return noDialog(button);
    auto b = std::dynamic_pointer_cast<platform::DisplayObject>(w->getLayout()->getChildByName(button));
    if (!b) {
        ADD_FAILURE() << w->getLayout()->componentName() << " has no " << button;
        return false;
    }
    steps.tapIn(*frame->graphics.foreground, *b);
    steps.until([&] { return w->parent() == nullptr; }, 120);
    return true;
}

// Screens are tapped through the background tree, unlike the dialogs in press().
void FriendScreensRig::tap(rabbit::DesignedScreen& screen, const std::string& button) {
    steps.tapIn(*frame->graphics.background, *screen.layout()->button(button));
}

void FriendScreensRig::shot(const std::string& name) {
    EXPECT_EQ(Snapshot::placeholderPixels(steps.picture(snapshot, name)), 0) << name << ": every picture is there";
}

// Returns false so that a caller can record the failure and leave in one statement.
bool FriendScreensRig::noDialog(const std::string& what) {
    ADD_FAILURE() << "no dialog came for " << what;
    return false;
}

}  // namespace testsupport
