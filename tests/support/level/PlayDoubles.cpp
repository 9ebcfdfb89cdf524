/*
 * Runs the fake actors' life in a play and swaps the test media in and out. Adding an actor to the
 * manager records its kind, takes ownership, links it back to the manager and then initializes it,
 * which lets a step view add its reflex and item through that same manager. The link also gives
 * actors their scene. Vanished actors stay in the list until a sweep destroys them.
 */
#include "support/level/PlayDoubles.h"

#include <algorithm>

#include "game/level/GoalData.h"
#include "game/level/LevelMedia.h"
#include "game/level/StepData.h"
#include "game/level/behavior/IStepBehavior.h"

namespace testsupport {

template <class Base>
IRabbitGameBody* FakeActorOf<Base>::scene() const {
    return manager ? manager->body : nullptr;
}

template <class Base>
IActor& FakeActorOf<Base>::addObject(std::unique_ptr<IActor> actor) {
    if (!manager) throw std::logic_error("actor added through an actor that is not in a play");
    return manager->addObject(std::move(actor));
}

// The member bodies above are visible only in this source file, so each base a fake is built on
// needs an instantiation here; a new base without one fails to link.
template class FakeActorOf<IActor>;
template class FakeActorOf<ICylinderActor>;
template class FakeActorOf<IStepView>;
template class FakeActorOf<IStepReflex>;
template class FakeActorOf<IItemView>;
template class FakeActorOf<IGoalView>;
template class FakeActorOf<IPlayer>;
template class FakeActorOf<IRectangularActor>;
template class FakeActorOf<IBackgroundWater>;
template class FakeActorOf<ISpotlight>;

std::unique_ptr<IActor> FakeActorFactory::moving(const std::string& kind, double vx, double vy) {
    // std::to_string writes six decimals, so a speed of 1.5 and -2 gives the label
    // "1.500000,-2.000000".
    return std::make_unique<FakeEffect>(kind, std::to_string(vx) + "," + std::to_string(vy));
}

std::unique_ptr<IBackgroundWater> FakeActorFactory::newWater(const std::string& areaId) {
    return std::make_unique<FakeWater>(areaId);
}

std::unique_ptr<ISpotlight> FakeActorFactory::newSpotlight() { return std::make_unique<FakeSpotlight>(); }

std::vector<std::string> FakeGameBody::eventNames() const {
    std::vector<std::string> out;
    for (const auto& e : events) out.push_back(e.type);
    return out;
}

bool FakePlayer::isSafe() const {
    StepData* step = getLandingStep();
    return step && step->isRespawnable();
}

std::int32_t FakePlayer::getRespawnStepUniqueId() const {
    // Gives -1 while no respawn point was recorded, otherwise the id of the latest one.
    return respawnPoints.empty() ? -1 : respawnPoints.back()->uniqueId;
}

FakeStepView::FakeStepView(StepData& step) : step_(&step) {
    kind = "StepView";
    step.bind(*this);
    x_ = step.x;
    y_ = step.y;
    z_ = step.z;
    radius_ = step.radius;
    height_ = step.height;
}

void FakeStepView::initialize() {
    // The behaviour sees the view first without reflex or item, then with the reflex, and the item
    // view comes last; both getters return null until their part is added.
    step_->behavior().onViewInit(*this);
    auto reflex = std::make_unique<FakeStepReflex>();
    reflex_ = reflex.get();
    addObject(std::move(reflex));
    step_->behavior().onReflexInit(*reflex_, *this);
    if (step_->item) {
        auto item = std::make_unique<FakeItemView>(*step_->item);
        item_ = item.get();
        addObject(std::move(item));
    }
}

void FakeStepView::onStepDataChangeState(const std::string& state) {
    // Logged before the behaviour runs, so a change it triggers in turn comes later in the list.
    // The reflex is dereferenced below, so the view must have been initialized.
    stateChanges.push_back(state);
    step_->behavior().onStepChangeState(state, *this, *reflex_);
}

FakeGoalView::FakeGoalView(GoalData& goal) {
    kind = "GoalView";
    goal.bind(*this);
    x_ = goal.x;
    y_ = goal.y;
    z_ = goal.z;
}

IActor& FakeActorManager::addObject(std::unique_ptr<IActor> actor) {
    IActor& ref = *actor;
    auto* common = dynamic_cast<FakeActorCommon*>(actor.get());
    addedKinds.push_back(common ? common->kind : "?");
    // Stored before initialize(), which may add more actors and regrow the vector; ref stays valid
    // because the actor itself does not move. A step with an item gives the kinds StepView,
    // StepReflex, ItemView.
    actors.push_back(std::move(actor));
    if (common) {
        common->manager = this;
        common->initialize();
    }
    return ref;
}

void FakeActorManager::sweep() {
    // Destroys the actors, so raw pointers to vanished ones, such as those from live(), must not
    // be used afterwards.
    std::erase_if(actors, [](const std::unique_ptr<IActor>& a) { return !a->exists(); });
}

std::vector<IActor*> FakeActorManager::live(const std::string& kind) const {
    std::vector<IActor*> out;
    for (const auto& a : actors) {
        auto* c = dynamic_cast<FakeActorCommon*>(a.get());
        if (c && c->kind == kind && a->exists()) out.push_back(a.get());
    }
    return out;
}

std::size_t FakeActorManager::added(const std::string& kind) const {
    return static_cast<std::size_t>(std::count(addedKinds.begin(), addedKinds.end(), kind));
}

std::optional<nlohmann::json> FakeLevelMedia::getJSON(const std::string& name) {
    auto it = json.find(name);
    if (it == json.end()) return std::nullopt;
    return it->second;
}

std::shared_ptr<IPicture> FakeLevelMedia::getClip(const std::string& name) {
    clips.push_back(name);
    return std::make_shared<FakePicture>(name);
}

std::shared_ptr<IPicture> FakeLevelMedia::getImage(const std::string& name, int frame) {
    images.push_back(name + "#" + std::to_string(frame));
    auto p = std::make_shared<FakePicture>(name);
    p->gotoFrame(frame);
    return p;
}

ScopedLevelMedia::ScopedLevelMedia() : media_(std::make_shared<FakeLevelMedia>()) {
    previous_ = LevelMedia::set(media_);
}

ScopedLevelMedia::~ScopedLevelMedia() { LevelMedia::set(previous_); }

}  // namespace testsupport
