// AreaSelectGenericMotion: one sequence played once on the main step (a tap, a swipe, the end of
// a watch or a petting, a landing), then back to standing.
#pragma once

#include <string>

#include "scene/title/rabbit/AreaSelectBaseState.h"

namespace rabbit {

class AreaSelectGenericMotion : public AreaSelectBaseState {
public:
    explicit AreaSelectGenericMotion(std::string label);
    void initialize() override;
    void view_sequenceEndHandler() override;
    const std::string& label() const { return label_; }

private:
    std::string label_;
};

}  // namespace rabbit
