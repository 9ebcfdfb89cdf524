/*
 * Collects quads as finished vertices in the batch's own space and passes them to the painter
 * together. Transforms, alpha and colours are baked in when a quad is written, so later changes to
 * the source quad show only after setQuad() is called again.
 */
#include "platform/display/QuadBatch.h"

#include <algorithm>

#include "platform/display/Quad.h"
#include "platform/display/Texture.h"
#include "platform/runtime/Error.h"

namespace platform {

void QuadBatch::addQuad(const Quad& quad, const Matrix* matrix, double alpha) { setQuad(numQuads(), quad, matrix, alpha); }

void QuadBatch::setQuad(int index, const Quad& quad, const Matrix* matrix, double alpha) {
    // An index equal to the count is allowed because it appends.
    if (index < 0 || index > numQuads())
        throw Error::named("RangeError", "[QuadBatch] quad " + std::to_string(index) + " of " + std::to_string(numQuads()));
    // The first quad, or a replacement for the only one, decides texture and smoothing; the
    // smoothing of later quads is ignored.
    if (numQuads() == 0 || (index == 0 && numQuads() == 1)) {
        texture_ = quad.texture();
        smoothing_ = quad.smoothing();
    } else {
        // Comparing roots lets different regions of one root texture share a batch.
        const ConcreteTexture* mine = texture_ ? texture_->root() : nullptr;
        const ConcreteTexture* theirs = quad.texture() ? quad.texture()->root() : nullptr;
        if (mine != theirs) throw Error::named("ArgumentError", "[QuadBatch] all quads of a batch share one texture");
    }
    // Grows only after the checks, so a rejected quad leaves the batch unchanged.
    if (index == numQuads()) vertices_.resize(vertices_.size() + 4);
    write(static_cast<std::size_t>(index), quad, matrix, alpha);
}

void QuadBatch::write(std::size_t index, const Quad& quad, const Matrix* matrix, double alpha) {
    // A given matrix replaces the quad's own transform and is not combined with it.
    const Matrix& m = matrix ? *matrix : quad.transformationMatrix();
    double a = alpha * quad.alpha();
    const auto& pos = quad.positions();
    const auto& uv = quad.rootTexCoords();
    for (std::size_t i = 0; i < 4; ++i) {
        Painter::Vertex& v = vertices_[index * 4 + i];
        Point p = m.transformPoint(pos[i]);
        v.x = static_cast<float>(p.x);
        v.y = static_cast<float>(p.y);
        v.u = static_cast<float>(uv[i].x);
        v.v = static_cast<float>(uv[i].y);
        double va = std::clamp(quad.alphas()[i] * a, 0.0, 1.0);
        unsigned rgb = quad.colors()[i];
        auto ch = [&](unsigned c) { return static_cast<std::uint32_t>(c * va + 0.5); };
        // Premultiplies and packs with red in the lowest byte. Colour 0xFF8000 at alpha 0.5 gives
        // red 128, green 64, blue 0 and alpha 128, packed as 0x80004080.
        v.rgba = ch((rgb >> 16) & 0xFF) | (ch((rgb >> 8) & 0xFF) << 8) | (ch(rgb & 0xFF) << 16) |
                 (static_cast<std::uint32_t>(va * 255 + 0.5) << 24);
    }
}

// Dropping the texture also lets go of the batch's share in it; the next quad added picks a new
// one.
void QuadBatch::reset() {
    vertices_.clear();
    texture_.reset();
}

Rectangle QuadBatch::getBounds(const DisplayObject* targetSpace) const {
    // Without vertices there is no first point to start the extremes from.
    if (vertices_.empty()) return DisplayObject::getBounds(targetSpace);
    double l = vertices_[0].x, t = vertices_[0].y, r = l, b = t;
    for (auto& v : vertices_) {
        l = std::min<double>(l, v.x);
        t = std::min<double>(t, v.y);
        r = std::max<double>(r, v.x);
        b = std::max<double>(b, v.y);
    }
    return transformedBounds(Rectangle(l, t, r - l, b - t), targetSpace);
}

void QuadBatch::render(Painter& painter) {
    if (!vertices_.empty()) painter.batchVertices(vertices_.data(), numQuads(), texture_.get(), smoothing_);
}

}  // namespace platform
