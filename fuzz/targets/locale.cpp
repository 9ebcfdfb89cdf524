// The "LOCALE" XML: the document is read or refused, and every term and message it names is
// looked up and filled with arguments (numbers and texts, fewer and more than it asks for).
#include <pugixml.hpp>

#include "FuzzInput.h"
#include "core/ApplicationContext.h"
#include "locales/Locales.h"
#include "platform/runtime/Error.h"

using fuzzing::FuzzInput;
using rabbit::Locales;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The game's front ends keep their state in a run, made at the first input and ended at exit.
    static rabbit::ApplicationContext run;
    const FuzzInput in(data, size);
    const std::string xml(in.text());
    try {
        Locales::load(xml, "FUZZ_LOCALE");
    } catch (const platform::Error&) {
        Locales::unload();
        return 0;
    }
    // The labels, found as the document spells them.
    pugi::xml_document doc;
    if (doc.load_string(xml.c_str())) {
        for (const pugi::xpath_node& n : doc.select_nodes("//*[@name]")) {
            const std::string label = n.node().attribute("name").value();
            (void)Locales::term(label);
            (void)Locales::text(label);
            (void)Locales::text(label, 1, "two", -3.5);
            (void)Locales::textWith(label, std::vector<std::string>(12, "$0"));
            (void)Locales::format(n.node().child_value(), {"$1", "$$", "x"});
        }
    }
    Locales::unload();
    return 0;
}
