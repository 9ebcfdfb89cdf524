/*
 * Turns the server's list of accounts into checked records and builds the texts shown for each.
 * listOf() passes each array entry with its index to fromJson(), which reads the members and
 * throws through refuse() at the first one that does not fit. The text methods then work on the
 * stored values alone and fill labels of the locale document.
 */
#include "mig/MigrationCandidate.h"

#include <cmath>

#include "locales/Locales.h"
#include "platform/runtime/Error.h"
#include "utils/ValueConversion.h"

namespace rabbit {

namespace {

using Json = nlohmann::json;

// Counts the server could send and a player could own; a larger one is a broken answer.
constexpr double MAX_COUNT = 1e12;

// It never returns, so callers use the value they tested without an else. A bad item count in the
// third entry reads: [MigrationCandidate] candidate 2 num_items: "ITEM_ICE" must be a whole count.
[[noreturn]] void refuse(const std::string& where, const std::string& what) {
    throw platform::Error("[MigrationCandidate] " + where + ": " + what);
}

// A null member is treated like a missing one: refused when required, otherwise 0.
std::int64_t countOf(const Json& object, const char* key, const std::string& where, bool required) {
    const Json* v = ValueConversion::member(object, key);
    if (!v || v->is_null()) {
        if (required) refuse(where, std::string("\"") + key + "\" is missing");
        return 0;
    }
    // Numbers may come as numeric text, as elsewhere in the server's answers.
    const double n = ValueConversion::toNumber(v);
    // Checked before the cast, which is undefined for NaN or a value outside the integer's range.
    // 3 passes; 2.5 and -1 are refused. The upper limit also keeps the sum in rubies() at 2e12 or
    // less, far from overflow.
    if (!std::isfinite(n) || n < 0 || n > MAX_COUNT || n != std::floor(n))
        refuse(where, std::string("\"") + key + "\" must be a whole count");
    return static_cast<std::int64_t>(n);
}

}  // namespace

MigrationCandidate MigrationCandidate::fromJson(const Json& entry, std::size_t index) {
    const std::string where = "candidate " + std::to_string(index);
    if (!entry.is_object()) refuse(where, "not an object");
    MigrationCandidate c;
    const Json* id = ValueConversion::member(entry, "user_id");
    if (id && id->is_number_integer())
        c.user_id_ = id->dump();
    else
        c.user_id_ = ValueConversion::optionalText(entry, "user_id", "[MigrationCandidate] " + where).value_or("");
    // Catches an empty text as well as a missing id, since both arrive here as "".
    if (c.user_id_.empty()) refuse(where, "\"user_id\" is missing");
    c.vmoney_ = countOf(entry, "vmoney", where, true);
    c.fvmoney_ = countOf(entry, "fvmoney", where, true);
    c.num_stars_ = countOf(entry, "num_stars", where, true);
    if (const Json* items = ValueConversion::member(entry, "num_items"); items && !items->is_null()) {
        if (!items->is_object()) refuse(where, "\"num_items\" must be an object");
        // Only the five known keys are read; others in the answer are ignored. Without "num_items"
        // the map stays empty and items() gives 0.
        for (const char* key : CONFIRM_ITEM_ORDER) c.num_items_[key] = countOf(*items, key, where + " num_items", false);
    }
    if (const Json* stage = ValueConversion::member(entry, "last_stage"); stage && !stage->is_null()) {
        if (!stage->is_object()) refuse(where, "\"last_stage\" must be an object");
        const std::string at = "[MigrationCandidate] " + where + " last_stage";
        c.last_stage_ = LastStage{ValueConversion::requiredText(*stage, "area_id", at),
                                  ValueConversion::requiredText(*stage, "node_name", at)};
    }
    return c;
}

std::vector<MigrationCandidate> MigrationCandidate::listOf(const Json& answer) {
    const Json* list = ValueConversion::member(answer, "candidates");
    if (!list || !list->is_array()) refuse("the answer", "\"candidates\" must be an array");
    std::vector<MigrationCandidate> out;
    out.reserve(list->size());
    // One refused entry throws out of the loop, so the caller gets the whole list or none of it.
    for (std::size_t i = 0; i < list->size(); ++i) out.push_back(fromJson((*list)[i], i));
    return out;
}

std::int64_t MigrationCandidate::items(const std::string& key) const {
    auto it = num_items_.find(key);
    return it == num_items_.end() ? 0 : it->second;
}

std::string MigrationCandidate::areaNumber() const {
    if (!last_stage_) return "";
    // "AREA12" gives "12" and "AREA" gives "". The length test also keeps substr from throwing on
    // an id shorter than four characters.
    return last_stage_->area_id.size() > 4 ? last_stage_->area_id.substr(4) : "";
}

std::string MigrationCandidate::stageText(const std::string& area) const {
    if (!last_stage_) return Locales::text("mig_h1_row_1_n");
    return Locales::text("mig_h1_row_1_y", area, last_stage_->node_name);
}

std::string MigrationCandidate::rowStageText() const { return stageText(areaNumber()); }

std::string MigrationCandidate::confirmStageText() const {
    // The empty text only avoids reading an absent stage; stageText() ignores the area in that
    // case.
    return stageText(last_stage_ ? last_stage_->area_id : "");
}

std::string MigrationCandidate::rubyText() const { return Locales::text("mig_h1_row_2", rubies()); }

std::string MigrationCandidate::starText() const { return Locales::text("mig_h1_row_3", num_stars_); }

std::string MigrationCandidate::itemsText() const {
    // The counts are passed by position, so reordering CONFIRM_ITEM_ORDER changes which count each
    // place in the text shows.
    return Locales::text("mig_h2_text1", items(CONFIRM_ITEM_ORDER[0]), items(CONFIRM_ITEM_ORDER[1]),
                         items(CONFIRM_ITEM_ORDER[2]), items(CONFIRM_ITEM_ORDER[3]), items(CONFIRM_ITEM_ORDER[4]));
}

}  // namespace rabbit
