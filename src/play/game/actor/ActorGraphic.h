// ActorGraphic: the 2D container of one actor's pictures, a sprite of the display tree that knows
// its actor and answers the actor's depth-sort key.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/actor/IActorGraphic.h"
#include "platform/display/Sprite.h"

namespace rabbit {

class Actor;

class ActorGraphic : public platform::Sprite, public IActorGraphic {
public:
    explicit ActorGraphic(Actor* actor) : actor_(actor) {}

    // The owner; null once the actor is gone.
    Actor* actor() const { return actor_; }
    // The y of the owner's getGraphicCriterion() (0 without an owner).
    double sortCriterion() const;

    // IPicture, through the sprite's own properties.
    const std::string& name() const override { return platform::Sprite::name(); }
    double x() const override { return platform::Sprite::x(); }
    void setX(double v) override { platform::Sprite::setX(v); }
    double y() const override { return platform::Sprite::y(); }
    void setY(double v) override { platform::Sprite::setY(v); }
    double scaleX() const override { return platform::Sprite::scaleX(); }
    void setScaleX(double v) override { platform::Sprite::setScaleX(v); }
    double scaleY() const override { return platform::Sprite::scaleY(); }
    void setScaleY(double v) override { platform::Sprite::setScaleY(v); }
    double rotation() const override { return platform::Sprite::rotation(); }
    void setRotation(double v) override { platform::Sprite::setRotation(v); }
    double alpha() const override { return platform::Sprite::alpha(); }
    void setAlpha(double v) override { platform::Sprite::setAlpha(v); }
    bool visible() const override { return platform::Sprite::visible(); }
    void setVisible(bool v) override { platform::Sprite::setVisible(v); }
    // A container has no colour of its own: the tint is kept for whoever reads it back.
    std::uint32_t color() const override { return color_; }
    void setColor(std::uint32_t rgb) override { color_ = rgb; }
    // A container shows no frames.
    int currentFrame() const override { return 0; }
    void gotoFrame(int) override {}
    const std::string& blendMode() const override { return platform::Sprite::blendMode(); }
    void setBlendMode(const std::string& mode) override { platform::Sprite::setBlendMode(mode); }

    // IActorGraphic: pictures handed over by the game's code. A picture that is a display object
    // joins the display tree on top; any other (a blank stand-in) is only kept.
    void addChild(std::shared_ptr<IPicture> child) override;
    // The pictures given through addChild(IPicture), in order.
    std::size_t numChildren() const override { return pictures_.size(); }
    IPicture& childAt(std::size_t index) const override { return *pictures_.at(index); }

    // Display objects are added through the display tree's own calls as well.
    using platform::Sprite::addChild;

    void dispose() override;

private:
    friend class Actor;
    Actor* actor_;
    std::uint32_t color_ = 0xFFFFFF;
    std::vector<std::shared_ptr<IPicture>> pictures_;
};

}  // namespace rabbit
