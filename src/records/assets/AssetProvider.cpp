/*
 * Loads catalogue entries into named stores and serves pictures, clips, sounds, models and
 * documents out of them. A load passes from the id to loadAsset, which settles repeats, then to
 * loadEntry, which picks the cached file or a download, has the decoder fill the stores through
 * the add methods, and records the revision last. Downloads are shared through a table outside the
 * provider, keyed by target file, while finished and running loads are tracked per provider. Steps
 * that settle later are bound to the provider's lifetime, so dispose must end that lifetime before
 * it empties the stores. Lookups never load: a missing picture gives a placeholder, other missing
 * content gives null.
 */
#include "assets/AssetProvider.h"

#include <pugixml.hpp>

#include <system_error>

#include "assets/AssetDecoders.h"
#include "assets/AssetFiles.h"
#include "assets/Assets.h"
#include "assets/DecodedModel.h"
#include "assets/Downloader.h"
#include "assets/DownloadsInFlight.h"
#include "core/ApplicationContext.h"
#include "platform/display/Image.h"
#include "platform/display/MovieClip.h"
#include "platform/display/Texture.h"
#include "platform/display/TextureAtlas.h"
#include "platform/timeline/Timeline.h"
#include "platform/files/Directories.h"
#include "platform/files/Files.h"
#include "platform/files/Settings.h"
#include "platform/runtime/EventLoop.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/MemoryTrim.h"
#include "utils/lpad.h"

namespace rabbit {

namespace {

// Length shared by the four path prefixes ("local:/", "cache:/", "netwk:/", "profs:/"), slash
// included. What substr leaves is therefore a relative path, or a whole address for "profs:/". A
// prefix of another length could not use this constant.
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

bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// The default name marks a fault of the entry, path or catalogue. loadAsset passes DISPOSED_ERROR
// instead when the provider has already ended.
platform::Error providerError(const std::string& message, const char* name = "AssetError") {
    return AssetFiles::error(message, name);
}

// This table does not belong to one provider, so two providers that need the same file at once can
// wait for one download. Disposing a provider leaves its entries alone.
std::map<std::string, std::shared_ptr<Downloader>>& downloadsInFlight() { return DownloadsInFlight::current(); }

// Drops the entry of that download, unless another download has taken the file's place since.
void forgetDownload(const std::string& key, const std::weak_ptr<Downloader>& downloader) {
    auto& inFlight = downloadsInFlight();
    auto it = inFlight.find(key);
    if (it == inFlight.end()) return;
    // Neither pointer ordering before the other means both share one owner, a test that works even
    // when the weak pointer has expired. If download A settles after B was registered under the
    // same key, the test fails and B's entry stays.
    if (!downloader.owner_before(it->second) && !it->second.owner_before(downloader)) inFlight.erase(it);
}

}  // namespace

// A null client is kept as null and replaced by the default one only when a download starts.
AssetProvider::AssetProvider(platform::HttpClient* client) : client_(client) {}

AssetProvider::~AssetProvider() { dispose(); }

std::string AssetProvider::frameName(const std::string& name, int frame) {
    // Frame 12 gives "00012", cut to "0012"; frame 0 gives "0000". Names are distinct for frames 0
    // to 9999 only: 12345 is cut to "2345". The fixed width also makes name order equal frame
    // order, which getClip depends on.
    std::string digits = "000" + std::to_string(frame);
    return name + digits.substr(digits.size() - 4);
}

std::string AssetProvider::assetBaseAddress() { return URLDefines::ASSETS(); }

// "local:/" paths lie below the application directory and "cache:/" paths below this program's own
// folder in the cache directory. The distinction matters later: decodeOrDrop deletes only files of
// the second kind. Any other prefix throws, so callers that return promises must catch it.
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
        // "netwk:/img/a.png" becomes the asset base address followed by "img/a.png".
        return assetBaseAddress() + rest;
    }
    // Here the rest of the path is a complete address and is used unchanged, without the asset
    // base. It must start with http or https, be at most PROFILE_ADDRESS_MAX_LENGTH characters and
    // hold no space, tab or line break. The error quotes at most 64 characters of it, so an
    // overlong address does not fill the log.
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

