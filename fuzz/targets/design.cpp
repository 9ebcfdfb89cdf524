// Design documents (the layouts of every screen): each component the document names is built or
// refused with an error, never recursing without end (a component nested in itself, or a chain
// deeper than the stack). Textures the document names are not there and show as placeholders.
#include <pugixml.hpp>

#include <memory>
#include <set>
#include <string>

#include "FuzzInput.h"
#include "assets/AssetProvider.h"
#include "core/ApplicationContext.h"
#include "platform/display/Texture.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/EventLoop.h"
#include "ui/design/UIDesigner.h"

using fuzzing::FuzzInput;
using namespace rabbit;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static rabbit::ApplicationContext run;
    static platform::EventLoop loop{platform::EventLoop::ClockMode::Manual};
    // Made after the run and the loop, so it goes before them at exit.
    static const std::unique_ptr<AssetProvider> provider = [] {
        auto p = std::make_unique<AssetProvider>();
        p->addTexture("PANEL0000", platform::Texture::fromColor(40, 20));
        p->addTexture("ICON0000", platform::Texture::fromColor(8, 8));
        return p;
    }();
    const FuzzInput in(data, size);
    pugi::xml_document design;
    if (!design.load_buffer(in.text().data(), in.text().size())) return 0;
    if (!design.document_element()) return 0;
    std::set<std::string> names;
    for (pugi::xml_node c : design.document_element().children("component")) names.insert(c.attribute("name").as_string());
    for (const std::string& name : names) {
        try {
            auto sprite = UIDesigner::getComponent(name, design, *provider, std::string("IPAGothic"));
            if (!sprite) FuzzInput::fail("a component built to nothing: " + name);
        } catch (const platform::Error&) {
        }
    }
    return 0;
}
