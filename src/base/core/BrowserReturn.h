// BrowserReturn: one trip through the system browser for a sign-in: opens an address there and
// waits for the player to come back, either through the app's link scheme (the first invoke
// notice with the reason "openUrl") or by tapping anywhere on the game's screen (the runtime's
// own touch notice, under every display layer), whichever comes first.
//
// While it waits it holds two listeners, one on the invoke observer and one on the loop; both
// go when the first of them fires, when the browser refuses the address, or when the owner's
// token is cancelled. Invoke notices of any other reason are passed over. What the link carries
// is the caller's to read: it comes from outside the program (any program can open the scheme),
// so each sign-in checks it against what it sent.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/CancelToken.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/Promise.h"

namespace rabbit {

class BrowserReturn {
public:
    BrowserReturn() = delete;

    // Opens `url` and resolves with the arguments of the first "openUrl" notice, empty ones left
    // out. Rejects with `tapped` on the first touch, with `notOpened` when the browser refuses
    // the address, and as cancelled when `owner` is cancelled first.
    static platform::Promise<std::vector<std::string>> open(const std::string& url, platform::Error tapped,
                                                            platform::Error notOpened,
                                                            const platform::CancelToken& owner = {});

    // Whether a link is a return to `callback` ("zembrola://verify"): the callback (its scheme in
    // any letter case) followed by the end, a query or a fragment.
    static bool isReturnTo(std::string_view link, std::string_view callback);
};

}  // namespace rabbit
