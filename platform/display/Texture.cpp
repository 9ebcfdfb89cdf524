/*
 * Makes textures from PNG data, pictures, raw pixels or a single colour, and describes regions of
 * existing ones. The picture factories meet in one helper that allocates a root texture of the
 * picture's size and uploads into it. Uploading premultiplies the pixels and may keep a copy,
 * which the restore callback of the GPU texture sends up again. Regions hold no pixels: they share
 * ownership of their parent and carry a matrix leading to the root, where options and GPU state
 * are looked up.
 */
#include "platform/display/Texture.h"

#include <cmath>
#include <cstring>

#include "platform/gpu/GpuContext.h"
#include "platform/runtime/Error.h"

namespace platform {

namespace {

// Rounds up and never returns zero: 10.3 points at scale 2 give 21 pixels. The tiny subtraction
// stops floating-point noise just above a whole number from adding a pixel.
int pixels(double points, double scale) { return std::max(1, static_cast<int>(std::ceil(points * scale - 1e-9))); }

// Forwarding picks the upload overload: a temporary picture is handed over and can be
// premultiplied in place, while a caller's picture is only read.
template <class Picture> std::shared_ptr<ConcreteTexture> makeConcrete(Picture&& bitmap, const TextureOptions& options) {
    auto t = std::make_shared<ConcreteTexture>(bitmap.width(), bitmap.height(), options);
    t->uploadBitmapData(std::forward<Picture>(bitmap));
    return t;
}

}  // namespace

// A texture without a root counts as neither repeating nor mipmapped. format() returns a reference
// into the root's options, so it needs a root and is valid only as long as that root lives.
bool Texture::repeat() const { return root() && root()->options().repeat; }
bool Texture::mipMapping() const { return root() && root()->options().mipMapping; }
const std::string& Texture::format() const { return root()->options().format; }

std::string Texture::lookupFlags(bool smoothing) const {
    std::string format = "rgba";
    // gpu() has no const form, hence the casts; nothing is changed. With no root or a disposed one
    // the format stays "rgba". A DXT5 root with default options gives "dxt5,linear,mipnone,clamp".
    if (const ConcreteTexture* r = root(); r && const_cast<ConcreteTexture*>(r)->gpu()) {
        switch (const_cast<ConcreteTexture*>(r)->gpu()->format()) {
            case GpuTexture::Format::Rgba8: format = "rgba"; break;
            case GpuTexture::Format::Etc2Rgb8: format = "etc2"; break;
            case GpuTexture::Format::Etc2Rgba8: format = "etc2a"; break;
            case GpuTexture::Format::S3tcDxt1: format = "dxt1"; break;
            case GpuTexture::Format::S3tcDxt5: format = "dxt5"; break;
        }
    }
    return format + (smoothing ? ",linear" : ",nearest") + (mipMapping() ? ",miplinear" : ",mipnone") +
           (repeat() ? ",repeat" : ",clamp");
}

std::shared_ptr<Texture> Texture::fromPngBytes(std::string_view bytes, const TextureOptions& options,
                                               const std::string& assetName) {
    return makeConcrete(BitmapData::decodePng(bytes, assetName), options);
}

std::shared_ptr<Texture> Texture::fromBitmapData(const BitmapData& bitmap, const TextureOptions& options) {
    if (bitmap.empty()) throw Error::named("ArgumentError", "[Texture] cannot make a texture of an empty picture");
    return makeConcrete(bitmap, options);
}

std::shared_ptr<Texture> Texture::fromPixels(const std::uint8_t* rgba, int width, int height,
                                             const TextureOptions& options) {
    if (width <= 0 || height <= 0 || !rgba)
        throw Error::named("ArgumentError", "[Texture] fromPixels needs a positive size and pixel data");
    // Takes a copy, so the caller's buffer may go away after the call. It must hold width x height
    // x 4 bytes, 32 for a 4 x 2 picture; the sizes are widened before multiplying so that the
    // product is not computed in int.
    std::vector<std::uint8_t> data(rgba, rgba + static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    return makeConcrete(BitmapData(width, height, std::move(data), options.premultipliedAlpha), options);
}

std::shared_ptr<Texture> Texture::fromColor(double width, double height, std::uint32_t argb,
                                            const TextureOptions& options) {
    return makeConcrete(BitmapData(pixels(width, options.scale), pixels(height, options.scale), argb), options);
}

std::shared_ptr<Texture> Texture::empty(double width, double height, const TextureOptions& options) {
    return fromColor(width, height, 0, options);
}

Promise<std::shared_ptr<Texture>> Texture::fromCompressedData(std::string_view bytes, const TextureOptions& options,
                                                              const std::string& assetName) {
    Deferred<std::shared_ptr<Texture>> d;
    // A decoding Error becomes a rejection, so callers handle a corrupt PNG the same way as an
    // unsupported format.
    try {
        if (BitmapData::looksLikePng(bytes)) {
            d.resolve(fromPngBytes(bytes, options, assetName));
        } else if (bytes.size() >= 3 && std::memcmp(bytes.data(), "ATF", 3) == 0) {
            d.reject(Error::named("TextureFormatError", "[Texture] '" + assetName +
                                                            "': packed GPU texture data (ATF) has no decoder on "
                                                            "this platform; supply the picture as PNG"));
        } else {
            d.reject(Error::named("TextureFormatError",
                                  "[Texture] '" + assetName + "': unknown compressed texture format (" +
                                      std::to_string(bytes.size()) + " bytes)"));
        }
    } catch (const Error& e) {
        d.reject(e);
    }
    return d.promise();
}

std::shared_ptr<Texture> Texture::fromTexture(std::shared_ptr<Texture> parent, const Rectangle& region,
                                              std::optional<Rectangle> frame, bool rotated, double scaleModifier) {
    // Checked here because the SubTexture constructor uses the parent at once.
    if (!parent) throw Error::named("ArgumentError", "[Texture] a sub-texture needs a parent texture");
    return std::make_shared<SubTexture>(std::move(parent), region, frame, rotated, scaleModifier);
}

ConcreteTexture::ConcreteTexture(int nativeWidth, int nativeHeight, const TextureOptions& options,
                                 GpuTexture::Format format)
    : nativeWidth_(nativeWidth), nativeHeight_(nativeHeight), options_(options),
      gpu_(std::make_unique<GpuTexture>(nativeWidth, nativeHeight, options.mipMapping, format)) {
    // Width and height divide by the scale, so zero or less is replaced by 1.
    if (options_.scale <= 0) options_.scale = 1;
    // Capturing this is sound because the GPU texture is owned by this object, which can be
    // neither copied nor moved.
    gpu_->onRestore = [this] { restore(); };
}

ConcreteTexture::~ConcreteTexture() = default;

void ConcreteTexture::checkFits(const BitmapData& bitmap) const {
    if (bitmap.width() != nativeWidth_ || bitmap.height() != nativeHeight_)
        throw Error::named("ArgumentError", "[Texture] picture of " + std::to_string(bitmap.width()) + " x " +
                                                std::to_string(bitmap.height()) + " does not fit a texture of " +
                                                std::to_string(nativeWidth_) + " x " + std::to_string(nativeHeight_));
}

bool ConcreteTexture::keepsForRestore() const {
    // Reads gpu_ without a check; the uploads call it only after making sure that the texture is
    // not disposed.
    return options_.keepDataForRestore && gpu_->context() && gpu_->context()->contextLossPossible();
}

void ConcreteTexture::uploadBitmapData(BitmapData&& bitmap) {
    // Uploading to a disposed texture does nothing, whatever the picture's size.
    if (!gpu_) return;
    checkFits(bitmap);
    // Premultiplied where it is: a decoded picture is not copied once more on its way up.
    if (!bitmap.premultiplied()) bitmap.premultiply();
    // The upload comes before the move below, which gives the pixels away. When nothing is kept,
    // the old copy is dropped so that a restore cannot bring back an outdated picture.
    gpu_->uploadPixels(bitmap.pixels().data());
    if (keepsForRestore())
        kept_ = std::move(bitmap);
    else
        kept_.reset();
}

void ConcreteTexture::uploadBitmapData(const BitmapData& bitmap) {
    if (!gpu_) return;
    // The caller's picture must not change, so one with straight alpha is copied and the copy goes
    // through the other overload.
    if (!bitmap.premultiplied()) return uploadBitmapData(BitmapData(bitmap));
    checkFits(bitmap);
    gpu_->uploadPixels(bitmap.pixels().data());
    if (keepsForRestore())
        kept_ = bitmap;
    else
        kept_.reset();
}

// Goes through the normal upload, so the colour also replaces any kept picture.
void ConcreteTexture::clear(std::uint32_t argb) { uploadBitmapData(BitmapData(nativeWidth_, nativeHeight_, argb)); }

// The first source available wins: the owner's callback, then the kept pixels, then transparent
// pixels for an RGBA texture. In a compressed format without the first two, nothing is uploaded.
void ConcreteTexture::restore() {
    if (onRestore) {
        onRestore(*this);
        return;
    }
    if (kept_)
        gpu_->uploadPixels(kept_->pixels().data());
    else if (gpu_->format() == GpuTexture::Format::Rgba8)
        gpu_->uploadPixels(BitmapData(nativeWidth_, nativeHeight_, 0).pixels().data());
}

void ConcreteTexture::dispose() {
    // A null gpu_ is what marks the texture as disposed. Size and options stay readable.
    gpu_.reset();
    kept_.reset();
}

SubTexture::SubTexture(std::shared_ptr<Texture> parent, const Rectangle& region, std::optional<Rectangle> frame,
                       bool rotated, double scaleModifier)
    : parent_(std::move(parent)), region_(region), rotated_(rotated), scaleModifier_(scaleModifier) {
    frame_ = frame;
    // A rotated region lies on its side in the parent, so its sides swap: 30 x 50 with modifier 2
    // becomes 25 x 15.
    width_ = (rotated ? region.height : region.width) / scaleModifier;
    height_ = (rotated ? region.width : region.height) / scaleModifier;
    Matrix m;
    if (rotated) {
        // The shift makes up for the quarter turn, so the turned unit square lies within 0..1
        // again before it is scaled.
        m.translate(0, -1);
        m.rotate(M_PI / 2);
    }
    // Uses parent_ because the parameter has been moved from. The region, in the parent's points,
    // becomes fractions of the parent: x 64 and width 32 in a parent 128 wide map 0..1 to
    // 0.5..0.75.
    m.scale(region.width / parent_->width(), region.height / parent_->height());
    m.translate(region.x / parent_->width(), region.y / parent_->height());
    // Appending the parent's matrix last lets a region of a region lead straight to the root. It
    // is read once, here.
    m.concat(parent_->transformationMatrixToRoot());
    toRoot_ = m;
}

}  // namespace platform
