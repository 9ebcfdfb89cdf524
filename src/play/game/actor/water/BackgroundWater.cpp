/*
 * Draws the stage's water in two passes at reduced resolution. The sky and the water layer's
 * actors go into a surface texture, and that image, bent by a filter fed from the wave and ripple
 * sources, goes into the output texture shown on the play. main advances the sources, scroll
 * shifts them with the world, and drawSurface renders the result. When the GPU work cannot be set
 * up, a non-null plain_ switches the object to a flat coloured quad and the drawing paths stand
 * down. Freezing stops the waves and ripples and lays a white sheet over the water.
 */
#include "game/actor/water/BackgroundWater.h"

#include <cmath>
#include <string>
#include <vector>

#include "core/AppInfo.h"
#include "game/IRabbitGameBody.h"
#include "game/actor/ActorManager.h"
#include "game/actor/effect/FreezeImpact.h"
#include "game/actor/effect/FreezeParticle.h"
#include "game/actor/effect/ShockWave.h"
#include "game/actor/player/IPlayer.h"
#include "game/actor/water/RippleSource.h"
#include "game/actor/water/SkyReflection.h"
#include "game/actor/water/WaterFilter.h"
#include "game/level/Level.h"
#include "game/level/LevelMedia.h"
#include "platform/display/Image.h"
#include "platform/display/Quad.h"
#include "platform/display/RenderTexture.h"
#include "platform/display/Sprite.h"
#include "platform/gpu/GpuContext.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/Log.h"
#include "platform/tween/Easing.h"
#include "ui/utils/DisplayProperty.h"
#include "utils/MathEx.h"

