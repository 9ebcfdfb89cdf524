// Spotlight: the darkness of a dark stage: a black layer over the whole play with oval lights cut
// into it, fixed at world points (moving with the scroll) or following actors. The layer is drawn
// at a quarter of the view's resolution into one texture each frame and multiplied over the play.
#pragma once

#include <memory>
#include <vector>

#include "game/actor/CylinderActor.h"
#include "game/actor/ISpotlight.h"
#include "game/actor/scenery/LightOnActor.h"
#include "platform/display/Geometry.h"
#include "platform/runtime/CancelToken.h"

namespace platform {
class Image;
class Quad;
class RenderTexture;
class Sprite;
}  // namespace platform

namespace rabbit {

class IPicture;

class Spotlight : public CylinderActor, public ISpotlight {
public:
    static constexpr const char* LIGHT_IMAGE = "EFFECT_OVAL_LIGHT";
    static constexpr const char* TRACE_DISAPPEARED = "[Spotlight] disappered.";
    // The darkness is drawn at this fraction of the view's resolution.
    static constexpr double RESOLUTION = 0.25;
    // A light's picture scale per unit of requested scale.
    static constexpr double LIGHT_SCALE = 5;
    // The black quad overlaps the view by this much on each side.
    static constexpr double DARKNESS_MARGIN = 8;

    Spotlight() = default;
    ~Spotlight() override;

    void initialize() override;
    void main() override;
    void draw() override;
    void scroll(double dx, double dy) override;
    void dispose() override;

    void addLight(double x, double y, double scale = 1, double lightUpDuration = 0) override;
    void addLightOnActor(IActor& actor, double offsetX, double offsetY, double scaleX = 1, double scaleY = 1,
                         double lightUpDuration = 0) override;

    // Every light picture in the order drawn, fixed and followed.
    const std::vector<std::shared_ptr<IPicture>>& lights() const { return lights_; }
    const std::vector<std::unique_ptr<LightOnActor>>& lightOnActors() const { return lightOnActors_; }
    // Where a light picture stands in the world (its place in the light layer plus the layer's).
    double worldX(const IPicture& light) const;
    double worldY(const IPicture& light) const;
    double lightLayerX() const { return lightLayerX_; }
    double lightLayerY() const { return lightLayerY_; }
    // The texture the darkness is drawn into (null without a GPU).
    platform::RenderTexture* texture() const { return texture_.get(); }
    const platform::Matrix& textureMatrix() const { return textureMatrix_; }

private:
    std::shared_ptr<IPicture> newLight(double worldX, double worldY, double scaleX, double scaleY,
                                       double lightUpDuration);
    void place(IPicture& light, double worldX, double worldY);
    void removeLight(const std::shared_ptr<IPicture>& light);

    std::shared_ptr<platform::RenderTexture> texture_;
    platform::Matrix textureMatrix_;
    std::shared_ptr<platform::Image> textureImage_;
    std::shared_ptr<platform::Sprite> layer_;
    std::shared_ptr<platform::Sprite> lightLayer_;
    std::shared_ptr<platform::Quad> darkness_;
    double lightLayerX_ = 0, lightLayerY_ = 0;
    std::vector<std::shared_ptr<IPicture>> lights_;
    std::vector<std::unique_ptr<LightOnActor>> lightOnActors_;
    platform::Lifetime lifetime_;
};

}  // namespace rabbit
