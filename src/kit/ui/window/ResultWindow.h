// ResultWindow: the window of a cleared stage: the clear time against the target time, the three
// stars (those this play newly earned land one after another with a stomp and sparks), and next,
// retry (for a stage cleared before) and share. It reports next and retry as its own events and
// never closes itself: it stays until the stage screen leaves.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "data/GameNodeRecordData.h"
#include "platform/runtime/CancelToken.h"
#include "platform/runtime/Promise.h"
#include "ui/window/UIWindow.h"

namespace rabbit {

class GameNode;
class SceneHost;
class UserData;

class ResultWindow : public UIWindow {
public:
    static constexpr const char* STAR_CLEAR = "starCleard";
    static constexpr const char* STAR_BEAT_TIME = "starBeatTime";
    static constexpr const char* STAR_NO_MISS = "starNomiss";
    static constexpr const char* SE_GET_STAR = "SE_GET_STAR";
    static constexpr const char* EFFECT_STARSTOMP = "EFFECT_STARSTOMP";
    static constexpr const char* EFFECT_CROSSLIGHT = "EFFECT_CROSSLIGHT";

    // The layout drops this far in DROP_SECONDS; the star sequence begins STARS_BEGIN after the
    // drop did, each new star takes STAR_SECONDS, and the buttons wake BUTTONS_WAIT after them.
    static constexpr double RESULT_DROP_SECONDS = 1;
    static constexpr double STARS_BEGIN = 0.5;
    static constexpr double STAR_SECONDS = 0.3;
    static constexpr double BUTTONS_WAIT = 0.2;
    static constexpr double SHARE_GROW_SECONDS = 0.3;
    // The final centre lies this far below the screen's centre.
    static constexpr double CENTRE_BELOW = 50;
    static constexpr double STAR_START_SCALE = 2.5;
    static constexpr double STOMP_SCALE = 1.6;
    static constexpr int SPARKS = 8;
    static constexpr double SPARK_INTERVAL = 0.02;
    static constexpr double SPARK_SPREAD = 80;

    // How a star shows: earned before (visible at once), not earned (hidden) or earned now.
    enum class Star { Stored, Hidden, Animated };

    // `result` is this play's clear (time in seconds, misses); the stored record of the node is
    // taken now, before the stage screen merges the clear into it.
    ResultWindow(SceneHost& scene, std::shared_ptr<const GameNode> node, UserData& userdata,
                 GameNodeRecordData result);
    ~ResultWindow() override;

    // The drop-in with the record text and the star sequence (replaces the base drop-in).
    void show() override;
    void dispose() override;

    // The stars' decisions, in the order clear, time, no miss (known once shown).
    const std::array<Star, 3>& stars() const { return stars_; }
    const GameNodeRecordData& record() const { return record_; }
    // The whole star sequence, playing on the tween clock.
    const platform::Tween& sequence() const { return sequence_; }

    // The layout's "buttonRetry" (none with the first layout) and "buttonNext".
    std::shared_ptr<SpriteButton> btn_retry;
    std::shared_ptr<SpriteButton> btn_next;
    std::shared_ptr<SpriteButton> btn_share;

    // The share notice to the server; the player's notice call unless a test replaces it.
    std::function<platform::Promise<nlohmann::json>()> postedNotify;

private:
    void share();
    platform::Tween starTween(platform::DisplayObject& star);
    void land(platform::DisplayObject& star);
    void stomp(double x, double y);
    void spark(double x, double y);

    SceneHost& scene_;
    std::shared_ptr<const GameNode> node_;
    UserData& userdata_;
    GameNodeRecordData result_;
    GameNodeRecordData record_;
    std::array<Star, 3> stars_{Star::Hidden, Star::Hidden, Star::Hidden};
    platform::Tween sequence_;
    platform::Lifetime lifetime_;
};

}  // namespace rabbit
