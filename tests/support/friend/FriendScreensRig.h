// FriendScreensRig: what the tests of the friend screens stand on: a program on the manual clock
// whose screens are launched by hand, the sample system group (the kit's assets and the ones a
// test adds), the local game server serving the sample content with its requests recorded, and
// devices of their own records folders signed up with it; a small stage tree the map can draw
// (three stages of the first area); the dialogs found once they have dropped in, their buttons
// pressed and their native fields typed into; and pictures of the two trees.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/MasterViewport.h"
#include "platform/display/TextInputField.h"
#include "platform/http/HttpClient.h"
#include "platform/runtime/Promise.h"
#include "scene/DesignedScreen.h"
#include "support/LogRecorder.h"
#include "support/e2e/LocalPlay.h"
#include "support/frame/SceneSteps.h"
#include "support/frame/TreeOnlyGraphics.h"
#include "support/kit/SampleSystemGroup.h"
#include "support/kit/Snapshot.h"
#include "ui/window/UIWindow.h"

namespace rabbit {
class UserData;
}

namespace testsupport {

class FriendScreensRig {
public:
    // `moreAssets`: system assets beyond the kit's, the friend screens' and the share button's.
    explicit FriendScreensRig(const std::vector<std::string>& moreAssets = {});
    ~FriendScreensRig();

    // Makes the device's records folder the one in use from here on.
    void use(const std::string& device);
    // A first start of a device: its records read, and signed up with the server.
    std::shared_ptr<rabbit::UserData> device(const std::string& name);
    template <class T> T settle(platform::Promise<T> p) {
        steps.until([&] { return !p.isPending(); });
        return p.isFulfilled() ? p.value() : T();
    }

    // The window of that type on the window layer once it has dropped in; null when none came.
    template <class W = rabbit::UIWindow> std::shared_ptr<W> window(int frameLimit = 600) {
        std::shared_ptr<W> open;
        steps.until([&] {
            for (const auto& c : rabbit::MasterViewport::windowLayer->children())
                if (auto w = std::dynamic_pointer_cast<W>(c); w && !w->currentTween().isActive() && w->touchable()) open = w;
            return open != nullptr;
        }, frameLimit);
        return open;
    }
    // Taps the named button of the open dialog and waits for the dialog to go; false (with a
    // failure) when there is no such dialog or button.
    bool press(const std::string& button);
    // Types into the native field of the open input dialog of type D.
    template <class D> bool type(const std::string& text) {
        auto d = window<D>();
        if (!d) return noDialog(text);
        d->field()->setFocus();
        d->field()->insertText(text);
        d->field()->clearFocus();
        return true;
    }
    // A tap on the named button of a screen's layout.
    void tap(rabbit::DesignedScreen& screen, const std::string& button);
    // A picture of the program's two trees, which must hold no missing picture.
    void shot(const std::string& name);
    void seconds(double s) { frame->loop.advance(s * 1000); }

    Snapshot snapshot{platform::Rectangle(0, 0, 357, 640), 1};  // before the pictures
    std::unique_ptr<FrameFixture> frame = std::make_unique<FrameFixture>(357, 640);
    SampleSystemGroup group;
    LocalPlay local;
    platform::HttpClient client;
    LogRecorder log{platform::Log::Level::Info};
    SceneSteps steps{*frame};

private:
    bool noDialog(const std::string& what);
};

}  // namespace testsupport
