// AppInfo: the build constants (request envelope, cipher settings, record names, storage magic,
// logical sizes, frame rate, version) and the three logical view rectangles of the screen fit.
//
// True constants are constexpr members. Keys, the initialisation vector, record names and the
// game server's address are settings (platform::Settings: environment RABBIT_<NAME>, then the
// config file, then the development default below); they are read at each call, checked for
// their form, and never written to a trace.
#pragma once

#include <optional>
#include <string>

namespace rabbit {

class AppInfo {
public:
    // A logical rectangle (x, y, width, height); y grows downwards.
    struct View {
        double x = 0, y = 0, width = 0, height = 0;
        double left() const { return x; }
        double top() const { return y; }
        double right() const { return x + width; }
        double bottom() const { return y + height; }
        bool operator==(const View&) const = default;
    };

    // One of the three views of the run, kept in the current application context (a fresh
    // context starts without any), used like the std::optional<View> it holds.
    class ViewSlot {
    public:
        enum class Which { Min, Max, Current };
        constexpr explicit ViewSlot(Which which) : which_(which) {}
        ViewSlot(const ViewSlot&) = delete;
        ViewSlot& operator=(const ViewSlot&) = delete;

        // The current context's optional view of this kind.
        std::optional<View>& holder() const;

        // Const: the slot names a place in the context; what it holds belongs to the context.
        const ViewSlot& operator=(std::optional<View> view) const {
            holder() = view;
            return *this;
        }
        void reset() const { holder().reset(); }
        bool has_value() const { return holder().has_value(); }
        explicit operator bool() const { return holder().has_value(); }
        const View& operator*() const { return *holder(); }
        const View* operator->() const { return &*holder(); }
        View value_or(const View& fallback) const { return holder().value_or(fallback); }
        operator std::optional<View>() const { return holder(); }

    private:
        Which which_;
    };

    static constexpr const char* API_NAME = "zembrola";
    static constexpr const char* RESOURCE_VERSION = "00000000";
    // AES-256 in CBC mode with the initialisation vector sent in front of the cipher text.
    static constexpr const char* API_CIPHER = "simple-aes-256-cbc";
    static constexpr int ASSET_SIGNATURE_LENGTH = 4;
    // The magic in front of the local record container.
    static constexpr const char* SIGNATURE = "DAT_ZM";
    static constexpr int STAGE_MIN_WIDTH = 714;
    static constexpr int STAGE_MAX_WIDTH = 960;
    static constexpr int STAGE_HEIGHT = 1280;
    static constexpr int FPS = 60;
    // Development switch read by the title screen.
    static constexpr bool isStub = false;

    // The version number of the installed application.
    static std::string VERSION();

    // Base64 text (44 characters) of the 32-byte key of request and answer bodies.
    static std::string API_SECRET_KEY();
    // 40 letters and digits: the value mixed into the answer hash.
    static std::string API_SHARED_KEY();
    // 64 hexadecimal digits: the AES-256 key of encrypted downloaded assets.
    static std::string ASSET_KEY();
    // 32 hexadecimal digits: the CBC initialisation vector of encrypted downloaded assets.
    static std::string ASSET_IV();
    // 32 letters and digits each: the item name of the identity record, the file names of the
    // suspended-play record and of the device settings record.
    static std::string ELS_KEY();
    static std::string GPSD_NAME();
    static std::string DS_NAME();
    // The game server's HTTPS origin, ending in "/"; endpoints and the asset folder lie below it.
    static std::string GAME_SERVER_ORIGIN();
    // The setting that names it.
    static constexpr const char* GAME_SERVER_SETTING = "GAME_SERVER_ORIGIN";

    // Set once per run by the screen fit; nullopt before it.
    static inline const ViewSlot minView{ViewSlot::Which::Min};
    static inline const ViewSlot maxView{ViewSlot::Which::Max};
    static inline const ViewSlot currentView{ViewSlot::Which::Current};
    // The current view, or the narrowest one before the screen fit has run.
    static View view() { return currentView.value_or(View{0, 0, STAGE_MIN_WIDTH, STAGE_HEIGHT}); }
};

}  // namespace rabbit
