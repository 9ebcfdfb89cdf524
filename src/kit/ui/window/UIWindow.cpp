/*
 * Builds a window from a named design component and runs its life. show() drops the hidden layout
 * in and fades the dimmer from 1 to DIMMED, so setDimmerOn() has to come before it. close() fades
 * both out and sends its event at once, while the window leaves its parent only when the layout's
 * fade is over. Buttons report through onTouchContent, which reads the data registerButton() left
 * on them.
 */
#include "ui/window/UIWindow.h"

#include <pugixml.hpp>

#include "assets/AssetProvider.h"
#include "assets/SystemAssets.h"
#include "platform/display/TextField.h"
#include "platform/runtime/Error.h"
#include "ui/controll/SpriteButton.h"
#include "ui/design/DesignedSprite.h"
#include "ui/design/UIDesigner.h"
#include "ui/utils/DisplayProperty.h"
#include "ui/window/ButtonType.h"
#include "ui/window/Dimmer.h"
#include "ui/window/WindowEvent.h"
#include "utils/centering.h"

namespace rabbit {

namespace {

std::shared_ptr<AssetProvider> providerOr(std::shared_ptr<AssetProvider> provider) {
    if (provider) return provider;
    std::shared_ptr<AssetProvider> system = SystemAssets::assets;
    if (!system) throw platform::Error::named("IllegalOperationError", "[UIWindow] a window needs the system asset group");
    return system;
}

std::shared_ptr<const pugi::xml_document> designOr(std::shared_ptr<const pugi::xml_document> xml, const AssetProvider& provider) {
    if (xml) return xml;
    // Looked up in the provider chosen by the caller, so a window given its own provider but no
    // document needs DESIGN_UI in that provider.
    auto design = provider.getXML(SystemAssets::DESIGN_UI);
    if (!design)
        throw platform::Error::named("IllegalOperationError",
                                     std::string("[UIWindow] the design document ") + SystemAssets::DESIGN_UI + " is not loaded");
    return design;
}

}  // namespace

UIWindow::UIWindow(const std::string& name, std::shared_ptr<const pugi::xml_document> xml, std::shared_ptr<AssetProvider> provider,
                   std::optional<std::string> defaultFontName) {
    auto assets = providerOr(std::move(provider));
    auto design = designOr(std::move(xml), *assets);
    layout = UIDesigner::getComponent(name, *design, *assets, defaultFontName.value_or(DEFAULT_FONT));
    layout->setVisible(false);
    addChild(layout);
}

UIWindow::~UIWindow() = default;

std::shared_ptr<SpriteButton> UIWindow::registerButton(const std::string& name, std::any data) {
    auto button = layout->button(name);
    button->data = std::move(data);
    button->addEventListener(platform::DisplayEvents::TRIGGERED, [this](platform::Event& e) { onTouchContent(e); });
    return button;
}

std::shared_ptr<SpriteButton> UIWindow::registerButtonWithSound(const std::string& name, std::any data,
                                                                const SoundIdOrSetting& soundIdOrSetting) {
    auto button = registerButton(name, std::move(data));
    button->setSoundSetting(soundIdOrSetting);
    return button;
}

void UIWindow::addButtonEvent(const std::string& name, platform::EventDispatcher::Listener callback) {
    layout->part(name)->addEventListener(platform::DisplayEvents::TRIGGERED, std::move(callback));
}

// Each lookup resets font and alignment, also the one inside setText(), so a different alignment
// must be set after the last lookup.
std::shared_ptr<platform::TextField> UIWindow::getTextField(const std::string& name) {
    auto field = layout->textField(name);
    field->setFont(DEFAULT_FONT);
    field->setAlign("left", "top");
    return field;
}

void UIWindow::setText(const std::string& name, const std::string& text) { getTextField(name)->setText(text); }

void UIWindow::setTitleOverBar(const std::string& text) {
    setText("textTitle", text);
    auto title = getTextField("textTitle");
    centering(*title);
    auto bar = layout->getChildByName("titleBackground");
    const platform::Rectangle b = bar ? bar->bounds() : layout->bounds();
    // Replaces the x that centering() chose, so it must follow that call. A bar at 40 with a width
    // of 600 gives 340.
    title->setX(b.x + b.width / 2);
}

void UIWindow::show() {
    // A drop still running jumps to its end, so the next line reads a settled position and not one
    // in mid-fall.
    if (tween.isActive()) tween.finish();
    // A layout of 600 by 800 at 0, 0 starts at x 57 and y -1040; the relative tween below adds
    // 1280, which lands it at y 240 with its middle at 640, half the frame height.
    layout->setPosition(layout->x() + FRAME_CENTRE_X - layout->width() / 2, layout->y() - layout->height() / 2 - FRAME_HEIGHT / 2);
    layout->setVisible(true);
    tween = platform::Tween::seconds(DROP_SECONDS, platform::Easing::elasticOutWith(0, DROP_PERIOD));
    tween.by(DisplayProperty::y(layout.get()), FRAME_HEIGHT).owner(lifetime()).play();
    if (dimmer) {
        dimmer->setVisible(true);
        dimmer->setBrightness(1);
        dimmerTween = platform::Tween::seconds(FADE_SECONDS, platform::Easing::cubicOut);
        dimmerTween.to(Dimmer::brightnessOf(dimmer), Dimmer::DIMMED)
            .owner(lifetime())
            .play();
    }
}

void UIWindow::close() {
    // A window closes once; a second call (a tap after the back key) changes nothing.
    if (closing_) return;
    // Lands an unfinished drop first, so the layout fades at its final place.
    if (tween.isActive()) tween.finish();
    tween = platform::Tween::seconds(FADE_SECONDS, platform::Easing::cubicOut);
    tween.to(DisplayProperty::alpha(layout.get()), 0)
        .onComplete([this] {
            // The parent may hold the last reference: keep the window until the call is over.
            auto self = shared_from_this();
            removeFromParent(true);
        })
        .owner(lifetime())
        .play();
    if (dimmer) {
        // Stopped, not finished: the new fade starts from the brightness reached so far instead of
        // jumping to DIMMED.
        dimmerTween.stop();
        dimmerTween = platform::Tween::seconds(FADE_SECONDS, platform::Easing::cubicOut);
        dimmerTween.to(Dimmer::brightnessOf(dimmer), 1)
            .onComplete([this] {
                // The member is emptied first, so dispose() finds no dimmer to remove again, and
                // the local keeps the object alive through its removal.
                auto d = std::move(dimmer);
                dimmerTween = {};
                d->removeFromParent(true);
            })
            .owner(lifetime())
            .play();
    }
    backKanbanButton.reset();
    setTouchable(false);
    // Set before the event goes out, so a listener that calls close() again returns at the top.
    closing_ = true;
    dispatchEventWith(WindowEvent::CLOSE, std::string(ButtonType::CLOSE));
}

void UIWindow::setDimmerOn(const std::shared_ptr<platform::Sprite>& layer) {
    dimmer = std::make_shared<Dimmer>();
    dimmer->setVisible(false);
    layer->addChild(dimmer);
}

void UIWindow::onTouchContent(platform::Event& event) {
    std::any data;
    // A sender that is not a SpriteButton still produces the event, with empty data.
    if (auto* b = dynamic_cast<SpriteButton*>(event.currentTarget())) data = b->data;
    dispatchEventWith(WindowEvent::TOUCH, data);
}

// After close(), finish() runs the fade's completion handler, which already removes the dimmer.
// The block after it serves a window disposed without close(), where the fade from show() has no
// such handler.
void UIWindow::dispose() {
    // The dimmer's fade, which ends with the window's, lands before everything stops.
    if (dimmerTween.isActive()) dimmerTween.finish();
    // A dimmer in another layer leaves with the window.
    if (dimmer) {
        dimmer->removeFromParent(true);
        dimmer.reset();
    }
    platform::Sprite::dispose();
}

}  // namespace rabbit
