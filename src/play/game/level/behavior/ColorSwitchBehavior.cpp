/*
 * Compares the switch's own colour with one level colour, kept in the game body's level status and
 * so shared by the switches of that body. onUpdate turns a difference or a match into a state
 * change, and the solidity follows from the state. A state change reaches the view through
 * onStepChangeState, which splashes and starts a bounce that onViewUpdate then advances. A respawn
 * works the other way round: it sets the level colour to suit the switch.
 */
#include "game/level/behavior/ColorSwitchBehavior.h"

#include "game/IRabbitGameBody.h"
#include "game/actor/IActorGraphic.h"
#include "game/actor/IPlayActorFactory.h"
#include "game/actor/IStepReflex.h"
#include "game/actor/IStepView.h"
#include "game/level/StepData.h"

namespace rabbit {

void ColorSwitchBehavior::setParams(const nlohmann::json& record) {
    StepBehaviorBase::setParams(record);
    colorName.reset();
    if (auto it = record.find("switchColor"); it != record.end() && it->is_string()) colorName = it->get<std::string>();
    // onInit makes the same choice, so a blue switch ends up hidden whichever of the two runs
    // last.
    if (colorName == BLUE) step->changeState(STATE_DISAPPEARED, true);
}

void ColorSwitchBehavior::onInit() {
    step->height = conf_BaseHeight;
    // No game body yet: red and colourless switches start shown, blue ones hidden.
    step->changeState(colorName == BLUE ? STATE_DISAPPEARED : STATE_NORMAL, true);
}

// A missing body, a status that is no object, and a missing or non-text entry all count as no
// colour.
std::optional<std::string> ColorSwitchBehavior::levelColor() const {
    IRabbitGameBody* body = gameBody();
    if (!body) return std::nullopt;
    const nlohmann::json& status = body->currentLevelStatus();
    if (!status.is_object()) return std::nullopt;
    auto it = status.find(PARAM_COLOR);
    if (it == status.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

void ColorSwitchBehavior::onUpdate() {
    // The solidity follows the state found at the start of the update; a change made now shows
    // in the solidity only at the next update.
    if (step->currentState() == STATE_NORMAL) {
        step->ghost = false;
        // Without a game body the state is left alone; otherwise the missing colour would hide
        // every red switch. A colourless switch matches only a level without a colour.
        if (gameBody() && levelColor() != colorName) step->changeState(STATE_DISAPPEARED, true);
    } else if (step->currentState() == STATE_DISAPPEARED) {
        step->ghost = true;
        if (gameBody() && levelColor() == colorName) step->changeState(STATE_NORMAL, true);
    }
}

// The level takes this switch's colour, or loses its colour for a colourless one, so the next
// update finds a match and does not hide the step under the rabbit. The ghost flag is cleared here
// because onUpdate would do so only later.
void ColorSwitchBehavior::onPlayerRespawning(IPlayer&) {
    if (IRabbitGameBody* body = gameBody()) {
        nlohmann::json& status = body->currentLevelStatus();
        if (!status.is_object()) status = nlohmann::json::object();
        if (colorName) {
            status[PARAM_COLOR] = *colorName;
        } else {
            status.erase(PARAM_COLOR);
        }
    }
    step->ghost = false;
    step->changeState(STATE_NORMAL, true);
}

void ColorSwitchBehavior::splash(IStepView& view, int drops) {
    // The view's scene stands in while the step has no game body; with neither there is no splash.
    IRabbitGameBody* body = gameBody() ? gameBody() : view.scene();
    if (!body) return;
    body->actorFactory().splashParticles(view, drops, SPLASH_MIN_SPEED, SPLASH_MAX_SPEED, SPLASH_MIN_RISE,
                                         SPLASH_MAX_RISE);
}

void ColorSwitchBehavior::addOpeningEffect(IStepView& view) { splash(view, OPEN_DROPS); }

void ColorSwitchBehavior::addClosingEffect(IStepView& view) { splash(view, CLOSE_DROPS); }

void ColorSwitchBehavior::onViewInit(IStepView& view) {
    if (IRabbitGameBody* body = gameBody()) {
        nlohmann::json& status = body->currentLevelStatus();
        if (!status.is_object()) status = nlohmann::json::object();
        // Red is only the starting colour: one already set, for instance by a respawn, is kept.
        if (!status.contains(PARAM_COLOR)) status[PARAM_COLOR] = RED;
    }
    const char* picture = colorName == RED ? RED_PICTURE : colorName == BLUE ? BLUE_PICTURE : PLAIN_PICTURE;
    // Ends a bounce that still drives the previous clip before that clip is replaced.
    surfaceTween.finish();
    surface = getClip(picture, subTypeNumber);
    surface->gotoFrame(0);
    const double k = sizeRatio();
    surface->setScaleX(k);
    surface->setScaleY(k);
    surface->setY(-step->height);
    view.graphic().addChild(surface);
}

void ColorSwitchBehavior::onViewUpdate(IStepView&) {
    if (!surface) return;
    // The bounce moves only here, one step per view update.
    if (surfaceTween.isPlaying()) surfaceTween.step();
    surface->gotoFrame(step->currentState() == STATE_DISAPPEARED ? 1 : 0);
}

void ColorSwitchBehavior::onReflexUpdate(IStepReflex& reflection, IStepView& view) {
    StepBehaviorBase::onReflexUpdate(reflection, view);
    const double k = sizeRatio();
    // Goes by the frame last drawn, not by the state: at a size ratio of 1.5 a hidden switch
    // reflects at 0.6.
    reflection.setScale(surface && surface->currentFrame() == 1 ? HIDDEN_REFLEX_SCALE * k : k);
}

void ColorSwitchBehavior::onStepChangeState(const std::string&, IStepView& view, IStepReflex&, bool) {
    if (step->currentState() == STATE_NORMAL) {
        addOpeningEffect(view);
        bounce();
    } else if (step->currentState() == STATE_DISAPPEARED) {
        addClosingEffect(view);
        bounce();
    }
}

// A resting clip at scale 1 jumps to 0.6 wide and 1.5 high, then springs back to 1 by 1 in half a
// second.
void ColorSwitchBehavior::bounce() {
    if (!surface) return;
    const double sx = surface->scaleX();
    const double sy = surface->scaleY();
    surfaceTween.finish();
    surface->setScaleX(sx * BOUNCE_SQUASH_X);
    surface->setScaleY(sy * BOUNCE_STRETCH_Y);
    // The tween's functions hold their own share of the clip, so it outlives a replacement of
    // surface while they use it.
    std::shared_ptr<IPicture> picture = surface;
    platform::TweenProperty scaleX{[picture] { return picture->scaleX(); }, [picture](double v) { picture->setScaleX(v); }};
    platform::TweenProperty scaleY{[picture] { return picture->scaleY(); }, [picture](double v) { picture->setScaleY(v); }};
    surfaceTween = platform::Tween::seconds(BOUNCE_SECONDS, platform::Easing::elasticOutWith(BOUNCE_AMPLITUDE, BOUNCE_PERIOD))
                       .to(scaleX, sx)
                       .to(scaleY, sy);
    surfaceTween.playManual();
}

}  // namespace rabbit
