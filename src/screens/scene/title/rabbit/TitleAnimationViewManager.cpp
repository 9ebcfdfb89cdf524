/*
 * Joins the clip, its place and the pointer input for the rabbit's states. Setting a label plays
 * it and measures its hit parts, which go to the input manager as bounds in rabbit space. Changes
 * of place or deformation are only stored; they reach the clip when drawPosition is called, so a
 * caller has to finish with that.
 */
#include "scene/title/rabbit/TitleAnimationViewManager.h"

#include "platform/display/DisplayObject.h"
#include "platform/runtime/Error.h"
#include "platform/timeline/Timeline.h"
#include "platform/timeline/TimelineClip.h"
#include "scene/title/rabbit/HitBounds.h"
#include "scene/title/rabbit/IStepLayerPosition.h"
#include "scene/title/rabbit/TitleInputManager.h"

namespace rabbit {

TitleAnimationViewManager::TitleAnimationViewManager(std::shared_ptr<platform::TimelineClip> view,
                                                     std::shared_ptr<platform::DisplayObject> dispatcher,
                                                     const IStepLayerPosition& background)
    : view_(std::move(view)), background_(background) {
    // The rabbit's touches are read from the dispatcher; the clip itself takes none.
    view_->setTouchable(false);
    inputManager_ = std::make_unique<TitleInputManager>(std::move(dispatcher), background_);
    disposer_.add([this] { inputManager_->dispose(); });
}

TitleAnimationViewManager::~TitleAnimationViewManager() { dispose(); }

void TitleAnimationViewManager::setListener(std::weak_ptr<ITitleInputManagerListener> listener) {
    inputManager_->setListener(std::move(listener));
}

void TitleAnimationViewManager::setSequenceEndHandler(std::function<void()> view_sequenceEndHandler) {
    view_->addEventListener(platform::TimelineClip::SEQUENCE_END, lifetime_.token(),
                            [handler = std::move(view_sequenceEndHandler)](platform::Event&) { handler(); });
    // Ending the token drops the listener, whose handler may refer to an owner that is going away.
    disposer_.add([this] { lifetime_.end(); });
}

void TitleAnimationViewManager::update() {
    // The clip steps before the input, so a sequence end can install a new state and its hit parts
    // before this frame's input is handled.
    view_->update();
    inputManager_->update();
}

TitleInputHolder& TitleAnimationViewManager::getInputHolder() { return inputManager_->getInputHolder(); }

void TitleAnimationViewManager::drawPosition() {
    // Only the four deformation factors of the option matrix are used; its translation is ignored.
    // With the step layer at -1280, the main step's 1640 is drawn at x 360.
    drawMatrix_ = platform::Matrix(optionMatrix_.a, optionMatrix_.b, optionMatrix_.c, optionMatrix_.d,
                                   background_.getStepLayerX() + x_, y_);
    view_->setTransformationMatrix(drawMatrix_);
}

void TitleAnimationViewManager::hide() { view_->setVisible(false); }

void TitleAnimationViewManager::display() { view_->setVisible(true); }

void TitleAnimationViewManager::setLabel(const std::string& label, const std::vector<std::string>& hitAreaList) {
    label_ = label;
    view_->gotoAndPlay(label);
    // The jump is applied at once, so that the parts looked up below are those of the new label.
    view_->update();
    std::vector<HitBounds> list;
    HitBounds base;
    auto measure = [&](const std::string& name) {
        auto* part = view_->part(name);
        if (!part)
            throw platform::Error::named("TimelineError", "the title rabbit timeline \"" + view_->timeline().assetName() +
                                                               "\" shows no hit part \"" + name + "\" in the sequence \"" +
                                                               label + "\"");
        part->object->setTouchable(false);
        // The bounds are taken in the clip's own coordinates and shifted by the place, which
        // leaves the option matrix and the step layer out. The part is hidden once measured.
        platform::Rectangle r = part->object->getBounds(view_.get());
        part->object->setVisible(false);
        return HitBounds{{r.x + x_, r.y + y_, r.width, r.height}, name};
    };
    for (const auto& name : hitAreaList) list.push_back(measure(name));
    // Measured last, so the whole-rabbit area stands behind the finer parts in the list.
    base = measure(HIT_BASE);
    list.push_back(base);
    inputManager_->setHitBoundsList(std::move(list), std::move(base));
}

int TitleAnimationViewManager::getCurrentFrame() const { return view_->currentFrame(); }

void TitleAnimationViewManager::setFrame(int frame, bool play) {
    // Jumps with the clip stopped in either case; play then resumes from that frame if asked.
    view_->gotoAndStop(frame);
    if (play) view_->play();
}

void TitleAnimationViewManager::loop() { view_->gotoAndPlay(label_); }

void TitleAnimationViewManager::stop() { view_->stop(); }

void TitleAnimationViewManager::setPlaceTitle() {
    x_ = TITLE_PLACE_X;
    y_ = RABBIT_BASE_Y;
    // Drops any deformation left by an earlier state.
    optionMatrix_.identity();
}

void TitleAnimationViewManager::setPlaceAreaSelect() {
    x_ = AREA_SELECT_PLACE_X;
    y_ = RABBIT_BASE_Y;
    optionMatrix_.identity();
}

// The hit bounds are not measured again here; they keep the place that held when the label was
// set.
void TitleAnimationViewManager::move(double x, double y) {
    x_ = x;
    y_ = y;
}

}  // namespace rabbit
