/*
 * Shows one face texture per state and turns touches into presses. The face, label and overlay are
 * children of one inner sprite, so scale and alpha are set once, on that sprite, and apply to them
 * together. Touch events reach onTouch, which moves the button between states through setState;
 * refresh then derives the whole look from the state and the public scale and alpha fields. Those
 * fields are plain data, so a new value shows only at the next refresh.
 */
#include "platform/display/Button.h"

#include "platform/display/Image.h"
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"
#include "platform/display/TextField.h"
#include "platform/display/Texture.h"
#include "platform/runtime/Error.h"

namespace platform {

Button::Button(std::shared_ptr<Texture> upState, const std::string& text, std::shared_ptr<Texture> downState,
               std::shared_ptr<Texture> overState, std::shared_ptr<Texture> disabledState)
    : up_(std::move(upState)), down_(std::move(downState)), over_(std::move(overState)), disabled_(std::move(disabledState)) {
    // The up texture is the fallback for the other three states, so it is the one that may not be
    // null.
    if (!up_) throw Error::named("ArgumentError", "[Button] a button needs an up-state texture");
    body_ = std::make_shared<Image>(up_);
    contents_ = std::make_shared<Sprite>();
    contents_->addChild(body_);
    addChild(contents_);
    // Listeners run once the button is owned by a shared_ptr; the raw this is safe because the
    // listener dies with the button.
    addEventListener(DisplayEvents::TOUCH, [this](Event& e) {
        if (auto* t = dynamic_cast<TouchEvent*>(&e)) onTouch(*t);
    });
    setTouchGroup(true);
    if (!text.empty()) setText(text);
}

void Button::setState(const std::string& state) {
    // Checked before anything is stored, so a rejected name leaves the old state and look in
    // place.
    if (state != UP && state != DOWN && state != OVER && state != DISABLED)
        throw Error::named("ArgumentError", "[Button] invalid button state: " + state);
    state_ = state;
    refresh();
}

void Button::refresh() {
    std::shared_ptr<Texture> face = up_;
    double scale = 1.0, alpha = 1.0;
    if (state_ == DOWN) {
        // Without a texture of its own the state keeps the up face and differs only by scale and
        // alpha.
        if (down_) face = down_;
        scale = scaleWhenDown;
        alpha = alphaWhenDown;
    } else if (state_ == OVER) {
        if (over_) face = over_;
        scale = scaleWhenOver;
    } else if (state_ == DISABLED) {
        if (disabled_) face = disabled_;
        alpha = alphaWhenDisabled;
    }
    body_->setTexture(face);
    contents_->setScale(scale);
    double w = body_->width(), h = body_->height();
    // Scaling works from the top left corner, so half of the lost size is added back to keep the
    // centre still: at scale 0.9 a face 100 wide moves right by 5.
    contents_->setPosition((1.0 - scale) / 2.0 * w, (1.0 - scale) / 2.0 * h);
    contents_->setAlpha(alpha);
}

void Button::setEnabled(bool v) {
    if (enabled_ == v) return;
    // onTouch consults this flag, not the state name; setState alone changes only the look.
    enabled_ = v;
    setState(v ? UP : DISABLED);
}

void Button::setUpState(std::shared_ptr<Texture> t) {
    if (!t) throw Error::named("ArgumentError", "[Button] the up state needs a texture");
    up_ = std::move(t);
    refresh();
}
void Button::setDownState(std::shared_ptr<Texture> t) {
    down_ = std::move(t);
    refresh();
}
void Button::setOverState(std::shared_ptr<Texture> t) {
    over_ = std::move(t);
    refresh();
}
void Button::setDisabledState(std::shared_ptr<Texture> t) {
    disabled_ = std::move(t);
    refresh();
}

const std::string& Button::text() const { return text_; }

const std::shared_ptr<TextField>& Button::textField() {
    if (!textField_) {
        // The label takes the size the face has at this moment; later texture changes do not
        // resize it here.
        textField_ = std::make_shared<TextField>(body_->width(), body_->height(), text_, textFormat_);
        // An untouchable label is passed over by touch hit tests, so it cannot take touches meant
        // for the face.
        textField_->setTouchable(false);
        contents_->addChild(textField_);
    }
    return textField_;
}

void Button::setText(const std::string& text) {
    // Stored first, because textField() builds a missing label from text_.
    text_ = text;
    textField()->setText(text);
}

void Button::setTextFormat(const TextFormat& format) {
    textFormat_ = format;
    textField()->setFormat(format);
}

const std::shared_ptr<Sprite>& Button::overlay() {
    if (!overlay_) {
        overlay_ = std::make_shared<Sprite>();
        contents_->addChild(overlay_);
    }
    return overlay_;
}

void Button::onTouch(TouchEvent& event) {
    if (!enabled_) return;
    const Touch* touch = event.getTouch(this);
    // No touch of the event is on the button or its children, so a hover or press look is dropped.
    if (!touch) {
        if (state_ != UP) setState(UP);
        return;
    }
    switch (touch->phase) {
        case TouchPhase::Hover:
            if (state_ != OVER) setState(OVER);
            break;
        case TouchPhase::Began:
            if (state_ != DOWN) {
                // Measured before setState(DOWN) can scale the face, so the drag area comes from
                // the unpressed size. A button at (100, 100) sized 100 by 40 gives an area at (50,
                // 50) sized 200 by 140.
                Rectangle b = getBounds(stage());
                triggerBounds_ = Rectangle(b.x - MAX_DRAG_DISTANCE, b.y - MAX_DRAG_DISTANCE, b.width + 2 * MAX_DRAG_DISTANCE,
                                           b.height + 2 * MAX_DRAG_DISTANCE);
                setState(DOWN);
            }
            break;
        case TouchPhase::Moved: {
            // The touch keeps its target while dragged, so moves outside still arrive here:
            // leaving the area releases the look, coming back presses it again.
            bool within = triggerBounds_.contains(touch->globalX, touch->globalY);
            if (state_ == DOWN && !within)
                setState(UP);
            else if (state_ == UP && within)
                setState(DOWN);
            break;
        }
        case TouchPhase::Ended:
            // A drag out of the area has already set UP, so only a press still held counts. The
            // state returns to UP before the dispatch, so listeners find the button released.
            if (state_ == DOWN) {
                setState(UP);
                dispatchEventWith(DisplayEvents::TRIGGERED, {}, true);
            }
            break;
        case TouchPhase::Stationary: break;
    }
}

}  // namespace platform
