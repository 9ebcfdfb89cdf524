// PlayerState: the states of the rabbit's own state machine, each with the name the traces print.
#pragma once

namespace rabbit {

enum class PlayerState {
    // On a step, idle or aiming.
    Stand,
    Grapple,
    // The step under it went: a short delay before the fall, standing or aiming.
    StandToFall,
    GrappleToFall,
    // In the air (a jump, a skim bounce, the jump over the goal line).
    Jump,
    // Lost a life: in the water, eaten by a trap, carried off by a ghost.
    Miss,
    Eaten,
    Abducted,
    // The warp's own flight.
    Warp,
    // Falls into the water from where it stood.
    Fall,
    // Beyond the goal line: the clear motion and the run off.
    Goal,
    // The entry run of a new play.
    Enter,
    // Drawn to the middle of the step it came down on the edge of, then landing.
    Hover,
    // The step of coming down on a step.
    Landing,
    // Waking up from sleep or dizziness.
    Wakeup,
};

// The state's name: "stand", "grapple", "standToFall", "grappleToFall", "jump", "miss", "eaten",
// "abducted", "warp", "fall", "goal", "enter", "hover", "landing", "wakeup"; "?" for a value
// outside the enum.
constexpr const char* playerStateName(PlayerState state) {
    switch (state) {
        case PlayerState::Stand: return "stand";
        case PlayerState::Grapple: return "grapple";
        case PlayerState::StandToFall: return "standToFall";
        case PlayerState::GrappleToFall: return "grappleToFall";
        case PlayerState::Jump: return "jump";
        case PlayerState::Miss: return "miss";
        case PlayerState::Eaten: return "eaten";
        case PlayerState::Abducted: return "abducted";
        case PlayerState::Warp: return "warp";
        case PlayerState::Fall: return "fall";
        case PlayerState::Goal: return "goal";
        case PlayerState::Enter: return "enter";
        case PlayerState::Hover: return "hover";
        case PlayerState::Landing: return "landing";
        case PlayerState::Wakeup: return "wakeup";
    }
    return "?";
}

}  // namespace rabbit
