// TitleScene: the title screen as far as it is built: it shows its own name and the state it
// was opened in over a white backdrop that fades in from white, so that a run shows where the
// splash has handed over. Opened from the splash while the run command names a stage, it goes
// on into that stage (DeveloperStageStart).
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/display/Quad.h"
#include "platform/display/TextField.h"
#include "platform/tween/Tween.h"
#include "scene/AbstractScene.h"

namespace rabbit {

class DeveloperStageStart;
class UserData;

class TitleScene : public AbstractScene {
public:
    static constexpr const char* TITLE = "title";
    static constexpr const char* SELECT_AREA = "selectArea";
    static constexpr const char* SETTING = "setting";
    // Opened from the splash, it fades in from white.
    static constexpr double WHITE_FADE_TIME = 0.8;

    TitleScene(std::shared_ptr<UserData> userdata, std::string initialState, std::optional<std::string> areaId = std::nullopt,
               bool fromSplashScene = false);
    ~TitleScene() override;

    const std::shared_ptr<UserData>& userdata() const { return userdata_; }
    const std::string& initialState() const { return initialState_; }
    const std::optional<std::string>& areaId() const { return areaId_; }
    bool fromSplashScene() const { return fromSplashScene_; }
    const std::shared_ptr<platform::TextField>& nameText() const { return nameText_; }

protected:
    void onUpdate() override;
    void dispose() override;

private:
    std::shared_ptr<UserData> userdata_;
    std::string initialState_;
    std::optional<std::string> areaId_;
    bool fromSplashScene_;
    std::shared_ptr<platform::TextField> nameText_;
    std::shared_ptr<platform::Quad> whiteFade_;
    platform::Tween fadeTween_;
    // The developer's road into one stage (the run command's --stage), when asked for.
    std::unique_ptr<DeveloperStageStart> developerStage_;
};

}  // namespace rabbit
