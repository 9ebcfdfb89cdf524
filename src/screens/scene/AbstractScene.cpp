/*
 * Carries what the screens share: their containers and frame hook, the screen lock, server calls,
 * windows, transitions and the handover to the next scene. Listeners, timers and tweens are tied
 * to the scene's lifetime token, which dispose() ends before it takes the containers away. The
 * dialog methods build a window and pass it to showUIWindow, which turns the closing tap into a
 * promise. Live and retired scenes sit in one record of the application context; changeScene and
 * launch move the old scene there to be freed on a later turn.
 */
#include "scene/AbstractScene.h"

#include <pugixml.hpp>

#include <algorithm>
#include <stdexcept>

#include "ComponentID.h"
#include "assets/AssetProvider.h"
#include "assets/SystemAssets.h"
#include "core/AppInfo.h"
#include "core/ApplicationContext.h"
#include "core/MasterViewport.h"
#include "core/Terminal.h"
#include "utils/ValueConversion.h"
#include "locales/Locales.h"
#include "platform/display/Image.h"
#include "platform/display/Quad.h"
#include "platform/display/Stage.h"
#include "platform/display/Texture.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/MemoryTrim.h"
#include "scene/ConfirmPopup.h"
#include "scene/ProgressIndicator.h"
#include "scene/TransitionHole.h"
#include "scene/VersionUpAlertWindow.h"
#include "ui/UIEffect.h"
#include "ui/controll/ImageButton.h"
#include "ui/utils/DisplayProperty.h"
#include "ui/utils/playSystemSound.h"
#include "ui/window/ButtonType.h"
#include "ui/window/Dimmer.h"
#include "ui/window/PopupWindow.h"
#include "ui/window/WindowEvent.h"
#include "utils/generateEmbedTextTexture.h"
#include "utils/typeName.h"

