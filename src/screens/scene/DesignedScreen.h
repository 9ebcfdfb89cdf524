// DesignedScreen: a side screen of one layout of the interface design over the curtain backdrop
// (the takeover screens, the friend screens): the layout centred on the current view, the back
// button and the back key once the screen gives them an action (until then the back key is
// swallowed), a lock under which neither layer takes a touch, and leaving for the next screen once.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "core/BackKeyListener.h"
#include "scene/AbstractScene.h"
#include "ui/design/DesignedSprite.h"

namespace rabbit {

class ImageButton;

class DesignedScreen : public AbstractScene {
public:
    ~DesignedScreen() override;

    const std::shared_ptr<DesignedSprite>& layout() const { return layout_; }
    const std::shared_ptr<ImageButton>& backButton() const { return backButton_; }

protected:
    // The layout `component` of the interface design, its centre on the view's centre moved by
    // `offsetX`.
    explicit DesignedScreen(const std::string& component, double offsetX = 0);

    // A back button (in `layer`, the foreground by default) and the back key both run `back`.
    void enableBack(std::function<void()> back, std::shared_ptr<platform::Sprite> layer = nullptr);
    // Changes to the scene `make` builds, on a later turn and only once; the screen stays locked.
    void leaveTo(std::function<std::unique_ptr<AbstractScene>()> make);
    bool leaving() const { return leaving_; }

    void lockScreen(bool value, double brightness = LOCK_BRIGHTNESS) override;
    void dispose() override;

    std::shared_ptr<DesignedSprite> layout_;

private:
    std::shared_ptr<ImageButton> backButton_;
    BackKeyListenerRef backKey_;
    std::function<void()> back_;
    bool leaving_ = false;
};

}  // namespace rabbit
