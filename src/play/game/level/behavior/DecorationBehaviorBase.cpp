/*
 * Turns a level record into scenery that is drawn but cannot be landed on. The constructor loads
 * one size's base values, setParams reads the record's index, size mode and scale, and setConfigs
 * applies the matching configurations before it derives radius and height. setParams has to run
 * before setConfigs, because both the matching and the scaling use what it read. The picture and
 * the shadow are drawn with the same scale.
 */
#include "game/level/behavior/DecorationBehaviorBase.h"

#include <cmath>
#include <limits>

#include "game/IRabbitGameBody.h"
#include "game/actor/IActorGraphic.h"
#include "game/actor/IStepReflex.h"
#include "game/actor/IStepView.h"
#include "game/level/LevelConfigData.h"
#include "game/level/StepData.h"
#include "stage/TimeZone.h"

namespace rabbit {

namespace {

// "decoIndex": an integral number an int holds, anything else gives frame 0.
std::int32_t integralOrZero(const nlohmann::json& v) {
    if (!v.is_number()) return 0;
    const double d = v.get<double>();
    // trunc leaves an infinity unchanged, so the finite test has to catch it. 2.0 passes and gives
    // 2, while 2.5 gives 0.
    if (!std::isfinite(d) || std::trunc(d) != d) return 0;
    // Converting a number beyond the int range would be undefined.
    if (d < std::numeric_limits<std::int32_t>::min() || d > std::numeric_limits<std::int32_t>::max()) return 0;
    return static_cast<std::int32_t>(d);
}

}  // namespace

DecorationBehaviorBase::DecorationBehaviorBase(StepData& owner, const Sizes& sizes) : StepBehaviorBase(owner) {
    conf_BaseRadius = sizes.radius;
    conf_BaseHeight = sizes.height;
    conf_ghostPush = sizes.ghostPush;
    conf_ghostBaseRadius = sizes.ghostRadius;
    conf_ghostBaseHeight = sizes.ghostHeight;
    conf_reflexIndex = sizes.reflexIndex;
    conf_reflexScaleXRate = sizes.reflexScaleXRate;
    conf_reflexScaleYRate = sizes.reflexScaleYRate;
}

Point DecorationBehaviorBase::getGraphicCriterion() const { return {step->x, step->y}; }

void DecorationBehaviorBase::onInit() {
    // A ghost for the whole play: no water dips, never under the rabbit.
    step->ghost = true;
    step->height = conf_BaseHeight;
}

void DecorationBehaviorBase::setParams(const nlohmann::json& record) {
    StepBehaviorBase::setParams(record);
    // Each field is reset before its lookup, so a record without the key, or with an unusable
    // value, does not keep an earlier record's value. Without decoScale the scale is 0, and so is
    // the radius.
    decoIndex_ = 0;
    if (auto it = record.find("decoIndex"); it != record.end()) decoIndex_ = integralOrZero(*it);
    decoSizeType_.clear();
    if (auto it = record.find("decoSizeMode"); it != record.end() && it->is_string()) decoSizeType_ = it->get<std::string>();
    objectScale_ = 0;
    if (auto it = record.find("decoScale"); it != record.end() && it->is_number()) objectScale_ = it->get<double>();
    // The record's own radius gives way to the size's base radius at the decoration's scale;
    // the height stays the unscaled base height until the configurations are applied.
    step->radius = conf_BaseRadius * objectScale_;
}

bool DecorationBehaviorBase::matches(const LevelConfigData& config) const {
    if (config.objectType() != TYPE) return false;
    // Subtype 0 in a configuration fits every subtype. A target key that is absent does not
    // restrict, but one of the wrong kind rejects the configuration.
    if (config.subTypeNumber() != 0 && config.subTypeNumber() != subTypeNumber) return false;
    const auto& d = config.data();
    if (auto it = d.find("targetDecoType"); it != d.end()) {
        if (!it->is_string() || it->get<std::string>() != decoSizeType_) return false;
    }
    if (auto it = d.find("targetDecoIndex"); it != d.end()) {
        // Compared as doubles, so a target of 2.5 fits no index.
        if (!it->is_number() || it->get<double>() != decoIndex_) return false;
    }
    return true;
}

void DecorationBehaviorBase::setConfigs(const std::vector<LevelConfigData>& configs) {
    for (const auto& c : configs) {
        if (matches(c)) overwriteParamsByConfig(c);
    }
    // Derived after the loop and from the base values, so repeated calls do not compound the
    // scale: bases of 200 and 1800 at scale 0.5 give 100 and 900.
    step->radius = conf_BaseRadius * objectScale_;
    step->height = conf_BaseHeight * objectScale_;
}

void DecorationBehaviorBase::onReflexInit(IStepReflex& reflection, IStepView& view) {
    shadow = getImage(reflexTextureName(), subTypeNumber, reflexTextureIndex());
    if (IRabbitGameBody* body = gameBody() ? gameBody() : view.scene()) shadow->setColor(body->timeZone().shadowColor());
    reflection.graphic().setScaleX(objectScale_ * reflexTextureScaleXRate());
    reflection.graphic().setScaleY(objectScale_ * reflexTextureScaleYRate());
    reflection.graphic().addChild(shadow);
}

void DecorationBehaviorBase::showPicture(IStepView& view, const char* picture, bool raisedByHeight) {
    StepBehaviorBase::onViewInit(view);
    auto clip = getClip(picture, subTypeNumber);
    clip->gotoFrame(decoIndex_);
    clip->setScaleX(reversed ? -objectScale_ : objectScale_);
    clip->setScaleY(objectScale_);
    if (raisedByHeight) clip->setY(-step->height);
    view.graphic().addChild(clip);
}

Rect DecorationBehaviorBase::enlarged(const Rect& area, double up, double down, double sideways) {
    Rect r = area;
    r.moveTop(-up);
    r.height += down;
    // Moving left by sideways and widening by twice that keeps the centre: x 0 and width 100 with
    // sideways 50 become -50 and 200.
    r.x -= sideways;
    r.width += 2 * sideways;
    return r;
}

}  // namespace rabbit
