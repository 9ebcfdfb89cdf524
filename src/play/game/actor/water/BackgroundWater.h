// BackgroundWater: the water surface of a play, the backmost picture and the stage's mirror.
// Every drawn frame it renders the sky and the water layer's reflections into a half-resolution
// surface, bends that by two drifting noise patterns and the ripple field, brightens it where
// the noise is bright and the ripples are steep, and shows the result over the whole view. It
// also plays the skate item's ice cover. When its GPU targets cannot be made it says which and
// shows plain water instead.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "game/actor/Actor.h"
#include "game/actor/IBackgroundWater.h"
#include "game/actor/water/WaveSource.h"
#include "platform/display/Geometry.h"
#include "platform/runtime/CancelToken.h"
#include "platform/tween/Tween.h"

namespace platform {
class DisplayObject;
class Image;
class Quad;
class RenderTexture;
class Sprite;
}  // namespace platform

namespace rabbit {

class RippleSource;
class SkyReflection;
class WaterFilter;

class BackgroundWater : public Actor, public IBackgroundWater {
public:
    static constexpr double RESOLUTION = 0.5;
    static constexpr int TEXTURE_WIDTH = WaveSource::TEXTURE_WIDTH;
    static constexpr int TEXTURE_HEIGHT = WaveSource::TEXTURE_HEIGHT;
    static constexpr int RIPPLE_MESH_WIDTH = 512;
    static constexpr int RIPPLE_MESH_HEIGHT = 1024;
    static constexpr double RIPPLE_MARGIN_H = 0.25;
    static constexpr double RIPPLE_MARGIN_V = 0.25;
    static constexpr int RIPPLE_DROP_MAX = 2;
    static constexpr int RIPPLE_DIP_MAX = 15;
    // Channel flags of the noise: red moves the picture across, green along and gives the highlights.
    static constexpr int COMPONENT_X = 1;
    static constexpr int COMPONENT_Y = 2;
    // The ice: the light spreading from the rabbit and the number of frost specks.
    static constexpr const char* FREEZE_LIGHT = "EFFECT_CIRCLELIGHT";
    static constexpr int FREEZE_PARTICLES = 40;
    static constexpr double ICE_ALPHA = 0.5;
    static constexpr const char* PLAIN_TRACE = "[BackgroundWater]";

    // What sets one kind of water apart from the other.
    struct Settings {
        std::array<WaveSource::Settings, 2> waves;
        // Gains of the noise offsets, surface pixels per unit of mean deviation.
        double scaleX = 10 * RESOLUTION;
        double scaleY = 70 * RESOLUTION;
        // The share of the world's scroll along y that moves the distortion pattern.
        double scrollRatio = 1 / 1.5;
        // The colour of the plain water shown when the GPU targets cannot be made.
        unsigned plainColor = 0x2F7FC0;
    };
    // The water of every area but the ocean.
    static Settings surfaceSettings();

    BackgroundWater();
    ~BackgroundWater() override;

    void initialize() override;
    void main() override;
    // The world's scroll moves the patterns, the ripples and the sky; the water itself stays.
    void scroll(double scrollX, double scrollY) override;
    // The graphic stays at the origin of its layer.
    void draw() override {}
    void dispose() override;

    void drawSurface(platform::Sprite& reflectionLayer) override;
    void freeze() override;
    void defreeze() override;
    void addDrop(double x, double y, double width, double height) override;
    void addDip(double x, double y, double width, double height) override;

    const Settings& settings() const { return settings_; }
    // False when the targets could not be made and plain water stands in.
    bool drawn() const { return !plain_; }
    bool freezed() const { return freezed_; }
    double scrollRatio() const { return scrollRatio_; }
    WaveSource& waveSource(std::size_t i) const { return *waveSources_.at(i); }
    RippleSource* rippleSource() const { return rippleSource_.get(); }
    SkyReflection* baseImage() const { return baseImage_.get(); }
    const platform::Matrix& baseTransform() const { return baseTransform_; }
    WaterFilter* waterFilter() const { return waterFilter_.get(); }
    platform::RenderTexture* surfaceTexture() const { return surfaceTexture_.get(); }
    platform::Image* surface() const { return surface_.get(); }
    platform::RenderTexture* outputTexture() const { return outputTexture_.get(); }
    platform::Image* output() const { return output_.get(); }
    platform::Sprite* reflectionBaseLayer() const { return reflectionBaseLayer_.get(); }
    platform::Quad* freezeSurface() const { return freezeSurface_.get(); }
    platform::DisplayObject* freezeLight() const { return freezeLight_.get(); }
    const platform::Tween& freezeTween() const { return freezeTween_; }
    platform::Quad* plainWater() const { return plain_.get(); }

protected:
    explicit BackgroundWater(Settings settings);

private:
    // The surface and output targets, the composition and the output image; again on a new
    // GPU context.
    void buildGraphics();
    void releaseGraphics();
    void rebuildGraphics();
    // Plain water in place of the surface, after a target could not be made.
    void showPlain(const std::string& why);

    Settings settings_;
    double viewWidth_ = 0;
    std::array<std::unique_ptr<WaveSource>, 2> waveSources_;
    std::unique_ptr<RippleSource> rippleSource_;
    std::shared_ptr<SkyReflection> baseImage_;
    platform::Matrix baseTransform_;
    // What is drawn into the surface each frame, in one go: the sky through baseTransform, then
    // the reflection layer's holder.
    std::shared_ptr<platform::Sprite> surfaceScene_;
    std::shared_ptr<platform::Image> surface_;
    std::shared_ptr<platform::RenderTexture> surfaceTexture_;
    std::shared_ptr<WaterFilter> waterFilter_;
    std::shared_ptr<platform::Sprite> reflectionBaseLayer_;
    double scrollRatio_ = 0;
    std::shared_ptr<platform::Image> output_;
    std::shared_ptr<platform::RenderTexture> outputTexture_;
    bool freezed_ = false;
    std::shared_ptr<platform::Quad> freezeSurface_;
    std::shared_ptr<platform::DisplayObject> freezeLight_;
    platform::Tween freezeTween_;
    std::shared_ptr<platform::Quad> plain_;
    platform::Lifetime lifetime_;
};

}  // namespace rabbit
