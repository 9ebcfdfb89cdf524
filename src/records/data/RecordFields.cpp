/*
 * Offers typed readers over one JSON object and the matching conversions for writing. Each reader
 * looks its member up through find, settles the missing and null cases, and has wrongType throw
 * before any conversion, so a conversion meets only the type it expects. integerMap builds on
 * object and integer through a nested reader, so its members follow the same rules.
 */
#include "data/RecordFields.h"

#include <cmath>
#include <limits>

#include "platform/runtime/Error.h"

namespace rabbit {

// Only a reference to the JSON is kept, so the object must outlive this reader. The name is moved
// into record_, which is why the check below uses the member and not the parameter.
RecordFields::RecordFields(const nlohmann::json& object, std::string record)
    : object_(object), record_(std::move(record)) {
    if (!object_.is_object())
        throw platform::Error::named("TypeError", "[" + record_ + "] the record is not a JSON object");
}

const nlohmann::json* RecordFields::find(const char* key) const {
    auto it = object_.find(key);
    return it == object_.end() ? nullptr : &*it;
}

void RecordFields::wrongType(const char* key, const char* expected) const {
    throw platform::Error::named("TypeError",
                                 "[" + record_ + "] member \"" + key + "\" must be " + expected);
}

std::optional<std::string> RecordFields::text(const char* key) const {
    const nlohmann::json* v = find(key);
    if (!v || v->is_null()) return std::nullopt;
    if (!v->is_string()) wrongType(key, "a text or null");
    return v->get<std::string>();
}

nlohmann::json RecordFields::object(const char* key) const {
    const nlohmann::json* v = find(key);
    if (!v || v->is_null()) return nullptr;
    if (!v->is_object()) wrongType(key, "an object or null");
    return *v;
}

nlohmann::json RecordFields::array(const char* key) const {
    const nlohmann::json* v = find(key);
    if (!v || v->is_null()) return nullptr;
    if (!v->is_array()) wrongType(key, "an array or null");
    return *v;
}

std::int32_t RecordFields::integer(const char* key) const {
    const nlohmann::json* v = find(key);
    if (!v || v->is_null()) return 0;
    if (!v->is_number()) wrongType(key, "a number or null");
    if (v->is_number_integer()) return toInt32(static_cast<double>(v->get<std::int64_t>()));
    return toInt32(v->get<double>());
}

bool RecordFields::boolean(const char* key) const {
    const nlohmann::json* v = find(key);
    if (!v || v->is_null()) return false;
    if (!v->is_boolean()) wrongType(key, "a boolean or null");
    return v->get<bool>();
}

double RecordFields::number(const char* key) const {
    const nlohmann::json* v = find(key);
    if (!v) return std::numeric_limits<double>::quiet_NaN();
    if (v->is_null()) return 0;
    if (!v->is_number()) wrongType(key, "a number or null");
    return v->get<double>();
}

std::optional<std::map<std::string, std::int32_t>> RecordFields::integerMap(const char* key) const {
    nlohmann::json v = object(key);
    if (v.is_null()) return std::nullopt;
    std::map<std::string, std::int32_t> out;
    // v is a local copy that outlives inner, as the reference inside it requires. Key "k" of
    // "DeviceStorage" is reported as "DeviceStorage.k".
    RecordFields inner(v, record_ + "." + key);
    for (const auto& [name, value] : v.items()) out[name] = inner.integer(name.c_str());
    return out;
}

nlohmann::json RecordFields::textValue(const std::optional<std::string>& value) {
    return value ? nlohmann::json(*value) : nlohmann::json(nullptr);
}

nlohmann::json RecordFields::numberValue(double value) {
    // JSON has no form for not-a-number or infinity. The null written for them comes back from
    // number as 0.
    return std::isfinite(value) ? nlohmann::json(value) : nlohmann::json(nullptr);
}

nlohmann::json RecordFields::integerMapValue(const std::optional<std::map<std::string, std::int32_t>>& value) {
    if (!value) return nullptr;
    nlohmann::json out = nlohmann::json::object();
    for (const auto& [name, count] : *value) out[name] = count;
    return out;
}

std::int32_t RecordFields::toInt32(double value) {
    if (!std::isfinite(value)) return 0;
    const double whole = std::trunc(value);
    // Wrapping comes before the cast because converting an out-of-range double to an integer is
    // undefined in C++. 4294967301.7 is cut to 4294967301 and leaves 5.
    double wrapped = std::fmod(whole, 4294967296.0);
    // fmod keeps the sign: -1.5 is cut to -1, becomes 4294967295 here, and the final cast gives -1
    // again.
    if (wrapped < 0) wrapped += 4294967296.0;
    const auto bits = static_cast<std::uint32_t>(wrapped);
    return static_cast<std::int32_t>(bits);
}

}  // namespace rabbit
