// IItemView: the item floating over a step that offers one.
#pragma once

#include <string>

#include "game/actor/ICylinderActor.h"

namespace rabbit {

class IItemView : public virtual ICylinderActor {
public:
    static constexpr const char* STATE_FLOAT = "float";
    static constexpr const char* STATE_APPLYING = "applying";
    static constexpr const char* STATE_HIDDEN = "hidden";
    static constexpr const char* STATE_WAIT_RESPAWN = "waitRespawn";

    // The item id shown ("skim", "skate", "pestle", "balloon", "cloud").
    virtual const std::string& name() const = 0;
    virtual const std::string& itemState() const = 0;
    virtual void changeItemState(const std::string& state) = 0;
};

}  // namespace rabbit
