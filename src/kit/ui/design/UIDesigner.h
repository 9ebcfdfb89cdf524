// UIDesigner: builds one named component of a design document into a DesignedSprite: pictures
// (plain or nine-slice), buttons with a picture or a component as their face, guide points, guide
// rectangles, text fields and nested components, in document order.
//
// The document format: a root element of any name holding `component` elements (attribute
// `name`); each component's child elements are its parts:
//   image    textureName instanceName x y scaleX scaleY   [child sliceRect left top right bottom]
//   button1  as image: a button whose face is that picture
//   button0  componentPath instanceName x y scaleX scaleY: a button whose face is the images of
//            another component
//   guide    instanceName x y
//   area     instanceName x y width height
//   text     instanceName x y width height color(RRGGBB) fontSize
//   sprite   componentPath instanceName x y scaleX scaleY: a nested component
// Other elements are ignored. Every listed number must be there and be a finite decimal number:
// a part that lacks one, or a componentPath naming no component, fails the build with an error
// that names the component, the part and the attribute, instead of a half-built layout.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "ui/design/DesignedSprite.h"

namespace pugi {
class xml_document;
class xml_node;
}

namespace rabbit {

class AssetProvider;

class UIDesigner {
public:
    UIDesigner() = delete;

    // The component of that name; a name the document lacks gives an empty sprite. When a default
    // font is given, the component's own text fields take it (not those of nested components).
    static std::shared_ptr<DesignedSprite> getComponent(const std::string& name, const pugi::xml_document& design,
                                                        const AssetProvider& provider,
                                                        const std::optional<std::string>& defaultFontName = std::nullopt);

    // The nine-slice picture of an image element: the texture's corners keep their size, the
    // bands stretch, sized to the element's scales times the texture; its registration point
    // mapped into the stretched picture; placed at the element's x and y.
    static std::shared_ptr<platform::DisplayObject> makeSlice9Image(const pugi::xml_node& element,
                                                                    const AssetProvider& provider,
                                                                    const std::string& componentName);
};

}  // namespace rabbit
