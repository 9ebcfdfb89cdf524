/*
 * Shows the result of a cleared stage: the window drops in, newly earned stars land one after
 * another, and then the buttons come alive. The constructor compares nothing yet; it keeps the
 * finished play's result and the stored record, and show() derives the three stars from the two.
 * The tweens work on raw pointers and are owned by the window's lifetime, which must end before
 * the objects go. Sharing runs through the scene instead, so it can outlast the window.
 */
#include "ui/window/ResultWindow.h"

#include <cmath>

#include "ComponentID.h"
#include "assets/AssetProvider.h"
#include "assets/GameAssets.h"
#include "data/UserData.h"
#include "utils/ValueConversion.h"
#include "display/CustomBlendMode.h"
#include "locales/Locales.h"
#include "media/SoundPlayer.h"
#include "net/ResultCode.h"
#include "platform/display/Image.h"
#include "platform/display/TextField.h"
#include "platform/native/Browser.h"
#include "ui/window/SceneHost.h"
#include "stage/GameNode.h"
#include "twitter/TwitterShareUtils.h"
#include "ui/controll/SpriteButton.h"
#include "ui/design/DesignedSprite.h"
#include "ui/utils/DisplayProperty.h"
#include "ui/window/WindowEvent.h"
#include "utils/MathEx.h"
#include "utils/centering.h"
#include "utils/timeToString.h"

