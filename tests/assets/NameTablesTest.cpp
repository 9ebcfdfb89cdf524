// The sprite-sheet and component name tables: every value follows its constant's name by the one
// rule of its table, and no two constants share a value.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ComponentID.h"
#include "SpriteSheetID.h"

namespace rabbit {
namespace {

using Table = std::vector<std::pair<std::string, std::string>>;

// Pairs the names of string constants with the values they hold and checks the values against a
// naming rule. Two tables, one for SpriteSheetID and one for ComponentID, each feed one test,
// which rebuilds the expected value from the name and compares it with the constant. The name is
// typed as text, so a row must spell it exactly like the constant beside it. The tests see the
// constants listed here and no others: a new constant needs a row and a higher expected count.
const Table& sprites() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid and the repeated calls in the test read the same rows. Row order has no effect on the
    // checks. The pairs hold std::string copies, so comparisons are by content, not by pointer.
    static const Table t{
        {"S_03_LABEL_CLEARED", SpriteSheetID::S_03_LABEL_CLEARED},
        {"S_03_LABEL_NOMISS", SpriteSheetID::S_03_LABEL_NOMISS},
        {"S_03_LABEL_TIME", SpriteSheetID::S_03_LABEL_TIME},
        {"S_03_RESULT_TITLE", SpriteSheetID::S_03_RESULT_TITLE},
        {"S_03_STAR", SpriteSheetID::S_03_STAR},
        {"S_03_STAR_EMPTY", SpriteSheetID::S_03_STAR_EMPTY},
        {"BG_0", SpriteSheetID::BG_0},
        {"BG_1", SpriteSheetID::BG_1},
        {"BG_2", SpriteSheetID::BG_2},
        {"BG_3", SpriteSheetID::BG_3},
        {"BG_4", SpriteSheetID::BG_4},
        {"BG_7", SpriteSheetID::BG_7},
        {"BTN_0", SpriteSheetID::BTN_0},
        {"BTN_1", SpriteSheetID::BTN_1},
        {"BTN_2", SpriteSheetID::BTN_2},
        {"BTN_3", SpriteSheetID::BTN_3},
        {"BTN_5", SpriteSheetID::BTN_5},
        {"BTN_6", SpriteSheetID::BTN_6},
        {"BTN_7", SpriteSheetID::BTN_7},
        {"BTN_8", SpriteSheetID::BTN_8},
        {"BTN_9", SpriteSheetID::BTN_9},
        {"BTN_10", SpriteSheetID::BTN_10},
        {"BTN_11", SpriteSheetID::BTN_11},
        {"BTN_BACK", SpriteSheetID::BTN_BACK},
        {"BTN_PAUSE", SpriteSheetID::BTN_PAUSE},
        {"BTN_CLOSE", SpriteSheetID::BTN_CLOSE},
        {"BTN_ITEM_SHOP", SpriteSheetID::BTN_ITEM_SHOP},
        {"BTN_ITEM_USE", SpriteSheetID::BTN_ITEM_USE},
        {"BTN_MAIL", SpriteSheetID::BTN_MAIL},
        {"BTN_PLUS", SpriteSheetID::BTN_PLUS},
        {"DG_BIG", SpriteSheetID::DG_BIG},
        {"DG_SMALL", SpriteSheetID::DG_SMALL},
        {"DG_TITLE", SpriteSheetID::DG_TITLE},
        {"GG_RUBY", SpriteSheetID::GG_RUBY},
        {"GG_TIMER", SpriteSheetID::GG_TIMER},
        {"GG_STAMINA", SpriteSheetID::GG_STAMINA},
        {"ICON_ALERT", SpriteSheetID::ICON_ALERT},
        {"ICON_CLOCK", SpriteSheetID::ICON_CLOCK},
        {"ICON_NEXT", SpriteSheetID::ICON_NEXT},
        {"ICON_PHOTO", SpriteSheetID::ICON_PHOTO},
        {"ICON_RETRY", SpriteSheetID::ICON_RETRY},
        {"ICON_RUBY_LIST", SpriteSheetID::ICON_RUBY_LIST},
        {"ICON_SOUND_OFF", SpriteSheetID::ICON_SOUND_OFF},
        {"ICON_SOUND_ON", SpriteSheetID::ICON_SOUND_ON},
        {"LINE", SpriteSheetID::LINE},
        {"LIST_BG", SpriteSheetID::LIST_BG},
        {"MAIL_ICON_GM", SpriteSheetID::MAIL_ICON_GM},
        {"MAIL_ICON_RUBY", SpriteSheetID::MAIL_ICON_RUBY},
        {"MAIL_SIGN_NEW", SpriteSheetID::MAIL_SIGN_NEW},
        {"MAIL_SIGN_NEW_HIGHLIGHT", SpriteSheetID::MAIL_SIGN_NEW_HIGHLIGHT},
        {"NINJIN_0", SpriteSheetID::NINJIN_0},
        {"NINJIN_1", SpriteSheetID::NINJIN_1},
        {"NINJIN_5", SpriteSheetID::NINJIN_5},
        {"SOUND_0", SpriteSheetID::SOUND_0},
        {"SOUND_1", SpriteSheetID::SOUND_1},
        {"TEXT_ADD_FRIEND_ID", SpriteSheetID::TEXT_ADD_FRIEND_ID},
        {"TEXT_ADD_FRIEND_TWITTER", SpriteSheetID::TEXT_ADD_FRIEND_TWITTER},
        {"TEXT_AKIRAME", SpriteSheetID::TEXT_AKIRAME},
        {"TEXT_BUY", SpriteSheetID::TEXT_BUY},
        {"TEXT_CONT", SpriteSheetID::TEXT_CONT},
        {"TEXT_DATA", SpriteSheetID::TEXT_DATA},
        {"TEXT_DELETE", SpriteSheetID::TEXT_DELETE},
        {"TEXT_DISSOLVE", SpriteSheetID::TEXT_DISSOLVE},
        {"TEXT_EXCHANGE", SpriteSheetID::TEXT_EXCHANGE},
        {"TEXT_FRIEND_LIST", SpriteSheetID::TEXT_FRIEND_LIST},
        {"TEXT_FULL", SpriteSheetID::TEXT_FULL},
        {"TEXT_GET_ID", SpriteSheetID::TEXT_GET_ID},
        {"TEXT_HAI", SpriteSheetID::TEXT_HAI},
        {"TEXT_IIE", SpriteSheetID::TEXT_IIE},
        {"TEXT_INPUT_ID", SpriteSheetID::TEXT_INPUT_ID},
        {"TEXT_MOUICHIDO", SpriteSheetID::TEXT_MOUICHIDO},
        {"TEXT_NAME_CHANGE", SpriteSheetID::TEXT_NAME_CHANGE},
        {"TEXT_NEXT", SpriteSheetID::TEXT_NEXT},
        {"TEXT_OK", SpriteSheetID::TEXT_OK},
        {"TEXT_PROFILE", SpriteSheetID::TEXT_PROFILE},
        {"TEXT_RECOVERY", SpriteSheetID::TEXT_RECOVERY},
        {"TEXT_RETRY", SpriteSheetID::TEXT_RETRY},
        {"TEXT_SELECT", SpriteSheetID::TEXT_SELECT},
        {"TEXT_SHARE_0", SpriteSheetID::TEXT_SHARE_0},
        {"TEXT_SHARE_1", SpriteSheetID::TEXT_SHARE_1},
        {"TEXT_SLASH", SpriteSheetID::TEXT_SLASH},
        {"TEXT_TOJIRU", SpriteSheetID::TEXT_TOJIRU},
        {"TEXT_TOKUSHOU", SpriteSheetID::TEXT_TOKUSHOU},
        {"TEXT_TUDUKERU", SpriteSheetID::TEXT_TUDUKERU},
        {"TEXT_YAMERU", SpriteSheetID::TEXT_YAMERU},
        {"STAGE_SELECT_FRIEND", SpriteSheetID::STAGE_SELECT_FRIEND},
        {"STAGE_SELECT_EVENT", SpriteSheetID::STAGE_SELECT_EVENT},
        {"STAGE_SELECT_PREV", SpriteSheetID::STAGE_SELECT_PREV},
        {"STAGE_SELECT_NEXT", SpriteSheetID::STAGE_SELECT_NEXT},
        {"STAGE_SELECT_SOON", SpriteSheetID::STAGE_SELECT_SOON},
        {"FORBIDDEN", SpriteSheetID::FORBIDDEN},
        {"UI_EFFECT_PURPLESMOKE", SpriteSheetID::UI_EFFECT_PURPLESMOKE},
        {"UI_EFFECT_LIGHT", SpriteSheetID::UI_EFFECT_LIGHT},
        {"UI_EFFECT_CIRCLE", SpriteSheetID::UI_EFFECT_CIRCLE},
        {"ITEM_EXPLAIN_MC", SpriteSheetID::ITEM_EXPLAIN_MC}};
    return t;
}

// The left column is the bare constant name, without the COMPONENTS/ prefix that the test puts in
// front. Nine rows, such as LOGO and TREE01, hold values that depart from their names; those
// differences are listed in the test, so a row here looks the same whether or not it is an
// exception.
const Table& components() {
    // As a local static the table is filled when a running test first asks for it, so it does not
    // depend on the order in which global objects are initialised.
    static const Table t{
        {"DG_CONFIRM_L", ComponentID::DG_CONFIRM_L},
        {"DG_CONFIRM_S", ComponentID::DG_CONFIRM_S},
        {"DG_DECIDE_N_L", ComponentID::DG_DECIDE_N_L},
        {"DG_DECIDE_N_S", ComponentID::DG_DECIDE_N_S},
        {"DG_DECIDE_Y_L", ComponentID::DG_DECIDE_Y_L},
        {"DG_DECIDE_Y_S", ComponentID::DG_DECIDE_Y_S},
        {"DG_DECIDE_M_L", ComponentID::DG_DECIDE_M_L},
        {"DG_DECIDE_M_S", ComponentID::DG_DECIDE_M_S},
        {"DG_TERMINATE_L", ComponentID::DG_TERMINATE_L},
        {"DG_TERMINATE_S", ComponentID::DG_TERMINATE_S},
        {"BIRTHDAY", ComponentID::BIRTHDAY},
        {"SHOP_LIFE", ComponentID::SHOP_LIFE},
        {"STORE_WINDOW_APPLE", ComponentID::STORE_WINDOW_APPLE},
        {"STORE_WINDOW_GOOGLE", ComponentID::STORE_WINDOW_GOOGLE},
        {"WEB_VIEW_DIALOG", ComponentID::WEB_VIEW_DIALOG},
        {"DG_WITH_IMAGE", ComponentID::DG_WITH_IMAGE},
        {"SETTING_SOUND", ComponentID::SETTING_SOUND},
        {"COMMON_LIST", ComponentID::COMMON_LIST},
        {"USE_ITEM", ComponentID::USE_ITEM},
        {"USE_ITEM_EXPLAIN_POPUP", ComponentID::USE_ITEM_EXPLAIN_POPUP},
        {"G_PAUSE", ComponentID::G_PAUSE},
        {"G_FAILED", ComponentID::G_FAILED},
        {"G_RESULT", ComponentID::G_RESULT},
        {"G_RESULT_WITH_RETRY", ComponentID::G_RESULT_WITH_RETRY},
        {"MIG_X_0", ComponentID::MIG_X_0},
        {"PAYMENT_ROW", ComponentID::PAYMENT_ROW},
        {"PAYMENT_TOKUSHO_ROW", ComponentID::PAYMENT_TOKUSHO_ROW},
        {"PAYMENT_SHIKIN_KESSAI_ROW", ComponentID::PAYMENT_SHIKIN_KESSAI_ROW},
        {"ITEM_SHOP_ROW", ComponentID::ITEM_SHOP_ROW},
        {"FR_LIST_ROW", ComponentID::FR_LIST_ROW},
        {"MAIL_ROW", ComponentID::MAIL_ROW},
        {"MIG_DATA_ROW", ComponentID::MIG_DATA_ROW},
        {"FR_MENU", ComponentID::FR_MENU},
        {"FR_LIST", ComponentID::FR_LIST},
        {"FR_PROFILE", ComponentID::FR_PROFILE},
        {"FR_EXCHANGE_ID", ComponentID::FR_EXCHANGE_ID},
        {"FR_GET_ID", ComponentID::FR_GET_ID},
        {"FR_INPUT_ID", ComponentID::FR_INPUT_ID},
        {"FR_INPUT_NAME", ComponentID::FR_INPUT_NAME},
        {"MAIL_LIST", ComponentID::MAIL_LIST},
        {"MIG_A_0", ComponentID::MIG_A_0},
        {"MIG_B_0", ComponentID::MIG_B_0},
        {"MIG_B_1", ComponentID::MIG_B_1},
        {"MIG_C_0_", ComponentID::MIG_C_0_},
        {"MIG_G_0", ComponentID::MIG_G_0},
        {"MIG_H_1", ComponentID::MIG_H_1},
        {"MIG_H_2", ComponentID::MIG_H_2},
        {"MIG_PUB_0", ComponentID::MIG_PUB_0},
        {"RUBY_GAUGE", ComponentID::RUBY_GAUGE},
        {"STAMINA_GAUGE", ComponentID::STAMINA_GAUGE},
        {"BTN_ITEM_ISOBE_LANDING", ComponentID::BTN_ITEM_ISOBE_LANDING},
        {"BTN_ITEM_ISOBE_OFF", ComponentID::BTN_ITEM_ISOBE_OFF},
        {"BTN_ITEM_KASHIWA_OFF", ComponentID::BTN_ITEM_KASHIWA_OFF},
        {"BTN_ITEM_KINAKO_OFF", ComponentID::BTN_ITEM_KINAKO_OFF},
        {"BTN_ITEM_TSUKIMI_OFF", ComponentID::BTN_ITEM_TSUKIMI_OFF},
        {"ICE_TIME_GAUGE", ComponentID::ICE_TIME_GAUGE},
        {"BTN_DATA", ComponentID::BTN_DATA},
        {"DG_BG_LARGE3", ComponentID::DG_BG_LARGE3},
        {"DG_BG_SMALL", ComponentID::DG_BG_SMALL},
        {"BTN_RETRY", ComponentID::BTN_RETRY},
        {"BTN_HAI", ComponentID::BTN_HAI},
        {"BTN_IIE", ComponentID::BTN_IIE},
        {"BTN_MIG_REPUBLISH", ComponentID::BTN_MIG_REPUBLISH},
        {"BTN_MIG_INITIALIZE", ComponentID::BTN_MIG_INITIALIZE},
        {"BTN_STORE_APPLE", ComponentID::BTN_STORE_APPLE},
        {"BTN_STORE_GOOGLE", ComponentID::BTN_STORE_GOOGLE},
        {"ITEM_EXPLAIN", ComponentID::ITEM_EXPLAIN},
        {"AREA_SELECT_BOARD", ComponentID::AREA_SELECT_BOARD},
        {"AREA_SELECT_ROPE", ComponentID::AREA_SELECT_ROPE},
        {"BACKGROUND", ComponentID::BACKGROUND},
        {"TREE01", ComponentID::TREE01},
        {"TREE02", ComponentID::TREE02},
        {"SETTING_BUTTONS", ComponentID::SETTING_BUTTONS},
        {"LOGO", ComponentID::LOGO},
        {"STAGE_SELECT_BG", ComponentID::STAGE_SELECT_BG},
        {"ITEM_SHOP", ComponentID::ITEM_SHOP},
        {"RUBY_SHOP", ComponentID::RUBY_SHOP},
        {"BTN_DELETE", ComponentID::BTN_DELETE},
        {"BTN_EXCHANGE", ComponentID::BTN_EXCHANGE},
        {"BTN_F_ADD_FR_ID", ComponentID::BTN_F_ADD_FR_ID},
        {"BTN_F_ADD_FR_TW", ComponentID::BTN_F_ADD_FR_TW},
        {"BTN_F_FR_DIS", ComponentID::BTN_F_FR_DIS},
        {"BTN_F_FR_LIST", ComponentID::BTN_F_FR_LIST},
        {"BTN_F_FR_PRF", ComponentID::BTN_F_FR_PRF},
        {"BTN_G_AKIRAMERU", ComponentID::BTN_G_AKIRAMERU},
        {"BTN_G_TUDUKERU", ComponentID::BTN_G_TUDUKERU},
        {"BTN_ID_GET", ComponentID::BTN_ID_GET},
        {"BTN_ID_SET", ComponentID::BTN_ID_SET},
        {"BTN_MOUICHIDO_M", ComponentID::BTN_MOUICHIDO_M},
        {"BTN_NAME_CHANGE", ComponentID::BTN_NAME_CHANGE},
        {"BTN_NEXT", ComponentID::BTN_NEXT},
        {"BTN_OK", ComponentID::BTN_OK},
        {"BTN_OK_M", ComponentID::BTN_OK_M},
        {"BTN_SHARE", ComponentID::BTN_SHARE},
        {"BTN_SHARE_SURU", ComponentID::BTN_SHARE_SURU},
        {"BTN_MIG_PUBLISH", ComponentID::BTN_MIG_PUBLISH},
        {"BTN_MIG_INPUT", ComponentID::BTN_MIG_INPUT},
        {"BTN_GOTO_TITLE", ComponentID::BTN_GOTO_TITLE},
        {"MIGRATION_IMPORT", ComponentID::MIGRATION_IMPORT},
        {"MAIL_ROW_END", ComponentID::MAIL_ROW_END},
        {"BTN_LAW_TOKUSHOUHOU", ComponentID::BTN_LAW_TOKUSHOUHOU},
        {"BTN_LAW_SHIKIN_KESSAI", ComponentID::BTN_LAW_SHIKIN_KESSAI},
        {"GAME_GAUGE", ComponentID::GAME_GAUGE},
        {"STAR_COUNTER", ComponentID::STAR_COUNTER},
        {"GC_SIGNIN", ComponentID::GC_SIGNIN},
        {"GAUGE_BLUE", ComponentID::GAUGE_BLUE}};
    return t;
}

// An identifier cannot begin with a digit, so a value such as 03_STAR cannot be its own constant
// name. The rule takes the S_ off again: S_03_STAR must hold 03_STAR, while BTN_BACK must hold its
// name unchanged. Of the 95 rows, the six that begin with S_03 are shortened.
TEST(SpriteSheetID, ValuesAreTheNamesWithoutTheirS_Prefix) {
    // The count is written by hand, so a row that gets lost fails here although the remaining rows
    // still pass the loop. Change it together with the table.
    EXPECT_EQ(sprites().size(), 95u);
    std::set<std::string> values;
    for (const auto& [name, value] : sprites()) {
        // Searching backwards from position 0 can match only at the start of the name, which makes
        // this a prefix test. SOUND_0 and STAGE_SELECT_PREV begin with S but not with S_, so they
        // stay whole. For S_03_LABEL_TIME, substr(2) skips two characters and leaves
        // 03_LABEL_TIME.
        std::string expected = name.rfind("S_", 0) == 0 ? name.substr(2) : name;
        // A mismatch is reported and the loop goes on, so one run lists all wrong rows. The name
        // BG_1 beside the constant BG_2, for example, would fail here.
        EXPECT_EQ(value, expected);
        values.insert(value);
    }
    // The set drops repeats, so a smaller size means that two rows share a value. Distinct names
    // do not rule that out, because the prefix rule can make two of them equal: a constant S_LINE
    // would have to hold LINE, which is already taken.
    EXPECT_EQ(values.size(), sprites().size());
    // Spot checks with literal values, one for each branch of the rule, that pass through neither
    // the table nor the prefix code. EXPECT_STREQ compares characters, where EXPECT_EQ on two C
    // strings would compare addresses.
    EXPECT_STREQ(SpriteSheetID::S_03_STAR, "03_STAR");
    EXPECT_STREQ(SpriteSheetID::BTN_BACK, "BTN_BACK");
}

// Works like the sprite test with another rule: the value is COMPONENTS/ plus the name, unless the
// name is in the exception list. BTN_OK must hold COMPONENTS/BTN_OK, but TREE01 must hold
// COMPONENTS/Tree01. With nine exceptions, 97 of the 106 rows follow the plain rule.
TEST(ComponentID, ValuesAreComponentNamesWithNineExceptions) {
    EXPECT_EQ(components().size(), 106u);
    // Left is the constant name, right the part of its value after COMPONENTS/. The loop adds that
    // prefix, so an entry must not contain it. An entry takes effect only if its name is spelled
    // as in the components table.
    const std::vector<std::pair<std::string, std::string>> exceptions{
        {"ITEM_SHOP", "@ITEM_SHOP"},           {"RUBY_SHOP", "@RUBY_SHOP"},
        {"AREA_SELECT_BOARD", "AreaSelectBoard"}, {"AREA_SELECT_ROPE", "AreaSelectRope"},
        {"SETTING_BUTTONS", "SettingButtons"},  {"BACKGROUND", "Background"},
        {"TREE01", "Tree01"},                   {"TREE02", "Tree02"},
        {"LOGO", "Logo"}};
    std::set<std::string> values;
    for (const auto& [name, value] : components()) {
        std::string expected = "COMPONENTS/" + name;
        // Replaces the plain expectation when the whole name equals an exception's. Whole names
        // matter because some extend others: ITEM_SHOP becomes COMPONENTS/@ITEM_SHOP, but
        // ITEM_SHOP_ROW keeps COMPONENTS/ITEM_SHOP_ROW. There is no break, so if a name were
        // listed twice, the later entry would win.
        for (const auto& [n, v] : exceptions)
            if (n == name) expected = "COMPONENTS/" + v;
        EXPECT_EQ(value, expected);
        values.insert(value);
    }
    EXPECT_EQ(values.size(), components().size());
    // This value is a stem to which a suffix is added, so its trailing underscore must stay: with
    // AND it gives COMPONENTS/MIG_C_0_AND. The conversion to std::string is needed because two C
    // strings cannot be joined with a plus sign.
    EXPECT_EQ(std::string(ComponentID::MIG_C_0_) + "AND", "COMPONENTS/MIG_C_0_AND");
    EXPECT_STREQ(ComponentID::STORE_WINDOW_GOOGLE, "COMPONENTS/STORE_WINDOW_GOOGLE");
}

}  // namespace
}  // namespace rabbit
