/*
 * Runs one stage play: it builds the level, the rabbit, the water and the lights from a node and
 * map data, or restores them from a save record, and writes such a record back. Each main() call
 * delivers held events, reads the touch input, updates the level and the actors, then runs
 * action(), whose handler is picked by state_. Handlers use count_ as their timeline, which
 * changeState() sets back to 0, and rerun() enters another state within the same step. Camera
 * movement goes through scroll(), which shifts level, actors and queued dips together. Cut scenes
 * take their step from targetStep_. Once dispose() has ended lifetime_, the guarded entry points
 * return without effect.
 */
#include "game/RabbitGameBody.h"

#include <cmath>
#include <initializer_list>

#include "data/GoodsKind.h"
#include "data/UserData.h"
#include "game/GameEvent.h"
#include "data/GameProgressSaveData.h"
#include "game/TimeWatcher.h"
#include "game/actor/ActorManager.h"
#include "game/actor/IBackgroundWater.h"
#include "game/actor/IItemView.h"
#include "game/actor/ISpotlight.h"
#include "game/actor/PlainPlayActorFactory.h"
#include "game/actor/player/IPlayer.h"
#include "game/actor/player/Player.h"
#include "game/level/GoalData.h"
#include "game/level/Level.h"
#include "game/level/LevelMedia.h"
#include "game/level/LevelMetadata.h"
#include "game/level/StepData.h"
#include "game/level/behavior/IStepBehavior.h"
#include "input/TouchInput.h"
#include "platform/display/Sprite.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/EventLoop.h"
#include "platform/runtime/Log.h"
#include "platform/tween/Tween.h"
#include "stage/GameNode.h"
#include "utils/MathEx.h"

