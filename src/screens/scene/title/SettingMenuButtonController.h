// SettingMenuButtonController: the press, tap and cancel of one settings sign: a pressed sign's
// content grows and comes to the front without leaving its place in the chain, and a tap raises
// the sign's SettingMenuEvent.
#pragma once

#include <memory>

#include "platform/display/Sprite.h"
#include "scene/title/SettingMenuEvent.h"
#include "ui/controll/AbstractButtonController.h"

namespace rabbit {

class SettingMenuButtonController : public AbstractButtonController {
public:
    static constexpr double PRESSED_SCALE = 1.2;

    explicit SettingMenuButtonController(SettingMenuEvent event) : event_(std::move(event)) {}

    const SettingMenuEvent& event() const { return event_; }
    // What holds the sign's own children, scaled while pressed.
    const std::shared_ptr<platform::Sprite>& inner() const { return inner_; }
    // The sign's place among its parent's children when it was registered; -1 without a parent.
    int index() const { return index_; }

protected:
    void onRegistered(platform::DisplayObject& view) override;
    void onPressed(platform::DisplayObject& view) override;
    void onTapped(platform::DisplayObject& view) override;
    void onCanceled(platform::DisplayObject& view) override;

private:
    void release(platform::DisplayObject& view);

    SettingMenuEvent event_;
    std::shared_ptr<platform::Sprite> inner_;
    int index_ = -1;
};

}  // namespace rabbit
