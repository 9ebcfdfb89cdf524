// AbstractItemWindow: what the two item windows share: the item layout with the five items' icons
// and badges, the explanation popup, the item-shop button, the touch inputs (on the window and on
// the whole stage), and the three frame tweens (one-shot pops, two looping animations) that their
// update() steps once per frame. The in-game item window and the stock window add their states.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "input/TouchInput.h"
#include "platform/display/Geometry.h"
#include "platform/runtime/EventDispatcher.h"
#include "platform/tween/Tween.h"
#include "ui/window/ItemUIInfoList.h"
#include "ui/window/UIWindow.h"

namespace platform {
class MovieClip;
class TextField;
}

namespace rabbit {

class UserData;

class AbstractItemWindow : public UIWindow {
public:
    static constexpr double TOUCH_RADIUS = 100;
    static constexpr double FUKIDASHI_MARGIN_X = 80;
    static constexpr double FUKIDASHI_MARGIN_Y = 240;
    static constexpr const char* GUIDE_EXPLAIN = "guideExplain";
    static constexpr const char* BTN_ITEM_SHOP = "BTN_ITEM_SHOP";
    static constexpr const char* ITEM_EXPLAIN_MC = "ITEM_EXPLAIN_MC";
    // The shop button stands this far in from the right edge and the bottom of the screen.
    static constexpr double SHOP_BUTTON_INSET = 100;
    static constexpr double POP_SCALE = 1.5;
    static constexpr int POP_FRAMES = 12;

    ~AbstractItemWindow() override;

    // Hides the shop button at once, then the base close (fade, "window_close", disposal).
    void close() override;
    void dispose() override;

    // The item-shop button; its owner adds the action that opens the shop.
    std::shared_ptr<SpriteButton> buttonItemShop;
    const platform::Point& shopButtonBasePoint() const { return shopButtonBasePoint_; }

    ItemUIInfoList& infoDic() { return infoDic_; }
    const std::vector<std::string>& itemIdList() const { return itemIdList_; }
    const std::shared_ptr<DesignedSprite>& popup() const { return popup_; }
    const std::shared_ptr<platform::MovieClip>& popupImage() const { return popupImage_; }
    const std::shared_ptr<platform::TextField>& popupNameText() const { return popupNameText_; }
    const std::shared_ptr<platform::TextField>& popupDetailText() const { return popupDetailText_; }
    const std::shared_ptr<platform::DisplayObject>& popupHige() const { return popupHige_; }
    // The running animations (none when empty).
    const platform::Tween& oneShotTween() const { return tween_; }
    const platform::Tween& loopTween() const { return loopTween_; }
    const platform::Tween& loopTween2() const { return loopTween2_; }

protected:
    explicit AbstractItemWindow(UserData& userdata);

    // The badge of an item: near the icon's lower right, showing the stock, visible from 2; with
    // the stock, popup place and tail x into the info list.
    void placeBadge(const std::string& id, int stock);
    // The explanation popup, hidden, added to `parent`.
    void buildPopup(platform::DisplayObjectContainer& parent);
    // The popup shows the item at `position` (in the popup's parent's coordinates).
    void showPopup(const std::string& id, platform::Point position);
    // The first item, in order, whose icon lies less than TOUCH_RADIUS from the point (window
    // coordinates) and that `eligible` lets through.
    std::optional<std::string> itemAt(const TouchInput::Point& windowPoint, bool (*eligible)(AbstractItemWindow&, const std::string&) = nullptr);

    // Steps both inputs (the whole-stage one once it exists) and the tweens, one frame.
    void updateInputs();
    void stepTweens();
    void playOneShot(platform::Tween tween);
    void playLoop(platform::Tween tween);
    void playLoop2(platform::Tween tween);
    // The one-shot tween skipped to its end and dropped, both loops stopped and dropped.
    void stopTweens();

    // Scale 1.5 back to 1 in 12 frames, cubic out, for every object given.
    platform::Tween popTween(const std::vector<platform::DisplayObject*>& objects);
    // The shop button's bounce from its base y, with a rest.
    platform::Tween shopBounceTween();
    // Opacity 0 up to 1 and back in 48 frames each.
    platform::Tween blinkTween(platform::DisplayObject& object);

    UserData& userdata;
    std::unique_ptr<TouchInput> input;
    std::unique_ptr<TouchInput> wholeInput;
    std::vector<std::string> itemIdList_;
    ItemUIInfoList infoDic_;
    platform::Tween tween_, loopTween_, loopTween2_;
    std::shared_ptr<DesignedSprite> popup_;
    std::shared_ptr<DesignedSprite> popupExplain_;
    std::shared_ptr<platform::MovieClip> popupImage_;
    std::shared_ptr<platform::TextField> popupNameText_, popupDetailText_;
    std::shared_ptr<platform::DisplayObject> popupHige_;
    platform::Point shopButtonBasePoint_;
    std::shared_ptr<platform::TextField> titleText_;

private:
    void watchWholeStage();
    platform::EventDispatcher::ListenerId stageListener_ = 0;
};

}  // namespace rabbit
