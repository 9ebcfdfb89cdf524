/*
 * Turns the XML of one component into a tree of display objects. getComponent starts an empty
 * chain of names and hands it to buildComponent, which walks the parts in document order, makes an
 * object or a guide for each known kind and calls itself for nested sprites, passing the same
 * chain on. Part wraps an XML node and turns a missing or malformed attribute into a DesignError
 * that says where it is. Plain and sliced pictures both come from picture(), but only the sliced
 * ones come back already placed, so callers test for sliceRect before they place one.
 */
#include "ui/design/UIDesigner.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "assets/AssetProvider.h"
#include "platform/display/Image.h"
#include "platform/display/TextField.h"
#include "platform/display/Texture.h"
#include "platform/runtime/Error.h"
#include "platform/ui/SlicedImage.h"
#include "ui/controll/SpriteButton.h"

namespace rabbit {

namespace {

constexpr const char* PLACEHOLDER_TEXT = "XXXXXXXX";
// Real layouts nest components three or four deep; a chain far longer than that is a damaged
// document, refused before it can exhaust the stack.
constexpr std::size_t MAX_NESTING = 64;

// Reads the attributes of one part, naming the component, the part and the attribute in every
// failure.
class Part {
public:
    Part(pugi::xml_node node, std::string component) : node_(node), component_(std::move(component)) {}

    // The opening of the error messages, for example: [UIDesigner] Menu: the image "back". The
    // instance name is left out when the part has none.
    std::string where() const {
        std::string instance = node_.attribute("instanceName").as_string();
        return "[UIDesigner] " + component_ + ": the " + std::string(node_.name()) +
               (instance.empty() ? std::string() : " \"" + instance + "\"");
    }
    double number(const char* attribute) const {
        pugi::xml_attribute a = node_.attribute(attribute);
        if (!a) throw platform::Error::named("DesignError", where() + " lacks the attribute " + attribute);
        const char* text = a.value();
        char* end = nullptr;
        // strtod sets errno on a range error but does not clear it on success, so an old ERANGE
        // would otherwise reject a good number.
        errno = 0;
        double v = std::strtod(text, &end);
        // The whole text must be used up, so "12px" fails, as does an empty value, where strtod
        // moves nowhere. The isfinite test is needed because strtod also reads "inf" and "nan".
        if (end == text || *end != '\0' || errno == ERANGE || !std::isfinite(v))
            throw platform::Error::named("DesignError",
                                         where() + " has the attribute " + attribute + "=\"" + text + "\", which is not a number");
        return v;
    }
    unsigned color(const char* attribute) const {
        std::string text = string(attribute);
        char* end = nullptr;
        unsigned long v = std::strtoul(text.c_str(), &end, 16);
        // strtoul takes a minus sign and wraps the value round, hence the test of the first
        // character; on empty text it stops at the end at once, which looks like success. Fewer
        // than six digits pass: "FF" gives 255, a pure blue.
        if (text.empty() || *end != '\0' || text.size() > 6 || text[0] == '-' || text[0] == '+')
            throw platform::Error::named("DesignError",
                                         where() + " has the attribute " + attribute + "=\"" + text + "\", which is not a colour RRGGBB");
        return static_cast<unsigned>(v);
    }
    std::string string(const char* attribute) const {
        pugi::xml_attribute a = node_.attribute(attribute);
        // Only a missing attribute is an error here; one that is present but empty comes back as
        // an empty string.
        if (!a) throw platform::Error::named("DesignError", where() + " lacks the attribute " + attribute);
        return a.value();
    }
    std::string instanceName() const { return node_.attribute("instanceName").as_string(); }
    const pugi::xml_node& node() const { return node_; }

