// OAuthSigner: OAuth 1.0a request signing with HMAC-SHA1 (RFC 5849), for services that take the
// signed parameters in the query string of a GET. Given the method, the address, the call's
// parameters, the client's credentials and (after the first leg) a token's, it builds the
// signed address; it also reads the token credentials out of a form-encoded answer.
//
// The pieces of the signature (the percent encoding, the base string URI, the normalised
// parameters, the base string and the signature itself) are public so that they can be checked
// one by one. Secrets only ever go into the HMAC key: nothing here logs.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

class OAuthSigner {
public:
    OAuthSigner() = delete;

    using Parameter = std::pair<std::string, std::string>;

    // A key and its shared secret: the client's (consumer) or a token's.
    struct Credentials {
        std::string key;
        std::string secret;
    };

    // What makes one signed request unique: a nonce and the time in whole seconds since 1970.
    struct Stamp {
        std::string nonce;
        std::string timestamp;
    };

    static constexpr const char* SIGNATURE_METHOD = "HMAC-SHA1";
    static constexpr const char* VERSION = "1.0";
    // Random bytes of a fresh nonce (written as twice as many hexadecimal digits).
    static constexpr std::size_t NONCE_BYTES = 16;

    // RFC 3986 percent encoding of the UTF-8 text: letters, digits and "-._~" stay, every other
    // byte becomes "%" and two upper-case hexadecimal digits.
    static std::string encode(std::string_view text);
    // The reverse for form-encoded text: "%XX" becomes its byte and "+" a blank. A "%" without
    // two hexadecimal digits throws std::invalid_argument.
    static std::string decode(std::string_view text);

    // The address without query and fragment, scheme and host in lower case, the scheme's
    // default port dropped (RFC 5849, 3.4.1.2). Only http and https addresses; anything else
    // throws std::invalid_argument.
    static std::string baseStringURI(const std::string& url);
    // The query parameters of the address, decoded, in order ("a" alone counts as "a" = "").
    static std::vector<Parameter> queryParameters(const std::string& url);
    // Each name and value encoded, sorted by name then value, joined as "n=v&n=v" (3.4.1.3.2).
    static std::string normalizedParameters(const std::vector<Parameter>& parameters);
    // METHOD&encoded base string URI&encoded normalised parameters, where the parameters are the
    // address's own query parameters and `parameters` (3.4.1.1).
    static std::string signatureBaseString(std::string_view method, const std::string& url,
                                           const std::vector<Parameter>& parameters);
    // Base64 of HMAC-SHA1 of the base string under "encoded consumer secret&encoded token secret".
    static std::string signature(const std::string& baseString, std::string_view consumerSecret,
                                 std::string_view tokenSecret);

    // A random nonce and the system clock's current second.
    static Stamp freshStamp();

    // The protocol parameters of a request: consumer key, nonce, signature method, timestamp,
    // the token's key when there is one, and the version.
    static std::vector<Parameter> protocolParameters(const Credentials& consumer, const Credentials* token,
                                                     const Stamp& stamp);

    // The address to fetch: its base string URI, then "?" and the address's own query
    // parameters, `parameters` and the protocol parameters in normalised order, followed by
    // "oauth_signature". `token` is null for the first leg (its secret counts as empty).
    static std::string signedURL(std::string_view method, const std::string& url,
                                 const std::vector<Parameter>& parameters, const Credentials& consumer,
                                 const Credentials* token, const Stamp& stamp = freshStamp());

    // The form-encoded parameters of an answer body, decoded, in order.
    static std::vector<Parameter> formParameters(std::string_view body);
    // "oauth_token" and "oauth_token_secret" of a form-encoded answer; nothing when either is
    // missing or the token is empty.
    static std::optional<Credentials> readToken(std::string_view body);
};

}  // namespace platform
