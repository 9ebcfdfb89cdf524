// Quad: a rectangle (or any four-cornered shape) with a colour and alpha per vertex, optionally
// textured. Vertices are numbered 0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right.
#pragma once

#include <array>
#include <memory>

#include "platform/display/DisplayObject.h"

namespace platform {

class Texture;

class Quad : public DisplayObject {
public:
    Quad(double width, double height, unsigned color = 0xFFFFFF);

    // Colour of every vertex (0xRRGGBB); reading gives vertex 0's.
    unsigned color() const { return colors_[0]; }
    void setColor(unsigned rgb);
    unsigned vertexColor(int vertex) const { return colors_[static_cast<std::size_t>(vertex & 3)]; }
    void setVertexColor(int vertex, unsigned rgb) { colors_[static_cast<std::size_t>(vertex & 3)] = rgb; }
    double vertexAlpha(int vertex) const { return alphas_[static_cast<std::size_t>(vertex & 3)]; }
    void setVertexAlpha(int vertex, double alpha) { alphas_[static_cast<std::size_t>(vertex & 3)] = alpha; }
    // Local position of a vertex; moving one makes any four-cornered shape.
    Point vertexPosition(int vertex) const { return positions_[static_cast<std::size_t>(vertex & 3)]; }
    void setVertexPosition(int vertex, double x, double y) { positions_[static_cast<std::size_t>(vertex & 3)] = {x, y}; }

    const std::shared_ptr<Texture>& texture() const { return texture_; }
    // Sets the texture; the quad keeps its size and texture coordinates.
    virtual void setTexture(std::shared_ptr<Texture> texture);
    // Texture coordinates of a vertex, in the texture's own space (0..1 across it; beyond 1
    // repeats on a texture made with repeat).
    Point texCoords(int vertex) const { return texCoords_[static_cast<std::size_t>(vertex & 3)]; }
    void setTexCoords(int vertex, double u, double v);
    // Bilinear sampling (true) or nearest (false).
    bool smoothing() const { return smoothing_; }
    void setSmoothing(bool v) { smoothing_ = v; }

    // Sets the shape back to a rectangle of that size at the origin.
    void setSize(double width, double height);

    Rectangle getBounds(const DisplayObject* targetSpace) const override;
    DisplayObject* hitTest(const Point& localPoint, bool forTouch = true) override;
    void render(Painter& painter) override;

    // The vertices as the painter takes them: positions, root texture coordinates, colours.
    const std::array<Point, 4>& positions() const { return positions_; }
    const std::array<Point, 4>& rootTexCoords() const;
    const std::array<unsigned, 4>& colors() const { return colors_; }
    const std::array<double, 4>& alphas() const { return alphas_; }

protected:
    std::array<Point, 4> positions_;
    std::array<unsigned, 4> colors_;
    std::array<double, 4> alphas_{1, 1, 1, 1};
    std::array<Point, 4> texCoords_{Point{0, 0}, Point{1, 0}, Point{0, 1}, Point{1, 1}};
    std::shared_ptr<Texture> texture_;
    bool smoothing_ = true;

private:
    mutable std::array<Point, 4> rootUv_;
    mutable bool rootUvValid_ = false;
};

}  // namespace platform
