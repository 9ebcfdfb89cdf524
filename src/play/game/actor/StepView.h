// StepView: the view of one step: the step's behaviour builds and animates its picture in the
// view's graphic; the view follows the step, tilts with its wobble, makes the water dip under it,
// carries its reflection and floating item, and bursts with light and smoke on request.
#pragma once

#include <memory>
#include <string>

#include "game/actor/CylinderActor.h"
#include "game/actor/IStepView.h"

namespace rabbit {

class ItemView;
class StepReflex;

class StepView : public CylinderActor, public IStepView {
public:
    // Steps between dips of a still step; a moving or sinking step dips sooner.
    static constexpr int WAVE_INTERVAL = 100;

    explicit StepView(StepData& data);

    double top() const override;
    Point getGraphicCriterion() const override;
    void initialize() override;
    void main() override;
    // The default placement, then shown exactly while the step's view rectangle meets the view.
    void draw() override;
    // Vanishes the reflection and the item, then lets the graphic go.
    void dispose() override;

    StepData& data() const override { return *data_; }
    IStepReflex* reflex() const override;
    IItemView* getItemView() const override;
    void onStepDataChangeState(const std::string& state) override;

    // 15 purple smokes round the step and a flash.
    void crash() override;
    // crash() and a cross light.
    void spawn() override;
    // A flash, the switch glow and 20 pollen specks.
    void on() override;
    // 10 purple smokes thrown up from the step.
    void pulverize() override;

    int waveInterval() const { return waveInterval_; }
    double prevZ() const { return prevZ_; }

private:
    void follow();
    void makeWaves();

    StepData* data_;
    int waveInterval_ = 0;
    double prevZ_ = 0;
    std::weak_ptr<Actor> reflex_;
    std::weak_ptr<Actor> item_;
};

}  // namespace rabbit
