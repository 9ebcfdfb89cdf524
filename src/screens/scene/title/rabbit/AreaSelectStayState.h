// AreaSelectStayState: the rabbit standing on the main step: taps, petting, the tail, idle motions,
// watching the area menu and, after long enough, sleep.
#pragma once

#include "scene/title/rabbit/AreaSelectBaseState.h"

namespace rabbit {

class AreaSelectStayState : public AreaSelectBaseState {
public:
    // The hit parts of the standing rabbit, in the order a press tests them.
    static constexpr const char* HIT_HEAD = "hit_head";
    static constexpr const char* HIT_TAIL = "hit_tail";
    static constexpr const char* HIT_BODY = "hit_body";
    static constexpr const char* HIT_EAR = "hit_ear";
    static constexpr const char* HIT_FOOT = "hit_foot";

    // `sleepCountAssume`: frames already stood on the main step, carried over an idle motion.
    explicit AreaSelectStayState(int sleepCountAssume);
    void initialize() override;
    void view_sequenceEndHandler() override;
    void normalTapHandler(const std::string& area) override;
    void settingToAreaSelectHandler() override;

    int sleepCountAssume() const { return sleepCountAssume_; }
    int lazyCountMax() const { return lazyCountMax_; }

protected:
    void downHandler_(TitleInputHolder& inputHolder) override;
    void upHandler_() override;
    void areaSelectUpdate_(TitleInputHolder& inputHolder) override;

private:
    int sleepCountAssume_;
    int lazyCountMax_ = 0;
    bool pettingWait_ = false;
};

}  // namespace rabbit
