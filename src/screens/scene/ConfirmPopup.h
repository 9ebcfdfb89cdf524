// ConfirmPopup: the small OK popup in the window layer: the program's own message box (drawn by
// code, so it needs no downloaded asset) over a dimmed view, until the design-document windows
// exist. Closing it (its OK button, or the back key when it is backable) removes it and settles
// closed(). Without a button it never closes.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "core/BackKeyListener.h"
#include "platform/display/Sprite.h"
#include "platform/runtime/Promise.h"

namespace platform {
class NativeDialog;
}

namespace rabbit {

class ConfirmPopup : public platform::Sprite {
public:
    static constexpr double DIMMER_ALPHA = 0.5;
    static constexpr const char* FONT = "RocknRollStd";
    static constexpr double FONT_SIZE = 32;
    // Kept free above and below a box shrunk to fit the view.
    static constexpr double MARGIN = 40;

    // Builds the popup centred in the current view; add it to a layer to show it.
    ConfirmPopup(const std::string& text, bool withButton, bool backable, std::optional<std::string> title = {});
    ~ConfirmPopup() override;

    const std::string& message() const { return text_; }
    // The OK button, or null for the form without one.
    std::shared_ptr<platform::Sprite> okButton() const;
    // Settles when the popup has been closed.
    platform::Promise<void> closed() const { return closed_.promise(); }
    // What OK does: removes the popup and settles closed(); a second call does nothing.
    void close();

    // The popups showing now in `layer`, front-most last.
    static std::vector<std::shared_ptr<ConfirmPopup>> showingIn(const platform::Sprite& layer);

private:
    std::string text_;
    std::shared_ptr<platform::NativeDialog> dialog_;
    bool withButton_;
    BackKeyListenerRef backKey_;
    platform::Deferred<void> closed_;
    bool open_ = true;
};

}  // namespace rabbit