// An unknown id makes getByName throw; turning that into a rejection gives callers a single way to
// see failure.
platform::Promise<void> AssetProvider::load(const std::string& id, RevisionStoreRef store) {
    try {
        return loadAsset(Assets::getByName(id), store);
    } catch (...) {
        return platform::Promise<void>::rejected(platform::Error::fromCurrentException());
    }
}

// Nothing is loaded until the returned function is called, and each call asks for a load again.
// That delay is what lets loadFamily line up its ids without starting them together.
std::function<platform::Promise<void>()> AssetProvider::makeLoad(const std::string& id, RevisionStoreRef store) {
    // Bound: once the provider is disposed the load rejects as cancelled without reaching it.
    return [this, token = lifetime_.token(), id, store] {
        return platform::Promise<void>::resolved().bind(token).then([this, id, store] { return load(id, store); });
    };
}

platform::Promise<void> AssetProvider::loadFamily(const std::string& family, RevisionStoreRef store) {
    auto ids = Assets::getFamily(family);
    if (!ids) return platform::Promise<void>::rejected(providerError("no family " + family + " in the catalogue"));
    if (ids->empty()) return platform::Promise<void>::rejected(providerError("the family " + family + " has no ids"));
    // The whole chain is built at once, but each link calls its load only after the previous one
    // resolved. A rejection passes over the remaining links and reaches the caller. An id listed
    // twice costs nothing the second time, as it is deployed by then.
    platform::Promise<void> chain = platform::Promise<void>::resolved();
    for (const auto& id : *ids) chain = chain.then(makeLoad(id, store));
    return chain;
}

// The order of the checks matters. The ended test comes first because dispose leaves deployed_
// filled, and a disposed provider must not report an id as ready. After that an id is served from
// what is deployed, then from a load in flight, and only then loaded.
platform::Promise<void> AssetProvider::loadAsset(const Asset& entry, RevisionStoreRef store) {
    if (lifetime_.ended())
        return platform::Promise<void>::rejected(providerError("disposed before loading " + entry.getId(), DISPOSED_ERROR));
    const std::string& id = entry.getId();
    // Only the id is compared: an entry with a higher revision is not loaded again into a provider
    // that already holds that id.
    if (deployed_.count(id)) {
        trace("DEPLOYED id = " + id);
        return platform::Promise<void>::resolved();
    }
    // The joining caller gets the first load's promise, so the revision store it passed is not
    // used.
    if (auto it = loading_.find(id); it != loading_.end()) return it->second;
    auto p = loadEntry(entry, store);
    // A load that settled at once, such as one with no decoder, is returned without being
    // recorded, since there is nothing left for a second caller to join.
    if (!p.isPending()) return p;
    loading_.insert_or_assign(id, p);
    // The entry goes on failure as well as success, so a failed id can be loaded again.
    return bound(p).always([this, id] { loading_.erase(id); });
}

// loadEntry uses this list both to test that the cache is complete and to tell decodeOrDrop what
// to remove, so a kind made of more files has to list them here. A malformed local path throws.
std::vector<std::filesystem::path> AssetProvider::localFilesOf(const Asset& entry) const {
    std::vector<std::filesystem::path> files{resolveLocal(entry.getLocal())};
    if (entry.getType().isSpriteSheet()) files.push_back(resolveLocal(entry.atlasPathOf(entry.getLocal())));
    return files;
}

