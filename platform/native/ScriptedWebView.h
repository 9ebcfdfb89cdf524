// ScriptedWebView: a web view that tests drive: it records every call and answers a load only
// when the test says so (loaded or failed); otherwise the load never ends.
#pragma once

#include <string>
#include <vector>

#include "platform/native/WebView.h"

namespace platform {

class ScriptedWebView : public WebView {
public:
    ScriptedWebView() = default;

    std::vector<std::string> loads;
    std::vector<std::string> calls;

    // Answers the load in progress, at once.
    void answerLoaded() { answerComplete(currentLoad()); }
    void answerError(const std::string& why = "scripted failure") { answerFailed(currentLoad(), why); }

protected:
    void loadNative(const std::string& url) override {
        loads.push_back(url);
        calls.push_back("load");
    }
    void stopNative() override { calls.push_back("stop"); }
    void showNative() override { calls.push_back("show"); }
    void hideNative() override { calls.push_back("hide"); }
    void disposeNative() override { calls.push_back("dispose"); }
};

}  // namespace platform
