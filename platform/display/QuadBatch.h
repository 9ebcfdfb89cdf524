// QuadBatch: many quads of one texture drawn in one call, each replaceable on its own (particle
// fields, halo sparkles). A quad goes in as it stands: its vertices through its transform (or a
// given one), its colours and alpha, its texture coordinates.
#pragma once

#include <memory>
#include <vector>

#include "platform/display/DisplayObject.h"
#include "platform/display/Painter.h"

namespace platform {

class Quad;
class Texture;

class QuadBatch : public DisplayObject {
public:
    QuadBatch() = default;

    int numQuads() const { return static_cast<int>(vertices_.size() / 4); }
    // Appends a quad; every quad of a batch shares the first one's root texture (or none).
    void addQuad(const Quad& quad, const Matrix* matrix = nullptr, double alpha = 1.0);
    // Replaces quad index (index == numQuads() appends).
    void setQuad(int index, const Quad& quad, const Matrix* matrix = nullptr, double alpha = 1.0);
    void reset();
    const std::shared_ptr<Texture>& texture() const { return texture_; }
    bool smoothing() const { return smoothing_; }
    void setSmoothing(bool v) { smoothing_ = v; }

    Rectangle getBounds(const DisplayObject* targetSpace) const override;
    void render(Painter& painter) override;

private:
    void write(std::size_t index, const Quad& quad, const Matrix* matrix, double alpha);
    std::vector<Painter::Vertex> vertices_;
    std::shared_ptr<Texture> texture_;
    bool smoothing_ = true;
};

}  // namespace platform
