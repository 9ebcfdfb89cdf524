// TextInputField: a single-line field the player types into, drawn by the display tree like any
// other object (over the GPU picture when it sits on the top layer). A tap focuses it; a touch
// that begins anywhere else on its stage, Enter, or leaving the stage ends the focus. While
// focused it asks the system's text entry (TextInput) for input and takes the runtime's text
// notices: committed UTF-8 text, the input method's composition (shown underlined at the caret
// until it is committed) and the editing keys.
//
// Typed text passes the character restriction and the character limit (both count characters,
// not bytes); control characters and broken UTF-8 are dropped. Every edit that changes the text
// dispatches CHANGE; setting the text by code does not.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "platform/display/CharacterRestriction.h"
#include "platform/display/Quad.h"
#include "platform/display/Sprite.h"
#include "platform/display/TextField.h"
#include "platform/display/TextFormat.h"
#include "platform/runtime/EventDispatcher.h"
#include "platform/runtime/RuntimeEvents.h"

namespace platform {

class EventLoop;

class TextInputField : public Sprite {
public:
    static constexpr const char* CHANGE = "change";
    static constexpr double CARET_WIDTH = 2;
    // The caret is shown and hidden for this long in turn while the field has the focus.
    static constexpr double CARET_BLINK_SECONDS = 0.5;
    // The underline of the text being composed, in points.
    static constexpr double COMPOSITION_UNDERLINE = 2;

    TextInputField(double width, double height, const std::string& text = "", const TextFormat& format = {});
    ~TextInputField() override;

    const std::string& text() const { return text_; }
    // Replaces the text (no CHANGE); the caret goes to the end, a composition is dropped. It is
    // not cut to the limit or the restriction, which govern typing only.
    void setText(const std::string& text);
    // Characters of the text.
    std::size_t length() const { return chars_.size(); }
    // At most this many characters can be typed; 0: no limit.
    std::size_t maxChars() const { return maxChars_; }
    void setMaxChars(std::size_t n) { maxChars_ = n; }
    // The characters typing may add (see CharacterRestriction); empty: any.
    const std::string& restrictPattern() const { return restriction_.pattern(); }
    void setRestrict(const std::string& pattern) { restriction_ = CharacterRestriction(pattern); }
    const TextFormat& format() const { return format_; }
    void setFormat(const TextFormat& format);
    // A filled box behind the text (off by default).
    bool background() const { return background_->visible(); }
    void setBackground(bool on) { background_->setVisible(on); }
    void setBackgroundColor(unsigned rgb) { background_->setColor(rgb); }
    double fieldWidth() const { return width_; }
    double fieldHeight() const { return height_; }

    // The caret, as a character index (0 before the first character).
    std::size_t caretIndex() const { return caret_; }
    const std::string& composition() const { return composition_; }

    // Takes the focus (from any other field) when the field is on a stage; ends it.
    void setFocus();
    void clearFocus();
    bool hasFocus() const { return focused_ == this; }
    // The field that has the focus, or null.
    static TextInputField* focused() { return focused_; }
    bool caretVisible() const { return caret_q_->visible(); }

    // What the runtime's text notices do to the focused field.
    void insertText(const std::string& utf8);
    void compose(const RuntimeEvents::TextCompositionData& composition);
    void editKey(RuntimeEvents::TextEditKey key);

    // The text as drawn (typed text with the composition at the caret).
    const std::shared_ptr<TextField>& shownText() const { return shown_; }
    Rectangle getBounds(const DisplayObject* targetSpace) const override;
    // The whole box takes touches, also where no text is drawn.
    DisplayObject* hitTest(const Point& localPoint, bool forTouch = true) override;
    void dispose() override;

private:
    void changed();
    void redraw();
    void setCaretShown(bool on);
    double measure(const std::u32string& chars) const;
    void onTouch(Event& e);
    void onStageTouch(Event& e);
    void onAddedToStage();
    void onRemovedFromStage();
    void removeLoopListeners();

    static inline TextInputField* focused_ = nullptr;

    std::string text_;
    std::u32string chars_;
    std::size_t caret_ = 0;
    std::string composition_;
    std::size_t maxChars_ = 0;
    CharacterRestriction restriction_;
    TextFormat format_;
    double width_;
    double height_;
    double scroll_ = 0;
    double blink_ = 0;

    std::shared_ptr<Quad> background_;
    std::shared_ptr<Sprite> content_;
    std::shared_ptr<TextField> shown_;
    std::shared_ptr<Quad> underline_;
    std::shared_ptr<Quad> caret_q_;

    EventLoop* loop_ = nullptr;
    EventDispatcher::ListenerId textListener_ = 0;
    EventDispatcher::ListenerId compositionListener_ = 0;
    EventDispatcher::ListenerId keyListener_ = 0;
    std::weak_ptr<DisplayObject> stageListened_;
    EventDispatcher::ListenerId stageListener_ = 0;
    bool pressed_ = false;
};

}  // namespace platform
