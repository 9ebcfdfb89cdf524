// IStepView: the view actor of one step. Its constructor binds it to the step (StepData::bind);
// when added to the play it lets the step's behaviour build the picture, then makes the
// reflection and, for a step with an item, the item view.
#pragma once

#include <string>

#include "game/actor/ICylinderActor.h"

namespace rabbit {

class IItemView;
class IStepReflex;
class StepData;

class IStepView : public virtual ICylinderActor {
public:
    virtual StepData& data() const = 0;
    // The view's reflection, once the view has been added to the play.
    virtual IStepReflex* reflex() const = 0;
    // The step's item view, or none when the step carries no item.
    virtual IItemView* getItemView() const = 0;
    // Called by the bound step whenever its state changes: hands the state, this view and its
    // reflection to the behaviour's onStepChangeState.
    virtual void onStepDataChangeState(const std::string& state) = 0;

    // Effect bursts: the switch light, the break smoke, the pestle's ten puffs, and the break
    // smoke with a sparkle when the rabbit's cloud appears.
    virtual void on() = 0;
    virtual void crash() = 0;
    virtual void pulverize() = 0;
    virtual void spawn() = 0;
};

}  // namespace rabbit
