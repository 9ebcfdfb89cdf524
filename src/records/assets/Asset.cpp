/*
 * Turns one JSON element of the catalogue into a checked entry and answers typed questions about
 * its options. Structural faults are reported while the entry is built, but an option's type is
 * checked only when a reader asks for it, so a wrongly typed option can stay unnoticed until then.
 * Null counts as absent for optional members and options.
 */
#include "assets/Asset.h"

#include <cmath>
#include <limits>

#include "platform/runtime/Error.h"

namespace rabbit {

namespace {

platform::Error catalogueError(const std::string& what) { return platform::Error::named("CatalogueError", what); }

// The text in "where" completes the message, as in: the entry X has no "local". A missing or null
// member gives an empty text when it is not required; a member of another type throws in either
// case.
std::string textMember(const Asset::Json& entry, const char* key, const std::string& where, bool required) {
    auto it = entry.find(key);
    if (it == entry.end() || it->is_null()) {
        if (required) throw catalogueError("[Assets] " + where + " has no \"" + key + "\"");
        return {};
    }
    if (!it->is_string()) throw catalogueError("[Assets] \"" + std::string(key) + "\" of " + where + " is not a text");
    return it->get<std::string>();
}

}  // namespace

// The entry keeps only the address of its type, so the type object must outlive it.
Asset::Asset(const AssetType& type, std::string id, std::string name, std::string local,
             std::optional<std::string> remote, std::int32_t revision, Json option)
    : type_(&type),
      id_(std::move(id)),
      name_(std::move(name)),
      local_(std::move(local)),
      remote_(std::move(remote)),
      revision_(revision),
      option_(option.is_null() ? Json::object() : std::move(option)) {
    if (!option_.is_object()) throw catalogueError("[Assets] \"option\" of the entry " + id_ + " is not an object");
}

Asset Asset::fromJson(const Json& entry) {
    if (!entry.is_object()) throw catalogueError("[Assets] an element of \"ids\" is not an object");
    // Read first so that the errors of the members after it can name the entry.
    std::string id = textMember(entry, "id", "an entry", true);
    std::string where = "the entry " + id;
    const AssetType& type = AssetType::fromString(textMember(entry, "type", where, true));
    std::string name = textMember(entry, "name", where, true);
    std::string local = textMember(entry, "local", where, true);
    std::optional<std::string> remote;
    // Absent and null both leave the path unset, which keeps "no remote" distinct from an empty
    // text.
    if (auto it = entry.find("remote"); it != entry.end() && !it->is_null()) remote = textMember(entry, "remote", where, true);
    std::int32_t revision = 0;
    if (auto it = entry.find("revision"); it != entry.end() && !it->is_null()) {
        // Whole numbers written as floats pass: 3.0 is accepted, 3.5 is not.
        bool whole = it->is_number_integer() || (it->is_number_float() && std::trunc(it->get<double>()) == it->get<double>());
        if (!whole) throw catalogueError("[Assets] \"revision\" of " + where + " is not an integer");
        double v = it->get<double>();
        // Compared as a double before the cast, because converting an out-of-range double to an
        // integer is undefined; 2147483648 is refused here.
        if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
            throw catalogueError("[Assets] \"revision\" of " + where + " is out of range");
        revision = static_cast<std::int32_t>(v);
    }
    Json option = Json::object();
    // A null is passed on as it is; the constructor makes it an empty object and refuses other
    // non-objects.
    if (auto it = entry.find("option"); it != entry.end()) option = *it;
    return Asset(type, std::move(id), std::move(name), std::move(local), std::move(remote), revision, std::move(option));
}

bool Asset::optionBool(const char* key, bool fallback) const {
    auto it = option_.find(key);
    if (it == option_.end() || it->is_null()) return fallback;
    // Numbers are not converted: 0 or 1 throws just as a text does.
    if (!it->is_boolean()) throw catalogueError("[Assets] option \"" + std::string(key) + "\" of " + id_ + " is not a boolean");
    return it->get<bool>();
}

// An empty result lets the caller tell an unset option from one set to 0.
std::optional<double> Asset::optionNumber(const char* key) const {
    auto it = option_.find(key);
    if (it == option_.end() || it->is_null()) return std::nullopt;
    if (!it->is_number()) throw catalogueError("[Assets] option \"" + std::string(key) + "\" of " + id_ + " is not a number");
    return it->get<double>();
}

double Asset::optionNumber(const char* key, double fallback) const { return optionNumber(key).value_or(fallback); }

std::string Asset::optionText(const char* key, const std::string& fallback) const {
    auto it = option_.find(key);
    if (it == option_.end() || it->is_null()) return fallback;
    if (!it->is_string()) throw catalogueError("[Assets] option \"" + std::string(key) + "\" of " + id_ + " is not a text");
    return it->get<std::string>();
}

std::string Asset::atlasPathOf(const std::string& imagePath) const {
    const std::string suffix = *type_ == AssetType::PACKED_SPRITE_SHEET ? ".packed" : ".png";
    // The size test keeps the subtraction from wrapping below zero on short paths. For a PNG sheet
    // "a.png" gives "a.xml"; for a packed sheet the same path keeps its ending and gives
    // "a.png.xml".
    if (imagePath.size() >= suffix.size() && imagePath.compare(imagePath.size() - suffix.size(), suffix.size(), suffix) == 0)
        return imagePath.substr(0, imagePath.size() - suffix.size()) + ".xml";
    return imagePath + ".xml";
}

}  // namespace rabbit
