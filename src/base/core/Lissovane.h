// Lissovane: the game's front end of the advertising and conversion-tracking service: starts it
// once per run with the install conversion and the session, and shows its banner advert in the ad
// layer. Nothing of it runs on a desktop operating system.
#pragma once

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/display/Image.h"
#include "platform/display/Sprite.h"
#include "platform/runtime/EventDispatcher.h"

namespace rabbit {

class ApplicationContext;
class LissoPlugin;

class Lissovane {
public:
    static constexpr const char* ADTYPE_BANNER = "BANNER";
    // The banner pictures are 640 by 100, scaled to the width of the view.
    static constexpr double BANNER_WIDTH = 640;
    static constexpr double BANNER_HEIGHT = 100;

    Lissovane() = delete;

    // Keeps the ad layer and listens for touches on it.
    static void setContainer(std::shared_ptr<platform::Sprite> target);
    // Once per run: makes the wrapper, sends the conversion with the user id and the session.
    static void startSession(const std::string& userID);
    // Asks the service for a banner; it appears when the service answers and its picture loaded.
    static void showBanner(const std::string& adType = ADTYPE_BANNER);
    // Cancels a picture load in progress and removes and frees a shown banner.
    static void hideBanner();

    // The wrapper (null before the session start) and the shown banner (null when none).
    static LissoPlugin* plugin();
    static std::shared_ptr<platform::Image> banner();
    static bool isLoading();
    // Forgets everything (end of the run, tests); the next session start starts afresh.
    static void shutdown();
    // Sets the run's advertising state up in `run` (the run's order of set-up); it ends as
    // shutdown does.
    static void setUp(ApplicationContext& run);

private:
    static void onSuccess(platform::Event& e);
    static void onPictureLoaded(const std::string& path);
    static void onTouch(platform::Event& e);
};

}  // namespace rabbit
