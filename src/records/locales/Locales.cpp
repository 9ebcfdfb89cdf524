#include "locales/Locales.h"

#include <cctype>
#include <stdexcept>

#include <pugixml.hpp>

#include "assets/AssetProvider.h"
#include "assets/SystemAssets.h"
#include "core/ApplicationContext.h"
#include "platform/runtime/Error.h"

namespace rabbit {

namespace {

bool isWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Each line trimmed of the blanks around it and the lines joined without a separator: line
// breaks and indentation belong to the file's layout, not to the text.
std::string joinTrimmedLines(const std::string& raw) {
    std::string out;
    std::size_t i = 0;
    while (i <= raw.size()) {
        std::size_t end = raw.find_first_of("\r\n", i);
        if (end == std::string::npos) end = raw.size();
        std::size_t b = i, e = end;
        while (b < e && isBlank(raw[b])) ++b;
        while (e > b && isBlank(raw[e - 1])) --e;
        out.append(raw, b, e - b);
        if (end == raw.size()) break;
        i = end + 1;
    }
    return out;
}

void readStrings(const pugi::xml_node& group, std::map<std::string, std::string>& into) {
    for (pugi::xml_node s : group.children("string")) {
        // A label that stands twice keeps its first text.
        into.emplace(s.attribute("name").as_string(), s.text().as_string());
    }
}

}  // namespace

// The run's documents, kept by the application context: the one loaded, and the system group's
// document with its index, made once per loaded document.
struct Locales::Documents {
    std::shared_ptr<const Document> loaded;
    std::shared_ptr<const pugi::xml_document> indexedXml;
    std::shared_ptr<const Document> indexed;
};

std::shared_ptr<const Locales::Document>& Locales::current() { return ApplicationContext::current().state<Documents>().loaded; }

const Locales::Document& Locales::document() {
    if (auto& doc = current()) return *doc;
    auto& indexedXml = ApplicationContext::current().state<Documents>().indexedXml;
    auto& indexed = ApplicationContext::current().state<Documents>().indexed;
    auto& assets = SystemAssets::assets;
    std::shared_ptr<const pugi::xml_document> xml;
    if (assets && !assets->isDisposed()) xml = assets->getXML(SystemAssets::LOCALE_JP);
    if (!xml) throw std::logic_error("[Locales] a text was looked up before the locale document was loaded");
    if (xml != indexedXml) {
        indexed = index(*xml);
        indexedXml = xml;
    }
    return *indexed;
}

void Locales::load(const std::string& xmlText, const std::string& fileName) {
    pugi::xml_document xml;
    pugi::xml_parse_result r = xml.load_buffer(xmlText.data(), xmlText.size());
    if (!r)
        throw platform::Error::named("ParseError", "[Locales] " + fileName + " is not well-formed XML: " +
                                                       r.description() + " at offset " + std::to_string(r.offset));
    load(xml);
}

std::shared_ptr<Locales::Document> Locales::index(const pugi::xml_document& xml) {
    auto doc = std::make_shared<Document>();
    pugi::xml_node root = xml.document_element();
    for (pugi::xml_node terms : root.children("terms")) readStrings(terms, doc->terms);
    for (pugi::xml_node messages : root.children("messages")) readStrings(messages, doc->messages);
    return doc;
}

void Locales::load(const pugi::xml_document& xml) { current() = index(xml); }

void Locales::unload() { current().reset(); }

bool Locales::loaded() {
    if (current()) return true;
    auto& assets = SystemAssets::assets;
    return assets && !assets->isDisposed() && assets->getXML(SystemAssets::LOCALE_JP) != nullptr;
}

std::string Locales::term(const std::string& label) {
    const auto& terms = document().terms;
    auto it = terms.find(label);
    return it == terms.end() ? std::string() : it->second;
}

std::string Locales::textWith(const std::string& label, const std::vector<std::string>& arguments) {
    const auto& messages = document().messages;
    auto it = messages.find(label);
    if (it == messages.end()) return {};
    return format(it->second, arguments);
}

std::string Locales::format(const std::string& raw, const std::vector<std::string>& arguments) {
    std::string joined = joinTrimmedLines(raw);
    // The two characters backslash and n stand for a line break.
    std::string text;
    for (std::size_t i = 0; i < joined.size(); ++i) {
        if (joined[i] == '\\' && i + 1 < joined.size() && joined[i + 1] == 'n') {
            text += '\n';
            ++i;
        } else {
            text += joined[i];
        }
    }
    // Placeholders are filled where they stand, left to right; what an argument or a term
    // brings in is not scanned again, so a player's name holding "$1" stays as it is.
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] != '$' || i + 1 >= text.size() || !isWordChar(text[i + 1])) {
            out += text[i++];
            continue;
        }
        std::size_t end = i + 1;
        bool digits = true;
        while (end < text.size() && isWordChar(text[end])) {
            digits = digits && std::isdigit(static_cast<unsigned char>(text[end]));
            ++end;
        }
        std::string word = text.substr(i + 1, end - i - 1);
        if (digits) {
            // A placeholder without its argument is left empty.
            std::size_t index = word.size() > 9 ? arguments.size() : std::stoul(word);
            if (index < arguments.size()) out += arguments[index];
        } else {
            out += term(word);
        }
        i = end;
    }
    return out;
}

}  // namespace rabbit
