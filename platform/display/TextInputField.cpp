/*
 * A line of text is edited as an array of code points, chars_, with caret_ indexing into it and
 * text_ holding the UTF-8 form. Focus is a single static pointer; gaining it registers three
 * listeners on the event loop and starts the system's text entry, and losing it undoes both.
 * Committed text and the erasing keys end in changed(), which re-encodes, redraws and dispatches
 * CHANGE. Caret moves and compositions only call redraw(), which derives the shown text, scroll,
 * caret and underline from the state.
 */
#include "platform/display/TextInputField.h"

#include <algorithm>

#include "platform/display/DisplayEvents.h"
#include "platform/display/Stage.h"
#include "platform/display/TextLayout.h"
#include "platform/input/TextInput.h"
#include "platform/runtime/EventLoop.h"

namespace platform {

namespace {

using RuntimeEvents::TextEditKey;

// Characters a single-line field never takes: controls, and the replacement character that
// broken UTF-8 decodes to.
bool typeable(char32_t c) {
    // Newline and tab fall below 0x20; 0x2028 and 0x2029 are Unicode's line and paragraph
    // separators, which would also break the single line.
    return c >= 0x20 && !(c >= 0x7F && c <= 0x9F) && c != 0xFFFD && c != 0x2028 && c != 0x2029;
}

}  // namespace

TextInputField::TextInputField(double width, double height, const std::string& text, const TextFormat& format)
    : format_(format), width_(width), height_(height) {
    // The order of adding is the drawing order: background, then text, underline and caret, the
    // last three inside the clipped content_ so that scrolled text stays within the box.
    background_ = std::make_shared<Quad>(width, height, 0xFFFFFF);
    background_->setVisible(false);
    addChild(background_);
    content_ = std::make_shared<Sprite>();
    content_->setClipRect(Rectangle(0, 0, width, height));
    addChild(content_);
    shown_ = std::make_shared<TextField>(width, height, "", format_);
    shown_->setWordWrap(false);
    shown_->setAutoSize(TextField::AUTO_SIZE_HORIZONTAL);
    shown_->setTouchable(false);
    content_->addChild(shown_);
    underline_ = std::make_shared<Quad>(1, COMPOSITION_UNDERLINE, format_.color);
    underline_->setVisible(false);
    underline_->setTouchable(false);
    content_->addChild(underline_);
    caret_q_ = std::make_shared<Quad>(CARET_WIDTH, std::max(1.0, format_.size * 1.1), format_.color);
    caret_q_->setVisible(false);
    caret_q_->setTouchable(false);
    content_->addChild(caret_q_);

    addEventListener(DisplayEvents::TOUCH, [this](Event& e) { onTouch(e); });
    addEventListener(DisplayEvents::ADDED_TO_STAGE, [this](Event&) { onAddedToStage(); });
    addEventListener(DisplayEvents::REMOVED_FROM_STAGE, [this](Event&) { onRemovedFromStage(); });
    addEventListener(DisplayEvents::ENTER_FRAME, [this](Event& e) {
        if (!hasFocus()) return;
        auto* f = dynamic_cast<EnterFrameEvent*>(&e);
        blink_ += f ? f->passedTime() : 0;
        if (blink_ >= CARET_BLINK_SECONDS) {
            blink_ = 0;
            // Half a second on, half a second off; during a composition the caret can only be
            // turned off.
            caret_q_->setVisible(!caret_q_->visible() && composition_.empty());
        }
    });
    // Comes last because redraw() uses all the children made above.
    setText(text);
}

// The stage's touch listener goes with the field's token.
TextInputField::~TextInputField() {
    // The loop's listeners capture this, and focused_ points here; both must be gone before the
    // object is.
    if (hasFocus()) clearFocus();
}

void TextInputField::dispose() {
    // Done while the children are still intact, since losing the focus redraws them.
    clearFocus();
    stageListened_.reset();
    Sprite::dispose();
}

void TextInputField::setText(const std::string& text) {
    chars_.clear();
    for (char32_t c : decodeUtf8(text)) chars_ += c;
    // Keeps the bytes as given; the next edit replaces them with the re-encoded chars_.
    text_ = text;
    caret_ = chars_.size();
    composition_.clear();
    redraw();
}

void TextInputField::setFormat(const TextFormat& format) {
    format_ = format;
    shown_->setFormat(format_);
    underline_->setColor(format_.color);
    caret_q_->setColor(format_.color);
    caret_q_->setSize(CARET_WIDTH, std::max(1.0, format_.size * 1.1));
    redraw();
}

Rectangle TextInputField::getBounds(const DisplayObject* targetSpace) const {
    // The box, whatever the text inside: that is where a tap focuses the field.
    Matrix m = getTransformationMatrix(targetSpace);
    // Uses the fixed box rather than the children's bounds, which would vary with text and
    // scrolling.
    return m.transformRect(Rectangle(0, 0, width_, height_));
}

DisplayObject* TextInputField::hitTest(const Point& p, bool forTouch) {
    if (forTouch && (!visible() || !touchable())) return nullptr;
    return p.x >= 0 && p.y >= 0 && p.x < width_ && p.y < height_ ? this : nullptr;
}

void TextInputField::changed() {
    text_ = encodeUtf8(chars_);
    redraw();
    // Dispatched last, so listeners see the new text and caret.
    dispatchEventWith(CHANGE);
}

void TextInputField::insertText(const std::string& utf8) {
    // Committed text takes the place of the composition, which therefore goes even when every
    // character is refused; that is why the empty case below still redraws.
    composition_.clear();
    std::u32string add;
    for (char32_t c : decodeUtf8(utf8)) {
        if (!typeable(c) || !restriction_.accepts(c)) continue;
        // Counts what is already accepted: with a limit of 5 and 3 characters present, typing
        // "abcd" adds "ab". Text set by code may exceed the limit; then nothing is added.
        if (maxChars_ > 0 && chars_.size() + add.size() >= maxChars_) break;
        add += c;
    }
    if (add.empty()) {
        redraw();
        return;
    }
    chars_.insert(caret_, add);
    caret_ += add.size();
    changed();
}

void TextInputField::compose(const RuntimeEvents::TextCompositionData& composition) {
    std::u32string shown;
    for (char32_t c : decodeUtf8(composition.text))
        if (typeable(c)) shown += c;
    // Held apart from chars_, so the restriction and the limit apply only on commit. An empty
    // composition removes the underline and lets editing keys work again.
    composition_ = encodeUtf8(shown);
    redraw();
}

void TextInputField::editKey(TextEditKey key) {
    // While the input method composes, the keys belong to it.
    if (!composition_.empty()) return;
    switch (key) {
        case TextEditKey::Backspace:
            if (caret_ == 0) return;
            // Steps back first, then erases the character now at the caret; Delete erases in place
            // and leaves the caret.
            chars_.erase(--caret_, 1);
            changed();
            return;
        case TextEditKey::Delete:
            if (caret_ >= chars_.size()) return;
            chars_.erase(caret_, 1);
            changed();
            return;
        case TextEditKey::Left: caret_ = caret_ > 0 ? caret_ - 1 : 0; break;
        case TextEditKey::Right: caret_ = std::min(chars_.size(), caret_ + 1); break;
        case TextEditKey::Home: caret_ = 0; break;
        case TextEditKey::End: caret_ = chars_.size(); break;
        case TextEditKey::Enter: clearFocus(); return;
    }
    redraw();
}

double TextInputField::measure(const std::u32string& chars) const {
    // Empty text has no glyphs to measure, so the caret starts at the layout's gutter.
    if (chars.empty()) return TextLayout::GUTTER;
    TextLayout::Options o;
    o.width = width_;
    // No wrapping and automatic width, as in shown_, so that the measured caret matches the drawn
    // text.
    o.height = height_;
    o.wordWrap = false;
    o.autoWidth = true;
    return TextLayout(encodeUtf8(chars), format_, o).textBounds().right();
}

void TextInputField::redraw() {
    std::u32string composing = decodeUtf8(composition_);
    std::u32string before = chars_.substr(0, caret_);
    std::u32string shown = before + composing + chars_.substr(caret_);
    shown_->setText(encodeUtf8(shown));
    double textWidth = shown_->fieldWidth();
    // The caret sits after the composition, not at its start.
    double caretX = measure(before + composing);
    // Aligned as the format says while the text fits; else scrolled so that the caret shows.
    if (textWidth <= width_) {
        // For a box of 100 and text of 60, right gives 40, center 20 and anything else 0.
        scroll_ = format_.horizontalAlign == "right" ? width_ - textWidth
                  : format_.horizontalAlign == "center" ? (width_ - textWidth) / 2
                                                        : 0;
    } else {
        // First keeps the old scroll within its limits, so the text moves only when the caret
        // would leave the box. With a box of 100, text of 250 and scroll 0, a caret at 240 passes
        // the right limit of 98, giving a scroll of -142.
        scroll_ = std::clamp(scroll_, width_ - textWidth, 0.0);
        if (caretX + scroll_ > width_ - CARET_WIDTH) scroll_ = width_ - CARET_WIDTH - caretX;
        if (caretX + scroll_ < TextLayout::GUTTER) scroll_ = std::min(0.0, TextLayout::GUTTER - caretX);
    }
    shown_->setPosition(scroll_, 0);
    double caretHeight = caret_q_->height();
    caret_q_->setPosition(scroll_ + caretX - CARET_WIDTH / 2, (height_ - caretHeight) / 2);
    if (!composing.empty()) {
        double start = measure(before);
        underline_->setSize(std::max(1.0, caretX - start), COMPOSITION_UNDERLINE);
        // Starts right below the caret's lower edge: a box of 30 and a caret of 13.2 put it at
        // 21.6.
        underline_->setPosition(scroll_ + start, (height_ + caretHeight) / 2);
    }
    underline_->setVisible(!composing.empty());
    // Restarts the blink, so the caret stays solid right after an edit or move.
    blink_ = 0;
    setCaretShown(hasFocus() && composing.empty());
}

void TextInputField::setCaretShown(bool on) { caret_q_->setVisible(on); }

void TextInputField::setFocus() {
    if (hasFocus() || !stage()) return;
    // The other field must let go first: its clearFocus() stops the text entry, which would
    // otherwise end the session started below.
    if (focused_) focused_->clearFocus();
    focused_ = this;
    // Remembered so that the listeners are later removed from the same loop they were added to.
    loop_ = &EventLoop::current();
    textListener_ = loop_->addEventListener(RuntimeEvents::TEXT_INPUT, [this](Event& e) {
        if (auto* d = e.dataAs<RuntimeEvents::TextInputData>()) insertText(d->text);
    });
    compositionListener_ = loop_->addEventListener(RuntimeEvents::TEXT_COMPOSITION, [this](Event& e) {
        if (auto* d = e.dataAs<RuntimeEvents::TextCompositionData>()) compose(*d);
    });
    keyListener_ = loop_->addEventListener(RuntimeEvents::TEXT_EDIT_KEY, [this](Event& e) {
        if (auto* d = e.dataAs<RuntimeEvents::TextEditKey>()) editKey(*d);
    });
    TextInput::instance().start(getBounds(stage()));
    redraw();
}

void TextInputField::removeLoopListeners() {
    if (!loop_) return;
    for (auto* id : {&textListener_, &compositionListener_, &keyListener_}) {
        loop_->removeEventListener(*id);
        *id = 0;
    }
    // Null means no listeners are registered, which makes a second call harmless.
    loop_ = nullptr;
}

void TextInputField::clearFocus() {
    if (!hasFocus()) return;
    // Cleared before redraw(), which asks hasFocus() and so hides the caret. An uncommitted
    // composition is dropped without CHANGE.
    focused_ = nullptr;
    removeLoopListeners();
    TextInput::instance().stop();
    composition_.clear();
    redraw();
}

void TextInputField::onTouch(Event& e) {
    auto* te = dynamic_cast<TouchEvent*>(&e);
    if (!te) return;
    const Touch* t = te->getTouch(this);
    if (!t) return;
    if (t->phase == TouchPhase::Began) pressed_ = true;
    if (t->phase == TouchPhase::Ended && pressed_) {
        pressed_ = false;
        // Focus comes on release, and only if the press began here and ends inside the box;
        // dragging off cancels it.
        if (getBounds(stage()).contains(t->globalX, t->globalY)) setFocus();
    }
}

void TextInputField::onStageTouch(Event& e) {
    auto* te = dynamic_cast<TouchEvent*>(&e);
    if (!te || !hasFocus()) return;
    for (const Touch& t : te->touches())
        if (t.phase == TouchPhase::Began && !t.isTouching(this)) {
            clearFocus();
            return;
        }
}

void TextInputField::onAddedToStage() {
    Stage* s = stage();
    if (!s) return;
    // Drops a listener left from an earlier stage, so that one stage touch is not handled twice.
    if (auto old = stageListened_.lock()) old->removeEventListener(stageListener_);
    // A weak reference, so the field does not keep the stage alive.
    stageListened_ = s->weak_from_this();
    stageListener_ = s->addEventListener(DisplayEvents::TOUCH, lifetime(), [this](Event& e) { onStageTouch(e); });
}

void TextInputField::onRemovedFromStage() {
    clearFocus();
    if (auto old = stageListened_.lock()) old->removeEventListener(stageListener_);
    stageListened_.reset();
    stageListener_ = 0;
}

}  // namespace platform
