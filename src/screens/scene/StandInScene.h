// StandInScene: the base of a screen this build does not have yet: it names itself and what it
// was opened for over a plain backdrop, and its back button and the back key lead on to the
// screen the real one would go back to, so that a run reaching it is never stuck.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "core/BackKeyListener.h"
#include "platform/display/TextField.h"
#include "scene/AbstractScene.h"

namespace rabbit {

class ImageButton;

class StandInScene : public AbstractScene {
public:
    ~StandInScene() override;

    const std::string& text() const { return text_; }
    const std::shared_ptr<ImageButton>& backButton() const { return backButton_; }
    // What the back button and the back key do (once).
    void goBack();

protected:
    // `goBack` constructs the scene to go back to and changes to it.
    StandInScene(const std::string& name, const std::string& detail, std::function<void()> goBack);
    // A picture under the name (the chosen area's label, ...), centred.
    void showPicture(std::shared_ptr<platform::DisplayObject> picture);
    void dispose() override;

private:
    std::string text_;
    std::shared_ptr<platform::TextField> nameText_;
    std::shared_ptr<ImageButton> backButton_;
    BackKeyListenerRef backKey_;
    std::function<void()> goBack_;
    bool leaving_ = false;
};

}  // namespace rabbit