// Chooses between cache and download, decodes, then records the result. Problems found before the
// first step come back as rejections, not exceptions.
platform::Promise<void> AssetProvider::loadEntry(const Asset& entry, RevisionStoreRef store) {
    const double started = platform::EventLoop::current().now();
    std::shared_ptr<AssetDecoder> decoder = AssetDecoders::current().find(entry.getType());
    if (!decoder)
        return platform::Promise<void>::rejected(
            providerError("no decoder for " + entry.getType().toString() + " (" + entry.getId() + ")"));
    std::vector<std::filesystem::path> files;
    bool current = false;
    try {
        files = localFilesOf(entry);
        // The cache counts as current only if the stored revision is at least the entry's and
        // every file exists. With entry revision 5, a stored 5 or 6 uses the cache and a stored 4
        // downloads; a stored 5 with a sprite sheet's atlas file missing downloads both files
        // again.
        current = entry.getRevision() <= store->getRevision(entry.getId());
        for (const auto& f : files) current = current && platform::Files::exists(f);
    } catch (...) {
        return platform::Promise<void>::rejected(platform::Error::fromCurrentException());
    }
    // The steps below run after this call has returned, when the caller's entry may be gone, so
    // they share a copy.
    auto entryCopy = std::make_shared<Asset>(entry);
    platform::Promise<void> fetched;
    if (current) {
        trace("FOPEN    id = " + entry.getId());
        fetched = platform::Promise<void>::resolved();
    } else {
        trace("DOWNLOAD id = " + entry.getId());
        fetched = downloadEntry(entry);
    }
    // Shared by the retry step and the final step: the retry sets it to true so that the final
    // step records a revision even though the load began from the cache.
    auto downloaded = std::make_shared<bool>(!current);
    // Kept as one function because it runs a second time after a refetch.
    auto decode = [this, entryCopy, decoder, files] { return decodeOrDrop(*entryCopy, *decoder, files); };
    platform::Promise<void> decoded = bound(fetched).then(decode);
    if (current) {
        // A cached copy that no longer decodes (damaged on the device) was dropped: it is fetched
        // again at once, and only a copy fresh from the server that fails too is a failure.
        decoded = decoded.otherwise([this, entryCopy, downloaded, decode](const platform::Error& e) -> platform::Promise<void> {
            // A cancelled load must not start a new download for a provider that has ended, so the
            // error is passed on unchanged.
            if (platform::CancelToken::isCancellation(e) || lifetime_.ended()) throw e;
            platform::Log::warning("[AssetProvider] the cached copy of " + entryCopy->getId() + " is damaged (" + e.message() +
                                   "): fetching it again");
            *downloaded = true;
            // This second decode comes after the retry handler in the chain, so its failure goes
            // to the caller and cannot cause another round.
            return bound(downloadEntry(*entryCopy)).then(decode);
        });
    }
    return decoded
        .then([this, entryCopy, downloaded, store, started] {
            // The revision is recorded only once the file decoded, so a bad download is fetched
            // again next time instead of being taken for current.
            if (*downloaded) {
                store->setRevision(entryCopy->getId(), entryCopy->getRevision());
                store->writeDeviceStorage();
            }
            // Marked only here, after decoding, so isDeployed is true only when the content is in
            // the stores and a failed load can be repeated.
            deployed_.insert(entryCopy->getId());
            // What the decoding freed (the file's bytes, pixels before their upload) goes back
            // to the system once the group's loads are over.
            platform::MemoryTrim::request();
            double elapsed = platform::EventLoop::current().now() - started;
            trace(lpad(static_cast<double>(static_cast<long long>(elapsed)), "0", 8) + " (" + entryCopy->getId() + ")");
        });
}

platform::Promise<void> AssetProvider::decodeOrDrop(const Asset& entry, AssetDecoder& decoder,
                                                    const std::vector<std::filesystem::path>& files) {
    platform::Promise<void> decoded;
    // A decoder may throw straight away or reject later. Turning the throw into a rejection sends
    // both through the same clean-up below.
    try {
        decoded = decoder.decode(entry, *this);
    } catch (...) {
        decoded = platform::Promise<void>::rejected(platform::Error::fromCurrentException());
    }
    // Files under "local:/" came with the application and are never deleted, even when they do not
    // decode.
    if (!startsWith(entry.getLocal(), CACHE_PREFIX)) return decoded;
    return decoded.otherwise([files](const platform::Error& e) {
        // Only a file that does not decode is dropped, so the next load fetches it anew; a
        // dispose that cut the decoding short says nothing about the file.
        if (!platform::CancelToken::isCancellation(e)) {
            for (const auto& f : files) {
                // A file that cannot be removed is passed over, so the caller still receives the
                // decoding error and not a file error.
                std::error_code ignored;
                std::filesystem::remove(f, ignored);
            }
        }
        // Without this rethrow the handler would count as a recovery, and the load would go on to
        // be marked as deployed.
        throw e;
    });
}

