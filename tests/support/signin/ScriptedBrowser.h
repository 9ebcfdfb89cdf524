// ScriptedBrowser: the system browser of the sign-in tests. It opens nothing; each address it is
// asked to open is recorded and handed to a script that runs on a thread of its own, as another
// program would (the real browser is one): typically the script follows the address through the
// loopback fakes of the authorisation pages to the link of the app's scheme and opens that
// through the link channel (LinkSchemeRoute), so the game sees the return by the invoke route.
//
// The script must not touch the test's loop; the test waits on the loop meanwhile. A tap on the
// game's screen is the test's own (loop.notifyTouch) once `opened()` shows the address.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/native/Browser.h"

namespace testsupport {

class ScriptedBrowser : public platform::Browser {
public:
    using Script = std::function<void(const std::string& url)>;

    // Installs a new scripted browser as the process-wide one while it lives, then puts back the
    // one it found.
    class Installed {
    public:
        explicit Installed(Script script = {});
        ~Installed();
        Installed(const Installed&) = delete;
        Installed& operator=(const Installed&) = delete;
        ScriptedBrowser& operator*() const { return *browser_; }
        ScriptedBrowser* operator->() const { return browser_; }

    private:
        ScriptedBrowser* browser_;
        std::unique_ptr<platform::Browser> previous_;
    };

    explicit ScriptedBrowser(Script script = {}) : script_(std::move(script)) {}
    // Waits for the script threads that still run.
    ~ScriptedBrowser() override;

    void setScript(Script script);
    // Every address asked for so far, in order.
    std::vector<std::string> opened() const;
    // How many scripts have run to their end.
    std::size_t finished() const;
    // Whether openURL reports success (false: the system could not open it).
    void setSucceed(bool succeed);

    // GETs the address (trusting the tests' CA, as the loopback fakes need) and follows
    // its redirects while they lead to http(s); returns the first address that leads elsewhere
    // (the app's link), or "" when a page answers without one (a status and a line go to
    // `trace` when given).
    static std::string follow(const std::string& url, std::string* trace = nullptr);

protected:
    bool open(const std::string& url) override;

private:
    mutable std::mutex mutex_;
    Script script_;
    std::vector<std::string> opened_;
    std::vector<std::thread> threads_;
    std::size_t finished_ = 0;
    bool succeed_ = true;
};

}  // namespace testsupport
