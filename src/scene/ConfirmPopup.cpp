/*
 * Builds a modal message from a dimmer, a panel, an optional heading, the body text and an
 * optional OK button, and measures the texts first so that the panel fits them. OK and the back
 * key both end in close(), which settles the promise at once and leaves the removal to a later
 * turn of the event loop. The popup must be owned by a shared_ptr, because close() keeps it alive
 * until that turn.
 */
#include "scene/ConfirmPopup.h"

#include <algorithm>

#include "core/AppInfo.h"
#include "core/Terminal.h"
#include "platform/display/Button.h"
#include "platform/display/DisplayEvents.h"
#include "platform/display/Image.h"
#include "platform/display/Quad.h"
#include "platform/display/TextField.h"
#include "platform/display/Texture.h"
#include "platform/runtime/EventLoop.h"
#include "utils/generateEmbedTextTexture.h"
#include "utils/roundedRectBitmap.h"

namespace rabbit {

namespace {

constexpr double PADDING = 44;
// Used halved throughout, so blocks stand 18 apart.
constexpr double GAP = 36;
constexpr int BUTTON_WIDTH = 240;
constexpr int BUTTON_HEIGHT = 84;
constexpr double CORNER = 28;

std::shared_ptr<platform::Texture> pictureOf(const platform::BitmapData& bitmap) {
    platform::TextureOptions options;
    // The texture has to be told how the bitmap stores its alpha, or its edges would blend
    // wrongly.
    options.premultipliedAlpha = bitmap.premultiplied();
    return platform::Texture::fromBitmapData(bitmap, options);
}

}  // namespace

ConfirmPopup::ConfirmPopup(const std::string& text, bool withButton, bool backable, std::optional<std::string> title)
    : text_(text) {
    const AppInfo::View view = AppInfo::view();
    // The dimmer takes every touch that misses the panel, so nothing below reacts.
    auto dimmer = addChild(std::make_shared<platform::Quad>(view.width, view.height, 0x000000));
    dimmer->setAlpha(DIMMER_ALPHA);
    dimmer->setPosition(view.x, view.y);

    std::shared_ptr<platform::Image> heading;
    if (title) heading = std::make_shared<platform::Image>(generateEmbedTextTexture(*title, true, TEXT_WIDTH, 0xFFE08A, TEXT_SIZE));
    auto body = std::make_shared<platform::Image>(generateEmbedTextTexture(text, true, TEXT_WIDTH, 0xFFFFFF, TEXT_SIZE, true));

    // A body 60 high with a button gives 44 + 60 + 44 + 84 + 18 = 250; a heading 40 high adds 58
    // more.
    double height = PADDING + body->height() + PADDING;
    if (heading) height += heading->height() + GAP / 2;
    if (withButton) height += BUTTON_HEIGHT + GAP / 2;
    // The panel is 600 wide unless the body needs more: 540 of text gives 540 + 88 = 628.
    const double width = std::max(PANEL_WIDTH, body->width() + 2 * PADDING);
    auto panel = addChild(std::make_shared<platform::Image>(pictureOf(
        roundedRectBitmap(int(width), int(height), CORNER, 0xF0000000 | PANEL_COLOR, 4, 0xFFFFFFFF))));
    const double left = view.x + (view.width - width) / 2, top = view.y + (view.height - height) / 2;
    panel->setPosition(left, top);

    // The blocks are children of the popup and not of the panel, so each position includes the
    // panel's left and top.
    double y = top + PADDING;
    if (heading) {
        addChild(heading)->setPosition(left + (width - heading->width()) / 2, y);
        y += heading->height() + GAP / 2;
    }
    addChild(body)->setPosition(left + (width - body->width()) / 2, y);
    y += body->height() + GAP / 2;

    if (withButton) {
        button_ = std::make_shared<platform::Button>(
            pictureOf(roundedRectBitmap(BUTTON_WIDTH, BUTTON_HEIGHT, BUTTON_HEIGHT / 2.0, 0xFF000000 | BUTTON_COLOR, 3,
                                        0xFFFFFFFF)),
            "OK");
        button_->setTextFormat(platform::TextFormat(EmbedText::FONT, 36, 0xFFFFFF));
        button_->scaleWhenDown = 0.95;
        button_->setPosition(left + (width - BUTTON_WIDTH) / 2, y);
        button_->addEventListener(platform::DisplayEvents::TRIGGERED, [this](platform::Event&) { close(); });
        addChild(button_);
        // The back key is tied to the button: close() ignores a popup without one.
        if (backable) {
            backKey_ = BackKeyListener::make([this] { close(); });
            Terminal::attachBackKeyListener(backKey_);
        }
    }
}

ConfirmPopup::~ConfirmPopup() {
    // Covers a popup destroyed without having been closed; close() empties backKey_, so nothing is
    // detached twice.
    if (backKey_) Terminal::detachBackKeyListener(backKey_);
}

void ConfirmPopup::close() {
    if (!open_ || !button_) return;
    // Cleared before anything else, so that a tap and a back key in the same turn settle the
    // promise once.
    open_ = false;
    if (backKey_) Terminal::detachBackKeyListener(backKey_);
    backKey_.reset();
    closed_.resolve();
    // Taken away on a later turn: the tap that closes it is still being dispatched through it.
    auto self = std::static_pointer_cast<ConfirmPopup>(shared_from_this());
    platform::EventLoop::current().post([self] { self->removeFromParent(true); });
}

std::vector<std::shared_ptr<ConfirmPopup>> ConfirmPopup::showingIn(const platform::Sprite& layer) {
    std::vector<std::shared_ptr<ConfirmPopup>> found;
    // Looks at direct children only. A popup just closed is still found until its posted removal
    // has run.
    for (const auto& child : layer.children())
        if (auto popup = std::dynamic_pointer_cast<ConfirmPopup>(child)) found.push_back(popup);
    return found;
}

}  // namespace rabbit
