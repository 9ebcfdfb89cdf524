// StageHud: the stage screen's heads-up display: the layer of the item slot (its button, the
// "forbidden" mark and the icon of the item in hand, or the skate's ice gauge), the pause button,
// the lives, the progress meter, the play timer and the tutorial hand. It lays itself out for the
// view it is built in and shows what the scene tells it; when and why is the scene's affair.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/AppInfo.h"
#include "scene/stage/ItemSlotRules.h"

namespace platform {
class DisplayObject;
class Image;
class Sprite;
class TextField;
}  // namespace platform

namespace rabbit {

class ClipButton;
class IceGauge;
class LevelProgressMeter;
class Lives;
class SimpleButtonController;
class TutorialCursor;

class StageHud {
public:
    // Places, from the view's left, right and bottom edges.
    static constexpr double LIVES_LEFT = 60, LIVES_BOTTOM = 50;
    static constexpr double METER_RIGHT = 70, METER_Y = 190;
    static constexpr double TIMER_PANEL_LEFT = 20, TIMER_PANEL_Y = 20;
    // The timer's text is centred in the panel's frame right of its clock: from this far into the
    // panel to this far before its right edge, over the panel's whole height.
    static constexpr double TIMER_TEXT_INSET = 80, TIMER_TEXT_END = 10, TIMER_TEXT_SIZE = 30;
    // The longest time the timer shows (99:59); a longer play shows it, so the text never
    // outgrows the frame.
    static constexpr double TIMER_MAX_SECONDS = 99 * 60 + 59;
    static constexpr unsigned TIMER_TEXT_COLOR = 0x5D4C37;
    static constexpr double ITEM_SLOT_RIGHT = 90, ITEM_SLOT_BOTTOM = 90;
    static constexpr double PAUSE_RIGHT = 80, PAUSE_Y = 70;
    static constexpr int MAX_LIVES = 3;
    // The tutorial hand of the tree's first node, on the layer.
    static constexpr double TUTORIAL_CURSOR_X = 357, TUTORIAL_CURSOR_Y = 950;

    static constexpr const char* BTN_ITEM_USE = "BTN_ITEM_USE";
    static constexpr const char* BTN_PAUSE = "BTN_PAUSE";
    static constexpr const char* FORBIDDEN = "FORBIDDEN";
    static constexpr const char* GG_TIMER = "GG_TIMER";
    // The key of the item id in the data a tap on the item icon carries.
    static constexpr const char* ICON_ITEM_ID = "itemId";

    // Built from the system group's pictures for `view`, transparent until the scene fades it in;
    // the item button and the pause button call their taps.
    StageHud(const AppInfo::View& view, std::function<void()> onItemButton, std::function<void()> onPauseButton);
    ~StageHud();
    StageHud(const StageHud&) = delete;
    StageHud& operator=(const StageHud&) = delete;

    // The layer that holds everything of the HUD, in drawing order: the item slot, the mark, the
    // pause button, the lives, the meter, the timer's panel and text.
    const std::shared_ptr<platform::Sprite>& layer() const { return layer_; }
    const std::shared_ptr<Lives>& lives() const { return lives_; }
    const std::shared_ptr<LevelProgressMeter>& meter() const { return meter_; }
    const std::shared_ptr<platform::TextField>& timerText() const { return timerText_; }
    const std::shared_ptr<platform::Image>& timerPanel() const { return timerPanel_; }
    const std::shared_ptr<platform::Sprite>& itemSlot() const { return itemSlot_; }
    const std::shared_ptr<ClipButton>& itemButton() const { return itemButton_; }
    const std::shared_ptr<ClipButton>& pauseButton() const { return pauseButton_; }
    const std::shared_ptr<platform::Image>& forbiddenMark() const { return forbidden_; }
    // The icon of the item in hand (the ice gauge for the skate), or null.
    const std::shared_ptr<platform::DisplayObject>& itemIcon() const { return itemIcon_; }
    const std::shared_ptr<IceGauge>& iceGauge() const { return iceGauge_; }
    // What a tap on the icon runs, or null for an icon that takes no tap.
    const std::shared_ptr<SimpleButtonController>& itemIconController() const { return iconController_; }
    const std::shared_ptr<TutorialCursor>& tutorialHand() const { return tutorialHand_; }

    // The play time, and after it the target time when there is one: "m:ss / m:ss".
    void showTime(double seconds, std::optional<double> targetSeconds);
    // How the item slot looks where the rabbit stands now.
    void showSlot(const ItemSlotRules::Slot& slot);
    // The icon of the item in hand in place of the item button; a tap on it calls `onCancel`
    // (the skate's gauge takes none). An item without an icon leaves the button.
    void showItemIcon(const std::string& itemId, std::function<void()> onCancel);
    // The balloon in use: its landing icon, whose tap calls `onLand`, and no mark.
    void showBalloonLanding(std::function<void()> onLand);
    // The balloon landing: its own icon again, whose tap calls `onCancel`, under the mark.
    void showBalloonLanded(std::function<void()> onCancel);
    // The item button back in place of any icon.
    void resetItemIcon();
    // The hand comes in (the scene knows when it is wanted), and fades out and goes.
    void showTutorialHand();
    void fadeTutorialHand();

    // The frame: the icon's press effect.
    void update();
    // Lets go of the icon's tap and the hand; the layer itself is the scene's to take away.
    void dispose();

private:
    void setItemIcon(std::shared_ptr<platform::DisplayObject> icon, std::function<void()> onTap, const std::string& itemId);

    std::shared_ptr<platform::Sprite> layer_;
    std::shared_ptr<ClipButton> itemButton_;
    std::shared_ptr<platform::Image> forbidden_;
    std::shared_ptr<ClipButton> pauseButton_;
    std::shared_ptr<Lives> lives_;
    std::shared_ptr<LevelProgressMeter> meter_;
    std::shared_ptr<platform::Image> timerPanel_;
    std::shared_ptr<platform::TextField> timerText_;
    std::shared_ptr<platform::Sprite> itemSlot_;
    std::shared_ptr<platform::DisplayObject> itemIcon_;
    std::shared_ptr<IceGauge> iceGauge_;
    std::shared_ptr<SimpleButtonController> iconController_;
    std::shared_ptr<TutorialCursor> tutorialHand_;
};

}  // namespace rabbit
