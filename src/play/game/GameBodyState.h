// GameBodyState: the states of a play's game body, each with the name the traces print.
#pragma once

namespace rabbit {

enum class GameBodyState {
    // Waiting for a touch; the camera follows the rabbit.
    Neutral,
    // A fresh touch near the rabbit, not yet pulled far enough to aim.
    GrappleStandby,
    // The rabbit is being pulled back.
    Grapple,
    // The rabbit is in the air; the stroke is counted.
    Jump,
    // The user drags the play field.
    Userscroll,
    // The cut scenes: a flower step appearing, the warp, an item taken from a step or the menu.
    FlowerSpawn,
    Warp,
    ApplyItem,
    ApplyItemFromMenu,
    // The clear sequence.
    Clear,
    // The entry run of a new play.
    Enter,
    // The rabbit is being woken.
    Wakeup,
};

// The state's name: "neutral", "standby", "grapple", "jump", "userscroll", "flowerSpawn", "warp",
// "applyitem", "applyitemFromMenu", "clear", "enter", "wakeup"; "?" for a value outside the enum.
constexpr const char* gameBodyStateName(GameBodyState state) {
    switch (state) {
        case GameBodyState::Neutral: return "neutral";
        case GameBodyState::GrappleStandby: return "standby";
        case GameBodyState::Grapple: return "grapple";
        case GameBodyState::Jump: return "jump";
        case GameBodyState::Userscroll: return "userscroll";
        case GameBodyState::FlowerSpawn: return "flowerSpawn";
        case GameBodyState::Warp: return "warp";
        case GameBodyState::ApplyItem: return "applyitem";
        case GameBodyState::ApplyItemFromMenu: return "applyitemFromMenu";
        case GameBodyState::Clear: return "clear";
        case GameBodyState::Enter: return "enter";
        case GameBodyState::Wakeup: return "wakeup";
    }
    return "?";
}

}  // namespace rabbit