    // x, y and the scales onto an object.
    void place(platform::DisplayObject& object, bool scaled = true) const {
        // number() throws for a missing attribute, so scaled must be false for kinds that carry no
        // scales, such as text.
        object.setPosition(number("x"), number("y"));
        if (scaled) object.setScale(number("scaleX"), number("scaleY"));
    }
    void name(platform::DisplayObject& object) const {
        std::string n = instanceName();
        // Without an instance name the object keeps the name it has.
        if (!n.empty()) object.setName(n);
    }

private:
    pugi::xml_node node_;
    std::string component_;
};

// Collects the parts of every component element with this name, in document order, whereas
// firstComponent stops at the first match. Comments and loose text between the elements are
// skipped.
std::vector<pugi::xml_node> partsOf(const pugi::xml_document& design, const std::string& name) {
    std::vector<pugi::xml_node> parts;
    for (pugi::xml_node c : design.document_element().children("component"))
        if (name == c.attribute("name").as_string())
            for (pugi::xml_node p : c.children())
                if (p.type() == pugi::node_element) parts.push_back(p);
    return parts;
}

pugi::xml_node firstComponent(const pugi::xml_document& design, const std::string& name) {
    for (pugi::xml_node c : design.document_element().children("component"))
        if (name == c.attribute("name").as_string()) return c;
    // A null node, which tests as false; callers use that to report an unknown component.
    return {};
}

std::shared_ptr<platform::DisplayObject> picture(const Part& part, const AssetProvider& provider, const std::string& component) {
    // This way out returns a picture already named, sized and placed; the plain image below is
    // only named.
    if (part.node().child("sliceRect")) return UIDesigner::makeSlice9Image(part.node(), provider, component);
    auto image = provider.getImage(part.string("textureName"));
    part.name(*image);
    return image;
}

// The face of a button0: the images of another component in one sprite.
std::shared_ptr<platform::DisplayObject> componentFace(const Part& part, const pugi::xml_document& design,
                                                       const AssetProvider& provider) {
    const std::string path = part.string("componentPath");
    pugi::xml_node source = firstComponent(design, path);
    if (!source)
        throw platform::Error::named("DesignError", part.where() + " names the component " + path + ", which the document lacks");
    auto face = std::make_shared<platform::Sprite>();
    bool base = true;
    for (pugi::xml_node image : source.children("image")) {
        Part p(image, path);
        auto pic = picture(p, provider, path);
        // The first image marks the origin of the face, so its x and y are not applied when it is
        // plain; later plain images take theirs. Sliced ones were placed by makeSlice9Image.
        if (!image.child("sliceRect") && !base) pic->setPosition(p.number("x"), p.number("y"));
        base = false;
        face->addChild(pic);
    }
    // Still true only when the loop met no image.
    if (base)
        throw platform::Error::named("DesignError", part.where() + " names the component " + path + ", which holds no image");
    return face;
}

// The components being built, outermost first: a nested sprite that names one of them again is
// a cycle, which would otherwise recurse until the stack runs out.
using Chain = std::vector<std::string>;

// Spells out the cycle for the error: with the chain A, B and the last name A it gives "A -> B ->
// A".
std::string joined(const Chain& chain, const std::string& last) {
    std::string text;
    for (const auto& name : chain) text += name + " -> ";
    return text + last;
}

std::shared_ptr<DesignedSprite> buildComponent(const std::string& name, const pugi::xml_document& design,
                                               const AssetProvider& provider,
                                               const std::optional<std::string>& defaultFontName, Chain& chain) {
    auto sprite = std::make_shared<DesignedSprite>(name);
    if (!design.document_element()) return sprite;
    // The name stays in the chain while its parts are built and is popped at the end. That is why
    // one component may stand twice side by side but not inside itself. A throw skips the pop,
    // which does no harm because the chain lives only as long as the getComponent call.
    chain.push_back(name);
    for (const pugi::xml_node& node : partsOf(design, name)) {
        Part part(node, name);
        const std::string kind = node.name();
        if (kind == "image") {
            auto pic = picture(part, provider, name);
            if (!node.child("sliceRect")) part.place(*pic);
            sprite->addChild(pic);
        } else if (kind == "button1") {
            auto face = picture(part, provider, name);
            // A sliced face is sized by the scales already; it stands at the button's origin.
            face->setPosition(0, 0);
            auto button = std::make_shared<SpriteButton>(face);
            // picture() gave the instance name to the face. It is cleared here and given to the
            // button, so that a lookup by name finds the button and not its picture.
            face->setName("");
            part.name(*button);
            part.place(*button);
            sprite->addChild(button);
        } else if (kind == "button0") {
            auto button = std::make_shared<SpriteButton>(componentFace(part, design, provider));
            part.name(*button);
            part.place(*button);
            sprite->addChild(button);
        } else if (kind == "guide") {
            sprite->addGuidePoint(part.instanceName(), platform::Point(part.number("x"), part.number("y")));
        } else if (kind == "area") {
            sprite->addGuideArea(part.instanceName(), platform::Rectangle(part.number("x"), part.number("y"),
                                                                          part.number("width"), part.number("height")));
        } else if (kind == "text") {
            auto field = std::make_shared<platform::TextField>(part.number("width"), part.number("height"), PLACEHOLDER_TEXT);
            // Starts from the field's own format, so whatever the document does not list keeps its
            // default.
            platform::TextFormat format = field->format();
            format.color = part.color("color");
            format.size = part.number("fontSize");
            if (defaultFontName) format.font = *defaultFontName;
            field->setFormat(format);
            part.name(*field);
            // Text is sized by its width and height, and its elements list no scales, so reading
            // them would throw.
            part.place(*field, false);
            sprite->addChild(field);
        } else if (kind == "sprite") {
            const std::string path = part.string("componentPath");
            // Without this check an unknown path would pass unnoticed, since buildComponent
            // returns an empty sprite for a name with no parts.
            if (!firstComponent(design, path))
                throw platform::Error::named("DesignError", part.where() + " names the component " + path + ", which the document lacks");
            if (std::find(chain.begin(), chain.end(), path) != chain.end())
                throw platform::Error::named("DesignError", part.where() + " nests the component " + path +
                                                                " inside itself (" + joined(chain, path) + ")");
            // The chain already counts the component being built, so 64 components in a line are
            // accepted and the 65th is refused.
            if (chain.size() >= MAX_NESTING)
                throw platform::Error::named("DesignError", part.where() + " nests the component " + path + " deeper than " +
                                                                std::to_string(MAX_NESTING) + " components");
            auto nested = buildComponent(path, design, provider, std::nullopt, chain);
            part.name(*nested);
            part.place(*nested);
            sprite->addChild(nested);
        }
    }
    chain.pop_back();
    return sprite;
}

}  // namespace

std::shared_ptr<DesignedSprite> UIDesigner::getComponent(const std::string& name, const pugi::xml_document& design,
                                                         const AssetProvider& provider,
                                                         const std::optional<std::string>& defaultFontName) {
    Chain chain;
    return buildComponent(name, design, provider, defaultFontName, chain);
}

std::shared_ptr<platform::DisplayObject> UIDesigner::makeSlice9Image(const pugi::xml_node& element, const AssetProvider& provider,
                                                                     const std::string& componentName) {
    Part part(element, componentName);
    Part slice(element.child("sliceRect"), componentName);
    auto source = provider.getImage(part.string("textureName"));
    const double tw = source->texture()->width(), th = source->texture()->height();
    const double px = source->pivotX(), py = source->pivotY();
    const double left = slice.number("left"), top = slice.number("top");
    // The document measures sliceRect from the registration point, the texture from its corner, so
    // the pivot is added. With a pivot x of 50, left -30 and right 30 give a band starting at 20
    // and 60 wide.
    const platform::Rectangle r(left + px, top + py, slice.number("right") - left, slice.number("bottom") - top);
    // The stretching middle must have some size and lie wholly within the texture; touching the
    // edge is allowed.
    if (r.width <= 0 || r.height <= 0 || r.x < 0 || r.y < 0 || r.x + r.width > tw || r.y + r.height > th)
        throw platform::Error::named("DesignError", part.where() + " has a sliceRect outside its picture");
    auto image = std::make_shared<platform::Scale9Image>(source->texture(), r);
    part.name(*image);
    const double w = part.number("scaleX") * tw, h = part.number("scaleY") * th;
    image->setSize(w, h);
    image->validate();
    // The registration point keeps its place in the band it lies in.
    auto map = [](double p, double start, double size, double stretched, double whole) {
        if (p < start) return p;
        // The fixed borders take whole - size, and the middle gets the rest. For a texture 100
        // wide with the band from 20 to 80, stretched to 200, the middle is 160 wide, so a pivot
        // at 50 moves to 20 + 30 * 160 / 60 = 100.
        if (p < start + size) return start + (p - start) * (stretched - (whole - size)) / size;
        // Beyond the band the distance to the far edge is kept: in the same picture a pivot at 90
        // moves to 190.
        return stretched - (whole - p);
    };
    image->setPivot(map(px, r.x, r.width, w, tw), map(py, r.y, r.height, h, th));
    image->setPosition(part.number("x"), part.number("y"));
    return image;
}

}  // namespace rabbit