namespace rabbit {

namespace {

// Keeps its content between frames: each drawing lands on the previous one. A target the GPU
// cannot make is named in the error.
std::shared_ptr<platform::RenderTexture> makeTarget(const std::string& what, double width, double height) {
    // The size is rounded up for the message only; the texture is asked for with the unrounded
    // width and height.
    const std::string name = what + " (" + std::to_string(static_cast<int>(std::ceil(width))) + " x " +
                             std::to_string(static_cast<int>(std::ceil(height))) + " RGBA8)";
    auto* gpu = platform::GpuContext::current();
    if (!gpu || !gpu->available())
        throw platform::Error::named("GpuError", "[BackgroundWater] cannot make the " + name + ": no GPU context");
    try {
        return std::make_shared<platform::RenderTexture>(width, height, true);
    } catch (const std::exception& e) {
        throw platform::Error::named("GpuError", "[BackgroundWater] cannot make the " + name + ": " + e.what());
    }
}

// An empty sprite takes the place of a picture that is not a display object, so freeze can
// position and tween the result without a null check.
std::shared_ptr<platform::DisplayObject> displayed(const std::shared_ptr<IPicture>& picture) {
    if (auto object = std::dynamic_pointer_cast<platform::DisplayObject>(picture)) return object;
    return std::make_shared<platform::Sprite>();
}

}  // namespace

BackgroundWater::Settings BackgroundWater::surfaceSettings() {
    Settings s;
    // 192 × 24 world units of noise features at half resolution.
    s.waves[0] = WaveSource::Settings{-0.4, 0.2, 192 * RESOLUTION, 24 * RESOLUTION, 1, true};
    s.waves[1] = WaveSource::Settings{0.3, 0.5, 192 * RESOLUTION, 24 * RESOLUTION, 1, true};
    return s;
}

BackgroundWater::BackgroundWater() : BackgroundWater(surfaceSettings()) {}
BackgroundWater::BackgroundWater(Settings settings) : settings_(settings) {}
// Virtual dispatch in a destructor stops at this class, and the qualified call says so. After an
// earlier dispose the members here are already null and are skipped.
BackgroundWater::~BackgroundWater() { BackgroundWater::dispose(); }

void BackgroundWater::initialize() {
    registerActor(ActorManager::PRIO_GROUND);
    registerGraphic(ActorManager::LAYER_BG);
    const AppInfo::View view = AppInfo::view();
    viewWidth_ = view.width;
    // The sources must exist before buildGraphics, which hands them to the filter. A failure at
    // any point in this block ends in plain water, so the steps inside need no clean-up of their
    // own.
    try {
        for (std::size_t i = 0; i < waveSources_.size(); ++i)
            waveSources_[i] = std::make_unique<WaveSource>(static_cast<int>(i), settings_.waves[i]);
        rippleSource_ = std::make_unique<RippleSource>(-viewWidth_ / 2, 0, viewWidth_, AppInfo::STAGE_HEIGHT,
                                                       RIPPLE_MESH_WIDTH, RIPPLE_MESH_HEIGHT, RIPPLE_MARGIN_H,
                                                       RIPPLE_MARGIN_V);
        IRabbitGameBody* body = scene();
        static const LevelMetadata noMetadata;
        baseImage_ = std::make_shared<SkyReflection>(body ? body->areaId() : std::string(), body ? &body->timeZone() : nullptr,
                                                     body && body->level() ? body->level()->getMetadata() : noMetadata);
        // The sky picture less a border of one unit fills the surface's height; a picture made
        // for the widest view is centred on a narrower one.
        const double bgH = baseImage_->getBackgroundRectangle().height;
        const double maxWidth = AppInfo::maxView.value_or(AppInfo::View{0, 0, AppInfo::STAGE_MAX_WIDTH, 0}).width;
        baseTransform_.identity();
        baseTransform_.translate(-1, -1);
        // Two units of border come off the height, one at each edge. The test for more than 2
        // avoids dividing by zero or scaling by a negative number when the picture has no usable
        // height.
        const double k = bgH > 2 ? AppInfo::STAGE_HEIGHT / (bgH - 2) * RESOLUTION : 1;
        baseTransform_.scale(k, k);
        // This shift comes after the scaling, so it is in texture units: a view 100 units narrower
        // than the widest, at half resolution, moves the sky 25 to the left.
        baseTransform_.translate(-(maxWidth - viewWidth_) / 2 * RESOLUTION, 0);
        reflectionBaseLayer_ = std::make_shared<platform::Sprite>();
        reflectionBaseLayer_->setScale(RESOLUTION);
        reflectionBaseLayer_->setX(viewWidth_ / 2 * RESOLUTION);
        surfaceScene_ = std::make_shared<platform::Sprite>();
        baseImage_->setTransformationMatrix(baseTransform_);
        surfaceScene_->addChild(baseImage_);
        surfaceScene_->addChild(reflectionBaseLayer_);
        buildGraphics();
    } catch (const std::exception& e) {
        showPlain(e.what());
        return;
    }
    // Reached only after buildGraphics succeeded, and makeTarget throws without a context, so
    // current() is not null here. Ending lifetime_ ends the listener's token too, and a stage on
    // plain water is never registered.
    platform::GpuContext::current()->addEventListener(platform::GpuContext::CONTEXT_CREATED, lifetime_.token(),
                                                      [this](platform::Event&) { rebuildGraphics(); });
}

// Creates everything that depends on the GPU context, and nothing else, so that it can run again
// after the context is made anew. It expects the members to be empty, as releaseGraphics leaves
// them.
void BackgroundWater::buildGraphics() {
    const double width = viewWidth_ * RESOLUTION, height = AppInfo::STAGE_HEIGHT * RESOLUTION;
    surfaceTexture_ = makeTarget("water surface target", width, height);
    std::vector<WaveSource*> sources;
    for (auto& source : waveSources_) sources.push_back(source.get());
    waterFilter_ = std::make_shared<WaterFilter>(sources, COMPONENT_X, COMPONENT_Y, settings_.scaleX, settings_.scaleY,
                                                 *rippleSource_, static_cast<int>(surfaceTexture_->nativeWidth()),
                                                 static_cast<int>(surfaceTexture_->nativeHeight()));
    // This image is never added to the play; drawSurface draws it into the output texture, and
    // that is where the filter takes effect.
    surface_ = std::make_shared<platform::Image>(surfaceTexture_);
    surface_->setFilter(waterFilter_);
    scrollRatio_ = settings_.scrollRatio;
    outputTexture_ = makeTarget("water output target", width, height);
    output_ = std::make_shared<platform::Image>(outputTexture_);
    // The pivot in the middle puts world x 0 on the centre line, and the inverse scale brings the
    // small texture back to world size.
    output_->setPivotX(width / 2);
    output_->setY(0);
    output_->setScale(1 / RESOLUTION);
    output_->setTouchable(false);
    // Until the first drawn frame the water shows the plain sky.
    outputTexture_->draw(*baseImage_, &baseTransform_);
    // Index 0 keeps the water beneath the ice and the freeze light, also when it is rebuilt while
    // frozen.
    actorGraphic()->platform::Sprite::addChildAt(output_, 0);
}

// Works on a half-built set, since each member is checked. The filter is detached before its image
// is disposed and is then disposed once by itself; the textures go last, after the images that use
// them.
void BackgroundWater::releaseGraphics() {
    if (output_) output_->removeFromParent(true);
    output_.reset();
    if (surface_) {
        surface_->setFilter(nullptr);
        surface_->dispose();
    }
    surface_.reset();
    if (waterFilter_) waterFilter_->dispose();
    waterFilter_.reset();
    if (surfaceTexture_) surfaceTexture_->dispose();
    surfaceTexture_.reset();
    if (outputTexture_) outputTexture_->dispose();
    outputTexture_.reset();
}

// The sources, the sky and its transform are kept and only the GPU side is made again. A second
// failure falls back to plain water for good.
void BackgroundWater::rebuildGraphics() {
    if (plain_ || !actorGraphic()) return;
    releaseGraphics();
    try {
        buildGraphics();
    } catch (const std::exception& e) {
        showPlain(e.what());
    }
}

void BackgroundWater::showPlain(const std::string& why) {
    platform::Log::error(std::string(PLAIN_TRACE) + " " + why + "; the play goes on with plain water");
    // Ends the context listener first, so that no later context tries to rebuild water whose
    // sources are gone.
    lifetime_.end();
    // The filter was built on the sources, so it has to go before they do.
    releaseGraphics();
    for (auto& source : waveSources_)
        if (source) source.reset();
    rippleSource_.reset();
    if (reflectionBaseLayer_) reflectionBaseLayer_->removeChildren();
    // World x 0 is the view's centre line: cover the widest view either side of it.
    plain_ = std::make_shared<platform::Quad>(AppInfo::STAGE_MAX_WIDTH, AppInfo::STAGE_HEIGHT, settings_.plainColor);
    plain_->setX(-AppInfo::STAGE_MAX_WIDTH / 2.0);
    plain_->setTouchable(false);
    if (actorGraphic()) actorGraphic()->platform::Sprite::addChildAt(plain_, 0);
}

void BackgroundWater::main() {
    if (plain_) return;
    // A freeze stops waves and ripples, but the sky picture still updates. Past the plain_ check
    // the sources are taken to exist, so main relies on initialize having run.
    if (!freezed_) {
        for (auto& source : waveSources_) source->update();
        rippleSource_->update();
    }
    baseImage_->update();
    // The tween was started with playManual, so it advances here, in step with the actor, and
    // stands still whenever main is not called.
    if (freezeTween_.isActive()) freezeTween_.step();
}

// Scrolling goes on while frozen, so the still pattern keeps its place in the world.
void BackgroundWater::scroll(double scrollX, double scrollY) {
    if (plain_) return;
    for (auto& source : waveSources_) source->scrollHighlight(scrollX, scrollY);
    rippleSource_->scroll(scrollX, scrollY);
    baseImage_->scroll(scrollX, scrollY);
    // The distortion moves with the world across and by the ratio of its speed along.
    if (waterFilter_) {
        waterFilter_->mapPoint.x -= RESOLUTION * scrollX;
        // World units become texture units first: at half resolution and a ratio of 0.5, scrolling
        // 20 along moves the distortion by 5.
        waterFilter_->mapPoint.y -= RESOLUTION * scrollY * scrollRatio_;
    }
}

// The order matters: the ripples are drawn before the filter uses them, and the surface is filled
// before it is drawn through the filter into the output.
void BackgroundWater::drawSurface(platform::Sprite& reflectionLayer) {
    if (plain_ || !surfaceTexture_) return;
    rippleSource_->draw();
    // The water layer is taken over on the first call and the later calls find it in place.
    // shared_from_this needs the layer to be owned by a shared_ptr already.
    if (reflectionLayer.parent() != reflectionBaseLayer_.get()) {
        reflectionLayer.removeFromParent();
        reflectionBaseLayer_->addChild(reflectionLayer.shared_from_this());
    }
    // The sky and, over it at half scale, the water layer's actors with world x 0 at the
    // surface's centre: one drawing into the surface.
    surfaceTexture_->draw(*surfaceScene_);
    outputTexture_->draw(*surface_);
}

void BackgroundWater::addDrop(double x, double y, double width, double height) {
    // Drops are ignored on ice, and also on plain water, where showPlain has released the ripple
    // source.
    if (freezed_ || !rippleSource_) return;
    rippleSource_->addDrop(x, y, width, height);
}

void BackgroundWater::addDip(double x, double y, double width, double height) {
    if (freezed_ || !rippleSource_) return;
    rippleSource_->addDip(x, y, width, height);
}

// Freezes outwards from the rabbit, or from the world's origin when there is none. A second call
// while frozen does nothing, so the effects are not stacked.
void BackgroundWater::freeze() {
    if (freezed_) return;
    // A thaw may still be running; it is finished before its sheet is replaced below.
    freezeTween_.finish();
    IRabbitGameBody* body = scene();
    const double x = body && body->player() ? body->player()->x() : 0;
    const double y = body && body->player() ? body->player()->y() : 0;
    const double ice = 10;
    freezeLight_ = displayed(LevelMedia::get().getImage(FREEZE_LIGHT, 0));
    freezeLight_->setPosition(x, y);
    // The light is flattened by COMP from the start, and the tween's goals of 200 and 200 / COMP
    // keep that proportion while it grows twentyfold.
    freezeLight_->setScale(ice, ice / COMP);
    freezeLight_->setTouchable(false);
    actorGraphic()->platform::Sprite::addChild(freezeLight_);
    if (actors()) {
        auto wave = std::make_unique<ShockWave>();
        wave->setX(x);
        wave->setY(y);
        wave->setZ(0);
        wave->scale = 2.5;
        addObject(std::move(wave));
        auto impact = std::make_unique<FreezeImpact>();
        impact->setX(x);
        impact->setY(y);
        addObject(std::move(impact));
    }
    if (freezeSurface_) freezeSurface_->removeFromParent(true);
    freezeSurface_ = std::make_shared<platform::Quad>(viewWidth_, AppInfo::STAGE_HEIGHT, 0xFFFFFF);
    freezeSurface_->setPivotX(viewWidth_ / 2);
    freezeSurface_->setAlpha(0);
    freezeSurface_->setTouchable(false);
    actorGraphic()->platform::Sprite::addChild(freezeSurface_);

    // The tween's properties hold raw pointers, so the completion callback captures a shared copy
    // to keep the light alive after the member has moved on.
    auto light = freezeLight_;
    // The sheet takes two seconds, and backOut carries its alpha past ICE_ALPHA before it settles;
    // the light is gone after one.
    freezeTween_ = platform::Tween::parallel(
        {platform::Tween::seconds(2, platform::Easing::backOut).to(DisplayProperty::alpha(freezeSurface_.get()), ICE_ALPHA),
         platform::Tween::seconds(1, platform::Easing::cubicOut)
             .to(DisplayProperty::scaleX(light.get()), 200)
             .to(DisplayProperty::scaleY(light.get()), 200 / COMP)
             .to(DisplayProperty::alpha(light.get()), 0)});
    freezeTween_.owner(lifetime_.token()).onComplete([this, light] {
        platform::Log::debug("freeze tween done.");
        light->removeFromParent(true);
        // Cleared only if it is still this light, so that a newer freeze does not lose its own.
        if (freezeLight_ == light) freezeLight_.reset();
    });
    if (actors())
        for (int i = 0; i < FREEZE_PARTICLES; ++i) {
            auto particle = std::make_unique<FreezeParticle>();
            // Spreads the particles evenly around the centre line: a view 640 wide gives x from
            // -320 to 320.
            particle->setX((MathEx::random() - 0.5) * viewWidth_);
            particle->setY(MathEx::random() * AppInfo::STAGE_HEIGHT);
            particle->setZ(0);
            addObject(std::move(particle));
        }
    freezeTween_.playManual();
    freezed_ = true;
    if (plain_) plain_->setColor(0xD4EAF2);
}

void BackgroundWater::defreeze() {
    if (!freezed_) return;
    freezeTween_.finish();
    // The local copy keeps the sheet alive for the fade and lets the callback tell it from a sheet
    // that a new freeze has put in its place.
    auto quad = freezeSurface_;
    freezeTween_ = platform::Tween::seconds(1, platform::Easing::cubicOut).to(DisplayProperty::alpha(quad.get()), 0);
    freezeTween_.owner(lifetime_.token()).onComplete([this, quad] {
        quad->removeFromParent(true);
        if (freezeSurface_ == quad) freezeSurface_.reset();
    });
    freezeTween_.playManual();
    // Cleared at once rather than when the fade ends, so the waves move and drops land again under
    // the melting ice.
    freezed_ = false;
    if (plain_) plain_->setColor(settings_.plainColor);
}

void BackgroundWater::dispose() {
    // Comes first, so that neither the context listener nor a tween's callback reaches an object
    // that is being taken apart.
    lifetime_.end();
    freezeTween_ = platform::Tween();
    // The water layer belongs to the actor manager: it leaves the holder, undisposed.
    if (reflectionBaseLayer_) reflectionBaseLayer_->removeChildren();
    // The filter goes before the wave and ripple sources it was built on, as in showPlain.
    releaseGraphics();
    for (auto& source : waveSources_)
        if (source) {
            source->dispose();
            source.reset();
        }
    if (baseImage_) {
        baseImage_->removeFromParent();
        baseImage_->dispose();
        baseImage_.reset();
    }
    if (rippleSource_) {
        rippleSource_->dispose();
        rippleSource_.reset();
    }
    surfaceScene_.reset();
    reflectionBaseLayer_.reset();
    freezeSurface_.reset();
    freezeLight_.reset();
    plain_.reset();
    Actor::dispose();
}

}  // namespace rabbit
