// Locales: every text the player reads, looked up by label in the one locale document (the
// "LOCALE" XML of the system asset group): terms as they stand, messages cleaned of the file's
// layout and with their placeholders filled ($0, $1 ... arguments; $WORD the term WORD).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "utils/numberText.h"

namespace pugi {
class xml_document;
}

namespace rabbit {

class Locales {
public:
    // Texts come from the "LOCALE" document of the system asset group as soon as that group holds
    // it. load() sets a document of its own instead (tools, tests), which then takes precedence
    // until unload().

    // Reads the locale document; throws a platform::Error naming `fileName` when the text is not
    // well-formed XML. Replaces a document read before.
    static void load(const std::string& xmlText, const std::string& fileName = "LOCALE");
    static void load(const pugi::xml_document& document);
    // Forgets the document; lookups fail again until the next load.
    static void unload();
    static bool loaded();

    // The term of that label as it stands in the document; "" when there is none.
    static std::string term(const std::string& label);
    // The message of that label, cleaned, with its placeholders filled; "" when there is none.
    // Arguments may be texts or numbers (written in their decimal text).
    template <class... A> static std::string text(const std::string& label, const A&... arguments) {
        return textWith(label, std::vector<std::string>{argumentText(arguments)...});
    }
    static std::string textWith(const std::string& label, const std::vector<std::string>& arguments);

    // The cleaning and filling of one message text (exposed for the tests of its rules).
    static std::string format(const std::string& raw, const std::vector<std::string>& arguments);

private:
    struct Document {
        std::map<std::string, std::string> terms;
        std::map<std::string, std::string> messages;
    };
    struct Documents;
    static std::shared_ptr<const Document>& current();
    static const Document& document();
    static std::shared_ptr<Document> index(const pugi::xml_document& xml);

    static std::string argumentText(const std::string& s) { return s; }
    static std::string argumentText(const char* s) { return s ? s : "null"; }
    template <class N, std::enable_if_t<std::is_arithmetic_v<N>, int> = 0> static std::string argumentText(N n) {
        return numberText(static_cast<double>(n));
    }
};

}  // namespace rabbit
