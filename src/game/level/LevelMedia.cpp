/*
 * Keeps the media source that levels draw on in one process-wide slot. Until another source is
 * set, the slot holds a null one that finds no JSON, plays no sound and hands out blank pictures,
 * which store their properties but draw nothing. Callers of get() therefore need no null check,
 * and set() swaps the source and returns the previous one so that it can be put back.
 */
#include "game/level/LevelMedia.h"

#include <vector>

#include "game/actor/IActorGraphic.h"

namespace rabbit {

namespace {

// Templated on the interface so that the same property storage serves plain pictures and
// containers, which add children to it.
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
    double x_ = 0, y_ = 0, sx_ = 1, sy_ = 1, rotation_ = 0, alpha_ = 1;
    bool visible_ = true;
    std::uint32_t color_ = 0xFFFFFF;
    int frame_ = 0;
    std::string blend_ = IPicture::BLEND_NORMAL;
};

using BlankPicture = BlankPictureOf<IPicture>;

class BlankContainer final : public BlankPictureOf<IActorGraphic> {
public:
    BlankContainer() : BlankPictureOf<IActorGraphic>("") {}
    void addChild(std::shared_ptr<IPicture> child) override { children_.push_back(std::move(child)); }
    std::size_t numChildren() const override { return children_.size(); }
    // The bounds-checked at() throws std::out_of_range for an index not below numChildren().
    IPicture& childAt(std::size_t index) const override { return *children_.at(index); }

private:
    std::vector<std::shared_ptr<IPicture>> children_;
};

class NullLevelMedia final : public ILevelMedia {
public:
    std::optional<nlohmann::json> getJSON(const std::string&) override { return std::nullopt; }
    std::shared_ptr<IPicture> getClip(const std::string& name) override { return std::make_shared<BlankPicture>(name); }
    std::shared_ptr<IPicture> getImage(const std::string& name, int frame) override {
        auto p = std::make_shared<BlankPicture>(name);
        p->gotoFrame(frame);
        return p;
    }
    std::shared_ptr<IActorGraphic> newContainer() override { return std::make_shared<BlankContainer>(); }
    void playSound(const std::string&) override {}
};

// Created on first use, so a call made while another source file's statics are being set up still
// finds a filled slot.
std::shared_ptr<ILevelMedia>& slot() {
    static std::shared_ptr<ILevelMedia> media = std::make_shared<NullLevelMedia>();
    return media;
}

}  // namespace

// The reference is not an owner: after set() replaces the source, it dangles unless someone else
// holds the old one.
ILevelMedia& LevelMedia::get() { return *slot(); }

std::shared_ptr<ILevelMedia> LevelMedia::set(std::shared_ptr<ILevelMedia> media) {
    auto previous = slot();
    // Null never reaches the slot: passing it brings in a fresh null source, which keeps get()
    // dereferenceable.
    slot() = media ? std::move(media) : std::make_shared<NullLevelMedia>();
    return previous;
}

}  // namespace rabbit