namespace rabbit {

namespace {

const GameNodeRecordData& storedRecord(const UserData& userdata, const GameNode& node, GameNodeRecordData& fallback) {
    if (auto r = userdata.getRecordAs<GameNodeRecordData>(node.nodeId)) fallback = *r;
    return fallback;
}

// A stage without a stored record yields a default-made one.
GameNodeRecordData recordOf(const UserData& userdata, const GameNode& node) {
    GameNodeRecordData r;
    return storedRecord(userdata, node, r);
}

// Fractions of a second are dropped, as in the time shown: 60.9 seconds still meets a target of
// 60.
bool withinTarget(double seconds, const GameNode& node) { return std::floor(seconds) <= node.targetTime; }

// A star already in the record stands there from the start, even if this play missed it; only one
// won for the first time is animated.
ResultWindow::Star decide(bool stored, bool now) {
    if (stored) return ResultWindow::Star::Stored;
    return now ? ResultWindow::Star::Animated : ResultWindow::Star::Hidden;
}

// Without the game group the effects still run, with the placeholder texture.
std::shared_ptr<platform::Image> gameImage(const std::string& name) {
    std::shared_ptr<AssetProvider> game = GameAssets::assets;
    return game ? game->getImage(name) : std::make_shared<platform::Image>(AssetProvider::placeholder());
}

}  // namespace

// The component depends on the stored record: a stage cleared before gets the layout with a retry
// button, and only then is that button looked up. The base class reads `node` before node_ takes
// it over by move, so later initializers must use node_.
ResultWindow::ResultWindow(SceneHost& scene, std::shared_ptr<const GameNode> node, UserData& userdata,
                           GameNodeRecordData result)
    : UIWindow(recordOf(userdata, *node).clear ? ComponentID::G_RESULT_WITH_RETRY : ComponentID::G_RESULT),
      scene_(scene),
      node_(std::move(node)),
      userdata_(userdata),
      result_(result),
      record_(recordOf(userdata, *node_)) {
    btn_next = layout->button("buttonNext");
    btn_share = layout->button("buttonShare");
    if (record_.clear) btn_retry = layout->button("buttonRetry");
    btn_next->addEventListener(platform::DisplayEvents::TRIGGERED, [this](platform::Event&) { dispatchEventWith(WindowEvent::NEXT); });
    if (btn_retry)
        btn_retry->addEventListener(platform::DisplayEvents::TRIGGERED,
                                    [this](platform::Event&) { dispatchEventWith(WindowEvent::RETRY); });
    btn_share->addEventListener(platform::DisplayEvents::TRIGGERED, [this](platform::Event&) { share(); });
    postedNotify = [this] { return userdata_.sns_posted_notify(); };
}

// Also ends the lifetime for a window destroyed without dispose(). After a dispose() this is the
// second call.
ResultWindow::~ResultWindow() { lifetime_.end(); }

void ResultWindow::show() {
    const double finalY = FRAME_HEIGHT / 2 + CENTRE_BELOW - layout->height() / 2;
    // Placed exactly one frame height above its final position; the drop below moves it by that
    // same height, so the two must stay equal.
    layout->setPosition(FRAME_CENTRE_X - layout->width() / 2, finalY - FRAME_HEIGHT);
    layout->setVisible(true);

    auto record = getTextField("textRecord");
    record->setText(Locales::text("result_record", timeToString(std::floor(result_.time)), timeToString(node_->targetTime)));
    centering(*record);

    // Clear, target time and no miss, in the order of the star names below. Reaching this window
    // counts as clearing the stage, so the first star is never hidden.
    stars_ = {decide(record_.clear, true), decide(withinTarget(record_.time, *node_), withinTarget(result_.time, *node_)),
              decide(record_.miss == 0, result_.miss == 0)};

    // Next and retry stay disabled until the stars are done, and share starts at scale 0 and grows
    // in last.
    if (btn_retry) btn_retry->setEnabled(false);
    btn_next->setEnabled(false);
    btn_share->setScale(0);

    tween = platform::Tween::seconds(RESULT_DROP_SECONDS, platform::Easing::elasticOut);
    tween.by(DisplayProperty::y(layout.get()), FRAME_HEIGHT).owner(lifetime()).play();

    std::vector<platform::Tween> steps{platform::Tween::wait(STARS_BEGIN)};
    const char* names[] = {STAR_CLEAR, STAR_BEAT_TIME, STAR_NO_MISS};
    // Only animated stars add a step, so with none to animate the buttons follow after just the
    // two waits.
    for (int i = 0; i < 3; ++i) {
        auto star = layout->part(names[i]);
        star->setVisible(stars_[i] == Star::Stored);
        if (stars_[i] == Star::Animated) steps.push_back(starTween(*star));
    }
    steps.push_back(platform::Tween::wait(BUTTONS_WAIT));
    steps.push_back(platform::Tween::call([this] {
        if (btn_retry) btn_retry->setEnabled(true);
        btn_next->setEnabled(true);
    }));
    steps.push_back(platform::Tween::seconds(SHARE_GROW_SECONDS, platform::Easing::backOut).to(DisplayProperty::scale(btn_share.get()), 1));
    sequence_ = platform::Tween::series(std::move(steps));
    sequence_.owner(lifetime()).play();
}

platform::Tween ResultWindow::starTween(platform::DisplayObject& star) {
    auto* s = &star;
    return platform::Tween::series(
        {platform::Tween::call([s] {
             s->setScale(STAR_START_SCALE);
             s->setAlpha(0);
             s->setVisible(true);
         }),
         platform::Tween::seconds(STAR_SECONDS, platform::Easing::cubicIn).to(DisplayProperty::alpha(s), 1).to(DisplayProperty::scale(s), 1),
         platform::Tween::call([this, s] { land(*s); })});
}

// The star's place is copied once, because the sparks appear over time. The first comes at once
// and each further one after an interval, so the shower lasts SPARKS - 1 intervals.
void ResultWindow::land(platform::DisplayObject& star) {
    const double x = star.x(), y = star.y();
    stomp(x, y);
    if (std::shared_ptr<AssetProvider> game = GameAssets::assets) SoundPlayer::play(*game, SE_GET_STAR);
    std::vector<platform::Tween> sparks;
    for (int i = 0; i < SPARKS; ++i) {
        if (i > 0) sparks.push_back(platform::Tween::wait(SPARK_INTERVAL));
        sparks.push_back(platform::Tween::call([this, x, y] { spark(x, y); }));
    }
    platform::Tween::series(std::move(sparks)).owner(lifetime()).play();
}

void ResultWindow::stomp(double x, double y) {
    auto image = gameImage(EFFECT_STARSTOMP);
    image->setPosition(x, y);
    image->setBlendMode(CustomBlendMode::CUSTOM_ADD);
    layout->addChild(image);
    auto* i = image.get();
    // The raw pointer stays valid because the layout holds the image until the tween's end removes
    // it; being owned by the lifetime, the tween does not run on after the window.
    platform::Tween::seconds(STAR_SECONDS, platform::Easing::quadOut)
        .to(DisplayProperty::scale(i), STOMP_SCALE)
        .to(DisplayProperty::alpha(i), 0)
        .onComplete([i] { i->removeFromParent(true); })
        .owner(lifetime())
        .play();
}

void ResultWindow::spark(double x, double y) {
    auto image = gameImage(EFFECT_CROSSLIGHT);
    image->alignPivot();
    image->setPosition(x + MathEx::rand(-SPARK_SPREAD, SPARK_SPREAD), y + MathEx::rand(-SPARK_SPREAD, SPARK_SPREAD));
    image->setRotation(MathEx::PI / 4);
    image->setAlpha(0);
    image->setScale(0);
    image->setBlendMode(CustomBlendMode::CUSTOM_ADD);
    layout->addChild(image);
    auto* i = image.get();
    // Flares up in 0.1 seconds to a random size from 3 to 9, shrinks to nothing in 0.8 and then
    // removes itself.
    platform::Tween::series({platform::Tween::seconds(0.1, platform::Easing::quartIn)
                                 .to(DisplayProperty::scale(i), MathEx::rand(3, 9))
                                 .to(DisplayProperty::alpha(i), 1),
                             platform::Tween::seconds(0.8, platform::Easing::expoOut).to(DisplayProperty::scale(i), 0),
                             platform::Tween::call([i] { i->removeFromParent(true); })})
        .owner(lifetime())
        .play();
}

void ResultWindow::share() {
    // Everything the callbacks need is copied out, so that they never reach through `this`, which
    // may be gone when the answer arrives. The scene is held by plain pointer and must outlive the
    // request.
    auto node = node_;
    GameNodeRecordData result = result_;
    SceneHost* scene = &scene_;
    // The post link opens only for a notice the server took (code 0); another code shows the
    // server's message, a failed request the connection failure with its code. The window stays.
    // The chain is the scene's (its lock must end); a window gone meanwhile opens nothing.
    platform::CancelToken window = lifetime_.token();
    auto action = scene->connect(postedNotify())
                      .then([scene, node, result, window](const nlohmann::json& answer) -> platform::Promise<void> {
                          if (window.isCancelled()) return platform::Promise<void>::resolved();
                          const nlohmann::json* code = ValueConversion::member(answer, "result_code");
                          // An answer without a result code is treated like a refusal and ends in
                          // the message dialog.
                          if (code && ValueConversion::toInt32(code) == ResultCode::OK) {
                              platform::Browser::instance().openURL(TwitterShareUtils::stageClearPostURL(*node, result));
                              return platform::Promise<void>::resolved();
                          }
                          const nlohmann::json* message = ValueConversion::member(answer, "result_message");
                          // A missing message, or one that is not a string, shows as an empty
                          // text.
                          return scene->showConfirmSmall(message && message->is_string() ? message->get<std::string>() : "", false);
                      })
                      .otherwise([scene, window](const platform::Error& e) -> platform::Promise<void> {
                          // A cancelled request is no connection failure, so it ends without a
                          // dialog.
                          if (window.isCancelled() || platform::CancelToken::isCancellation(e)) return platform::Promise<void>::resolved();
                          return scene->showConfirmSmall(Locales::text("connect_failure", e.code()), false);
                      });
    scene->exclusiveCommand(action).done();
}

void ResultWindow::dispose() {
    // Ended before the base class disposes of the layout, so that no tween touches its parts
    // afterwards and a pending share sees its token cancelled.
    lifetime_.end();
    UIWindow::dispose();
}

}  // namespace rabbit
