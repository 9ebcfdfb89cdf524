// SimpleButtonController: a polled tap button: grows to 1.2 while pressed and fires "triggered"
// (not bubbling) with its event data when tapped (the play screen's item-off and landing icons).
#pragma once

#include <any>

#include "ui/controll/AbstractButtonController.h"

namespace rabbit {

class SimpleButtonController : public AbstractButtonController {
public:
    static constexpr double PRESS_SCALE = 1.2;

    explicit SimpleButtonController(std::any eventData = {}) : eventData(std::move(eventData)) {}

    std::any eventData;

protected:
    void onPressed(platform::DisplayObject& view) override;
    void onTapped(platform::DisplayObject& view) override;
    void onCanceled(platform::DisplayObject& view) override;
};

}  // namespace rabbit
