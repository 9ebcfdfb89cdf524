// AreaSelectLazyState: an idle motion on the main step (grooming or a look back), then standing
// again with the sleep count carried on.
#pragma once

#include "scene/title/rabbit/AreaSelectBaseState.h"

namespace rabbit {

class AreaSelectLazyState : public AreaSelectBaseState {
public:
    explicit AreaSelectLazyState(int sleepCountAssume);
    void initialize() override;
    void view_sequenceEndHandler() override;

private:
    int sleepCountAssume_;
};

}  // namespace rabbit
