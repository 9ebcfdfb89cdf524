// ItemWindow: the item window of a play. It shows the five items with the stock left and lets the
// player pick one by dragging its icon down to the rabbit at the bottom of the screen, which
// catches and eats it; the window then reports the item id. A tap on an icon explains the item;
// tapping an item the player lacks makes the shop button bounce. While an item is in use nothing
// can be picked, and items the stage forbids are marked. Every animation counts frames: the owner
// calls update() once per frame while the window exists.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ui/window/AbstractItemWindow.h"

namespace platform {
class Image;
}

namespace rabbit {

class EatingRabbitAnimation;

class ItemWindow : public AbstractItemWindow {
public:
    // The seven states, each holding its name.
    class ItemWindowState {
    public:
        static const ItemWindowState NEUTRAL, NOT_HAVE, DRAGGING, CATCHING, EATING, EAT_END, FORBIDDEN;
        // The state of the upper-cased name; another name is the error "Unexpected value : " and
        // the upper-cased name.
        static const ItemWindowState& fromString(std::string_view value);
        const std::string& toString() const { return name_; }
        bool operator==(const ItemWindowState& other) const { return this == &other; }

    private:
        explicit ItemWindowState(std::string name) : name_(std::move(name)) {}
        std::string name_;
    };

    static constexpr double CATCH_BORDER_Y = 1050;
    static constexpr double DRAGGING_ICON_SCALE = 1.4;
    static constexpr double ARROW_END_X = 350, ARROW_END_Y = 850;
    static constexpr double ITEM_CATCH_X = 360, ITEM_CATCH_Y = 1200;
    static constexpr double RABBIT_X = 360, RABBIT_Y = 1280;
    static constexpr int EATING_FRAMES = 72;
    static constexpr double FORBIDDEN_SCALE = 1.1;
    static constexpr double IN_USE_ALPHA = 0.3;
    static constexpr const char* TITLE = "アイテム選択";
    static constexpr const char* FORBIDDEN_IMAGE = "FORBIDDEN";
    static constexpr const char* SE_ACTION_EAT = "SE_ACTION_EAT";

    // `itemInUse` tells whether the rabbit wears an item right now (asked whenever the window
    // shows); `spentItems`: the play's items spent and not yet reported (item id to count); `floatLayer`:
    // a container above the window layer for the popup and the dragged icon; `forbiddenItems`:
    // the stage's forbidden item ids (others than the five are ignored). The rabbit's timeline
    // comes from the game asset group.
    ItemWindow(UserData& userdata, std::function<bool()> itemInUse, nlohmann::json spentItems, std::shared_ptr<platform::Sprite> floatLayer,
               std::vector<std::string> forbiddenItems = {});
    ~ItemWindow() override;

    // Badges, the drop-in, the popup, and the first state: FORBIDDEN with an item in use, else
    // NEUTRAL.
    void show() override;
    // One frame of input, animation and state.
    void update() override;
    void changeState(const ItemWindowState& state, std::optional<std::string> selectedItem = std::nullopt);
    // The stocks from the player's holdings after a purchase, then NEUTRAL.
    void updateUserData();
    void close() override;
    void dispose() override;

    const ItemWindowState* uiState() const { return uiState_; }
    const std::optional<std::string>& selectedItem() const { return selectedItem_; }
    int frameCount() const { return frameCount_; }
    bool hasItemTouch() const { return hasItemTouch_; }
    const std::shared_ptr<EatingRabbitAnimation>& rabbit() const { return rabbit_; }
    const std::shared_ptr<platform::Image>& draggingIcon() const { return draggingIcon_; }
    const std::shared_ptr<platform::DisplayObject>& arrow() const { return arrow_; }
    const std::shared_ptr<platform::Sprite>& popupLayer() const { return popupLayer_; }
    const std::shared_ptr<platform::Sprite>& draggingLayer() const { return draggingLayer_; }

private:
    void enterNeutral(const ItemWindowState* left);
    void enterNotHave();
    void enterDragging(const ItemWindowState* left);
    void enterCatching();
    void enterEating();
    void enterForbidden();
    void runState();
    void releaseAnywhere();
    void setVisiblityOfAllIcons(const std::optional<std::string>& dragged);
    void showPopupFor(const std::string& id);
    void playArrowAnimation();
    void removeDraggingIcon();
    // Window coordinates into the dragging layer's.
    platform::Point toDraggingLayer(double x, double y) const;

    std::function<bool()> itemInUse_;
    nlohmann::json spentItems_;
    std::vector<std::string> forbiddenItems_;
    std::shared_ptr<platform::Sprite> floatLayer_;
    std::shared_ptr<platform::Sprite> popupLayer_, draggingLayer_;
    std::shared_ptr<platform::DisplayObject> arrow_;
    std::shared_ptr<EatingRabbitAnimation> rabbit_;
    std::shared_ptr<platform::Image> draggingIcon_;
    const ItemWindowState* uiState_ = nullptr;
    std::optional<std::string> selectedItem_;
    bool hasItemTouch_ = false;
    int frameCount_ = 0;
};

}  // namespace rabbit
