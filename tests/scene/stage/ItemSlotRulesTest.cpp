// When the stage screen's item slot can be tapped and how its mark and icon look, for each item in
// hand, where it came from, the body's state and where the rabbit stands.
#include <gtest/gtest.h>

#include "scene/stage/ItemSlotRules.h"

using rabbit::GameBodyState;
using rabbit::ItemSlotRules;
using Mark = ItemSlotRules::Mark;

namespace {

// The last two fields are optional because a rule may say nothing about the label or the icon. An
// empty value in a row means that evaluate() must return an empty one too, which differs from
// false or 0.
struct Case {
    const char* what;
    ItemSlotRules::Situation situation;
    bool tappable;
    Mark mark;
    std::optional<bool> label;
    std::optional<double> iconAlpha;
};

// Fills the situation in the order of its fields. The flags are plain bools side by side, so
// swapped arguments would still compile; the last two default to false to keep the common rows
// short.
ItemSlotRules::Situation in(std::optional<std::string> item, bool fromMenu, GameBodyState state, bool safe, bool floating = false,
                            bool onCloud = false) {
    return {std::move(item), fromMenu, state, safe, floating, onCloud};
}

TEST(ItemSlotRules, EachItemAndSituationGivesItsTapMarkAndIcon) {
    // Many neighbouring rows differ in one input, which shows what that input decides. A menu skim
    // on unsafe ground can be tapped in Neutral but not in Userscroll; a menu cloud needs safe
    // ground and must not be used while riding one; a menu balloon works in a jump only while
    // floating. Of the items from a step only the floating balloon can be tapped. The skate cannot
    // be tapped from either source, yet its mark stays hidden, so the mark is not simply the
    // opposite of tappable.
    const Case cases[] = {
        {"empty hand, neutral, safe", in(std::nullopt, false, GameBodyState::Neutral, true), true, Mark::Hidden, {}, {}},
        {"empty hand, neutral, not safe", in(std::nullopt, false, GameBodyState::Neutral, false), false, Mark::Shown, {}, {}},
        {"empty hand, scrolling, safe", in(std::nullopt, false, GameBodyState::Userscroll, true), true, Mark::Hidden, {}, {}},
        {"empty hand, in a jump", in(std::nullopt, false, GameBodyState::Jump, true), false, Mark::Shown, {}, {}},
        {"empty hand, cut scene", in(std::nullopt, false, GameBodyState::ApplyItemFromMenu, true), false, Mark::Shown, {}, {}},
        {"skim from the menu, neutral, not safe", in("skim", true, GameBodyState::Neutral, false), true, Mark::Hidden, {}, {}},
        {"skim from the menu, scrolling, not safe", in("skim", true, GameBodyState::Userscroll, false), false, Mark::Shown, {}, {}},
        {"pestle from the menu, scrolling, safe", in("pestle", true, GameBodyState::Userscroll, true), true, Mark::Hidden, {}, {}},
        {"pestle from the menu, in a jump", in("pestle", true, GameBodyState::Jump, true), false, Mark::Shown, {}, {}},
        {"balloon from the menu, floating", in("balloon", true, GameBodyState::Jump, false, true), true, Mark::Hidden, {}, {}},
        {"balloon from the menu, in a jump, not floating", in("balloon", true, GameBodyState::Jump, false), false, Mark::Shown, {}, {}},
        {"balloon from the menu, neutral", in("balloon", true, GameBodyState::Neutral, false), true, Mark::Hidden, {}, {}},
        {"cloud from the menu, neutral, safe", in("cloud", true, GameBodyState::Neutral, true), true, Mark::Hidden, {}, {}},
        {"cloud from the menu, neutral, not safe", in("cloud", true, GameBodyState::Neutral, false), false, Mark::Shown, {}, {}},
        {"cloud from the menu, riding a cloud", in("cloud", true, GameBodyState::Neutral, true, false, true), false, Mark::Shown, {}, {}},
        {"skate from the menu", in("skate", true, GameBodyState::Neutral, true), false, Mark::Hidden, {}, {}},
        {"skate from a step", in("skate", false, GameBodyState::Neutral, true), false, Mark::Hidden, {}, {}},
        {"skim from a step", in("skim", false, GameBodyState::Neutral, true), false, Mark::Unchanged, false, 0.8},
        {"cloud from a step", in("cloud", false, GameBodyState::Userscroll, true), false, Mark::Unchanged, false, 0.8},
        {"pestle from a step", in("pestle", false, GameBodyState::Jump, false), false, Mark::Unchanged, false, 0.8},
        {"balloon from a step, floating", in("balloon", false, GameBodyState::Jump, false, true), true, Mark::Hidden, true, 1.0},
        {"balloon from a step, standing", in("balloon", false, GameBodyState::Neutral, true), false, Mark::Hidden, false, 1.0},
    };
    for (const auto& c : cases) {
        // The result comes from the situation alone, so the rows need no set-up and may stand in
        // any order.
        const auto slot = ItemSlotRules::evaluate(c.situation);
        EXPECT_EQ(slot.tappable, c.tappable) << c.what;
        EXPECT_EQ(slot.mark, c.mark) << c.what;
        // Comparing two optionals also compares whether they hold a value: a label of false where
        // the row expects none fails, though both might look hidden on screen.
        EXPECT_EQ(slot.labelVisible, c.label) << c.what;
        EXPECT_EQ(slot.iconAlpha, c.iconAlpha) << c.what;
    }
}

}  // namespace