namespace rabbit {

namespace {
// The run's scenes, kept by the application context.
struct Scenes {
    std::unique_ptr<AbstractScene> live;
    // Scenes that have left, freed on a later turn.
    std::vector<std::unique_ptr<AbstractScene>> retired;
    // Set while a freeing turn is queued, so that several scenes retired in one turn share it.
    bool freeingPosted = false;
    // Points the screens reached since the run last took them.
    std::vector<std::string> points;
};
Scenes& scenes() { return ApplicationContext::current().state<Scenes>(); }

void addTo(const std::shared_ptr<platform::Sprite>& layer, const std::shared_ptr<platform::Sprite>& child) {
    // Fails at construction, where the cause is plain, and not later at some drawing call.
    if (!layer) throw std::logic_error("[AbstractScene] a scene needs the layer tree");
    layer->addChild(child);
}

platform::TweenProperty holeSize(const std::shared_ptr<TransitionHole>& h) {
    return platform::TweenProperty::of(h, [](TransitionHole& t) { return t.size(); },
                                       [](TransitionHole& t, double v) { t.setSize(v); });
}

// Decides in showConfirmSmall between the designed window and the popup drawn by code.
bool designLoaded() {
    return SystemAssets::assets && SystemAssets::assets->getXML(SystemAssets::DESIGN_UI) != nullptr;
}

// The ranges include both ends: 820 and 822 terminate, 823 does not.
bool isTerminating(int code) { return code == 20 || code == 100 || (code >= 820 && code <= 822); }
bool isVersionUp(int code) { return code >= 800 && code <= 802; }

// A dialog of that kind with the text as its contents, wrapped inside the dialog's frame. A
// message too tall for the room above the buttons is set again in smaller type (down to
// ALERT_TEXT_MIN_SIZE), and what is still too tall then is shrunk by the window to fit.
std::shared_ptr<PopupWindow> textPopup(const std::string& windowType, std::optional<std::string> title, const std::string& text,
                                       bool backable, bool multiline, bool htmlText) {
    // Created without contents, because its contents box must be known before the text can be
    // wrapped to it.
    auto window = std::make_shared<PopupWindow>(windowType, std::move(title), nullptr, backable);
    const platform::Rectangle& box = window->contentsBox();
    const double width = std::min(AbstractScene::ALERT_TEXT_WIDTH, box.width - EmbedText::PADDING);
    double size = AbstractScene::ALERT_TEXT_SIZE;
    std::shared_ptr<platform::Texture> picture = generateEmbedTextTexture(text, true, width, 0xFFFFFF, size, multiline, htmlText);
    while (picture->height() > box.height && size > AbstractScene::ALERT_TEXT_MIN_SIZE) {
        // The max() makes the last try use exactly the minimum, which then ends the loop. From 30
        // with a minimum of 20 the sizes would be 30, 25.5, about 21.7 and 20.
        size = std::max(AbstractScene::ALERT_TEXT_MIN_SIZE, size * 0.85);
        picture = generateEmbedTextTexture(text, true, width, 0xFFFFFF, size, multiline, htmlText);
    }
    window->setContents(std::make_shared<platform::Image>(picture));
    return window;
}
}  // namespace

// The successor is constructed while the old scene is still live, so this already runs before the
// old scene's dispose().
AbstractScene::AbstractScene() : loop_(&platform::EventLoop::current()) {
    // No back-key listener of an earlier scene survives.
    Terminal::resetBackKeyListeners();
    background = std::make_shared<platform::Sprite>();
    addTo(MasterViewport::backgroundRoot, background);
    foreground = std::make_shared<platform::Sprite>();
    addTo(MasterViewport::foregroundRoot, foreground);
    nativeContainer = std::make_shared<platform::Sprite>();
    addTo(MasterViewport::nativeLayer, nativeContainer);
    // This listener is not registered with the lifetime token as the ones below are, so it tests
    // the token itself before using the scene.
    preventBackKeyListener_ = BackKeyListener::make([this, token = lifetime()](const platform::Event* e) {
        if (!token.isCancelled()) preventBackKey(e);
    });
    // Every touch of the foreground tree reaches the stage of the tap-effect layer.
    if (MasterViewport::windowEffectLayer) {
        if (platform::Stage* stage = MasterViewport::windowEffectLayer->stage()) {
            // Registered on the stage, which outlives the scene; the token is what ends the
            // registration.
            stage->addEventListener(platform::DisplayEvents::TOUCH, lifetime(), [this](platform::Event& e) {
                if (auto* t = dynamic_cast<platform::TouchEvent*>(&e)) showEffectOnTap(*t);
            });
        }
    }
    loop_->addFrameListener(platform::FramePhase::Scene, lifetime(), [this] { update(); });
}

AbstractScene::~AbstractScene() {
    // During destruction a subclass override can no longer run, so only the base teardown happens
    // here. Whoever frees a scene calls dispose() first, as changeScene, launch and shutdown do.
    if (!isDisposed()) AbstractScene::dispose();
}

const std::shared_ptr<platform::Sprite>& AbstractScene::windowLayer() const { return MasterViewport::windowLayer; }

void AbstractScene::update() {
    if (!lock_) onUpdate();
}

void AbstractScene::dispose() {
    if (isDisposed()) return;
    // First: nothing the scene started calls it back from here on (its listeners, its frame
    // hook, its timers and its tweens go with the token).
    lifetime_.end();
    background->removeFromParent(true);
    foreground->removeFromParent(true);
    nativeContainer->removeFromParent(true);
    // The rest of the back-key stack is left alone: the next scene's constructor empties it. The
    // lock's own listener goes, so that the stack never holds a scene that is freed.
    if (lock_) Terminal::detachBackKeyListener(preventBackKeyListener_);
}

// The token drops the callback when the scene ends first, so `fn` may use the scene without a
// check of its own. The two timer methods below work the same way.
void AbstractScene::postLater(platform::EventLoop::Callback fn) { loop_->post(std::move(fn), lifetime()); }

platform::EventLoop::TimerId AbstractScene::setTimeout(double ms, platform::EventLoop::Callback fn) {
    return loop_->setTimeout(ms, std::move(fn), lifetime());
}

platform::EventLoop::TimerId AbstractScene::setInterval(double ms, platform::EventLoop::Callback fn) {
    return loop_->setInterval(ms, std::move(fn), lifetime());
}

void AbstractScene::lockScreen(bool value, double brightness) {
    // A repeated lock returns here, so its brightness has no effect either.
    if (value == lock_) return;
    lock_ = value;
    // The fade of the previous change ends at once; an unlock's dimmer leaves with it.
    if (dimmerTween_.isActive()) dimmerTween_.finish();
    if (value) {
        Terminal::attachBackKeyListener(preventBackKeyListener_);
        dimmer_ = std::make_shared<Dimmer>();
        foreground->addChild(dimmer_);
        dimmerTween_ = platform::Tween::seconds(LOCK_FADE_SECONDS, platform::Easing::cubicOut);
        // The dimmer fades to the given brightness, 0.6 by default; the unlock fades it back to 1
        // before removing it.
        dimmerTween_.to(Dimmer::brightnessOf(dimmer_), brightness).owner(lifetime()).play();
    } else {
        Terminal::detachBackKeyListener(preventBackKeyListener_);
        if (!dimmer_) return;
        // The completion works on its own reference and clears dimmer_ only if it still names this
        // dimmer, so a newer lock's dimmer is left alone.
        auto d = dimmer_;
        dimmerTween_ = platform::Tween::seconds(LOCK_FADE_SECONDS, platform::Easing::cubicOut);
        dimmerTween_.to(Dimmer::brightnessOf(d), 1)
            .onComplete([this, d] {
                d->removeFromParent(true);
                if (dimmer_ == d) dimmer_.reset();
                dimmerTween_ = {};
            })
            .owner(lifetime())
            .play();
    }
}

void AbstractScene::showEffectOnTap(platform::TouchEvent& event) {
    // Only the first touch of the event is shown, and phases other than Began and Ended draw
    // nothing.
    if (event.touches().empty() || !MasterViewport::windowEffectLayer) return;
    const platform::Touch& touch = event.touches().front();
    const auto& layer = MasterViewport::windowEffectLayer;
    platform::Point p = layer->globalToLocal({touch.globalX, touch.globalY});
    if (touch.phase == platform::TouchPhase::Began)
        layer->addChild(UIEffect::tapCircle(p.x, p.y));
    else if (touch.phase == platform::TouchPhase::Ended)
        layer->addChild(UIEffect::tapLight(p.x, p.y, TAP_LIGHTS));
}

void AbstractScene::beginExclusive(double brightness) {
    // The lock is a plain flag, so the overlap is counted here. Two commands bring the count to 2;
    // the first end leaves 1 and the lock stays, the second reaches 0 and unlocks. The brightness
    // of the first command holds for the whole time.
    ++exclusiveCommands_;
    dispatchEventWith(CommonSceneEvent::EXCLUSIVE_COMMAND_START);
    lockScreen(true, brightness);
}

void AbstractScene::endExclusive() {
    // An end without a begin leaves the count at 0. The END event goes out for each command, after
    // a possible unlock, so a listener cannot take it to mean that the screen is free.
    if (exclusiveCommands_ > 0) --exclusiveCommands_;
    // Overlapping commands keep the lock until the last one has settled.
    if (exclusiveCommands_ == 0) lockScreen(false);
    dispatchEventWith(CommonSceneEvent::EXCLUSIVE_COMMAND_END);
}

// Runs a server call under a progress indicator and sorts the answer by its result code.
// Terminating and version-up codes are dealt with here and never reach the caller. Other codes,
// failures among them, are passed on, so the caller still has to test the code, as
// DeveloperStageStart::startStage does.
platform::Promise<nlohmann::json> AbstractScene::connect(platform::Promise<nlohmann::json> command) {
    using Json = nlohmann::json;
    auto spinner = std::make_shared<ProgressIndicator>();
    windowLayer()->addChild(spinner);
    // The spinner leaves when the call has been handled, or with the scene.
    const platform::CancelToken token = lifetime();
    const platform::CancelToken::HookId hook = token.onCancel([spinner] { spinner->removeFromParent(true); });
    return bound(command)
        .then([this](const Json& answer) -> platform::Promise<Json> {
            const Json* code = ValueConversion::member(answer, "result_code");
            if (!code) {
                platform::Log::warning("[WARNING] a chain wrapped by connect must pass on the server's result: " + answer.dump());
                // A null answer becomes an error, while any other answer without a code is passed
                // on as it is, with a warning in the log.
                if (answer.is_null()) return platform::Promise<Json>::rejected(platform::Error("[AbstractScene] connect got no answer"));
                return platform::Promise<Json>::resolved(answer);
            }
            const int value = ValueConversion::toInt32(code);
            if (isTerminating(value))
                return showTerminationDialog(value).then([this]() -> platform::Promise<Json> {
                    terminateApplication();
                    // This promise is never settled, so the caller's next step does not run while
                    // the loop is exiting. The version-up branch below ends the chain in the same
                    // way.
                    return platform::Promise<Json>();
                });
            if (isVersionUp(value)) {
                const Json* message = ValueConversion::member(answer, "result_message");
                // A missing message, or one that is not a string, becomes an empty text.
                auto window = std::make_shared<VersionUpAlertWindow>(message && message->is_string() ? message->get<std::string>() : "");
                return showUIWindow(window, false).then([](const std::any&) { return platform::Promise<Json>(); });
            }
            return platform::Promise<Json>::resolved(answer);
        })
        .always([spinner, token, hook] {
            // Without this a scene making many calls would gather hooks, each holding on to its
            // spinner.
            token.removeHook(hook);
            spinner->removeFromParent(true);
        });
}

platform::Promise<void> AbstractScene::showTerminationDialog(int code) {
    // 821 gives "termination_android_restart" and 20 gives "termination_android_20".
    const std::string label = code >= 820 ? "termination_android_restart" : "termination_android_" + std::to_string(code);
    return showAlert(ComponentID::DG_CONFIRM_L, std::nullopt, Locales::text(label, code), false).then([](const std::string&) {});
}

void AbstractScene::terminateApplication() {
    platform::Log::info("[AbstractScene] the server ended the application");
    loop_->exit(TERMINATION_EXIT_CODE);
}

std::optional<platform::Promise<void>> AbstractScene::showErrorDialog(const std::optional<platform::Error>& error) {
    // The empty result lets the caller tell "nothing to show" from a dialog that has been closed.
    if (!error) return std::nullopt;
    // The stack trace goes to the log only; the dialog shows the bare message.
    platform::Log::error("[AbstractScene] " + error->stackTrace());
    return showAlert(ComponentID::DG_CONFIRM_S, std::nullopt, error->message(), false).then([](const std::string&) {});
}

platform::Promise<std::string> AbstractScene::showAlert(const std::string& windowType, std::optional<std::string> title,
                                                        const std::string& text, bool backable,
                                                        std::shared_ptr<platform::Sprite> dimmerLayer, bool multiline, bool htmlText) {
    return showPopup(textPopup(windowType, std::move(title), text, backable, multiline, htmlText), backable, std::move(dimmerLayer));
}

platform::Promise<std::string> AbstractScene::showPopupWindow(const std::string& windowType, std::optional<std::string> title,
                                                              std::shared_ptr<platform::DisplayObject> content, bool backable,
                                                              std::shared_ptr<platform::Sprite> dimmerLayer) {
    return showPopup(std::make_shared<PopupWindow>(windowType, std::move(title), std::move(content), backable), backable,
                     std::move(dimmerLayer));
}

platform::Promise<std::string> AbstractScene::showPopup(std::shared_ptr<PopupWindow> window, bool backable,
                                                        std::shared_ptr<platform::Sprite> dimmerLayer) {
    if (dimmerLayer) window->setDimmerOn(dimmerLayer);
    return showUIWindow(window, backable).then([](const std::any& result) {
        // A window may answer with any type. A result that is not a std::string becomes an empty
        // string, so callers cannot tell the two apart.
        const auto* s = std::any_cast<std::string>(&result);
        return s ? *s : std::string();
    });
}

// Shows a window and resolves with what closed it: the data of its TOUCH event, or
// ButtonType::CLOSE from the back button or back key. A CLOSE event alone only releases the back
// key and does not settle the result.
platform::Promise<std::any> AbstractScene::showUIWindow(std::shared_ptr<UIWindow> window, bool backable,
                                                        std::shared_ptr<platform::Sprite> target) {
    if (!target) target = windowLayer();
    if (!target) throw std::logic_error("[AbstractScene] a window needs the window layer");
    // What the window's listeners share; it holds the back button, never the window or the scene.
    struct Shown {
        platform::Deferred<std::any> result;
        std::shared_ptr<ImageButton> back;
        BackKeyListenerRef key;
        platform::Tween popIn;
        // Its tweens end with it.
        platform::Lifetime tweens;
        bool closed = false;
        void dropBack() {
            popIn.stop();
            if (back) back->removeFromParent(true);
            back.reset();
        }
    };
    auto shown = std::make_shared<Shown>();
    std::weak_ptr<UIWindow> weakWindow = window;
    if (backable) {
        const AppInfo::View view = AppInfo::view();
        shown->back = std::make_shared<ImageButton>(SystemAssets::assets->getImage("BTN_BACK"));
        // The button stays silent because its handler plays the cancel sound itself.
        shown->back->setPlaySE(false);
        shown->back->setPosition(view.x + BACK_BUTTON_X, BACK_BUTTON_Y);
        window->backKanbanButton = shown->back;
        // Shown owns the button and the button owns this listener, so a strong reference here
        // would form a cycle and free neither.
        std::weak_ptr<Shown> weakShown = shown;
        shown->back->addEventListener(platform::DisplayEvents::TRIGGERED, [weakShown, weakWindow](platform::Event&) {
            auto s = weakShown.lock();
            if (!s || s->closed) return;
            // Set first, so that a second trigger, such as a back key right after a tap, stops at
            // the check above.
            s->closed = true;
            // The drop-in animation works on a raw pointer to the button, so it is ended before
            // the button is given up.
            if (s->popIn.isActive()) s->popIn.finish();
            // Taken away on a later turn: the tap is still being dispatched through it.
            auto back = s->back;
            s->back.reset();
            platform::EventLoop::current().post([back] { back->removeFromParent(true); });
            playSystemSound(SystemAssets::SE_SYS_CANCEL);
            if (auto w = weakWindow.lock()) w->close();
            s->result.resolve(std::any(std::string(ButtonType::CLOSE)));
        });
        // One turn later, so that it stands in front of a lock taken in the same turn; never for
        // a scene that has gone by then (it would stand in front of its successor's listeners).
        postLater([shown] {
            // The window may have been closed in the turn between; attaching the key then would
            // leave a listener that nobody detaches.
            if (shown->closed || !shown->back) return;
            std::weak_ptr<ImageButton> back = shown->back;
            // The back key is turned into a tap on the button, so both take the one closing path
            // above.
            shown->key = BackKeyListener::make([back] {
                if (auto b = back.lock()) b->broadcastEventWith(platform::DisplayEvents::TRIGGERED);
            });
            Terminal::attachBackKeyListener(shown->key);
        });
        target->addChild(shown->back);
        ImageButton* b = shown->back.get();
        // Starts 50 above its place and slightly turned, then settles in 0.3 seconds.
        b->setY(BACK_BUTTON_Y - 50);
        b->setRotation(-1.5);
        auto move = platform::Tween::seconds(0.3, platform::Easing::backOut);
        move.to(DisplayProperty::y(b), BACK_BUTTON_Y).to(DisplayProperty::rotation(b), 0);
        shown->popIn = move;
        shown->popIn.owner(shown->tweens.token()).play();
    }
    window->addEventListener(WindowEvent::CLOSE, [shown](platform::Event&) {
        shown->closed = true;
        if (shown->key) Terminal::detachBackKeyListener(shown->key);
        shown->key.reset();
    });
    window->addEventListener(WindowEvent::TOUCH, [shown, weakWindow](platform::Event& e) {
        // Only the first answer counts: a second touch, or one after the back button, finds the
        // result settled.
        if (!shown->result.isPending()) return;
        auto back = shown->back;
        shown->back.reset();
        shown->popIn.stop();
        if (back) platform::EventLoop::current().post([back] { back->removeFromParent(true); });
        // Taken before close(), and handed over once the window has been told to close.
        auto data = e.data();
        if (auto w = weakWindow.lock()) w->close();
        shown->result.resolve(std::move(data));
    });
    window->show();
    target->addChild(window);
    // A scripted run waits for a window by name ("RabbitGameScene_ResultWindow") once it has
    // dropped in.
    if (auto drop = window->currentTween()) {
        const UIWindow& shownWindow = *window;
        drop.completion().bind(lifetime()).done(
            [point = typeName(typeid(*this)) + "_" + typeName(typeid(shownWindow))] { reportPoint(point); });
    }
    // Bound to the scene, so the caller's continuation does not run after the scene has ended.
    return bound(shown->result.promise());
}

// Opens the view from the point (x, y): the hole grows from 0 to 4000 in 0.6 seconds and is then
// removed. The promise settles after the removal.
platform::Promise<void> AbstractScene::transitionIn(double x, double y, std::shared_ptr<platform::Sprite> target) {
    if (!target) target = foreground;
    auto hole = std::make_shared<TransitionHole>();
    hole->setPosX(x);
    hole->setPosY(y);
    hole->setSize(0);
    target->addChild(hole);
    auto open = platform::Tween::seconds(0.6, platform::Easing::quartIn);
    open.to(holeSize(hole), 4000).owner(lifetime()).play();
    return bound(open.completion().then([hole] { hole->removeFromParent(true); }));
}

platform::Promise<void> AbstractScene::transitionOut(double x, double y, std::shared_ptr<platform::Sprite> target) {
    if (!target) target = foreground;
    // Touches are cut off at once and not given back: the scene is expected to leave after this
    // transition.
    background->setTouchable(false);
    foreground->setTouchable(false);
    auto hole = std::make_shared<TransitionHole>();
    hole->setPosX(x);
    hole->setPosY(y);
    hole->setSize(4000);
    target->addChild(hole);
    playSystemSound(SystemAssets::SE_SYS_WIPE_IN);
    auto close = platform::Tween::seconds(0.8, platform::Easing::quintOut);
    close.to(holeSize(hole), 0);
    // Settles after 0.8 + 0.2 = 1 second. The closed hole stays on its target, so the view remains
    // covered until the handover; on the scene's own foreground it goes with dispose().
    auto series = platform::Tween::series({close, platform::Tween::wait(0.2)});
    series.owner(lifetime()).play();
    return bound(series.completion());
}

// The returned tween is not yet playing; the caller starts it. The quad, however, is added at once
// with the alpha `from`, so a fade-in covers the target even before play().
platform::Tween AbstractScene::fadeTween(unsigned color, double time, std::shared_ptr<platform::Sprite> target,
                                         std::function<void()> onEndTween, double from, double to) {
    if (!target) target = foreground;
    const AppInfo::View view = AppInfo::view();
    auto quad = std::make_shared<platform::Quad>(view.width, view.height, color);
    quad->setPosition(view.x, 0);
    quad->setAlpha(from);
    target->addChild(quad);
    // Held weakly, so that a tween kept by the caller does not keep the foreground alive.
    std::weak_ptr<platform::Sprite> front = foreground;
    auto fade = platform::Tween::seconds(time, platform::Easing::sineIn);
    fade.to(DisplayProperty::alpha(quad.get()), to);
    auto tween = platform::Tween::series({platform::Tween::call([front] {
                                              if (auto f = front.lock()) f->setTouchable(false);
                                          }),
                                          fade, platform::Tween::call([quad, onEndTween] {
                                              // The callback runs while the quad still covers the
                                              // target, so a fade-out can swap what lies beneath
                                              // unseen. Capturing the quad here also keeps it
                                              // alive for the fade, which uses a raw pointer.
                                              if (onEndTween) onEndTween();
                                              quad->removeFromParent(true);
                                          })});
    tween.owner(lifetime());
    return tween;
}

platform::Tween AbstractScene::fadeInTween(unsigned color, double time, std::shared_ptr<platform::Sprite> target,
                                           std::function<void()> onEndTween) {
    return fadeTween(color, time, std::move(target), std::move(onEndTween), 1, 0);
}

platform::Tween AbstractScene::fadeOutTween(unsigned color, double time, std::shared_ptr<platform::Sprite> target,
                                            std::function<void()> onEndTween) {
    return fadeTween(color, time, std::move(target), std::move(onEndTween), 0, 1);
}

platform::Promise<void> AbstractScene::showConfirmSmall(const std::string& text, bool backable,
                                                       std::optional<std::string> title) {
    if (designLoaded()) {
        auto window = textPopup(PopupWindow::CONFIRM_SMALL, std::move(title), text, backable, false, false);
        return showUIWindow(window, backable).then([](const std::any&) {});
    }
    // Early in the boot nothing is downloaded yet: the program's own message box.
    if (!MasterViewport::windowLayer) throw std::logic_error("[AbstractScene] a popup needs the window layer");
    // Always with a button, since a ConfirmPopup without one never closes and the promise would
    // stay pending.
    auto popup = std::make_shared<ConfirmPopup>(text, true, backable, std::move(title));
    MasterViewport::windowLayer->addChild(popup);
    return bound(popup->closed());
}

void AbstractScene::changeScene(std::unique_ptr<AbstractScene> nextScene) {
    Scenes& s = scenes();
    // Also stops a second call from the same scene: after the first one the successor is live.
    if (s.live.get() != this) throw std::logic_error("[AbstractScene] changeScene of a scene that is not live");
    dispose();
    // Moved out before the successor goes in. Assigning straight to s.live would delete this scene
    // while its own method is still running.
    std::unique_ptr<AbstractScene> self = std::move(s.live);
    s.live = std::move(nextScene);
    retire(std::move(self));
}

void AbstractScene::retire(std::unique_ptr<AbstractScene> scene) {
    if (!scene) return;
    Scenes& s = scenes();
    s.retired.push_back(std::move(scene));
    if (s.freeingPosted) return;
    s.freeingPosted = true;
    platform::EventLoop::current().post([] {
        Scenes& st = scenes();
        // Cleared before the scenes are freed, so that a scene retired by one of their destructors
        // queues a turn of its own.
        st.freeingPosted = false;
        // The list is moved to a local first, so such a late arrival lands in the emptied vector
        // and is not touched by the clearing here.
        auto list = std::move(st.retired);
        st.retired.clear();
        list.clear();
        // The screen that left freed its display objects and whatever it held of its own.
        platform::MemoryTrim::request();
    });
}

void AbstractScene::launch(std::unique_ptr<AbstractScene> scene) {
    Scenes& s = scenes();
    std::unique_ptr<AbstractScene> previous = std::move(s.live);
    // The new scene is in place before the old one is disposed, so current() already names it
    // during that teardown.
    s.live = std::move(scene);
    if (previous) {
        previous->dispose();
        retire(std::move(previous));
    }
}

AbstractScene* AbstractScene::current() { return scenes().live.get(); }

void AbstractScene::setUp(ApplicationContext& run) { run.setUp<Scenes>(); }

void AbstractScene::reportPoint(const std::string& name) { scenes().points.push_back(name); }

std::vector<std::string> AbstractScene::takeReportedPoints() {
    std::vector<std::string> taken;
    // The swap leaves an empty list behind, so each point is handed out once.
    taken.swap(scenes().points);
    return taken;
}

void AbstractScene::shutdown() {
    Scenes& s = scenes();
    // Disposed while the object is still whole, so that a subclass's own teardown runs; the
    // destructor would reach only the base. The scenes are freed right here and not on a later
    // turn, so a scene must not call this from its own code.
    if (s.live) s.live->dispose();
    s.live.reset();
    s.retired.clear();
    // A freeing turn still queued on a loop that has gone will never run.
    s.freeingPosted = false;
    platform::MemoryTrim::request();
}

}  // namespace rabbit
