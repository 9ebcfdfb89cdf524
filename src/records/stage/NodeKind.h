// NodeKind: what a node of the stage tree is on the map (stage, present, star gate, movie, ...).
//
// One shared instance per value, compared by identity. ROOT is the kind of the root sentinel
// only; fromString never yields it.
#pragma once

#include <string>
#include <string_view>

namespace rabbit {

class NodeKind {
public:
    static const NodeKind NONE;   // plain path point
    static const NodeKind GAME;   // playable stage
    static const NodeKind GIFT;   // present, taken once
    static const NodeKind LOCK;   // star gate
    static const NodeKind EVENT;  // story movie, played once
    static const NodeKind PREV;   // link back to the previous area's end node
    static const NodeKind NEXT;   // link on to the next area's begin node
    static const NodeKind SOON;   // coming-soon mark
    static const NodeKind ROOT;   // the root sentinel

    std::string toString() const { return std::string(name_); }

    // The upper-cased text compared with the eight names; any other text is the error
    // "Unexpected value : " followed by the upper-cased text.
    static const NodeKind& fromString(std::string_view text);

    bool operator==(const NodeKind& other) const { return this == &other; }
    NodeKind(const NodeKind&) = delete;
    NodeKind& operator=(const NodeKind&) = delete;

private:
    constexpr explicit NodeKind(std::string_view name) : name_(name) {}
    std::string_view name_;
};

inline constexpr NodeKind NodeKind::NONE{"NONE"};
inline constexpr NodeKind NodeKind::GAME{"GAME"};
inline constexpr NodeKind NodeKind::GIFT{"GIFT"};
inline constexpr NodeKind NodeKind::LOCK{"LOCK"};
inline constexpr NodeKind NodeKind::EVENT{"EVENT"};
inline constexpr NodeKind NodeKind::PREV{"PREV"};
inline constexpr NodeKind NodeKind::NEXT{"NEXT"};
inline constexpr NodeKind NodeKind::SOON{"SOON"};
inline constexpr NodeKind NodeKind::ROOT{"ROOT"};

}  // namespace rabbit