// A sprite sheet needs two files, fetched in sequence: the atlas description is requested only
// once the picture has arrived. Its remote and local paths are both derived with atlasPathOf, so
// they follow the picture's paths.
platform::Promise<void> AssetProvider::downloadEntry(const Asset& entry) {
    if (!entry.getRemote())
        return platform::Promise<void>::rejected(providerError("Undefined 'remote' asset = " + entry.getId()));
    const std::string remote = *entry.getRemote();
    if (!entry.getType().isSpriteSheet()) return downloadFile(entry, remote, entry.getLocal());
    auto entryCopy = std::make_shared<Asset>(entry);
    return bound(downloadFile(entry, remote, entry.getLocal())).then([this, entryCopy, remote] {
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
    // The key is the resolved file, not the id or the address, because two downloads writing one
    // file at the same time would collide. A later request for that file waits for the running
    // download, whatever remote path it named itself.
    const std::string key = file.string();
    if (auto it = inFlight.find(key); it != inFlight.end()) return it->second->completion();

    platform::HttpClient& client = client_ ? *client_ : Downloader::defaultClient();
    // Owned by the entry alone: its own notices and its completion hold it only weakly.
    auto downloader = std::make_shared<Downloader>(client, address, file);
    // A picture's address comes from other players: its size is capped while it arrives.
    if (startsWith(remote, REMOTE_PREFIX_PI)) downloader->setMaxBytes(PROFILE_IMAGE_MAX_BYTES);
    // This is the reference that keeps the download alive; erasing the entry lets it go.
    inFlight[key] = downloader;
    // A plain pointer, since the listener is stored in the downloader itself: a shared pointer
    // there would form a cycle and it would never be freed.
    Downloader* self = downloader.get();
    // Traces name the remote path, not the resolved address, which holds the server's origin.
    const std::string where = "request = " + remote + ", local = " + file.string();
    downloader->addEventListener(Downloader::COMPLETE, [where](platform::Event&) { trace("Download Completed " + where); });
    downloader->addEventListener(Downloader::IO_ERROR, [self, where](platform::Event&) {
        warn("Download Failed    " + where + " (" + self->reason() + ")");
    });
    trace("Download Start     " + where);
    std::weak_ptr<Downloader> weak = downloader;
    // The request starts on a later turn of the loop, after the caller has attached its steps to
    // the completion. If the entry was dropped in the meantime, lock gives null and nothing is
    // sent.
    platform::EventLoop::current().post([weak] {
        if (auto d = weak.lock()) d->download();
    });
    (void)entry;
    // Settled whatever happens (done, failed, or dropped with its client or context): the entry
    // goes then, so a later load of the file starts afresh instead of waiting for a dead one.
    return downloader->completion().always([key, weak] { forgetDownload(key, weak); });
}

std::shared_ptr<platform::Texture> AssetProvider::placeholder() {
    return platform::Texture::fromColor(PLACEHOLDER_SIZE, PLACEHOLDER_SIZE, PLACEHOLDER_COLOR);
}

// A single texture hides an atlas picture of the same name. Between two atlases holding the name,
// the one whose own name sorts first is used. Null means no picture; the public getters turn that
// into a placeholder.
std::shared_ptr<platform::Texture> AssetProvider::findPicture(const std::string& name) const {
    if (auto it = textures_.find(name); it != textures_.end()) return it->second;
    for (const auto& [atlasName, atlas] : atlases_)
        if (atlas->has(name)) return atlas->getTexture(name);
    return nullptr;
}

std::vector<std::shared_ptr<platform::Texture>> AssetProvider::picturesStartingWith(const std::string& prefix) const {
    // The map both sorts the pictures by name and keeps one per name. Single textures go in first
    // and emplace does not overwrite, so the precedence matches findPicture. The match is on the
    // bare prefix: "walk" collects "walk0000" and "walk0001", but also "walker0000".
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
    // The pivot is looked up under the base name, without the frame digits, so all frames of a
    // picture share one.
    Point pivot = pivotOf(name);
    image->setPivot(pivot.x, pivot.y);
    return image;
}

std::shared_ptr<platform::Texture> AssetProvider::getTexture(const std::string& name) const {
    auto texture = findPicture(name);
    // The placeholder is not stored, so a picture added later under this name is found by the next
    // call.
    return texture ? texture : standIn(name);
}

std::shared_ptr<platform::MovieClip> AssetProvider::getClip(const std::string& name) const {
    auto frames = picturesStartingWith(name);
    // Guarantees that a clip has at least one frame.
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

std::shared_ptr<DecodedModel> AssetProvider::findModel(const std::string& name) const {
    auto it = models_.find(name);
    return it == models_.end() ? nullptr : it->second;
}

void AssetProvider::dispose() {
    // The destructor calls this too, so an explicit dispose beforehand makes that second call
    // return here.
    if (lifetime_.ended()) return;
    // Must come before the stores are emptied: it cancels the bound steps, so no late decode puts
    // content into a provider already cleared.
    lifetime_.end();
    trace("dispose ...");
    // Models are stopped before they are let go (dropping the last reference frees one).
    for (auto& [n, model] : models_) model->dispose();
    models_.clear();
    // Timelines hold their pictures as decoded bitmaps; the clips that show them own the GPU side.
    timelines_.clear();
    // Atlases and textures are disposed explicitly, not just released. The getters hand out these
    // same objects, so a picture obtained earlier must not be relied on after this point.
    for (auto& [n, atlas] : atlases_) atlas->dispose();
    atlases_.clear();
    for (auto& [n, texture] : textures_) texture->dispose();
    textures_.clear();
    // These are only released: a sound or document that a caller still holds stays valid until
    // that caller lets go.
    sounds_.clear();
    xml_.clear();
    objects_.clear();
    pivots_.clear();
    loading_.clear();
    platform::MemoryTrim::request();
}

std::shared_ptr<const platform::SoundClip> AssetProvider::getSound(const std::string& name) const {
    auto it = sounds_.find(name);
    return it == sounds_.end() ? nullptr : it->second;
}

std::shared_ptr<const BGM> AssetProvider::getBGM(const std::string& name) const {
    auto it = objects_.find(name);
    if (it == objects_.end()) return nullptr;
    // JSON documents and music tracks share one map, so a name may belong to the other kind;
    // get_if then gives null instead of throwing.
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

// Replaces a JSON document of the same name too, as both live in objects_.
void AssetProvider::addBGM(const std::string& name, std::shared_ptr<const BGM> bgm) { objects_[name] = std::move(bgm); }

void AssetProvider::addTexture(const std::string& name, std::shared_ptr<platform::Texture> texture) {
    textures_[name] = std::move(texture);
}

void AssetProvider::addTimeline(const std::string& name, std::shared_ptr<const platform::Timeline> timeline) {
    timelines_[name] = std::move(timeline);
}

void AssetProvider::addJSON(const std::string& name, nlohmann::json json) {
    // Stored as const because getJSON hands the same document to every caller.
    objects_[name] = std::make_shared<const nlohmann::json>(std::move(json));
}

void AssetProvider::addTextureAtlas(const std::string& name, std::shared_ptr<platform::TextureAtlas> atlas) {
    atlases_[name] = std::move(atlas);
}

void AssetProvider::addModel3D(const std::string& name, std::shared_ptr<DecodedModel> model) {
    // The comparison covers adding the same model again under its name: without it the model would
    // be disposed and then stored. A different model is disposed before it is replaced.
    if (auto old = models_.find(name); old != models_.end() && old->second != model) old->second->dispose();
    models_[name] = std::move(model);
}

// Tells "no pivot recorded" apart from a recorded (0, 0), which pivotOf treats alike.
std::optional<AssetProvider::Point> AssetProvider::getPivot(const std::string& name) const {
    auto it = pivots_.find(name);
    if (it == pivots_.end()) return std::nullopt;
    return it->second;
}

void AssetProvider::addXML(const std::string& name, std::shared_ptr<const pugi::xml_document> xml) { xml_[name] = std::move(xml); }

// The name must be the base name: a pivot stored under "walk0000" would not be found by
// getImage("walk").
void AssetProvider::addPivot(const std::string& name, Point pivot) { pivots_[name] = pivot; }

}  // namespace rabbit
