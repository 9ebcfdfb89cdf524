// WithImageWindow: a tutorial as pages of a picture and a title, with a page indicator and
// previous and next buttons; its one result, "BUTTON_OK", can be given only once the last page has
// been shown. The pictures come from the game asset group; when they are not loaded yet the
// window loads the tutorial's family first. A picture that fails to load shows the missing-picture
// placeholder, and the window can then be closed at once.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/display/Geometry.h"
#include "platform/runtime/CancelToken.h"
#include "platform/runtime/EventLoop.h"
#include "ui/window/UIWindow.h"

namespace platform {
class ColorMatrixFilter;
class Image;
class TextField;
}

namespace rabbit {

class UserData;

class WithImageWindow : public UIWindow {
public:
    static constexpr const char* PAGE_DOT = "PAGE1";
    static constexpr const char* PAGE_MARK = "PAGE0";
    static constexpr double PAGE_SPACING = 30;
    // After a page is drawn the buttons take no touch for this long (a tap meant for the previous
    // page must not turn the next one).
    static constexpr double BUTTON_LOCK_MS = 500;

    struct Page {
        std::string title;
        std::string image;
    };

    // `tutorial` is one entry of the tutorial table: "contents" (pages of "title" and "image") and
    // "family" (the asset family of the pictures). A page whose members are missing or not texts
    // reads as empty; a tutorial without pages is an error naming the member.
    WithImageWindow(UserData& userdata, const nlohmann::json& tutorial, bool imagesReady);
    ~WithImageWindow() override;

    void dispose() override;

    int currentPage() const { return currentPage_; }
    int pageCount() const { return static_cast<int>(contents_.size()); }
    bool lastPageShown() const { return lastPageShown_; }
    const platform::Rectangle& imageBounds() const { return imageBounds_; }
    const std::shared_ptr<platform::Image>& picture() const { return picture_; }
    const std::shared_ptr<platform::Sprite>& pager() const { return pager_; }
    const std::shared_ptr<platform::DisplayObject>& pageMark() const { return pageMark_; }
    // Whether the button is drawn and answers as enabled (filter and touchability).
    bool isEnabled(const SpriteButton& button) const;

    std::shared_ptr<SpriteButton> buttonPrev, buttonNext, buttonOK;

private:
    void turn(int by);
    void drawPage();
    void setButton(SpriteButton& button, bool enabled);
    void applyButtonStates(bool touchable);

    UserData& userdata_;
    std::vector<Page> contents_;
    std::string family_;
    int currentPage_ = 0;
    bool lastPageShown_ = false;
    bool drawn_ = false;
    platform::Rectangle imageBounds_;
    std::shared_ptr<platform::TextField> titleText_;
    std::shared_ptr<platform::Sprite> pager_;
    std::shared_ptr<platform::DisplayObject> pageMark_;
    std::shared_ptr<platform::Image> picture_;
    std::shared_ptr<platform::ColorMatrixFilter> f1_, f2_;
    platform::EventLoop::TimerId unlockTimer_ = 0;
    platform::Lifetime lifetime_;
};

}  // namespace rabbit
