/*
 * Keeps a flower hidden as a ghost until its linked switches are all on, then asks the game body
 * for the cut scene. The step's ghost flag is the shared state: onUpdate stops once it is cleared,
 * and the view, the shadow and the view top are chosen by it. assosiateWithOthers has to fill the
 * switch list before the first update, since onUpdate only looks at that list.
 */
#include "game/level/behavior/FlowerBehavior.h"

#include "game/IRabbitGameBody.h"
#include "game/actor/IActorGraphic.h"
#include "game/actor/IPicture.h"
#include "game/actor/IPlayActorFactory.h"
#include "game/actor/IStepReflex.h"
#include "game/actor/IStepView.h"
#include "game/level/LevelData.h"
#include "game/level/StepData.h"
#include "game/level/StepGroup.h"
#include "game/level/behavior/NormalBehavior.h"
#include "game/level/behavior/SwitchBehavior.h"

namespace rabbit {

namespace {

// A hidden flower's shadow is this much smaller than a shown one's.
constexpr double HIDDEN_SHADOW_RATIO = 0.25;

}  // namespace

double FlowerBehavior::viewTop() const {
    if (step->ghost) return step->z - conf_ghostBaseHeight;
    return StepBehaviorBase::viewTop();
}

void FlowerBehavior::onInit() {
    step->height = conf_BaseHeight;
    step->ghost = true;
    switchSteps.clear();
}

void FlowerBehavior::assosiateWithOthers(LevelData& levelData) {
    // Clearing first keeps a second call from listing a switch twice. The pointers do not own
    // their steps, so the level's steps must outlive them or dispose must come first.
    switchSteps.clear();
    for (const StepGroup& group : levelData.sequence()) {
        for (const auto& other : group.steps()) {
            if (other->id != step->id) continue;
            // The flower shares the link id and passes the test above, but this cast leaves it
            // out.
            if (auto* sw = dynamic_cast<SwitchBehavior*>(&other->behavior())) {
                switchSteps.push_back(other.get());
                sw->setFlower(this);
            }
        }
    }
}

// Runs at every level update, on screen or not: a hidden flower follows its switches, and
// once they are all on it waits for the game body to be free for its cut scene.
void FlowerBehavior::onUpdate() {
    // Once the flower is shown, a switch going off no longer hides it.
    if (!step->ghost) return;
    // One switch that is not on clears the flag. An empty list counts as all on.
    for (StepData* sw : switchSteps) {
        if (sw->currentState() != SwitchBehavior::STATE_ON) {
            openFlagForSave = false;
            return;
        }
    }
    // Set before the game body is asked, so a save made while the body is busy already records the
    // flower as open. The request is repeated at each update while the flower stays a ghost and
    // the body is Neutral.
    openFlagForSave = true;
    IRabbitGameBody* body = gameBody();
    if (body && body->state() == GameBodyState::Neutral) body->flowerSpawnCut(*step);
}

nlohmann::json FlowerBehavior::getDataOnSave() const {
    nlohmann::json status = StepBehaviorBase::getDataOnSave();
    status[SAVE_PARAM_IS_OPEN] = openFlagForSave;
    return status;
}

void FlowerBehavior::setDataOnLoad(const nlohmann::json& status) {
    StepBehaviorBase::setDataOnLoad(status);
    if (!status.is_object()) return;
    auto it = status.find(SAVE_PARAM_IS_OPEN);
    // A flag of another kind is no flag: the flower stays as it is and its switches decide.
    if (it == status.end() || !it->is_boolean()) return;
    openFlagForSave = it->get<bool>();
    // A flower saved as open comes back solid without a cut scene, because onUpdate then returns
    // at once.
    step->ghost = !openFlagForSave;
}

IRabbitGameBody* FlowerBehavior::bodyFor(const IActor& actor) const {
    return gameBody() ? gameBody() : actor.scene();
}

void FlowerBehavior::addOpeningEffect(IStepView& view) {
    IRabbitGameBody* body = bodyFor(view);
    if (!body) return;
    if (conf_effect_open) {
        auto effect = body->actorFactory().newReelGimickEffect(*conf_effect_open, sizeRatio());
        effect->setX(step->x);
        effect->setY(step->y + 10);
        effect->setZ(step->z - 10);
        view.addObject(std::move(effect));
    } else {
        body->actorFactory().circleSmoke(view, step->radius, OPENING_SMOKE_PUFFS);
    }
}

void FlowerBehavior::onViewInit(IStepView& view) {
    StepBehaviorBase::onViewInit(view);
    surface = NormalBehavior::addSurface(view, getClip(PICTURE, subTypeNumber), sizeRatio(), step->height);
}

void FlowerBehavior::onViewUpdate(IStepView&) {
    // There is no surface before onViewInit or after dispose.
    if (!surface) return;
    const double k = sizeRatio();
    surface->setScaleX(k);
    surface->setScaleY(k);
    surface->gotoFrame(step->ghost ? 1 : 0);
}

void FlowerBehavior::onReflexUpdate(IStepReflex& reflection, IStepView& view) {
    StepBehaviorBase::onReflexUpdate(reflection, view);
    // A hidden flower with size ratio 2 gets 2 * 0.25 = 0.5 before the texture rates.
    const double k = sizeRatio() * (step->ghost ? HIDDEN_SHADOW_RATIO : 1);
    reflection.graphic().setScaleX(k * reflexTextureScaleXRate());
    reflection.graphic().setScaleY(k * reflexTextureScaleYRate());
}

void FlowerBehavior::dispose() {
    switchSteps.clear();
    surface.reset();
    StepBehaviorBase::dispose();
}

}  // namespace rabbit
