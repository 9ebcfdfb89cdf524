#include "assets/AssetProvider.h"

#include <pugixml.hpp>

#include <iomanip>
#include <sstream>
#include <system_error>

#include "assets/Assets.h"
#include "assets/Downloader.h"
#include "assets/decryptAsset.h"
#include "core/AppInfo.h"
#include "core/ApplicationContext.h"
#include "animation/controller/MotionControllerFactory.h"
#include "platform/display/Image.h"
#include "platform/display/MovieClip.h"
#include "platform/display/Texture.h"
#include "platform/display/TextureAtlas.h"
#include "platform/scene3d/ModelLoader3D.h"
#include "platform/scene3d/Model3D.h"
#include "platform/timeline/TimelineBundle.h"
#include "platform/files/Directories.h"
#include "platform/files/Files.h"
#include "platform/files/Settings.h"
#include "platform/runtime/EventLoop.h"
#include "platform/runtime/Log.h"
#include "utils/lpad.h"

namespace rabbit {

namespace {

// The words of the file traces are padded so that their colons line up.
constexpr std::size_t TRACE_WORD_WIDTH = 27;
constexpr std::size_t SCHEME_LENGTH = 7;
// The error of a load that its provider's disposal cut short: not the file's fault.
constexpr const char* DISPOSED_ERROR = "AbortError";

// A line for every file loaded: debug lines, or a normal run would list the whole catalogue.
void trace(const std::string& line) { platform::Log::debug("[AssetProvider] " + line); }

void warn(const std::string& line) { platform::Log::warning("[AssetProvider] " + line); }

// A missing picture draws as the red placeholder; the warning says which one, so a run's log
// shows what a screen lacks.
std::shared_ptr<platform::Texture> standIn(const std::string& name) {
    warn("no picture " + name + " is deployed: a placeholder stands in");
    return AssetProvider::placeholder();
}

void traceFile(const std::string& words, const std::filesystem::path& file) {
    std::string w = words;
    if (w.size() < TRACE_WORD_WIDTH) w.append(TRACE_WORD_WIDTH - w.size(), ' ');
    trace(w + ": " + file.string());
}

bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

platform::Error providerError(const std::string& message, const char* name = "AssetError") {
    return platform::Error::named(name, "[AssetProvider] " + message);
}

std::map<std::string, std::shared_ptr<Downloader>>& downloadsInFlight() {
    return ApplicationContext::current().downloadsInFlight();
}

// Drops the entry of that download, unless another download has taken the file's place since.
void forgetDownload(const std::string& key, const std::weak_ptr<Downloader>& downloader) {
    auto& inFlight = downloadsInFlight();
    auto it = inFlight.find(key);
    if (it == inFlight.end()) return;
    if (!downloader.owner_before(it->second) && !it->second.owner_before(downloader)) inFlight.erase(it);
}

}  // namespace

AssetProvider::AssetProvider(platform::HttpClient* client) : client_(client) {}

AssetProvider::~AssetProvider() { dispose(); }

std::string AssetProvider::frameName(const std::string& name, int frame) {
    std::string digits = "000" + std::to_string(frame);
    return name + digits.substr(digits.size() - 4);
}

std::string AssetProvider::assetBaseAddress() { return URLDefines::ASSETS(); }

std::filesystem::path AssetProvider::resolveLocal(const std::string& local) {
    if (startsWith(local, LOCAL_PREFIX))
        return platform::Directories::resolve(platform::Directories::application(), local.substr(SCHEME_LENGTH));
    if (startsWith(local, CACHE_PREFIX))
        return platform::Directories::resolve(platform::Directories::cache() / CACHE_BASE_DIRECTORY,
                                              local.substr(SCHEME_LENGTH));
    throw providerError("Unexpected local prefix : " + local);
}

std::string AssetProvider::resolveRemote(const std::string& remote) {
    if (startsWith(remote, REMOTE_PREFIX_FS)) {
        std::string rest = remote.substr(SCHEME_LENGTH);
        // A relative path below the asset folder, never an address of its own.
        if (rest.find("://") != std::string::npos || startsWith(rest, "/") || rest.find("..") != std::string::npos)
            throw providerError("Undefined remote prefix = " + remote);
        return assetBaseAddress() + rest;
    }
    if (startsWith(remote, REMOTE_PREFIX_PI)) {
        std::string address = remote.substr(SCHEME_LENGTH);
        bool web = startsWith(address, "https://") || startsWith(address, "http://");
        if (!web || address.size() > PROFILE_ADDRESS_MAX_LENGTH ||
            address.find_first_of(" \r\n\t") != std::string::npos)
            throw providerError("Unaccepted picture address for " + remote.substr(0, 64));
        return address;
    }
    throw providerError("Undefined remote prefix = " + remote);
}

platform::Promise<void> AssetProvider::load(const std::string& id, RevisionStoreRef store) {
    try {
        return loadAsset(Assets::getByName(id), store);
    } catch (...) {
        return platform::Promise<void>::rejected(platform::Error::fromCurrentException());
    }
}

std::function<platform::Promise<void>()> AssetProvider::makeLoad(const std::string& id, RevisionStoreRef store) {
    const platform::CancelToken token = lifetime_.token();
    return [this, token, id, store] {
        if (token.isCancelled()) return platform::Promise<void>::rejected(providerError("disposed before loading " + id, DISPOSED_ERROR));
        return load(id, store);
    };
}

platform::Promise<void> AssetProvider::loadFamily(const std::string& family, RevisionStoreRef store) {
    auto ids = Assets::getFamily(family);
    if (!ids) return platform::Promise<void>::rejected(providerError("no family " + family + " in the catalogue"));
    if (ids->empty()) return platform::Promise<void>::rejected(providerError("the family " + family + " has no ids"));
    platform::Promise<void> chain = platform::Promise<void>::resolved();
    for (const auto& id : *ids) chain = chain.then(makeLoad(id, store));
    return chain;
}

platform::Promise<void> AssetProvider::loadAsset(const Asset& entry, RevisionStoreRef store) {
    if (lifetime_.ended())
        return platform::Promise<void>::rejected(providerError("disposed before loading " + entry.getId(), DISPOSED_ERROR));
    const std::string& id = entry.getId();
    if (deployed_.count(id)) {
        trace("DEPLOYED id = " + id);
        return platform::Promise<void>::resolved();
    }
    if (auto it = loading_.find(id); it != loading_.end()) return it->second;
    auto p = loadEntry(entry, store);
    if (!p.isPending()) return p;
    loading_.insert_or_assign(id, p);
    const platform::CancelToken token = lifetime_.token();
    return p.always([this, token, id] {
        if (!token.isCancelled()) loading_.erase(id);
    });
}

std::vector<std::filesystem::path> AssetProvider::localFilesOf(const Asset& entry) const {
    std::vector<std::filesystem::path> files{resolveLocal(entry.getLocal())};
    if (entry.getType().isSpriteSheet()) files.push_back(resolveLocal(entry.atlasPathOf(entry.getLocal())));
    return files;
}

platform::Promise<void> AssetProvider::loadEntry(const Asset& entry, RevisionStoreRef store) {
    const double started = platform::EventLoop::current().now();
    std::vector<std::filesystem::path> files;
    bool current = false;
    try {
        files = localFilesOf(entry);
        current = entry.getRevision() <= store->getRevision(entry.getId());
        for (const auto& f : files) current = current && platform::Files::exists(f);
    } catch (...) {
        return platform::Promise<void>::rejected(platform::Error::fromCurrentException());
    }
    auto entryCopy = std::make_shared<Asset>(entry);
    const platform::CancelToken token = lifetime_.token();
    auto check = [token, entryCopy] {
        if (token.isCancelled()) throw providerError("disposed while loading " + entryCopy->getId(), DISPOSED_ERROR);
    };
    platform::Promise<void> fetched;
    if (current) {
        trace("FOPEN    id = " + entry.getId());
        fetched = platform::Promise<void>::resolved();
    } else {
        trace("DOWNLOAD id = " + entry.getId());
        fetched = downloadEntry(entry);
    }
    const bool downloaded = !current;
    return fetched.bind(lifetime_.token())
        .then([this, check, entryCopy, files] {
            check();
            return decodeOrDrop(*entryCopy, files);
        })
        .then([this, check, entryCopy, downloaded, store, started] {
            check();
            // The revision is recorded only once the file decoded, so a bad download is fetched
            // again next time instead of being taken for current.
            if (downloaded) {
                store->setRevision(entryCopy->getId(), entryCopy->getRevision());
                store->writeDeviceStorage();
            }
            deployed_.insert(entryCopy->getId());
            double elapsed = platform::EventLoop::current().now() - started;
            trace(lpad(static_cast<double>(static_cast<long long>(elapsed)), "0", 8) + " (" + entryCopy->getId() + ")");
        });
}

platform::Promise<void> AssetProvider::decodeOrDrop(const Asset& entry, const std::vector<std::filesystem::path>& files) {
    platform::Promise<void> decoded;
    try {
        decoded = decode(entry);
    } catch (...) {
        decoded = platform::Promise<void>::rejected(platform::Error::fromCurrentException());
    }
    if (!startsWith(entry.getLocal(), CACHE_PREFIX)) return decoded;
    return decoded.otherwise([files](const platform::Error& e) {
        // Only a file that does not decode is dropped, so the next load fetches it anew; a
        // dispose that cut the decoding short says nothing about the file.
        if (!platform::CancelToken::isCancellation(e)) {
            for (const auto& f : files) {
                std::error_code ignored;
                std::filesystem::remove(f, ignored);
            }
        }
        throw e;
    });
}

platform::Promise<void> AssetProvider::downloadEntry(const Asset& entry) {
    if (!entry.getRemote())
        return platform::Promise<void>::rejected(providerError("Undefined 'remote' asset = " + entry.getId()));
    const std::string remote = *entry.getRemote();
    if (!entry.getType().isSpriteSheet()) return downloadFile(entry, remote, entry.getLocal());
    auto entryCopy = std::make_shared<Asset>(entry);
    const platform::CancelToken token = lifetime_.token();
    return downloadFile(entry, remote, entry.getLocal()).then([this, token, entryCopy, remote] {
        if (token.isCancelled()) throw providerError("disposed while loading " + entryCopy->getId(), DISPOSED_ERROR);
        return downloadFile(*entryCopy, entryCopy->atlasPathOf(remote), entryCopy->atlasPathOf(entryCopy->getLocal()));
    });
}

platform::Promise<void> AssetProvider::downloadFile(const Asset& entry, const std::string& remote,
                                                    const std::string& local) {
    std::string address;
    std::filesystem::path file;
    try {
        address = resolveRemote(remote);
        file = resolveLocal(local);
    } catch (...) {
        return platform::Promise<void>::rejected(platform::Error::fromCurrentException());
    }
    auto& inFlight = downloadsInFlight();
    const std::string key = file.string();
    if (auto it = inFlight.find(key); it != inFlight.end()) return it->second->completion();

    platform::HttpClient& client = client_ ? *client_ : Downloader::defaultClient();
    // Owned by the entry alone: its own notices and its completion hold it only weakly.
    auto downloader = std::make_shared<Downloader>(client, address, file);
    // A picture's address comes from other players: its size is capped while it arrives.
    if (startsWith(remote, REMOTE_PREFIX_PI)) downloader->setMaxBytes(PROFILE_IMAGE_MAX_BYTES);
    inFlight[key] = downloader;
    Downloader* self = downloader.get();
    // Traces name the remote path, not the resolved address, which holds the server's origin.
    const std::string where = "request = " + remote + ", local = " + file.string();
    downloader->addEventListener(Downloader::COMPLETE, [where](platform::Event&) { trace("Download Completed " + where); });
    downloader->addEventListener(Downloader::IO_ERROR, [self, where](platform::Event&) {
        warn("Download Failed    " + where + " (" + self->reason() + ")");
    });
    trace("Download Start     " + where);
    std::weak_ptr<Downloader> weak = downloader;
    platform::EventLoop::current().post([weak] {
        if (auto d = weak.lock()) d->download();
    });
    (void)entry;
    // Settled whatever happens (done, failed, or dropped with its client or context): the entry
    // goes then, so a later load of the file starts afresh instead of waiting for a dead one.
    return downloader->completion().always([key, weak] { forgetDownload(key, weak); });
}

platform::Bytes AssetProvider::readPlain(const std::filesystem::path& file) const {
    traceFile("FileStream open", file);
    return platform::Files::read(file);
}

platform::Bytes AssetProvider::readSigned(const std::filesystem::path& file) const {
    platform::Bytes bytes = readPlain(file);
    const auto skip = static_cast<std::size_t>(AppInfo::ASSET_SIGNATURE_LENGTH);
    if (bytes.size() < skip) throw providerError(file.filename().string() + " is shorter than its signature");
    bytes.erase(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(skip));
    return bytes;
}

platform::Bytes AssetProvider::readEnciphered(const std::filesystem::path& file, const std::string& name) const {
    platform::Bytes bytes = readPlain(file);
    decryptAsset(bytes, name);
    return bytes;
}

platform::Promise<void> AssetProvider::decode(const Asset& entry) {
    const AssetType& type = entry.getType();
    const std::string& name = entry.getName();
    const std::filesystem::path file = resolveLocal(entry.getLocal());
    if (type == AssetType::SE || type == AssetType::BGM) {
        traceFile("Load Sound ...", file);
        auto clip = platform::SoundClip::decode(readSigned(file), name);
        traceFile("Load Sound Complete", file);
        if (type == AssetType::SE) {
            sounds_[name] = std::move(clip);
        } else {
            auto bgm = std::make_shared<BGM>();
            bgm->sound = std::move(clip);
            if (auto m = entry.optionNumber("marker")) bgm->marker = *m;
            if (auto s = entry.optionNumber("span")) bgm->span = *s;
            objects_[name] = std::shared_ptr<const BGM>(std::move(bgm));
        }
        return platform::Promise<void>::resolved();
    }
    if (type == AssetType::XML) {
        traceFile("Load XML ...", file);
        platform::Bytes text = readEnciphered(file, name);
        auto doc = std::make_shared<pugi::xml_document>();
        pugi::xml_parse_result r = doc->load_buffer(text.data(), text.size());
        if (!r) throw providerError(name + " is not XML: " + r.description(), "ParseError");
        traceFile("Load XML Complete", file);
        xml_[name] = std::move(doc);
        return platform::Promise<void>::resolved();
    }
    if (type == AssetType::JSON) {
        traceFile("Load JSON ...", file);
        platform::Bytes text = readEnciphered(file, name);
        auto json = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
        if (json.is_discarded()) throw providerError(name + " is not JSON", "ParseError");
        traceFile("Load JSON Complete", file);
        objects_[name] = std::make_shared<const nlohmann::json>(std::move(json));
        return platform::Promise<void>::resolved();
    }
    if (type == AssetType::PNG_TEXTURE || type == AssetType::PACKED_TEXTURE) return decodeTexture(entry, file);
    if (type.isSpriteSheet()) {
        // The atlas description first: a sheet whose description does not parse loads no image.
        const auto atlasFile = resolveLocal(entry.atlasPathOf(entry.getLocal()));
        traceFile("Load XML ...", atlasFile);
        platform::Bytes atlasText = readEnciphered(atlasFile, name);
        auto xml = std::make_shared<std::string>(platform::toString(atlasText));
        pugi::xml_document probe;
        if (!probe.load_buffer(xml->data(), xml->size()))
            throw providerError(name + ": the atlas description is not XML", "ParseError");
        traceFile("Load XML Complete", atlasFile);
        auto entryCopy = std::make_shared<Asset>(entry);
        const platform::CancelToken token = lifetime_.token();
        return decodeTexture(entry, file).then([this, token, entryCopy, xml, atlasFile] {
            if (token.isCancelled()) throw providerError("disposed while loading " + entryCopy->getId(), DISPOSED_ERROR);
            // decodeTexture stored the image under the sheet's name; the atlas takes it over.
            auto it = textures_.find(entryCopy->getName());
            std::shared_ptr<platform::Texture> image = it == textures_.end() ? nullptr : it->second;
            if (it != textures_.end()) textures_.erase(it);
            auto atlas = std::make_shared<platform::TextureAtlas>(image, *xml, entryCopy->getName());
            atlases_[entryCopy->getName()] = atlas;
            // Pivots: every picture named "<base>0000" gives its base name the picture's pivot.
            pugi::xml_document doc;
            doc.load_buffer(xml->data(), xml->size());
            for (pugi::xml_node sub : doc.document_element().children()) {
                std::string n = sub.attribute("name").as_string();
                if (n.size() < 4 || n.compare(n.size() - 4, 4, "0000") != 0) continue;
                pivots_[n.substr(0, n.size() - 4)] = {sub.attribute("pivotX").as_double(0), sub.attribute("pivotY").as_double(0)};
            }
        });
    }
    if (type == AssetType::MODEL3D) {
        traceFile("Load Model3D ...", file);
        auto entryCopy = std::make_shared<Asset>(entry);
        const platform::CancelToken token = lifetime_.token();
        return loadModel3D(readSigned(file), name).then([this, token, entryCopy, file](const std::shared_ptr<platform::Model3D>& model) {
            if (token.isCancelled()) throw providerError("disposed while loading " + entryCopy->getId(), DISPOSED_ERROR);
            auto controller = MotionControllerFactory::make(entryCopy->getName(), model);
            traceFile("Load Model3D Complete", file);
            if (auto old = models_.find(entryCopy->getName()); old != models_.end() && old->second != controller)
                old->second->dispose();
            models_[entryCopy->getName()] = std::move(controller);
        });
    }
    if (type == AssetType::REEL_TIMELINE) {
        traceFile("Load Reel Timeline ...", file);
        auto entryCopy = std::make_shared<Asset>(entry);
        const platform::CancelToken token = lifetime_.token();
        return platform::TimelineBundle::load(readSigned(file), name)
            .then(
                [this, token, entryCopy, file](const std::shared_ptr<const platform::Timeline>& timeline) {
                    if (token.isCancelled())
                        throw providerError("disposed while loading " + entryCopy->getId(), DISPOSED_ERROR);
                    traceFile("Load Reel Timeline Complete", file);
                    timelines_[entryCopy->getName()] = timeline;
                },
                [file](const platform::Error& e) {
                    traceFile("Load Reel Timeline Failed", file);
                    throw e;
                });
    }
    throw providerError("no decoder for " + type.toString() + " (" + entry.getId() + ")");
}

platform::Promise<void> AssetProvider::decodeTexture(const Asset& entry, const std::filesystem::path& file) {
    const std::string& name = entry.getName();
    platform::TextureOptions options;
    options.scale = entry.optionNumber("scale", 1);
    options.repeat = entry.optionBool("repeat", false);
    const bool packed = entry.getType() == AssetType::PACKED_TEXTURE || entry.getType() == AssetType::PACKED_SPRITE_SHEET;
    auto store = [this, name, sheet = entry.getType().isSpriteSheet()](std::shared_ptr<platform::Texture> texture) {
        textures_[name] = std::move(texture);
        if (!sheet) pivots_[name] = {0, 0};
    };
    if (packed) {
        options.mipMapping = entry.optionBool("useMipMaps", true);
        traceFile("Load PackedTexture ...", file);
        platform::Bytes bytes = readSigned(file);
        const platform::CancelToken token = lifetime_.token();
        return platform::Texture::fromCompressedData(platform::toString(bytes), options, name)
            .then([token, store, file, name](const std::shared_ptr<platform::Texture>& texture) {
                if (token.isCancelled()) throw providerError("disposed while loading " + name, DISPOSED_ERROR);
                traceFile("Load PackedTexture Complete", file);
                store(texture);
            });
    }
    options.mipMapping = entry.optionBool("generateMipMaps", true);
    options.optimizeForRenderToTexture = entry.optionBool("optimizeForRenderToTexture", false);
    options.format = entry.optionText("format", "bgra");
    traceFile("Load PNGTexture ...", file);
    platform::Bytes bytes = entry.optionBool("non_encrypted", false) ? readPlain(file) : readSigned(file);
    std::shared_ptr<platform::Texture> texture;
    try {
        texture = platform::Texture::fromPngBytes(platform::toString(bytes), options, name);
    } catch (...) {
        traceFile("Load PNGTexture Failed", file);
        throw;
    }
    traceFile("Load PNGTexture Complete", file);
    store(std::move(texture));
    return platform::Promise<void>::resolved();
}

platform::Promise<std::shared_ptr<platform::Model3D>> AssetProvider::loadModel3D(platform::Bytes file, const std::string& name) {
    return platform::ModelLoader3D::load(std::move(file), name);
}

std::shared_ptr<platform::Texture> AssetProvider::placeholder() {
    return platform::Texture::fromColor(PLACEHOLDER_SIZE, PLACEHOLDER_SIZE, PLACEHOLDER_COLOR);
}

std::shared_ptr<platform::Texture> AssetProvider::findPicture(const std::string& name) const {
    if (auto it = textures_.find(name); it != textures_.end()) return it->second;
    for (const auto& [atlasName, atlas] : atlases_)
        if (atlas->has(name)) return atlas->getTexture(name);
    return nullptr;
}

std::vector<std::shared_ptr<platform::Texture>> AssetProvider::picturesStartingWith(const std::string& prefix) const {
    std::map<std::string, std::shared_ptr<platform::Texture>> found;
    for (const auto& [n, t] : textures_)
        if (n.rfind(prefix, 0) == 0) found.emplace(n, t);
    for (const auto& [atlasName, atlas] : atlases_)
        for (const auto& n : atlas->getNames(prefix))
            if (!found.count(n)) found.emplace(n, atlas->getTexture(n));
    std::vector<std::shared_ptr<platform::Texture>> out;
    for (auto& [n, t] : found) out.push_back(t);
    return out;
}

AssetProvider::Point AssetProvider::pivotOf(const std::string& name) const {
    auto it = pivots_.find(name);
    return it == pivots_.end() ? Point{} : it->second;
}

std::shared_ptr<platform::Image> AssetProvider::getImage(const std::string& name, int frame) const {
    auto texture = findPicture(frameName(name, frame));
    auto image = std::make_shared<platform::Image>(texture ? texture : standIn(frameName(name, frame)));
    Point pivot = pivotOf(name);
    image->setPivot(pivot.x, pivot.y);
    return image;
}

std::shared_ptr<platform::Texture> AssetProvider::getTexture(const std::string& name) const {
    auto texture = findPicture(name);
    return texture ? texture : standIn(name);
}

std::shared_ptr<platform::MovieClip> AssetProvider::getClip(const std::string& name) const {
    auto frames = picturesStartingWith(name);
    if (frames.empty()) frames.push_back(standIn(name));
    auto clip = std::make_shared<platform::MovieClip>(std::move(frames));
    Point pivot = pivotOf(name);
    clip->setPivot(pivot.x, pivot.y);
    return clip;
}

std::shared_ptr<platform::TextureAtlas> AssetProvider::getTextureAtlas(const std::string& name) const {
    auto it = atlases_.find(name);
    return it == atlases_.end() ? nullptr : it->second;
}

std::shared_ptr<const platform::Timeline> AssetProvider::getReelTimeline(const std::string& name) const {
    auto it = timelines_.find(name);
    return it == timelines_.end() ? nullptr : it->second;
}

std::shared_ptr<MotionController> AssetProvider::getModel3D(const std::string& name) const {
    auto it = models_.find(name);
    return it == models_.end() ? nullptr : it->second;
}

void AssetProvider::dispose() {
    if (lifetime_.ended()) return;
    lifetime_.end();
    trace("dispose ...");
    // Controllers first, then their models (dropping the last reference frees a model).
    for (auto& [n, controller] : models_) controller->dispose();
    models_.clear();
    // Timelines hold their pictures as decoded bitmaps; the clips that show them own the GPU side.
    timelines_.clear();
    for (auto& [n, atlas] : atlases_) atlas->dispose();
    atlases_.clear();
    for (auto& [n, texture] : textures_) texture->dispose();
    textures_.clear();
    sounds_.clear();
    xml_.clear();
    objects_.clear();
    pivots_.clear();
    loading_.clear();
}

std::shared_ptr<const platform::SoundClip> AssetProvider::getSound(const std::string& name) const {
    auto it = sounds_.find(name);
    return it == sounds_.end() ? nullptr : it->second;
}

std::shared_ptr<const BGM> AssetProvider::getBGM(const std::string& name) const {
    auto it = objects_.find(name);
    if (it == objects_.end()) return nullptr;
    auto* bgm = std::get_if<std::shared_ptr<const BGM>>(&it->second);
    return bgm ? *bgm : nullptr;
}

std::shared_ptr<const pugi::xml_document> AssetProvider::getXML(const std::string& name) const {
    auto it = xml_.find(name);
    return it == xml_.end() ? nullptr : it->second;
}

std::shared_ptr<const nlohmann::json> AssetProvider::getJSON(const std::string& name) const {
    auto it = objects_.find(name);
    if (it == objects_.end()) return nullptr;
    auto* json = std::get_if<std::shared_ptr<const nlohmann::json>>(&it->second);
    return json ? *json : nullptr;
}

void AssetProvider::addSound(const std::string& name, std::shared_ptr<const platform::SoundClip> sound) {
    sounds_[name] = std::move(sound);
}

void AssetProvider::addBGM(const std::string& name, std::shared_ptr<const BGM> bgm) { objects_[name] = std::move(bgm); }

void AssetProvider::addTexture(const std::string& name, std::shared_ptr<platform::Texture> texture) {
    textures_[name] = std::move(texture);
}

void AssetProvider::addTimeline(const std::string& name, std::shared_ptr<const platform::Timeline> timeline) {
    timelines_[name] = std::move(timeline);
}

void AssetProvider::addJSON(const std::string& name, nlohmann::json json) {
    objects_[name] = std::make_shared<const nlohmann::json>(std::move(json));
}

std::optional<AssetProvider::Point> AssetProvider::getPivot(const std::string& name) const {
    auto it = pivots_.find(name);
    if (it == pivots_.end()) return std::nullopt;
    return it->second;
}

void AssetProvider::addXML(const std::string& name, std::shared_ptr<const pugi::xml_document> xml) { xml_[name] = std::move(xml); }

void AssetProvider::addPivot(const std::string& name, Point pivot) { pivots_[name] = pivot; }

}  // namespace rabbit
