/*
 * Turns a trip to the system browser into a promise. The invoke listener, the touch listener, the
 * owner's cancel hook and a refused address compete to settle it, and each must first win finish()
 * on the shared wait. A separate check decides whether a link belongs to a given callback.
 */
#include "core/BrowserReturn.h"

#include <cctype>
#include <memory>

#include "core/InvokeObserver.h"
#include "platform/native/Browser.h"
#include "platform/runtime/EventLoop.h"
#include "platform/runtime/RuntimeEvents.h"

namespace rabbit {

namespace {

using Arguments = std::vector<std::string>;

// One wait: its two listeners live exactly as long as `listening`.
struct Wait {
    platform::Deferred<Arguments> result;
    platform::Lifetime listening;
    platform::CancelToken owner;
    platform::CancelToken::HookId ownerHook = 0;

    // Takes both listeners off and forgets the owner; true for the first outcome only.
    bool finish() {
        // An ended lifetime marks a wait already settled, so later outcomes change nothing.
        if (listening.ended()) return false;
        owner.removeHook(ownerHook);
        ownerHook = 0;
        listening.end();
        return true;
    }
};

}  // namespace

platform::Promise<Arguments> BrowserReturn::open(const std::string& url, platform::Error tapped,
                                                 platform::Error notOpened, const platform::CancelToken& owner) {
    // Nothing is registered and no browser opens for an owner cancelled beforehand.
    if (owner.isCancelled()) return platform::Promise<Arguments>::rejected(platform::CancelToken::cancelledError());
    auto wait = std::make_shared<Wait>();
    wait->owner = owner;
    const platform::CancelToken& token = wait->listening.token();

    // The closures hold the wait; ending `listening` drops them, and with them the wait.
    InvokeObserver::init();
    InvokeObserver::instance()->addEventListener(InvokeObserver::INVOKE, token, [wait](platform::Event& e) {
        const auto* invoke = e.dataAs<platform::RuntimeEvents::InvokeData>();
        if (!invoke || invoke->reason != platform::RuntimeEvents::OPEN_URL) return;
        // finish() drops the closure that holds `wait`; this copy keeps the wait alive until its
        // promise is settled.
        std::shared_ptr<Wait> self = wait;
        if (!self->finish()) return;
        Arguments given;
        for (const auto& a : invoke->arguments)
            if (!a.empty()) given.push_back(a);
        self->result.resolve(std::move(given));
    });
    platform::EventLoop::current().addEventListener(
        platform::RuntimeEvents::TOUCH, token, [wait, tapped](platform::Event& e) {
            const auto* touch = e.dataAs<platform::RuntimeEvents::TouchData>();
            if (!touch || touch->phase != platform::RuntimeEvents::TouchPhase::Began) return;
            std::shared_ptr<Wait> self = wait;
            if (self->finish()) self->result.reject(tapped);
        });
    // Weak, so that the hook left with the owner's token does not keep the wait alive.
    std::weak_ptr<Wait> weak = wait;
    wait->ownerHook = owner.onCancel([weak] {
        if (auto self = weak.lock()) {
            // The hook is already running, so finish() is left no id of it to remove.
            self->ownerHook = 0;
            if (self->finish()) self->result.reject(platform::CancelToken::cancelledError());
        }
    });

    platform::Promise<Arguments> promise = wait->result.promise();
    // The listeners are in place before the browser opens, so an early return is not missed. A
    // refusal rejects only if nothing else has settled the wait.
    if (!platform::Browser::instance().openURL(url) && wait->finish()) wait->result.reject(std::move(notOpened));
    return promise;
}

bool BrowserReturn::isReturnTo(std::string_view link, std::string_view callback) {
    if (link.size() < callback.size()) return false;
    // Without "://" this is npos, and the whole callback is then compared regardless of case.
    const std::size_t schemeEnd = callback.find("://");
    for (std::size_t i = 0; i < callback.size(); ++i) {
        const auto a = static_cast<unsigned char>(link[i]), b = static_cast<unsigned char>(callback[i]);
        const bool same = i < schemeEnd ? std::tolower(a) == std::tolower(b) : a == b;
        if (!same) return false;
    }
    return link.size() == callback.size() || link[callback.size()] == '?' || link[callback.size()] == '#';
}

}  // namespace rabbit
