// AssetProvider: one loaded asset group: loads catalogue entries (from the device cache when the
// stored revision is current, downloading them first otherwise), decodes them with the run's
// decoder of their kind (AssetDecoders) and serves them by name.
//
// Lifetime: a provider is held by its group holder; loads still running when it is disposed or
// destroyed are dropped (their promises reject at once as cancelled, "AbortError"). The revision store (the player
// state, UserData) must outlive the loads it is given to; it lives for the whole run.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "assets/Asset.h"
#include "assets/RevisionStoreRef.h"
#include "media/BGM.h"
#include "net/URLDefines.h"
#include "platform/audio/SoundClip.h"
#include "platform/codec/Bytes.h"
#include "platform/runtime/Promise.h"

namespace pugi {
class xml_document;
}

namespace platform {
class HttpClient;
class Image;
class MovieClip;
class Texture;
class TextureAtlas;
class Timeline;
}

namespace rabbit {

class AssetDecoder;
// What a model decodes to is known where it is asked for (getModel3D<T> needs it whole there).
class DecodedModel;

class AssetProvider {
public:
    static constexpr const char* CACHE_BASE_DIRECTORY = "jp.co.quendari.zembrola/";
    static constexpr const char* LOCAL_PREFIX = "local:/";
    static constexpr const char* CACHE_PREFIX = "cache:/";
    static constexpr const char* REMOTE_PREFIX_FS = "netwk:/";
    static constexpr const char* REMOTE_PREFIX_PI = "profs:/";
    // The asset folder below the asset server's origin, and the setting of that origin.
    static constexpr const char* ASSETS_PATH = URLDefines::ASSETS_PATH;
    static constexpr const char* ASSET_SERVER_SETTING = URLDefines::ASSET_SERVER_SETTING;
    // Profile picture addresses come from the game server: only http(s), at most this long, and
    // the picture at most PROFILE_IMAGE_MAX_BYTES.
    static constexpr std::size_t PROFILE_ADDRESS_MAX_LENGTH = 2048;
    static constexpr std::uintmax_t PROFILE_IMAGE_MAX_BYTES = 4 * 1024 * 1024;

    struct Point {
        double x = 0;
        double y = 0;
        bool operator==(const Point&) const = default;
    };

    // Uses Downloader::defaultClient() unless given a client (which must outlive the provider).
    explicit AssetProvider(platform::HttpClient* client = nullptr);
    ~AssetProvider();
    AssetProvider(const AssetProvider&) = delete;
    AssetProvider& operator=(const AssetProvider&) = delete;

    // The catalogue entry of that id, loaded with loadAsset.
    platform::Promise<void> load(const std::string& id, RevisionStoreRef store);
    // Every id of the family, strictly one after another; stops at the first failure. An absent
    // or empty family fails before any load.
    platform::Promise<void> loadFamily(const std::string& family, RevisionStoreRef store);
    std::function<platform::Promise<void>()> makeLoad(const std::string& id, RevisionStoreRef store);
    // One entry, which need not be in the catalogue. Resolves when it is decoded and stored; an
    // entry whose kind has no decoder in the run rejects before anything is fetched.
    platform::Promise<void> loadAsset(const Asset& entry, RevisionStoreRef store);

    // Frees everything; a second call does nothing.
    void dispose();
    bool isDisposed() const { return lifetime_.ended(); }
    bool isDeployed(const std::string& id) const { return deployed_.count(id) != 0; }
    // The promise given to this provider: once it is disposed the result rejects as cancelled and
    // no step chained on it runs (decoders bind what settles on a later turn).
    template <class T> platform::Promise<T> bound(const platform::Promise<T>& promise) const {
        return promise.bind(lifetime_.token());
    }

    std::shared_ptr<const platform::SoundClip> getSound(const std::string& name) const;
    // Null when there is none or the object of that name is not a music track.
    std::shared_ptr<const BGM> getBGM(const std::string& name) const;
    std::shared_ptr<const pugi::xml_document> getXML(const std::string& name) const;
    std::shared_ptr<const pugi::xml_document> getLocale(const std::string& name) const { return getXML(name); }
    std::shared_ptr<const nlohmann::json> getJSON(const std::string& name) const;
    // A new image of the picture `name` + the frame's four digits (a new red placeholder when
    // there is none), its pivot the one recorded for `name` itself, else (0, 0).
    std::shared_ptr<platform::Image> getImage(const std::string& name, int frame = 0) const;
    // The picture of exactly that name, or a new placeholder.
    std::shared_ptr<platform::Texture> getTexture(const std::string& name) const;
    // A new clip of every picture whose name begins with `name`, in ascending name order (one
    // placeholder frame when there is none); its pivot as for getImage.
    std::shared_ptr<platform::MovieClip> getClip(const std::string& name) const;
    std::shared_ptr<platform::TextureAtlas> getTextureAtlas(const std::string& name) const;
    // The animation timeline of that name, or null.
    std::shared_ptr<const platform::Timeline> getReelTimeline(const std::string& name) const;
    // What the model of that name decoded to (the same one at every call), as T; null when there
    // is none or it is not a T.
    template <class T = DecodedModel> std::shared_ptr<T> getModel3D(const std::string& name) const {
        return std::dynamic_pointer_cast<T>(findModel(name));
    }

