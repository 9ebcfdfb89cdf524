/*
 * Keeps a single live scene and passes the screen from one to the next. A scene hangs three
 * containers on the shared layers and listens for frames from its construction until dispose(),
 * which undoes both. changeScene() and launch() dispose the scene that leaves and hand it to
 * retire(), which frees it on a later loop turn; shutdown() frees the live and the retired scenes
 * at once.
 */
#include "scene/AbstractScene.h"

#include <stdexcept>

#include "core/MasterViewport.h"
#include "core/Terminal.h"
#include "scene/ConfirmPopup.h"

namespace rabbit {

namespace {
struct Scenes {
    std::unique_ptr<AbstractScene> live;
    // Scenes that have left, freed on a later turn.
    std::vector<std::unique_ptr<AbstractScene>> retired;
    bool freeingPosted = false;
};
Scenes& scenes() {
    static Scenes s;
    return s;
}

void addTo(const std::shared_ptr<platform::Sprite>& layer, const std::shared_ptr<platform::Sprite>& child) {
    if (!layer) throw std::logic_error("[AbstractScene] a scene needs the layer tree");
    layer->addChild(child);
}
}  // namespace

AbstractScene::AbstractScene() : loop_(&platform::EventLoop::current()) {
    // No back-key listener of an earlier scene survives.
    Terminal::resetBackKeyListeners();
    background = std::make_shared<platform::Sprite>();
    addTo(MasterViewport::backgroundRoot, background);
    foreground = std::make_shared<platform::Sprite>();
    addTo(MasterViewport::foregroundRoot, foreground);
    nativeContainer = std::make_shared<platform::Sprite>();
    addTo(MasterViewport::nativeLayer, nativeContainer);
    preventBackKeyListener_ = BackKeyListener::make([this](const platform::Event* e) { preventBackKey(e); });
    // Registered last, because the listener holds this: a constructor that throws for a missing
    // layer has not registered it yet.
    frameListener_ = loop_->addFrameListener([this] { update(); });
}

AbstractScene::~AbstractScene() {
    // The derived part is gone by now, so only the base clean-up can run; a scene's own has to
    // come from an earlier dispose().
    if (!disposed_) AbstractScene::dispose();
}

const std::shared_ptr<platform::Sprite>& AbstractScene::windowLayer() const { return MasterViewport::windowLayer; }

void AbstractScene::update() {
    if (!lock_) onUpdate();
}

void AbstractScene::dispose() {
    if (disposed_) return;
    disposed_ = true;
    loop_->removeFrameListener(frameListener_);
    frameListener_ = 0;
    background->removeFromParent(true);
    foreground->removeFromParent(true);
    nativeContainer->removeFromParent(true);
    // The back-key stack is left alone: the next scene's constructor empties it.
}

void AbstractScene::lockScreen(bool value, double brightness) {
    (void)brightness;  // the dimmer that shows it comes with the window kit
    // Locks are not counted: after two calls with true, one with false unlocks.
    if (value == lock_) return;
    lock_ = value;
    if (value)
        Terminal::attachBackKeyListener(preventBackKeyListener_);
    else
        Terminal::detachBackKeyListener(preventBackKeyListener_);
}

platform::Promise<void> AbstractScene::showConfirmSmall(const std::string& text, bool backable,
                                                       std::optional<std::string> title) {
    if (!MasterViewport::windowLayer) throw std::logic_error("[AbstractScene] a popup needs the window layer");
    auto popup = std::make_shared<ConfirmPopup>(text, true, backable, std::move(title));
    MasterViewport::windowLayer->addChild(popup);
    return popup->closed();
}

void AbstractScene::changeScene(std::unique_ptr<AbstractScene> nextScene) {
    Scenes& s = scenes();
    if (s.live.get() != this) throw std::logic_error("[AbstractScene] changeScene of a scene that is not live");
    dispose();
    // Taken out first: assigning over s.live would delete this scene while its own method is still
    // running.
    std::unique_ptr<AbstractScene> self = std::move(s.live);
    s.live = std::move(nextScene);
    retire(std::move(self));
}

// Two scenes retired in one turn share one posted task, which frees both.
void AbstractScene::retire(std::unique_ptr<AbstractScene> scene) {
    if (!scene) return;
    Scenes& s = scenes();
    s.retired.push_back(std::move(scene));
    if (s.freeingPosted) return;
    s.freeingPosted = true;
    platform::EventLoop::current().post([] {
        Scenes& st = scenes();
        st.freeingPosted = false;
        // The list is moved out before its scenes die, so a scene destructor that retires another
        // scene fills a fresh list and posts a turn of its own.
        auto list = std::move(st.retired);
        st.retired.clear();
    });
}

void AbstractScene::launch(std::unique_ptr<AbstractScene> scene) {
    Scenes& s = scenes();
    std::unique_ptr<AbstractScene> previous = std::move(s.live);
    // The new scene is already current() while the previous one disposes; in changeScene() the old
    // one still is.
    s.live = std::move(scene);
    if (previous) {
        previous->dispose();
        retire(std::move(previous));
    }
}

AbstractScene* AbstractScene::current() { return scenes().live.get(); }

void AbstractScene::shutdown() {
    Scenes& s = scenes();
    // The live scene is destroyed right here, not on a later turn, so this must not be called from
    // one of its own methods.
    if (s.live) s.live->dispose();
    s.live.reset();
    s.retired.clear();
    // A freeing turn still queued on a loop that has gone will never run.
    s.freeingPosted = false;
}

}  // namespace rabbit
