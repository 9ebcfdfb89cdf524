// SlicedImage: a texture cut into a grid of slices whose outer rows and columns keep their size
// while the inner ones stretch; the base of the nine-slice and three-slice images. Its size is
// set with setSize (not by scaling); the slices are laid out on validate() or when drawn.
#pragma once

#include <memory>
#include <vector>

#include "platform/display/DisplayObject.h"

namespace platform {

class Texture;

class SlicedImage : public DisplayObject {
public:
    const std::shared_ptr<Texture>& texture() const { return texture_; }
    // The display size; the picture itself keeps scale 1.
    void setSize(double width, double height);
    void setWidth(double w) override { setSize(w, height_); }
    void setHeight(double h) override { setSize(width_, h); }
    double explicitWidth() const { return width_; }
    double explicitHeight() const { return height_; }
    unsigned color() const { return color_; }
    void setColor(unsigned rgb) { color_ = rgb; }
    bool smoothing() const { return smoothing_; }
    void setSmoothing(bool v) { smoothing_ = v; }
    // Lays the slices out now.
    void validate();
    // Where each slice lands, in the object's coordinates (empty slices left out).
    const std::vector<Rectangle>& sliceRects();

    Rectangle getBounds(const DisplayObject* targetSpace) const override;
    DisplayObject* hitTest(const Point& localPoint, bool forTouch = true) override;
    void render(Painter& painter) override;

protected:
    // Column edges and row edges in texture points (first 0, last the texture's size); the
    // columns and rows listed as stretching share the size left after the fixed ones.
    SlicedImage(std::shared_ptr<Texture> texture, std::vector<double> columns, std::vector<double> rows,
                std::vector<bool> stretchColumns, std::vector<bool> stretchRows);

private:
    struct Slice {
        Rectangle target;
        Rectangle source;  // texture points
    };
    static std::vector<double> place(const std::vector<double>& edges, const std::vector<bool>& stretch, double size);

    std::shared_ptr<Texture> texture_;
    std::vector<double> columns_, rows_;
    std::vector<bool> stretchColumns_, stretchRows_;
    double width_, height_;
    unsigned color_ = 0xFFFFFF;
    bool smoothing_ = true;
    bool valid_ = false;
    std::vector<Slice> slices_;
    std::vector<Rectangle> rects_;
};

// Nine slices around a stretchable centre rectangle (texture points).
class Scale9Image : public SlicedImage {
public:
    Scale9Image(std::shared_ptr<Texture> texture, const Rectangle& scale9Grid);
    const Rectangle& scale9Grid() const { return grid_; }

private:
    Rectangle grid_;
};

// Three slices along one direction: a fixed first region, a stretchable second one, a fixed rest.
class Scale3Image : public SlicedImage {
public:
    enum class Direction { Horizontal, Vertical };
    Scale3Image(std::shared_ptr<Texture> texture, double firstRegionSize, double secondRegionSize,
                Direction direction = Direction::Horizontal);
};

}  // namespace platform
