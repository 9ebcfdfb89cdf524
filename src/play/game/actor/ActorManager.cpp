/*
 * Owns the actors of a play, steps them pool by pool and keeps their graphics in depth order. An
 * added actor is held, linked to the manager and initialized, during which it registers in a pool
 * and a layer by name. A step executes the ground, player, effect and system pools in that order
 * and updates them only after all four have run. A frame lets the actors place their graphics,
 * sorts both halves of the main layer, then moves pictures between the halves around the rabbit.
 */
#include "game/actor/ActorManager.h"

#include <algorithm>
#include <cxxabi.h>
#include <cstdlib>
#include <typeinfo>

#include "game/IRabbitGameBody.h"
#include "game/actor/Actor.h"
#include "game/actor/player/IPlayer.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/Log.h"

namespace rabbit {

namespace {

// "rabbit::Player" for the messages of misplaced registrations.
std::string qualifiedName(const void* object, const std::type_info& type) {
    if (!object) return "null";
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = (status == 0 && demangled) ? demangled : type.name();
    // The demangled text is allocated with malloc and freed here; when demangling fails, the raw
    // type name is used and freeing null does nothing.
    std::free(demangled);
    return name;
}

std::string classNameOf(const Actor* actor) { return actor ? qualifiedName(actor, typeid(*actor)) : "null"; }

std::shared_ptr<platform::Sprite> newLayer(bool touchable) {
    auto s = std::make_shared<platform::Sprite>();
    s->setTouchable(touchable);
    return s;
}

}  // namespace

ActorManager::ActorManager(std::shared_ptr<platform::DisplayObjectContainer> background,
                           std::shared_ptr<platform::DisplayObjectContainer> foreground, IRabbitGameBody* body)
    : background_(std::move(background)),
      foreground_(std::move(foreground)),
      scene_(body),
      bgLayer_(newLayer(true)),
      shadowLayer_(newLayer(false)),
      mainLayerBackground_(newLayer(false)),
      mainLayerForeground_(newLayer(false)),
      screenLayer_(newLayer(false)),
      waterLayer_(newLayer(false)) {
    if (!background_ || !foreground_)
        throw platform::Error::named("ArgumentError", "[ActorManager] both 2D roots are needed");
    // Later children are drawn on top: in the foreground the cover layer lies over the main half
    // and the screen layer over both.
    background_->addChild(bgLayer_);
    background_->addChild(mainLayerBackground_);
    foreground_->addChild(mainLayerForeground_);
    foreground_->addChild(shadowLayer_);
    foreground_->addChild(screenLayer_);
}

ActorManager::~ActorManager() {
    dispose();
    // Unpooled actors go now, while the layers their graphics may sit in are still alive.
    auto held = std::move(unpooled_);
    unpooled_.clear();
    // An actor that someone else still holds must not point to a manager that is gone.
    for (auto& a : held) a->actors_ = nullptr;
}

IActor& ActorManager::addObject(std::unique_ptr<IActor> actor) {
    if (!actor) throw platform::Error::named("ArgumentError", "[ActorManager] cannot add a null actor");
    // Checked before the release, so a refused object is still owned by `actor` and freed with it.
    auto* raw = dynamic_cast<Actor*>(actor.get());
    if (!raw) {
        const IActor& given = *actor;
        throw platform::Error::named("ArgumentError",
                                     "[ActorManager] " + qualifiedName(actor.get(), typeid(given)) + " is not an Actor");
    }
    actor.release();
    // Creating the shared_ptr is what makes weak_from_this work, which registerActor needs during
    // initialize.
    std::shared_ptr<Actor> held(raw);
    held->actors_ = this;
    // Held here while it initializes; registering in a pool hands it to the pool.
    unpooled_.push_back(held);
    try {
        held->initialize();
    } catch (...) {
        if (!held->pooled_) std::erase(unpooled_, held);
        throw;
    }
    // An actor that registered in no pool stays in this list: it is kept alive, but the pools'
    // steps, draws and scrolls do not reach it.
    if (held->pooled_) std::erase(unpooled_, held);
    return *held;
}

ActorPool* ActorManager::poolNamed(const std::string& name) {
    if (name == PRIO_GROUND) return &groundPool_;
    if (name == PRIO_PLAYER) return &playerPool_;
    if (name == PRIO_EFFECT) return &effectPool_;
    if (name == PRIO_SYSTEM) return &systemPool_;
    return nullptr;
}

platform::Sprite* ActorManager::layerNamed(const std::string& name) {
    if (name == LAYER_BG) return bgLayer_.get();
    // New graphics of the main layer start in the back half; splitAroundRabbit carries them to the
    // front half when they belong there.
    if (name == LAYER_MAIN) return mainLayerBackground_.get();
    if (name == LAYER_COVER) return shadowLayer_.get();
    if (name == LAYER_SCREEN) return screenLayer_.get();
    if (name == LAYER_WATER) return waterLayer_.get();
    return nullptr;
}

void ActorManager::registerActor(Actor& actor, const std::string& pool) {
    ActorPool* p = poolNamed(pool);
    if (!p)
        throw platform::Error::named("ArgumentError",
                                     "無効なプライオリティ" + pool + "に" + classNameOf(&actor) + "を追加しようとしました");
    // The lock fails for an actor no shared_ptr holds, such as one still in its constructor; the
    // second test refuses an actor of another manager.
    std::shared_ptr<Actor> held = actor.weak_from_this().lock();
    if (!held || actor.actors_ != this)
        throw platform::Error::named("ArgumentError",
                                     "[ActorManager] " + classNameOf(&actor) + " must be added before it registers");
    p->addObject(std::move(held));
    // Set only once the pool has accepted the actor, since addObject uses it to decide whether to
    // let go of its own hold.
    actor.pooled_ = true;
}

void ActorManager::registerGraphic(const std::shared_ptr<ActorGraphic>& graphic, const std::string& layer) {
    platform::Sprite* l = layerNamed(layer);
    if (!l)
        throw platform::Error::named("ArgumentError", "無効なレイヤー" + layer + "に" +
                                                          classNameOf(graphic ? graphic->actor() : nullptr) +
                                                          "を追加しようとしました");
    if (!graphic) throw platform::Error::named("ArgumentError", "[ActorManager] cannot register a null graphic");
    l->addChild(graphic);
}

void ActorManager::run() {
    groundPool_.execute();
    playerPool_.execute();
    effectPool_.execute();
    systemPool_.execute();
    update();
}

void ActorManager::update() {
    groundPool_.update();
    playerPool_.update();
    effectPool_.update();
    systemPool_.update();
}

void ActorManager::scroll(double dx, double dy) {
    groundPool_.scroll(dx, dy);
    playerPool_.scroll(dx, dy);
    effectPool_.scroll(dx, dy);
    systemPool_.scroll(dx, dy);
}

void ActorManager::dispose() {
    groundPool_.dispose();
    playerPool_.dispose();
    effectPool_.dispose();
    systemPool_.dispose();
}

// A positive result puts a in front of b, a negative one behind it. Height decides first, but only
// where the ground bounds overlap in y; otherwise the criterion y does, then prio.
int ActorManager::yzSort(platform::DisplayObject& a, platform::DisplayObject& b) {
    auto* ga = dynamic_cast<ActorGraphic*>(&a);
    auto* gb = dynamic_cast<ActorGraphic*>(&b);
    // Pictures that belong to no actor keep their place.
    if (!ga || !gb || !ga->actor() || !gb->actor()) return 0;
    const Actor& A = *ga->actor();
    const Actor& B = *gb->actor();
    Rect ra = A.getXYBounds(), rb = B.getXYBounds();
    // The comparison is strict, so bounds that merely touch do not overlap, nor do two default
    // bounds of no height at the same y.
    if (ra.bottom() > rb.top() && ra.top() < rb.bottom()) {
        // A smaller z is nearer the front: with A's criterion at -80 and B's top at -50, A goes in
        // front even if its y is smaller.
        if (A.getZCriterion() < B.top()) return 1;
        if (B.getZCriterion() < A.top()) return -1;
    }
    double ka = ga->sortCriterion(), kb = gb->sortCriterion();
    if (ka > kb) return 1;
    if (ka < kb) return -1;
    if (A.prio() > B.prio()) return 1;
    if (A.prio() < B.prio()) return -1;
    return 0;
}

void ActorManager::draw() {
    groundPool_.draw();
    playerPool_.draw();
    effectPool_.draw();
    systemPool_.draw();
    mainLayerBackground_->sortChildren(yzSort);
    mainLayerForeground_->sortChildren(yzSort);
    // Needs both halves sorted, because it walks in from their facing ends and stops at the first
    // picture that is already on the right side.
    splitAroundRabbit();
}

void ActorManager::splitAroundRabbit() {
    IPlayer* player = scene_ ? scene_->player() : nullptr;
    auto* rabbit = dynamic_cast<Actor*>(player);
    // Without a rabbit, or once its graphic is disposed, the halves stay as they are.
    if (!rabbit || !rabbit->actorGraphic()) return;
    platform::DisplayObject& r = *rabbit->actorGraphic();

    // Both walks only collect; nothing is put back until they are done, so the second does not
    // meet what the first took out. If c and d leave a back half of a, rabbit, c, d, they are
    // taken as d, c, and inserting each at index 0 makes the front begin with c, d.
    std::vector<std::shared_ptr<platform::DisplayObject>> toFront;  // top-down order
    while (auto g = mainLayerBackground_->getChildAt(-1)) {
        // A tie with the rabbit stays in the back half here, and in the front half below, so equal
        // pictures do not hop between the halves each frame.
        if (g.get() == &r || yzSort(*g, r) <= 0) break;
        toFront.push_back(g);
        mainLayerBackground_->removeChild(g.get());
    }
    std::vector<std::shared_ptr<platform::DisplayObject>> toBack;  // bottom-up order
    while (auto g = mainLayerForeground_->getChildAt(0)) {
        if (g.get() == &r || yzSort(*g, r) >= 0) break;
        toBack.push_back(g);
        mainLayerForeground_->removeChild(g.get());
    }
    // Each group keeps its order: the back's top-most ends highest in the front's bottom run.
    for (auto& g : toFront) mainLayerForeground_->addChildAt(g, 0);
    // Taken from the bottom up and appended in turn, so these keep their order on top of the back
    // half.
    for (auto& g : toBack) mainLayerBackground_->addChild(g);
    // The sort runs every frame: its moves are debug lines.
    if (!toFront.empty()) platform::Log::debug("[ActorManager] BACK -( " + std::to_string(toFront.size()) + " )-> FRONT");
    if (!toBack.empty()) platform::Log::debug("[ActorManager] BACK <-( " + std::to_string(toBack.size()) + " )- FRONT");
}

}  // namespace rabbit
