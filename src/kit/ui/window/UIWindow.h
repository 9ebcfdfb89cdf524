// UIWindow: a modal window: one component of a design document built into its layout, dropped in
// from above the screen with a springy motion by show(), faded out by close(), reporting the
// user's choice as a "window_touch" event with the chosen button's data. It may fade a dimmer in
// another layer with itself. A window is not reused after close(); it disposes itself when its
// fade has ended.
#pragma once

#include <any>
#include <memory>
#include <optional>
#include <string>

#include "platform/display/Sprite.h"
#include "platform/runtime/EventDispatcher.h"
#include "platform/tween/Tween.h"
#include "ui/controll/ButtonSoundSetting.h"

namespace pugi {
class xml_document;
}

namespace platform {
class TextField;
}

namespace rabbit {

class AssetProvider;
class DesignedSprite;
class Dimmer;
class SpriteButton;

class UIWindow : public platform::Sprite {
public:
    static constexpr const char* DEFAULT_FONT = "RocknRollStd";
    static constexpr double FRAME_CENTRE_X = 357;
    static constexpr double FRAME_HEIGHT = 1280;
    static constexpr double DROP_SECONDS = 0.6;
    // The drop-in's elastic-out curve: amplitude 0 and this period (the double just below 0.00042).
    static constexpr double DROP_PERIOD = 0.00041999999999999996;
    static constexpr double FADE_SECONDS = 0.2;

    // Builds the component `name` of the design document (default: the system group's
    // "DESIGN_UI") with pictures of the provider (default: the system group); the layout starts
    // hidden. A document that is not loaded is an error naming it.
    explicit UIWindow(const std::string& name, std::shared_ptr<const pugi::xml_document> xml = nullptr,
                      std::shared_ptr<AssetProvider> provider = nullptr,
                      std::optional<std::string> defaultFontName = std::nullopt);
    ~UIWindow() override;

    // The named button reports `data` through the window; a name that is not a button of the
    // layout is an error naming the layout and the name.
    virtual std::shared_ptr<SpriteButton> registerButton(const std::string& name, std::any data);
    virtual std::shared_ptr<SpriteButton> registerButtonWithSound(const std::string& name, std::any data,
                                                                  const SoundIdOrSetting& soundIdOrSetting = {});
    // A plain "triggered" listener that reports nothing through the window.
    virtual void addButtonEvent(const std::string& name, platform::EventDispatcher::Listener callback);
    // The named text field, set to the embedded font, aligned left and top.
    virtual std::shared_ptr<platform::TextField> getTextField(const std::string& name);
    virtual void setText(const std::string& name, const std::string& text);
    virtual void show();
    virtual void close();
    // A hidden dimmer in the given layer, faded with the window.
    virtual void setDimmerOn(const std::shared_ptr<platform::Sprite>& layer);
    // Stepped once per frame by a scene that polls the window (windows with lists); nothing here.
    virtual void update() {}

    void dispose() override;

    const std::shared_ptr<DesignedSprite>& getLayout() const { return layout; }
    const std::shared_ptr<Dimmer>& getDimmer() const { return dimmer; }
    bool isClosing() const { return closing_; }
    // The running drop-in or fade-out.
    const platform::Tween& currentTween() const { return tween; }

    // The back button attached by the scene's showUIWindow, or null; close() clears it.
    std::shared_ptr<platform::DisplayObject> backKanbanButton;

protected:
    // "textTitle" = `text`, sized to it and centred over the middle of the title bar
    // "titleBackground" (of the layout without one): centring alone finds the view's centre, which
    // is the layout's only for a layout as wide as the view.
    void setTitleOverBar(const std::string& text);
    // Dispatches "window_touch" with the data of the button that was triggered.
    virtual void onTouchContent(platform::Event& event);

    std::shared_ptr<DesignedSprite> layout;
    platform::Tween tween;
    std::shared_ptr<Dimmer> dimmer;
    // Every tween of the window takes its token (lifetime()) and stops with it.
    platform::Tween dimmerTween;

private:
    bool closing_ = false;
};

}  // namespace rabbit