namespace rabbit {

namespace {

// These ids are both the valid item ids of a save record and the keys of spentItems_, so a new
// item has to be added here to be counted, traced and resumed.
constexpr const char* SPENT_ITEM_KEYS[] = {"skim", "skate", "pestle", "cloud", "balloon"};

// An unset id is valid, because a record may be saved while the rabbit holds no item.
bool isItemId(const std::optional<std::string>& id) {
    if (!id) return true;
    for (const char* k : SPENT_ITEM_KEYS) {
        if (*id == k) return true;
    }
    return false;
}

// The spent counts as the trace lists them, by goods id.
std::string spentItemsText(const nlohmann::json& items) {
    std::string out;
    for (const char* k : SPENT_ITEM_KEYS) {
        // The kind is used without a null check, so each id in SPENT_ITEM_KEYS must also be known
        // to GoodsKind. A count absent from the object is printed as 0.
        const GoodsKind* kind = GoodsKind::itemTypeToGoodsKind(k);
        out += (out.empty() ? "" : ", ") + kind->toString() + ":" + items.value(k, nlohmann::json(0)).dump();
    }
    return out;
}

}  // namespace

// Stops at the first broken field and puts its reason into why, which may be null. The constructor
// relies on these checks when it copies numbers and JSON from the record, and starts a new play on
// false.
bool RabbitGameBody::isResumable(const GameProgressSaveData& r, std::string* why) {
    auto fail = [why](const std::string& reason) {
        if (why) *why = reason;
        return false;
    };
    const std::string state = r.state.value_or("");
    if (state != GameProgressSaveData::STATE_NEUTRAL && state != GameProgressSaveData::STATE_MISS &&
        state != GameProgressSaveData::STATE_MISS_BY_EATEN && state != GameProgressSaveData::STATE_GOAL) {
        return fail("state \"" + state + "\" is not one a play resumes from");
    }
    // NaN needs the isfinite test, since NaN < 0 is false and would slip through the second
    // comparison.
    if (!std::isfinite(r.time) || r.time < 0) return fail("time is not a play time");
    if (r.strokes < 0) return fail("strokes below 0");
    if (r.life < 0 || r.missCount < 0) return fail("life or missCount below 0");
    if (r.respawnStepUniqueId < -1) return fail("respawnStepUniqueId below -1");
    if (!std::isfinite(r.playerCoord_x) || !std::isfinite(r.playerCoord_y)) return fail("playerCoord is not a position");
    // An unset respawn offset reads back as 0; one that is not a finite number is broken.
    for (double v : {r.respawnPoint_x, r.respawnPoint_y}) {
        // NaN passes here; only an infinite offset is refused.
        if (!std::isnan(v) && !std::isfinite(v)) return fail("respawnPoint is not a position");
    }
    // Null is accepted for this and the next two JSON fields; the constructor then keeps its own
    // level status and starts an empty game log.
    if (!r.currentLevelStatus.is_null() && !r.currentLevelStatus.is_object()) return fail("currentLevelStatus is not an object");
    if (!r.gameLogArray.is_null() && !r.gameLogArray.is_array()) return fail("gameLogArray is not an array");
    if (!r.stepStatusData.is_null() && !r.stepStatusData.is_object()) return fail("stepStatusData is not an object");
    if (r.stepStatusData.is_object()) {
        for (const auto& [key, value] : r.stepStatusData.items()) {
            if (!value.is_object()) return fail("stepStatusData member " + key + " is not an object");
        }
    }
    if (!isItemId(r.usingItem) || !isItemId(r.tempSpentItem) || !isItemId(r.respawnStatus_item) ||
        !isItemId(r.respawnStatus_tempSpentItem)) {
        return fail("an item is none of the five");
    }
    if (r.spentItems) {
        for (const auto& [key, count] : *r.spentItems) {
            if (count < 0) return fail("spentItems " + key + " below 0");
        }
    }
    return true;
}

// The order of construction matters: input and actor manager first, then the level, then the
// rabbit, which needs both, and last the water and lights, which read the level's metadata and
// follow the rabbit. A record that fails isResumable() is dropped at the start, so the later tests
// of record all see a new play.
RabbitGameBody::RabbitGameBody(std::shared_ptr<platform::Sprite> background, std::shared_ptr<platform::Sprite> foreground,
                               const GameNode& node, const nlohmann::json& mapData, const GameProgressSaveData* record,
                               Options options)
    : background_(std::move(background)),
      foreground_(std::move(foreground)),
      node_(&node),
      factory_(options.factory ? std::move(options.factory) : std::make_shared<PlainPlayActorFactory>()),
      timeZone_(&node.timeZone),
      areaId_(node.areaId) {
    if (!background_ || !foreground_) throw platform::Error("RabbitGameBody: a play needs both roots");
    if (record) {
        std::string why;
        if (!isResumable(*record, &why)) {
            platform::Log::warning("[RabbitGameBody] the suspended play is not resumed (" + why + "); a new play starts");
            record = nullptr;
        }
    }
    // Without a maker in the options the rabbit is a Player. Either maker receives null for a new
    // play, including one whose record was refused.
    const PlayerMaker makePlayer = options.makePlayer ? std::move(options.makePlayer) : [](const GameProgressSaveData* r) {
        return std::unique_ptr<Actor>(std::make_unique<Player>(r));
    };

    input_ = std::make_unique<TouchInput>(background_);
    actors_ = std::make_unique<ActorManager>(background_, foreground_, this);
    background_->setTouchGroup(true);
    state_ = GameBodyState::Enter;

    if (record) {
        time_ = record->time;
        strokes_ = record->strokes;
        cancelable_ = record->cancelable;
        if (record->currentLevelStatus.is_object()) currentLevelStatus_ = record->currentLevelStatus;
        // A play saved before its first jump has 0 strokes, so its clock goes on waiting for that
        // jump; with 1 or more strokes the clock runs again from the first step.
        firstJump_ = strokes_ != 0;
        // The reset comes first so that all five keys exist even when the record lists fewer; an
        // item missing there stays at 0.
        resetSpentItems();
        if (record->spentItems) {
            for (const auto& [key, n] : *record->spentItems) spentItems_[key] = n;
        }
    } else {
        resetSpentItems();
    }

    level_ = std::make_unique<Level>(*this);
    level_->generateSequence(mapData, node, record);

    if (record && record->state != GameProgressSaveData::STATE_NEUTRAL) {
        // The rabbit's saved spot comes to where the begin step lay.
        level_->scroll(record->playerCoord_x, record->playerCoord_y);
        // Level and actors are shifted directly and not through scroll(), whose limits for the
        // begin step and the goal could shorten the vertical part. The rabbit is not among the
        // actors yet, so this does not move it.
        actors_->scroll(record->playerCoord_x, record->playerCoord_y);
    }

    auto rabbit = makePlayer(record);
    // The plain pointers are taken before ownership moves to the actor manager, which holds the
    // rabbit from then on.
    playerActor_ = rabbit.get();
    player_ = dynamic_cast<IPlayer*>(rabbit.get());
    if (!player_) throw platform::Error("RabbitGameBody: the rabbit is no player");
    actors_->addObject(std::move(rabbit));

    if (record) {
        gameLog_ = record->gameLogArray.is_array() ? GameLog::parseArray(record->gameLogArray) : GameLog();
        // Set after the rabbit is made, because restoring it can run action() and leave another
        // state or count behind. A resumed play thus skips Enter and begins in Neutral.
        state_ = GameBodyState::Neutral;
        count_ = 0;
    }

    addCommonActors();

    // Events sent during construction were queued, as listeners can only be attached once the body
    // exists. They are posted to the event loop; without a loop they wait for the next main() or
    // the next event sent.
    holdingEvents_ = false;
    if (!pendingEvents_.empty()) {
        if (auto* loop = platform::EventLoop::currentOrNull()) {
            loop->post([this] { deliverPendingEvents(); }, lifetime_.token());
        }
    }
}

RabbitGameBody::~RabbitGameBody() { dispose(); }

// Needs the finished level and rabbit. The actor manager owns what is added here, while water_ and
// spotlight_ only point at it; in a level without darkness spotlight_ is not set, which turns the
// addSpotlight calls into no-ops.
void RabbitGameBody::addCommonActors() {
    LevelMedia::get().playMusic(BGM_GAME);
    auto water = factory_->newWater(areaId_);
    water_ = water.get();
    actors_->addObject(std::move(water));
    const LevelMetadata& meta = level_->getMetadata();
    if (meta.darkness) {
        auto light = factory_->newSpotlight();
        spotlight_ = light.get();
        actors_->addObject(std::move(light));
        if (StepData* begin = level_->getBeginStep()) spotlight_->addLight(begin->px, begin->py, 3, 0);
        if (GoalData* goal = level_->getGoal()) spotlight_->addLight(goal->x, goal->py - 800, 3, 0);
        // The rabbit's own light is an oval, 0.3 wide and 0.3 * 1.5 = 0.45 high, centred 80 above
        // its position.
        spotlight_->addLightOnActor(*player_, 0, -80, 0.3, 0.3 * 1.5, 0);
    }
    if (meta.fallingSnow) actors_->addObject(factory_->newFallingSnow());
}

IActorManager& RabbitGameBody::actors() { return *actors_; }

// Handlers do their one-time work when count_ is 0, so changing to the state that already runs
// starts that work again.
void RabbitGameBody::changeState(GameBodyState state) {
    state_ = state;
    count_ = 0;
    platform::Log::debug(std::string("RabbitGameBody - changeState: ") + gameBodyStateName(state));
}

void RabbitGameBody::deliverGameEvent(const std::string& type, std::any data) {
    if (lifetime_.ended()) return;
    // A non-empty queue also catches new events: if A and B wait and C is sent, C is appended and
    // all three go out as A, B, C. Only with an empty queue does an event go straight to the
    // listeners.
    if (holdingEvents_ || !pendingEvents_.empty()) {
        // Keep the order: what came while building goes first.
        pendingEvents_.emplace_back(type, std::move(data));
        if (holdingEvents_) return;
        deliverPendingEvents();
        return;
    }
    dispatchEventWith(type, std::move(data));
}

void RabbitGameBody::deliverPendingEvents() {
    while (!pendingEvents_.empty() && !lifetime_.ended()) {
        // The event leaves the queue before it is dispatched. A listener that sends another event
        // drains the rest from inside the call, and this loop then finds the queue empty instead
        // of delivering twice. The lifetime is tested each round because a listener may dispose
        // the play.
        auto [type, data] = std::move(pendingEvents_.front());
        pendingEvents_.erase(pendingEvents_.begin());
        dispatchEventWith(type, std::move(data));
    }
}

// --- Steps and frames ---

void RabbitGameBody::main() {
    if (lifetime_.ended()) return;
    deliverPendingEvents();
    // Input is read first so that level, actors and state handler all see the same touch, and
    // action() comes last so that the camera follows positions already updated in this step.
    input_->update();
    TimeWatcher::start("level_update");
    level_->update();
    TimeWatcher::end("level_update");
    TimeWatcher::start("actors_run");
    actors_->run();
    TimeWatcher::end("actors_run");
    TimeWatcher::start("action");
    action();
    TimeWatcher::end("action");
}

void RabbitGameBody::draw() {
    if (lifetime_.ended()) return;
    actors_->draw();
    if (water_) water_->drawSurface(*actors_->waterLayer());
}

// The handler runs before the clock, so the step in which the first jump starts is already timed.
// The clock stands still before that jump, in Clear and FlowerSpawn, and while life is below 1; it
// keeps running through the warp and item scenes.
void RabbitGameBody::action() {
    if (lifetime_.ended()) return;
    runHandler();
    if (state_ != GameBodyState::Clear && state_ != GameBodyState::FlowerSpawn && firstJump_ && player_->life() >= 1) {
        time_ += STEP_SECONDS;
    }
    // Queued dips are released after the handler, so their positions include this step's scroll.
    waveRequestQueue_.step(WAVE_MAX, [this](const WaveRequest& r) {
        if (water_) water_->addDip(r.x, r.y, r.width, r.height);
    });
}

// Runs the new state's handler at once, so no step is lost in between. Two states must not hand
// over to each other under the same condition, or this recurses without end: Neutral leaves for
// standby or scrolling only while the touch is down, and scrolling returns only when it is up.
void RabbitGameBody::rerun(GameBodyState state) {
    changeState(state);
    runHandler();
}

void RabbitGameBody::runHandler() {
    switch (state_) {
        case GameBodyState::Neutral: return actNeutral();
        case GameBodyState::GrappleStandby: return actStandby();
        case GameBodyState::Grapple:
            syncPlayerMove();
            smoothFollowCamera();
            return;
        case GameBodyState::Jump: return actJump();
        case GameBodyState::Userscroll: return actUserscroll();
        case GameBodyState::FlowerSpawn: return actFlowerSpawn();
        case GameBodyState::Warp: return actWarp();
        case GameBodyState::ApplyItem: return actApplyItem();
        case GameBodyState::ApplyItemFromMenu: return actApplyItemFromMenu();
        case GameBodyState::Clear: return actClear();
        case GameBodyState::Enter: return actEnter();
        case GameBodyState::Wakeup: return actWakeup();
    }
    // A value outside the enum must not freeze the play.
    platform::Log::warning(std::string("[RabbitGameBody] unknown state ") + gameBodyStateName(state_) +
                           ", back to neutral");
    rerun(GameBodyState::Neutral);
}

void RabbitGameBody::actNeutral() {
    // Only a press with a short history starts something. One held for longer than PREINPUT_FRAME,
    // for example through a cut scene, leaves the camera following the rabbit.
    if (input_->down() && input_->getHistoryLength() <= PREINPUT_FRAME) {
        if (player_->slept()) return rerun(GameBodyState::Wakeup);
        // Height counts towards negative z, and half of the top is the middle of the body: with z
        // 0 and height 100 the top is -100 and the touch is measured from y - 50.
        const double top = player_->z() - player_->height();
        const auto& head = input_->head();
        if (MathEx::distance(head.x, head.y, player_->x(), player_->y() + top / 2) < GRAPPLE_STANDBY_RANGE) {
            return rerun(GameBodyState::GrappleStandby);
        }
        return rerun(GameBodyState::Userscroll);
    }
    syncPlayerMove();
    smoothFollowCamera();
}

void RabbitGameBody::actStandby() {
    // A rabbit that falls asleep goes back through Neutral, which wakes it within the same step if
    // the press is still recent.
    if (!input_->down() || player_->slept()) return rerun(GameBodyState::Neutral);
    syncPlayerMove();
    smoothFollowCamera();
}

void RabbitGameBody::actJump() {
    // Each entry into Jump counts one stroke. Setting firstJump_ here is what starts the play's
    // clock in action().
    if (count_ == 0) {
        ++strokes_;
        firstJump_ = true;
        cancelable_ = false;
    }
    ++count_;
    // There is no syncPlayerMove() in a jump, so the camera trails the rabbit with its eased speed
    // instead of moving rigidly with it.
    smoothFollowCamera();
}

void RabbitGameBody::actUserscroll() {
    if (input_->down()) {
        // The speed is cleared so that the camera picks up from a standstill after the touch ends.
        autoScrollSpeed_ = 0;
        const auto prev = input_->history(1);
        const auto now = input_->history(0);
        // The world moves with the finger: from x 100 to x 110 the scroll is -10, which shifts the
        // contents by +10.
        scroll(prev.x - now.x, prev.y - now.y);
        return;
    }
    // After release the state lasts until the rabbit is back above GOAL_MAX_Y. Until then the
    // camera eases towards it, and a new touch can go on scrolling.
    if (player_->y() < GOAL_MAX_Y) return rerun(GameBodyState::Neutral);
    smoothFollowCamera();
}

// The timeline is: lock the level at 0, pan to the step from 20 to 109, let it appear at 50,
// return to the rabbit from 110 on. The level lock set at the start is released only at the end.
void RabbitGameBody::actFlowerSpawn() {
    StepData* step = targetStep_;
    if (count_ == 0) {
        level_->lock = true;
        send(GameEvent::CutsceneIn{});
    }
    // Each step covers a twelfth of the remaining way to x 0, y 820, so the pan slows down as it
    // arrives: an x of 120 scrolls by 10, the next 110 by about 9.
    if (step && count_ >= 20 && count_ < 110) scroll(step->x / 12, (step->y - 180 - 640) / 12);
    if (step && count_ == 50) step->spawn();
    if (count_ == 110) autoScrollSpeed_ = MAX_SCROLL_SPEED;
    if (count_ >= 110) {
        // The speed starts the way back at its maximum, and smoothFollowCamera() lowers it only
        // when an eighth of the remaining distance is less. A lower speed therefore means the
        // camera has nearly reached the rabbit, and the scene ends.
        if (autoScrollSpeed_ < MAX_SCROLL_SPEED) {
            level_->lock = false;
            send(GameEvent::CutsceneOut{});
            return rerun(GameBodyState::Neutral);
        }
        smoothFollowCamera();
    }
    ++count_;
}

void RabbitGameBody::actWarp() {
    StepData* pair = targetStep_;
    if (count_ == 0) send(GameEvent::CutsceneIn{});
    // The level keeps running for the first 40 steps and is locked only when the rabbit is moved.
    if (count_ == 40) {
        level_->lock = true;
        if (pair) {
            player_->setX(pair->x);
            player_->setY(pair->y);
        }
        player_->setZ(-1100);
        player_->hide();
    }
    if (count_ >= 40) smoothFollowCamera();
    // z grows downwards, so the fall is over once z has reached the top of the partner step, but
    // not before step 80. Without a partner the count alone decides. The scene ends by putting the
    // rabbit into Landing, not by a change of state here.
    if (count_ >= 80 && (!pair || player_->z() >= pair->top())) {
        player_->normalizePosition();
        player_->changePlayerState(PlayerState::Landing);
        level_->lock = false;
        send(GameEvent::CutsceneOut{});
    }
    ++count_;
}

void RabbitGameBody::addEffectAt(std::unique_ptr<IActor> effect, double x, double y, double z) {
    effect->setX(x);
    effect->setY(y);
    effect->setZ(z);
    actors_->addObject(std::move(effect));
}

void RabbitGameBody::itemTakenLights() {
    const double x = player_->x(), y = player_->y();
    addEffectAt(factory_->newRadialLight(), x, y - 50);
    addEffectAt(factory_->newFlashLight(70), x, y - 50);
    addEffectAt(factory_->newCrossLight(), x, y - 50);
    for (int i = 0; i < ITEM_POLLEN; ++i) {
        // Directions over a turn and a half of 256ths, as the burst was tuned.
        const double r = MathEx::rand(0, 200);
        const double d = MathEx::rand(0, 360);
        // Dividing the vertical part by 1.5 flattens the burst: a speed of 150 straight down
        // becomes 100.
        addEffectAt(factory_->newPollenParticle(*player_, MathEx::vx(d, r), MathEx::vy(d, r) / 1.5), x, y,
                    -100 * MathEx::random());
    }
}

// Must be the last call of an item handler, so that the handler sees count_ 0 exactly once. The
// scene ends on the call that finds count_ at ITEM_CUT_LENGTH, and the unlock here pairs with the
// lock both handlers set at 0.
void RabbitGameBody::itemCutCount() {
    if (count_ < ITEM_CUT_LENGTH) {
        ++count_;
        return;
    }
    level_->lock = false;
    send(GameEvent::CutsceneOut{});
    rerun(GameBodyState::Neutral);
}

// Flies the step's item picture to the rabbit and hands the item over when it arrives. The
// hand-over is the take function, run either directly, when there is no picture, or as the
// flight's completion.
void RabbitGameBody::actApplyItem() {
    smoothFollowCamera();
    if (count_ == 0) {
        cancelable_ = false;
        level_->lock = true;
        autoScrollSpeed_ = MAX_SCROLL_SPEED;
        StepData* step = targetStep_;
        // The id is copied now and captured by value, so the rabbit receives this item even if the
        // step's own item changes during the flight.
        const std::string itemId = step && step->item ? *step->item : std::string();
        IItemView* view = step ? step->itemView() : nullptr;
        auto take = [this, step, itemId] {
            // The flight can complete after the play was disposed, when rabbit and actors must not
            // be used any more.
            if (lifetime_.ended()) return;
            if (!itemId.empty()) player_->purchaseItem(itemId, false);
            itemTakenLights();
            if (IItemView* v = step ? step->itemView() : nullptr) v->changeItemState(IItemView::STATE_HIDDEN);
        };
        if (!view) {
            // No picture to fly: the rabbit takes the item at once.
            take();
        } else {
            view->changeItemState(IItemView::STATE_APPLYING);
            addEffectAt(factory_->newFlashLight(20), view->x(), view->y() - 150);
            view->graphic().setScaleX(1);
            view->graphic().setScaleY(1);
            // The properties read the view through its step each time: a view gone mid-flight
            // is never touched.
            auto viewOf = [step] { return step->itemView(); };
            auto prop = [viewOf](double (*get)(IItemView&), void (*set)(IItemView&, double)) {
                return platform::TweenProperty{[viewOf, get] {
                                                   IItemView* v = viewOf();
                                                   return v ? get(*v) : 0.0;
                                               },
                                               [viewOf, set](double value) {
                                                   if (IItemView* v = viewOf()) set(*v, value);
                                               }};
            };
            auto x = prop([](IItemView& v) { return v.x(); }, [](IItemView& v, double value) { v.setX(value); });
            auto y = prop([](IItemView& v) { return v.y(); }, [](IItemView& v, double value) { v.setY(value); });
            auto z = prop([](IItemView& v) { return v.z(); }, [](IItemView& v, double value) { v.setZ(value); });
            auto scale = prop([](IItemView& v) { return v.graphic().scaleX(); },
                              [](IItemView& v, double value) {
                                  v.graphic().setScaleX(value);
                                  v.graphic().setScaleY(value);
                              });
            // The rabbit's position is read once, when the flight is built, so the picture heads
            // for that spot. The easing starts slowly and is fastest on arrival.
            platform::Tween flight = platform::Tween::seconds(ITEM_FLIGHT_SECONDS, platform::Easing::quintIn)
                                         .to(x, player_->x())
                                         .to(y, player_->y())
                                         .to(z, player_->z() - ITEM_FLIGHT_RISE)
                                         .to(scale, ITEM_FLIGHT_SCALE)
                                         .onComplete(take);
            flight.owner(lifetime_.token());
            itemFlight_ = flight;
            if (platform::TweenClock* clock = platform::TweenClock::currentOrNull()) {
                flight.play(*clock);
            } else {
                // Without a tween clock nothing would advance the flight, so it is finished on the
                // spot and the item is taken in this same step.
                flight.playManual();
                flight.finish();
            }
        }
        send(GameEvent::CutsceneIn{});
    }
    // Frames slower than the fixed steps can leave the flight short of the rabbit when the scene
    // ends: it lands then, so the item is never taken outside its scene.
    if (count_ >= ITEM_CUT_LENGTH && itemFlight_.isActive()) itemFlight_.finish();
    itemCutCount();
}

void RabbitGameBody::actApplyItemFromMenu() {
    smoothFollowCamera();
    if (count_ == 0) {
        cancelable_ = false;
        level_->lock = true;
        addEffectAt(factory_->newFlashLight(20), player_->x(), player_->y() - 150);
        // The item comes from purchasingItem_, which applyItemFromMenuCut() sets before the state
        // changes. It is taken in the first step, without a flight, and the true marks it as
        // coming from the menu.
        player_->purchaseItem(purchasingItem_, true);
        itemTakenLights();
        send(GameEvent::CutsceneIn{});
    }
    if (count_ == ITEM_TUTORIAL_COUNT) send(GameEvent::ItemTutorial{player_->item().value_or("")});
    itemCutCount();
}

// Clear has no way out in this handler: count_ only rises, so the goal event, the jingle and the
// clear event each happen once. From CLEAR_CAMERA_STOP_COUNT on the camera stays where it is.
void RabbitGameBody::actClear() {
    if (count_ == 0) {
        send(GameEvent::Goal{});
        GoalData* goal = level_->getGoal();
        if (goal && goal->isVisible()) goal->playEffect(player_->x());
    }
    if (count_ == CLEAR_JINGLE_COUNT) LevelMedia::get().playMusic(BGM_JINGLE_STAGE_CLEAR);
    if (count_ == CLEAR_EVENT_COUNT) send(GameEvent::Clear{});
    if (count_ < CLEAR_CAMERA_STOP_COUNT) {
        syncPlayerMove();
        smoothFollowCamera();
    }
    ++count_;
}

void RabbitGameBody::actEnter() {
    if (count_ == PLAYER_ENTER_NUM_FRAMES) {
        player_->changePlayerState(PlayerState::Stand);
        // The state changes before the event goes out, so listeners of GameStart already find the
        // play in Neutral. If a listener switches the state, the handler run afterwards is the one
        // for that new state.
        changeState(GameBodyState::Neutral);
        send(GameEvent::GameStart{});
        return runHandler();
    }
    ++count_;
}

void RabbitGameBody::actWakeup() {
    if (count_ == 0) player_->changePlayerState(PlayerState::Wakeup);
    StepData* step = player_->getLandingStep();
    if (step) {
        // Getting up takes 16 steps longer on a step that makes dizzy, 132 instead of 116.
        const int length = step->behavior().dizzily() ? 132 : 116;
        if (count_ == length) {
            player_->changePlayerState(PlayerState::Stand);
            return rerun(GameBodyState::Neutral);
        }
    }
    ++count_;
    syncPlayerMove();
    smoothFollowCamera();
}

// --- Camera ---

void RabbitGameBody::syncPlayerMove() { scroll(player_->x() - player_->preX(), player_->y() - player_->preY()); }

// Moves the camera towards the rabbit at an eighth of their distance per step. Speeding up is
// limited to 1 per step and to MAX_SCROLL_SPEED, slowing down is immediate: at distance 80 the
// wanted speed is 10, and a resting camera starts with 1, then 2, then 3.
void RabbitGameBody::smoothFollowCamera() {
    const double px = player_->x();
    const double py = player_->y();
    const double d = MathEx::distance(CAMERA_X, CAMERA_Y, px, py);
    const double s = d / 8;
    if (s > autoScrollSpeed_) {
        autoScrollSpeed_ = std::min(autoScrollSpeed_ + 1, MAX_SCROLL_SPEED);
    } else {
        autoScrollSpeed_ = s;
    }
    autoScrollAngle_ = MathEx::angle(CAMERA_X, CAMERA_Y, px, py);
    scroll(MathEx::vx(autoScrollAngle_, autoScrollSpeed_), MathEx::vy(autoScrollAngle_, autoScrollSpeed_));
}

// Limits only the vertical movement. If the begin step lies 30 below BEGIN_STEP_MIN_Y, a dy of 50
// is cut to 30; if the goal lies 20 above GOAL_MAX_Y, a dy of -50 becomes -20. The goal is tested
// last, so its limit wins over that of the begin step.
void RabbitGameBody::scroll(double dx, double dy) {
    if (lifetime_.ended()) return;
    if (StepData* begin = level_->getBeginStep(); begin && begin->y - dy < BEGIN_STEP_MIN_Y) dy = begin->y - BEGIN_STEP_MIN_Y;
    if (GoalData* goal = level_->getGoal(); goal && goal->y - dy > GOAL_MAX_Y) dy = goal->y - GOAL_MAX_Y;
    if (dx == 0 && dy == 0) return;
    // All three must shift by the same amount, or actors and waiting dips would drift away from
    // the steps.
    level_->scroll(dx, dy);
    actors_->scroll(dx, dy);
    waveRequestQueue_.scroll(dx, dy);
}

// --- Called by the rabbit and the steps ---

void RabbitGameBody::respawn() {
    // Starting at the maximum spares the camera the build-up of 1 per step on its way back to the
    // rabbit.
    autoScrollSpeed_ = MAX_SCROLL_SPEED;
    changeState(GameBodyState::Neutral);
}

void RabbitGameBody::miss() {
    // Scrolling shifts the rabbit's own coordinates, so the log stores the absolute place in the
    // level.
    const Point p = level_->getAbsoluteCoord({player_->x(), player_->y()});
    gameLog_.miss(p.x, p.y);
    send(GameEvent::Miss{player_});
}

void RabbitGameBody::freeze() {
    LevelMedia::get().playSound(SE_ITEM_FREEZE);
    // The ice has a lock of its own, apart from the lock of the cut scenes, so the end of one does
    // not release the other.
    level_->lockByIce = true;
    if (water_) water_->freeze();
}

void RabbitGameBody::defreeze() {
    LevelMedia::get().playSound(SE_ITEM_DEFREEZE);
    level_->lockByIce = false;
    if (water_) water_->defreeze();
}

void RabbitGameBody::addWaterDrop(double x, double y, double width, double height) {
    if (water_) water_->addDrop(x, y, width, height);
}

void RabbitGameBody::addWaterDip(double x, double y, double width, double height, bool prior) {
    waveRequestQueue_.add(WaveRequest{x, y, width, height, WaveRequest::DEFAULT_LIFE}, prior);
}

void RabbitGameBody::addSpotlight(double x, double y, double scale, double fadeInSeconds) {
    if (spotlight_) spotlight_->addLight(x, y, scale, fadeInSeconds);
}

void RabbitGameBody::addSpotlightOn(IActor& target, double offsetX, double offsetY, double scaleX, double scaleY,
                                    double fadeInSeconds) {
    if (spotlight_) spotlight_->addLightOnActor(target, offsetX, offsetY, scaleX, scaleY, fadeInSeconds);
}

void RabbitGameBody::flowerSpawnCut(StepData& step) {
    // The step is kept as a plain pointer and must outlive the scene. The flower, warp and item
    // scenes share this one field, so the latest call decides the target.
    targetStep_ = &step;
    changeState(GameBodyState::FlowerSpawn);
}

void RabbitGameBody::warpCut(StepData& partner) {
    targetStep_ = &partner;
    changeState(GameBodyState::Warp);
}

void RabbitGameBody::applyItemCut(StepData& step) {
    // A second start would put count_ back to 0 and make the rabbit take the item again.
    if (state_ == GameBodyState::ApplyItem) return;
    targetStep_ = &step;
    changeState(GameBodyState::ApplyItem);
}

// An unknown id throws before anything is logged or changed. The use is logged here, while the
// item itself is given in the first step of the new state.
void RabbitGameBody::applyItemFromMenuCut(const std::string& itemId) {
    const GoodsKind* kind = GoodsKind::itemTypeToGoodsKind(itemId);
    if (!kind) throw platform::Error("RabbitGameBody.applyItemFromMenuCut: no item " + itemId);
    const Point p = level_->getAbsoluteCoord({player_->x(), player_->y()});
    gameLog_.useItem(p.x, p.y, kind->toString());
    purchasingItem_ = itemId;
    changeState(GameBodyState::ApplyItemFromMenu);
}

void RabbitGameBody::revive() { player_->setLife(3); }

// --- Items and counters ---

nlohmann::json& RabbitGameBody::getSpentItems() {
    // The test avoids building the text when it would not be logged. The returned object is the
    // live counter, so changes made by the caller count.
    if (platform::Log::enabled(platform::Log::Level::Debug)) {
        platform::Log::debug("getSpentItems[" + spentItemsText(spentItems_));
    }
    return spentItems_;
}

void RabbitGameBody::resetSpentItems() {
    spentItems_ = nlohmann::json::object();
    // The zeros are needed, because spendUsedItem() raises only counters that already exist.
    for (const char* k : SPENT_ITEM_KEYS) spentItems_[k] = 0;
}

void RabbitGameBody::spendUsedItem(const std::string& itemId) {
    if (spentItems_.contains(itemId)) spentItems_[itemId] = spentItems_[itemId].get<std::int64_t>() + 1;
    platform::Log::debug("spendUsedItem[" + spentItemsText(spentItems_));
}

// Rounds to hundredths for reading, 12.3456 to 12.35; the save record stores the unrounded time_,
// so resuming loses nothing.
double RabbitGameBody::time() const { return std::round(time_ * 100) / 100; }

double RabbitGameBody::targetTime() const { return level_ ? level_->targetTime() : 0; }

int RabbitGameBody::missCount() const { return player_ ? player_->missCount() : 0; }

// The state text is stored unchecked, and only the four states accepted by isResumable() let the
// play be resumed later.
void RabbitGameBody::saveGameProgressTo(UserData& userData, const std::string& state) {
    platform::Log::debug("[RabbitGameBody] saveGameProgressTo");
    GameProgressSaveData r;
    r.nodeId = node_->nodeId;
    r.playId = userData.playId();
    r.assetRevesions = nlohmann::json::object();
    r.state = state;
    std::map<std::string, std::int32_t> spent;
    for (const auto& [key, n] : spentItems_.items()) spent[key] = n.get<std::int32_t>();
    r.spentItems = std::move(spent);
    r.time = time_;
    r.strokes = strokes_;
    r.cancelable = cancelable_;
    r.currentLevelStatus = currentLevelStatus_;
    r.gameLogArray = gameLog_.outputArray();
    r.life = player_->life();
    r.missCount = player_->missCount();
    r.respawnStepUniqueId = player_->getRespawnStepUniqueId();
    // Without a respawn point the record keeps its default offsets.
    if (auto point = player_->getRespawnPoint()) {
        r.respawnPoint_x = point->x;
        r.respawnPoint_y = point->y;
    }
    const PlayerRespawnStatus& status = player_->respawnStatus();
    r.respawnStatus_item = status.item;
    r.respawnStatus_tempSpentItem = status.tempSpentItem;
    r.respawnStatus_itemUsedFromMenu = status.itemUsedFromMenu;
    r.usingItem = player_->item();
    r.tempSpentItem = player_->getTempSpentItem();
    r.itemPurchasedFromMenu = player_->isItemFromMenu();
    // The absolute place does not depend on the current scroll; the constructor scrolls by it when
    // a play resumes from a state other than neutral.
    const Point coord = level_->getAbsoluteCoord({player_->x(), player_->y()});
    r.playerCoord_x = coord.x;
    r.playerCoord_y = coord.y;
    r.frame = level_->getFrame();
    r.stepStatusData = nlohmann::json::object();
    // Step data is filed under the step's unique id, and each entry has to be a JSON object, or
    // isResumable() refuses the whole record.
    for (StepData* step : level_->getAllSteps()) r.setStepStatus(step->behavior().getDataOnSave(), step->uniqueId);
    if (platform::Log::enabled(platform::Log::Level::Debug)) platform::Log::debug(r.toString());
    // The write call takes no record itself, so the record has to be handed over first. It is
    // moved, which is why the trace comes before.
    userData.setGameProgress(std::move(r));
    userData.writeGameProgressSaveData();
}

void RabbitGameBody::dispose() {
    if (lifetime_.ended()) return;
    // The lifetime ends before anything is torn down, so events, scrolls and steps triggered by
    // the teardown return at once, as does a second dispose(), such as the one from the
    // destructor.
    lifetime_.end();
    pendingEvents_.clear();
    if (level_) level_->dispose();
    if (actors_) actors_->dispose();
    if (input_) input_->dispose();
    for (const auto& root : {background_, foreground_}) {
        if (!root) continue;
        while (root->numChildren() > 0) root->removeChildAt(0, true);
    }
    background_.reset();
    foreground_.reset();
}

}  // namespace rabbit
