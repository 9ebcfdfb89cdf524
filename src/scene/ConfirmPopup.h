// ConfirmPopup: the small OK popup, drawn by code over a dimmed view in the window layer, so that
// it needs no downloaded asset. Closing it (its OK button, or the back key when it is backable)
// removes it and settles closed(). Without a button it never closes.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "core/BackKeyListener.h"
#include "platform/display/Sprite.h"
#include "platform/runtime/Promise.h"

namespace platform {
class Button;
}

namespace rabbit {

class ConfirmPopup : public platform::Sprite {
public:
    static constexpr double PANEL_WIDTH = 600;
    static constexpr double TEXT_WIDTH = 540;
    static constexpr double TEXT_SIZE = 30;
    static constexpr double DIMMER_ALPHA = 0.5;
    static constexpr unsigned PANEL_COLOR = 0x1D3557;
    static constexpr unsigned BUTTON_COLOR = 0x2A9D8F;

    // Builds the popup centred in the current view; add it to a layer to show it.
    ConfirmPopup(const std::string& text, bool withButton, bool backable, std::optional<std::string> title = {});
    ~ConfirmPopup() override;

    const std::string& message() const { return text_; }
    // The OK button, or null for the form without one.
    const std::shared_ptr<platform::Button>& okButton() const { return button_; }
    // Settles when the popup has been closed.
    platform::Promise<void> closed() const { return closed_.promise(); }
    // What OK does: removes the popup and settles closed(); a second call does nothing.
    void close();

    // The popups showing now in `layer`, front-most last.
    static std::vector<std::shared_ptr<ConfirmPopup>> showingIn(const platform::Sprite& layer);

private:
    std::string text_;
    std::shared_ptr<platform::Button> button_;
    BackKeyListenerRef backKey_;
    platform::Deferred<void> closed_;
    bool open_ = true;
};

}  // namespace rabbit
