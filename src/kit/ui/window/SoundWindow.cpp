/*
 * Turns touches on two slider tracks into volumes: the touch's x becomes a fraction of the track,
 * which goes to the player at once and is kept as the pending value. The knobs are then placed
 * from the players' volumes, not from the finger. A press of OK passes through onTouchContent,
 * which sets the flag that close() checks before it writes changed volumes to the user data.
 */
#include "ui/window/SoundWindow.h"

#include <algorithm>
#include <any>
#include <cmath>
#include <string>

#include "data/UserData.h"
#include "locales/Locales.h"
#include "media/MusicPlayer.h"
#include "media/SoundPlayer.h"
#include "platform/display/DisplayEvents.h"
#include "platform/display/TextField.h"
#include "platform/runtime/Error.h"
#include "ui/controll/SpriteButton.h"
#include "ui/design/DesignedSprite.h"
#include "ui/utils/playSystemSound.h"
#include "ui/window/ButtonType.h"
#include "utils/centering.h"

namespace rabbit {

namespace {

// A layout without the area fails in the constructor, with the area's name, instead of leaving a
// slider without geometry.
platform::Rectangle guideArea(DesignedSprite& layout, const char* name) {
    const platform::Rectangle* area = layout.getGuideAreaByName(name);
    if (!area) throw platform::Error(std::string("[SoundWindow] ") + SoundWindow::COMPONENT + " has no guide area " + name);
    return *area;
}

}  // namespace

// A track without width gives 0 and avoids the division. With x 150 on a track that starts at 100
// and is 300 wide, raw is 0.1667 and the result 0.17.
double SoundWindow::volumeAt(double x, const platform::Rectangle& track) {
    const double raw = track.width > 0 ? (x - track.x) / track.width : 0;
    return std::round(std::clamp(raw, 0.0, 1.0) * 100) / 100;
}

SoundWindow::SoundWindow(std::shared_ptr<UserData> userdata)
    : UIWindow(COMPONENT),
      userdata_(std::move(userdata)),
      pendingBGM_(MusicPlayer::masterVolume()),
      pendingSE_(SoundPlayer::masterVolume()) {
    bgmTrack_ = guideArea(*layout, "area$bgm");
    seTrack_ = guideArea(*layout, "area$se");
    bgmTouch_ = guideArea(*layout, "area$bgmTouch");
    seTouch_ = guideArea(*layout, "area$seTouch");
    knobBGM_ = layout->part("tsumamiBGM");
    knobSE_ = layout->part("tsumamiSE");

    auto title = getTextField("textTitle");
    title->setText(Locales::text("sound_window_title"));
    centering(*title);
    setText("textBGM", Locales::text("sound_window_text_bgm"));
    setText("textSE", Locales::text("sound_window_text_se"));
    registerButton("buttonOK", std::string(ButtonType::OK));
    layout->addEventListener(platform::DisplayEvents::TOUCH, lifetime(), [this](platform::Event& e) { onLayoutTouch(e); });
    placeKnobs();
}

// The inverse of volumeAt: a volume of 0.17 on a track from 100, 300 wide, gives x = 151, so a
// knob moves in hundredths of its track.
void SoundWindow::placeKnobs() {
    knobBGM_->setX(MusicPlayer::masterVolume() * bgmTrack_.width + bgmTrack_.x);
    knobSE_->setX(SoundPlayer::masterVolume() * seTrack_.width + seTrack_.x);
}

void SoundWindow::setBGM(double x) {
    pendingBGM_ = volumeAt(x, bgmTrack_);
    MusicPlayer::setMasterVolume(pendingBGM_);
}

void SoundWindow::setSE(double x) {
    pendingSE_ = volumeAt(x, seTrack_);
    SoundPlayer::setMasterVolume(pendingSE_);
}

void SoundWindow::onLayoutTouch(platform::Event& event) {
    auto* touchEvent = dynamic_cast<platform::TouchEvent*>(&event);
    const platform::Touch* touch = touchEvent ? touchEvent->getTouch(layout.get()) : nullptr;
    if (!touch) return;
    // Taken in the layout's own coordinates, the same space as the guide areas it is compared
    // with.
    const platform::Point at = touch->getLocation(layout.get());
    switch (touch->phase) {
        case platform::TouchPhase::Began:
            if (bgmTouch_.contains(at.x, at.y)) {
                setBGM(at.x);
                knobBGM_->setScale(KNOB_DRAGGED_SCALE);
                draggingBGM_ = true;
            } else if (seTouch_.contains(at.x, at.y)) {
                setSE(at.x);
                knobSE_->setScale(KNOB_DRAGGED_SCALE);
                draggingSE_ = true;
            }
            placeKnobs();
            break;
        case platform::TouchPhase::Moved:
            // The slider picked at the start of the touch keeps the drag even when the finger
            // leaves its touch area; volumeAt clamps an x beyond the track's ends.
            if (draggingBGM_)
                setBGM(at.x);
            else if (draggingSE_)
                setSE(at.x);
            placeKnobs();
            break;
        case platform::TouchPhase::Ended:
            // Heard at the new volume: the player hears what the slider chose.
            if (draggingSE_) playSystemSound(RELEASE_SOUND);
            knobBGM_->setScale(1);
            knobSE_->setScale(1);
            draggingBGM_ = draggingSE_ = false;
            break;
        default:
            break;
    }
}

void SoundWindow::onTouchContent(platform::Event& event) {
    // Set before the base dispatches the event, because a listener may call close() during the
    // dispatch.
    closedWithOK_ = true;
    UIWindow::onTouchContent(event);
}

void SoundWindow::close() {
    // isClosing() turns true only in the base close() below, so the first call can store and a
    // repeated one cannot.
    if (closedWithOK_ && !isClosing() && userdata_ &&
        (pendingBGM_ != userdata_->volumeBGM() || pendingSE_ != userdata_->volumeSE())) {
        userdata_->setVolumeBGM(pendingBGM_);
        userdata_->setVolumeSE(pendingSE_);
        userdata_->writeDeviceStorage();
    }
    UIWindow::close();
}

}  // namespace rabbit
