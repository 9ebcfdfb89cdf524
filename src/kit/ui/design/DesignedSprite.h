// DesignedSprite: one component of a design document, built: its named children, its guide points
// and its guide rectangles. Code finds the parts by instance name and puts its own content on the
// guides; a lookup of a part the component lacks is a clear error naming the component.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/display/Geometry.h"
#include "platform/display/Sprite.h"
#include "platform/runtime/EventDispatcher.h"
#include "ui/controll/ButtonSoundSetting.h"

namespace platform {
class TextField;
}

namespace rabbit {

class SpriteButton;

class DesignedSprite : public platform::Sprite {
public:
    explicit DesignedSprite(std::string componentName = "") : componentName_(std::move(componentName)) {}

    // The component this was built from.
    const std::string& componentName() const { return componentName_; }

    void addGuidePoint(const std::string& name, const platform::Point& point);
    void addGuideArea(const std::string& name, const platform::Rectangle& rectangle);
    // The first entry of that name, or null. The stored point or rectangle itself: changing it
    // changes the guide. A nested component keeps its own guides.
    platform::Point* getGuidePointByName(const std::string& name);
    platform::Rectangle* getGuideAreaByName(const std::string& name);

    // A "triggered" listener on the named child; on a SpriteButton a setting also sets its sound.
    void addButtonEvent(const std::string& name, platform::EventDispatcher::Listener listener,
                        const SoundIdOrSetting& soundIdOrSetting = {});
    // The named text field in the embedded font with that text; centred horizontally when asked.
    void setText(const std::string& name, const std::string& text, bool centeringField = false);
    // "left", "center", "right"; "top", "center", "bottom".
    void setTextAlign(const std::string& name, const std::string& hAlign, const std::string& vAlign);
    // The named text field reads its text as simple markup.
    void enableHTMLText(const std::string& name);
    void hide(const std::string& name);
    // Moves the origin to the centre of the current view (full-screen layouts with centred
    // coordinates).
    void setCenterPosition();

    // The named child; an error naming the component and the child when there is none.
    std::shared_ptr<platform::DisplayObject> part(const std::string& name) const;
    // The named text field or button; an error when there is none or it is of another kind.
    std::shared_ptr<platform::TextField> textField(const std::string& name) const;
    std::shared_ptr<SpriteButton> button(const std::string& name) const;

private:
    std::string componentName_;
    std::vector<std::pair<std::string, std::shared_ptr<platform::Point>>> guides;
    std::vector<std::pair<std::string, std::shared_ptr<platform::Rectangle>>> areas;
};

}  // namespace rabbit
