// GamePlay: one stage play run by hand: a game node, the two roots, a RabbitGameBody built from a
// level map, touches in world coordinates, fixed steps, and every game event the body sends, in
// order. The rabbit is the game's own unless the options give another.
#pragma once

#include <any>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/GameEvent.h"
#include "game/RabbitGameBody.h"
#include "game/actor/PlainPlayActorFactory.h"
#include "stage/GameNode.h"
#include "support/level/PlayStatePrinters.h"

namespace platform {
class Sprite;
}

namespace rabbit {
class Player;
}

namespace testsupport {

// The plain actors of a play, recording what was asked of them: the effects made (with their
// arguments) and the dips, drops and ice of the water surface.
class RecordingPlayFactory : public rabbit::PlainPlayActorFactory {
public:
    struct Shape {
        double x, y, width, height;
    };
    struct WaterRecord {
        std::vector<Shape> dips, drops;
        std::vector<std::string> ice;
    };

    std::unique_ptr<rabbit::IActor> newWaterImpact() override;
    std::unique_ptr<rabbit::IActor> newShockWave(double scale = 1) override;
    void splashParticles(rabbit::ICylinderActor& actor, int count, double minSpeed, double maxSpeed, double minRise,
                         double maxRise) override;
    void circleSmoke(rabbit::IActor& actor, double radius, int count) override;
    std::unique_ptr<rabbit::IBackgroundWater> newWater(const std::string& areaId) override;
    std::unique_ptr<rabbit::IActor> newJumpSmoke() override;
    std::unique_ptr<rabbit::IActor> newSmoke(double vx, double vy) override;
    std::unique_ptr<rabbit::IActor> newStarParticle(double vx, double vy) override;
    std::unique_ptr<rabbit::IActor> newWarpParticle(double vx, double vy) override;
    std::unique_ptr<rabbit::IActor> newReelCommonEffect(const std::string& label) override;
    std::unique_ptr<rabbit::ISpotlight> newSpotlight() override;
    std::unique_ptr<rabbit::IActor> newFlashLight(double scale) override;
    std::unique_ptr<rabbit::IActor> newRadialLight() override;
    std::unique_ptr<rabbit::IActor> newCrossLight() override;
    std::unique_ptr<rabbit::IActor> newPollenParticle(rabbit::IActor& parent, double offsetX, double offsetY) override;
    std::unique_ptr<rabbit::IActor> newBalloonSmoke(double vx, double vy) override;

    // A light of the darkness: at a point (no target) or following a target at an offset.
    struct Light {
        const rabbit::IActor* target;
        double x, y, scaleX, scaleY, fadeIn;
    };

    // "JumpSmoke", "ShockWave 0.7", "Smoke -7,0", "WaterImpact", "splash 20 0,1.5 6,14",
    // "ReelCommonEffect sleep1", "FlashLight 20", "RadialLight", "CrossLight", "PollenParticle",
    // "BalloonSmoke 10,0", ... in the order they were made.
    std::vector<std::string> made;
    // How many of the made effects begin with that text.
    int count(const std::string& prefix) const;
    std::shared_ptr<WaterRecord> water = std::make_shared<WaterRecord>();
    std::shared_ptr<std::vector<Light>> lights = std::make_shared<std::vector<Light>>();
    std::string waterArea;
};

class GamePlay {
public:
    struct Sent {
        std::string type;
        std::any data;
    };

    // Without a factory in the options the play records into `factory`.
    explicit GamePlay(const nlohmann::json& map, const rabbit::GameProgressSaveData* record = nullptr,
                      rabbit::RabbitGameBody::Options options = {}, const rabbit::TimeZone& zone = rabbit::TimeZone::NOON,
                      const std::string& area = "AREA1");
    ~GamePlay();

    rabbit::RabbitGameBody& body() { return *body_; }
    // The game's rabbit (throws when the options made another).
    rabbit::Player& rabbit() const;

    // Fixed steps of the body.
    void step(int n = 1);
    // Steps until the condition holds (checked after each step) or the limit is reached; returns
    // the steps taken, or -1 when the limit was reached first.
    int stepUntil(const std::function<bool()>& done, int limit);
    // The first touch goes down, moves, goes up; points are world coordinates.
    void press(double x, double y);
    void moveTo(double x, double y);
    void release();
    // Touches at the rabbit's feet, pulls by (dx, dy) on the screen over a few steps, lets go,
    // and runs the step of the release.
    void aimAndRelease(double dx, double dy);
    // When the rabbit stands and the body is "neutral": aims at the next step ahead (the first
    // step beyond the rabbit, nearest first; past the goal line when none is left) with the pull
    // whose predicted landing lies nearest its centre, and lets go. Returns whether it jumped.
    bool jumpToNextStep();
    // Plays from where it stands: jumps whenever the rabbit stands, steps otherwise, until
    // "clear" arrives or the step limit is reached; returns the steps taken (-1 at the limit).
    int playToClear(int limit);

    // Names of the events sent so far, in order.
    std::vector<std::string> eventNames() const;
    // Events of that name, in order.
    std::vector<const Sent*> eventsNamed(const std::string& type) const;
    // The payloads of the events of kind E, in order.
    template <rabbit::GameEvent::Kind E>
    std::vector<E> eventsOf() const {
        std::vector<E> out;
        for (const Sent* e : eventsNamed(E::NAME)) out.push_back(rabbit::GameEvent::payloadOf<E>(e->type, e->data));
        return out;
    }

    std::shared_ptr<RecordingPlayFactory> factory = std::make_shared<RecordingPlayFactory>();
    std::shared_ptr<platform::Sprite> background;
    std::shared_ptr<platform::Sprite> foreground;
    rabbit::GameNode node;
    std::vector<Sent> events;
    // Fixed steps run so far.
    int stepsRun = 0;

private:
    std::unique_ptr<rabbit::RabbitGameBody> body_;
    double touchX_ = 0, touchY_ = 0;
};

}  // namespace testsupport
