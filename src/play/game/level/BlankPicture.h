// BlankPicture: a picture that draws nothing but keeps every property it is given, for levels
// run without a display (the do-nothing media) and for tests that read the properties back.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/actor/IActorGraphic.h"
#include "game/actor/IPicture.h"

namespace rabbit {

// Implements the whole picture interface once over Base, so the plain picture and the container
// share one set of fields. Base must declare every virtual overridden here. Values are stored
// unchecked and unclamped: setAlpha(2) reads back as 2 and gotoFrame(-1) as -1.
template <class Base>
class BlankPictureOf : public Base {
public:
    explicit BlankPictureOf(std::string name) : name_(std::move(name)) {}
    const std::string& name() const override { return name_; }
    double x() const override { return x_; }
    void setX(double v) override { x_ = v; }
    double y() const override { return y_; }
    void setY(double v) override { y_ = v; }
    double scaleX() const override { return sx_; }
    void setScaleX(double v) override { sx_ = v; }
    double scaleY() const override { return sy_; }
    void setScaleY(double v) override { sy_ = v; }
    double rotation() const override { return rotation_; }
    void setRotation(double v) override { rotation_ = v; }
    double alpha() const override { return alpha_; }
    void setAlpha(double v) override { alpha_ = v; }
    bool visible() const override { return visible_; }
    void setVisible(bool v) override { visible_ = v; }
    std::uint32_t color() const override { return color_; }
    void setColor(std::uint32_t rgb) override { color_ = rgb; }
    int currentFrame() const override { return frame_; }
    void gotoFrame(int frame) override { frame_ = frame; }
    const std::string& blendMode() const override { return blend_; }
    void setBlendMode(const std::string& mode) override { blend_ = mode; }

private:
    std::string name_;
    // An untouched picture reads as unscaled and opaque at the origin; scales and alpha therefore
    // start at 1, not 0.
    double x_ = 0, y_ = 0, sx_ = 1, sy_ = 1, rotation_ = 0, alpha_ = 1;
    bool visible_ = true;
    std::uint32_t color_ = 0xFFFFFF;
    int frame_ = 0;
    std::string blend_ = IPicture::BLEND_NORMAL;
};

using BlankPicture = BlankPictureOf<IPicture>;

class BlankContainer : public BlankPictureOf<IActorGraphic> {
public:
    explicit BlankContainer(std::string name = "") : BlankPictureOf<IActorGraphic>(std::move(name)) {}
    // The container shares ownership of the child. The pointer must not be null, because childAt
    // dereferences it unchecked, and a child added twice is counted twice.
    void addChild(std::shared_ptr<IPicture> child) override { children_.push_back(std::move(child)); }
    std::size_t numChildren() const override { return children_.size(); }
    // An index of numChildren() or more throws std::out_of_range through at(). The reference stays
    // good while the container or another owner holds the child.
    IPicture& childAt(std::size_t index) const override { return *children_.at(index); }

private:
    std::vector<std::shared_ptr<IPicture>> children_;
};

}  // namespace rabbit
