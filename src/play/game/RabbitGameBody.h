// RabbitGameBody: one play of one stage. It owns the play field's touch input, the level, the
// actor manager, the rabbit and the water; it routes touches (aim, drag, wake), moves the camera,
// runs the entry and the cut scenes, counts strokes and play time, feeds the water its dips, and
// tells the stage screen what happens through game events.
#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "data/GameLog.h"
#include "game/IRabbitGameBody.h"
#include "game/WaveRequestQueue.h"
#include "platform/runtime/CancelToken.h"
#include "platform/runtime/EventDispatcher.h"
#include "platform/tween/Tween.h"

namespace platform {
class Sprite;
}

namespace rabbit {

class Actor;
class ActorManager;
class GameNode;
class GameProgressSaveData;
class IBackgroundWater;
class ISpotlight;
class UserData;

class RabbitGameBody : public platform::EventDispatcher, public IRabbitGameBody {
public:
    // A fresh touch that begins closer than this to the rabbit's middle starts aiming.
    static constexpr double GRAPPLE_STANDBY_RANGE = 240;
    // The camera's top speed per step.
    static constexpr double MAX_SCROLL_SPEED = 50;
    // A touch counts as fresh while it has been down for at most this many steps.
    static constexpr std::size_t PREINPUT_FRAME = 8;
    // Where the camera puts the rabbit (1280 - 320).
    static constexpr double CAMERA_X = 0;
    static constexpr double CAMERA_Y = 960;
    // The begin step is never shown above this y, the goal line never below that one.
    static constexpr double BEGIN_STEP_MIN_Y = 920;
    static constexpr double GOAL_MAX_Y = 1280;
    // Water dips handed to the water per step.
    static constexpr std::size_t WAVE_MAX = 2;
    // One fixed step, in milliseconds and seconds; the screen runs at most this many in a frame.
    static constexpr double STEP_MS = 1000.0 / 60;
    static constexpr double STEP_SECONDS = 1.0 / 60;
    static constexpr int MAX_STEPS_PER_FRAME = 60;
    // Steps of the entry run: three times the 31 frames of the four-legged run.
    static constexpr int PLAYER_ENTER_NUM_FRAMES = 93;
    // The clear sequence: the jingle, the camera stopping and the "clear" event, in steps.
    static constexpr int CLEAR_JINGLE_COUNT = 80;
    static constexpr int CLEAR_CAMERA_STOP_COUNT = 200;
    static constexpr int CLEAR_EVENT_COUNT = 280;
    // The item cut scenes: their length, the step of the tutorial event, the item's flight to the
    // rabbit (seconds; it lands 70 above the rabbit at a fifth of its size) and the pollen.
    static constexpr int ITEM_CUT_LENGTH = 80;
    static constexpr int ITEM_TUTORIAL_COUNT = 79;
    static constexpr double ITEM_FLIGHT_SECONDS = 0.5;
    static constexpr double ITEM_FLIGHT_RISE = 70;
    static constexpr double ITEM_FLIGHT_SCALE = 0.2;
    static constexpr int ITEM_POLLEN = 30;

    static constexpr const char* BGM_GAME = "BGM_GAME";
    static constexpr const char* BGM_JINGLE_STAGE_CLEAR = "BGM_JINGLE_STAGE_CLEAR";
    static constexpr const char* SE_ITEM_FREEZE = "SE_ITEM_FREEZE";
    static constexpr const char* SE_ITEM_DEFREEZE = "SE_ITEM_DEFREEZE";

    // Makes the rabbit, given the record it resumes from (or none); it must be an Actor that is
    // also an IPlayer.
    using PlayerMaker = std::function<std::unique_ptr<Actor>(const GameProgressSaveData* record)>;
    struct Options {
        // The play's views and effects; none gives the plain ones (no pictures).
        std::shared_ptr<IPlayActorFactory> factory;
        // None gives the game's rabbit.
        PlayerMaker makePlayer;
    };

    // A new play, or the resumption of `record` when it can be resumed (isResumable): a record
    // that cannot is traced and the play starts new. The node must outlive the body. Events sent
    // while the body is being built reach the listeners on a later turn (or at the first step,
    // whichever comes first), once the screen has had the chance to listen.
    RabbitGameBody(std::shared_ptr<platform::Sprite> background, std::shared_ptr<platform::Sprite> foreground,
                   const GameNode& node, const nlohmann::json& mapData, const GameProgressSaveData* record = nullptr,
                   Options options = {});
    ~RabbitGameBody() override;

    // Whether a play can resume from the record: a state of "neutral", "miss", "missByEaten" or
    // "goal", finite numbers in range, the objects and arrays of the right kind, known items.
    // Otherwise `why` says what is wrong.
    static bool isResumable(const GameProgressSaveData& record, std::string* why = nullptr);

    // IRabbitGameBody.
    IActorManager& actors() override;
    IPlayActorFactory& actorFactory() override { return *factory_; }
    Level* level() const override { return level_.get(); }
    IPlayer* player() const override { return player_; }
    const TimeZone& timeZone() const override { return *timeZone_; }
    GameBodyState state() const override { return state_; }
    void changeState(GameBodyState state) override;
    nlohmann::json& currentLevelStatus() override { return currentLevelStatus_; }
    void applyItemCut(StepData& step) override;
    void addSpotlightOn(IActor& target, double offsetX, double offsetY, double scaleX = 1, double scaleY = 1,
                        double fadeInSeconds = 0) override;
    void warpCut(StepData& partner) override;
    void flowerSpawnCut(StepData& step) override;
    TouchInput& input() override { return *input_; }
    const std::string& areaId() const override { return areaId_; }
    void action() override;
    void respawn() override;
    void miss() override;
    void freeze() override;
    void defreeze() override;
    void addWaterDrop(double x, double y, double width, double height) override;
    void addWaterDip(double x, double y, double width, double height, bool prior = false) override;
    void addSpotlight(double x, double y, double scale = 1, double fadeInSeconds = 0) override;
    void spendUsedItem(const std::string& itemId) override;

