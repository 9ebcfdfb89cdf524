// NewsScene: the operator's news page, shown once between the title and the map when the start-up
// answer asked for an announcement. The back key does nothing here: the only way on is the
// dialog's OK, and whatever the page did (shown, failed to load), the map of the chosen area opens.
#pragma once

#include <memory>
#include <string>

#include "core/BackKeyListener.h"
#include "scene/AbstractScene.h"

namespace rabbit {

class UserData;
class WebViewDialog;

class NewsScene : public AbstractScene {
public:
    static constexpr const char* TRACE = "[NewsScene] ";

    NewsScene(std::shared_ptr<UserData> userdata, std::string areaID);
    ~NewsScene() override;

    const std::string& areaID() const { return areaID_; }
    // The news dialog once it is made (on the turn after construction), until the scene goes.
    const std::shared_ptr<WebViewDialog>& dialog() const { return dialog_; }

protected:
    void dispose() override;

private:
    void showNews();
    void leave();

    std::shared_ptr<UserData> userdata_;
    std::string areaID_;
    std::shared_ptr<WebViewDialog> dialog_;
    BackKeyListenerRef backKey_;
    bool leaving_ = false;
};

}  // namespace rabbit
