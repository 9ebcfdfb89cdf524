// Button: a face texture per state ("up", "down", "over", "disabled"), an optional text label,
// scaled about its centre while pressed; dispatches "triggered" (bubbling) when a press ends on
// it. setState is the place to change how states look.
#pragma once

#include <memory>
#include <string>

#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/TextFormat.h"

namespace platform {

class Image;
class Sprite;
class TextField;
class Texture;
class TouchEvent;

class Button : public DisplayObjectContainer {
public:
    static constexpr const char* UP = "up";
    static constexpr const char* DOWN = "down";
    static constexpr const char* OVER = "over";
    static constexpr const char* DISABLED = "disabled";
    // A press that moves this far (points) off the button no longer counts.
    static constexpr double MAX_DRAG_DISTANCE = 50;

    explicit Button(std::shared_ptr<Texture> upState, const std::string& text = "",
                    std::shared_ptr<Texture> downState = nullptr, std::shared_ptr<Texture> overState = nullptr,
                    std::shared_ptr<Texture> disabledState = nullptr);

    const std::string& state() const { return state_; }
    // Shows a state: its face texture, scale and alpha. Unknown states throw an Error.
    virtual void setState(const std::string& state);
    bool enabled() const { return enabled_; }
    void setEnabled(bool v);

    // Scale and alpha of the face while pressed, hovered, disabled.
    double scaleWhenDown = 1.0;
    double scaleWhenOver = 1.0;
    double alphaWhenDown = 1.0;
    double alphaWhenDisabled = 0.5;

    void setUpState(std::shared_ptr<Texture> t);
    void setDownState(std::shared_ptr<Texture> t);
    void setOverState(std::shared_ptr<Texture> t);
    void setDisabledState(std::shared_ptr<Texture> t);

    const std::string& text() const;
    void setText(const std::string& text);
    const TextFormat& textFormat() const { return textFormat_; }
    void setTextFormat(const TextFormat& format);
    // The label (made on first use), laid over the face.
    const std::shared_ptr<TextField>& textField();
    // A container over the face and label for content of the caller's.
    const std::shared_ptr<Sprite>& overlay();
    const std::shared_ptr<Image>& body() const { return body_; }

private:
    void onTouch(TouchEvent& event);
    void refresh();

    std::shared_ptr<Texture> up_, down_, over_, disabled_;
    std::shared_ptr<Sprite> contents_;
    std::shared_ptr<Image> body_;
    std::shared_ptr<TextField> textField_;
    std::shared_ptr<Sprite> overlay_;
    TextFormat textFormat_;
    std::string text_;
    std::string state_ = UP;
    bool enabled_ = true;
    Rectangle triggerBounds_;
};

}  // namespace platform