    // The placeholder of a missing picture: 100 × 100 opaque red, new at each miss.
    static std::shared_ptr<platform::Texture> placeholder();
    static constexpr double PLACEHOLDER_SIZE = 100;
    static constexpr std::uint32_t PLACEHOLDER_COLOR = 0xFFFF0000;

    // Puts decoded content in the store under a name, as a load does (sounds made by code, tests).
    void addSound(const std::string& name, std::shared_ptr<const platform::SoundClip> sound);
    void addBGM(const std::string& name, std::shared_ptr<const BGM> bgm);
    // A picture of exactly that name, a design or other XML document, the pivot of a picture
    // base name, a timeline and a JSON document (content made by code, tests).
    void addTexture(const std::string& name, std::shared_ptr<platform::Texture> texture);
    void addXML(const std::string& name, std::shared_ptr<const pugi::xml_document> xml);
    void addPivot(const std::string& name, Point pivot);
    void addTimeline(const std::string& name, std::shared_ptr<const platform::Timeline> timeline);
    void addJSON(const std::string& name, nlohmann::json json);
    // A sprite sheet, whose pictures are then found by name; a decoded model, which replaces (and
    // disposes) another one of that name.
    void addTextureAtlas(const std::string& name, std::shared_ptr<platform::TextureAtlas> atlas);
    void addModel3D(const std::string& name, std::shared_ptr<DecodedModel> model);

    // The pivot recorded for a picture base name; nothing when none is.
    std::optional<Point> getPivot(const std::string& name) const;

    // The picture name of frame `frame` of `name`: the name and the last four digits of
    // "000" followed by the frame number ("0000" for frame 0).
    static std::string frameName(const std::string& name, int frame);
    // "https://..../assets/1_0_7/2/" from the settings: URLDefines::ASSETS().
    static std::string assetBaseAddress();
    // The file a local path stands for, and the address a remote path stands for; malformed
    // paths are the errors "Unexpected local prefix : ...", "Undefined remote prefix = ...".
    static std::filesystem::path resolveLocal(const std::string& local);
    static std::string resolveRemote(const std::string& remote);

private:
    using Object = std::variant<std::shared_ptr<const nlohmann::json>, std::shared_ptr<const BGM>>;

    platform::Promise<void> loadEntry(const Asset& entry, RevisionStoreRef store);
    platform::Promise<void> downloadEntry(const Asset& entry);
    platform::Promise<void> downloadFile(const Asset& entry, const std::string& remote, const std::string& local);
    // The decoder's work, and the entry's cached files removed when they do not decode (so they
    // are fetched anew next time); a failure after a good decode leaves them.
    platform::Promise<void> decodeOrDrop(const Asset& entry, AssetDecoder& decoder,
                                         const std::vector<std::filesystem::path>& files);
    // The local files of the entry: its own, and a sprite sheet's atlas description.
    std::vector<std::filesystem::path> localFilesOf(const Asset& entry) const;
    std::shared_ptr<DecodedModel> findModel(const std::string& name) const;
    // The picture of exactly that name: single textures first, then the atlases by name.
    std::shared_ptr<platform::Texture> findPicture(const std::string& name) const;
    std::vector<std::shared_ptr<platform::Texture>> picturesStartingWith(const std::string& prefix) const;
    Point pivotOf(const std::string& name) const;

    platform::HttpClient* client_;
    std::map<std::string, std::shared_ptr<const platform::SoundClip>> sounds_;
    std::map<std::string, std::shared_ptr<const pugi::xml_document>> xml_;
    std::map<std::string, Object> objects_;
    std::map<std::string, Point> pivots_;
    std::map<std::string, std::shared_ptr<platform::Texture>> textures_;
    std::map<std::string, std::shared_ptr<platform::TextureAtlas>> atlases_;
    std::map<std::string, std::shared_ptr<DecodedModel>> models_;
    std::map<std::string, std::shared_ptr<const platform::Timeline>> timelines_;
    std::set<std::string> deployed_;
    // Loads of this provider in flight, by id: a second load of the same id shares the first.
    std::map<std::string, platform::Promise<void>> loading_;
    // Ended by dispose: loads in flight reject as cancelled at once and none of their steps runs.
    platform::Lifetime lifetime_;
};

}  // namespace rabbit
