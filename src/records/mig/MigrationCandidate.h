// MigrationCandidate: one account the game server offers for a takeover after a sign-in (an
// entry of the "candidates" array of the candidates answer), and the texts its row and the
// confirmation screen show of it.
//
// Read member by member: `user_id` (text; a number is taken as its digits) and the counts
// `vmoney`, `fvmoney` and `num_stars` must be there, `num_items` is an object of counts by the
// server's item keys (a key it lacks counts 0) and `last_stage`, when present, holds the texts
// `area_id` and `node_name`. Anything else is refused with a message naming the candidate and
// the member: the screens show it instead of a half-filled row.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace rabbit {

class MigrationCandidate {
public:
    struct LastStage {
        std::string area_id;  // such as "AREA3"
        std::string node_name;  // the stage's name
    };

    // The item keys in the order the confirmation text lists their counts: skate, cloud,
    // pestle, balloon, skim.
    static constexpr std::array<const char*, 5> CONFIRM_ITEM_ORDER = {"ITEM_ICE", "ITEM_TSUKIMI", "ITEM_KINAKO",
                                                                      "ITEM_ISOBE", "ITEM_KASHIWA"};

    // One entry; `index` names it in a refusal. Throws platform::Error.
    static MigrationCandidate fromJson(const nlohmann::json& entry, std::size_t index = 0);
    // The "candidates" of an answer, in its order (an answer without the member is refused).
    static std::vector<MigrationCandidate> listOf(const nlohmann::json& answer);

    const std::string& user_id() const { return user_id_; }
    const std::optional<LastStage>& last_stage() const { return last_stage_; }
    std::int64_t vmoney() const { return vmoney_; }
    std::int64_t fvmoney() const { return fvmoney_; }
    std::int64_t num_stars() const { return num_stars_; }
    // The count of one item key, 0 when the answer had none.
    std::int64_t items(const std::string& key) const;

    // Paid and free rubies together.
    std::int64_t rubies() const { return vmoney_ + fvmoney_; }
    // The area number of the last stage: its area id without the first four characters ("3" of
    // "AREA3"); empty without a last stage.
    std::string areaNumber() const;

    // The texts of the locale document: the latest stage ("mig_h1_row_1_y" with the area and the
    // stage name, or "mig_h1_row_1_n" without one) with the area number in a row and the whole
    // area id on the confirmation screen; the rubies ("mig_h1_row_2"), the stars
    // ("mig_h1_row_3") and the item counts in CONFIRM_ITEM_ORDER ("mig_h2_text1").
    std::string rowStageText() const;
    std::string confirmStageText() const;
    std::string rubyText() const;
    std::string starText() const;
    std::string itemsText() const;

private:
    std::string stageText(const std::string& area) const;

    std::string user_id_;
    std::optional<LastStage> last_stage_;
    std::int64_t vmoney_ = 0;
    std::int64_t fvmoney_ = 0;
    std::int64_t num_stars_ = 0;
    std::map<std::string, std::int64_t> num_items_;
};

}  // namespace rabbit
