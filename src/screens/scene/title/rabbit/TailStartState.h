// TailStartState: the rabbit feeling its tail taken; held to the end it turns into the pull.
#pragma once

#include "scene/title/rabbit/AreaSelectBaseState.h"

namespace rabbit {

class TailStartState : public AreaSelectBaseState {
public:
    TailStartState();
    void initialize() override;
    void view_sequenceEndHandler() override;

protected:
    void upHandler_() override { released_ = true; }

private:
    bool released_ = false;
};

}  // namespace rabbit