    // One fixed step: touch input, level, actors, state machine.
    void main();
    // One frame: the actors draw (depth sort, split around the rabbit), then the water surface.
    void draw();
    // Builds the suspended-play record of this moment with that state and has the user data
    // write it at once.
    void saveGameProgressTo(UserData& userData, const std::string& state);
    // The live counts of menu items used, one per item id ("skim", "skate", "pestle", "cloud",
    // "balloon").
    nlohmann::json& getSpentItems();
    // A new counts object with the five counts at 0; whoever holds the old one keeps it.
    void resetSpentItems();
    // The player chose an item in the item window: logged, and its cut scene.
    void applyItemFromMenuCut(const std::string& itemId);
    // A continue was bought after the last life.
    void revive();
    // The screen is left: level, actors and input are let go; nothing runs afterwards.
    void dispose();
    // Moves the camera: every world position decreases by (dx, dy); dy is held so that the begin
    // step stays at or below y 920 and the goal line at or above y 1280 (the goal's limit wins).
    void scroll(double dx, double dy);
    // Listens to the game events of kind E; the id removes the listener.
    template <GameEvent::Kind E>
    ListenerId on(std::function<void(const E&)> listener) {
        return addEventListener(E::NAME, [listener = std::move(listener)](platform::Event& event) {
            listener(GameEvent::payloadOf<E>(event));
        });
    }
    // Delivers the events held back while the body was being built (done by itself on a later
    // turn or at the first step).
    void deliverPendingEvents();

    ActorManager& actorManager() { return *actors_; }
    int strokes() const { return strokes_; }
    bool cancelable() const { return cancelable_; }
    // The play time in seconds, rounded to 1/100 s.
    double time() const;
    double targetTime() const;
    int missCount() const;
    const GameLog& getGameLog() const { return gameLog_; }
    GameLog& getGameLog() { return gameLog_; }
    int count() const { return count_; }
    double autoScrollSpeed() const { return autoScrollSpeed_; }
    double autoScrollAngle() const { return autoScrollAngle_; }
    const WaveRequestQueue& waveRequests() const { return waveRequestQueue_; }
    IBackgroundWater* water() const { return water_; }
    ISpotlight* spotlight() const { return spotlight_; }
    bool firstJump() const { return firstJump_; }
    const std::string& purchasingItem() const { return purchasingItem_; }

protected:
    void deliverGameEvent(const std::string& type, std::any payload) override;

private:
    // Runs the handler of the current state; a handler that switches calls rerun().
    void runHandler();
    void rerun(GameBodyState state);
    void syncPlayerMove();
    void smoothFollowCamera();
    void actNeutral();
    void actStandby();
    void actJump();
    void actUserscroll();
    void actFlowerSpawn();
    void actWarp();
    void actApplyItem();
    void actApplyItemFromMenu();
    // The end of an item cut scene's step: the counter advances, or at 80 the level is unlocked,
    // "cutscene_out" sent and the body back in "neutral".
    void itemCutCount();
    // The lights and pollen of an item taken, around the rabbit.
    void itemTakenLights();
    void addEffectAt(std::unique_ptr<IActor> effect, double x, double y, double z = 0);
    void actClear();
    void actEnter();
    void actWakeup();
    void addCommonActors();

    std::shared_ptr<platform::Sprite> background_;
    std::shared_ptr<platform::Sprite> foreground_;
    const GameNode* node_;
    std::shared_ptr<IPlayActorFactory> factory_;
    std::unique_ptr<TouchInput> input_;
    std::unique_ptr<ActorManager> actors_;
    std::unique_ptr<Level> level_;
    Actor* playerActor_ = nullptr;
    IPlayer* player_ = nullptr;
    GameLog gameLog_;
    int strokes_ = 0;
    double time_ = 0;
    bool firstJump_ = false;
    bool cancelable_ = true;
    const TimeZone* timeZone_;
    std::string areaId_;
    IBackgroundWater* water_ = nullptr;
    ISpotlight* spotlight_ = nullptr;
    GameBodyState state_ = GameBodyState::Enter;
    double autoScrollAngle_ = 0;
    double autoScrollSpeed_ = 0;
    int count_ = 0;
    StepData* targetStep_ = nullptr;
    std::string purchasingItem_;
    nlohmann::json spentItems_;
    WaveRequestQueue waveRequestQueue_;
    nlohmann::json currentLevelStatus_ = nlohmann::json::object();
    // Events sent while the body is being built wait here for a later turn; disposing the body
    // ends its lifetime, so that turn finds nothing to do.
    bool holdingEvents_ = true;
    std::vector<std::pair<std::string, std::any>> pendingEvents_;
    // Ends with dispose: the body is disposed once it has ended.
    platform::Lifetime lifetime_;
    // The step item's flight, under the body's token: disposing the body stops it before it lands.
    platform::Tween itemFlight_;
};

}  // namespace rabbit
