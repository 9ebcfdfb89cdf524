/*
 * Signs a request address with HMAC-SHA1 and reads token credentials out of a form-encoded body.
 * signedURL() drives the signing: it joins the protocol parameters to the caller's,
 * signatureBaseString() merges in the address's own query and builds the text to sign, and
 * signature() keys the HMAC with the two secrets. The address it returns carries the same merged
 * set in the same normalised form, so what is sent matches what was signed. The functions share no
 * state: equal inputs with an equal Stamp give an equal address.
 */
#include "platform/http/OAuthSigner.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <stdexcept>

#include "platform/codec/Base64.h"
#include "platform/codec/Hex.h"
#include "platform/crypto/HmacSha1.h"
#include "platform/crypto/SecureRandom.h"

namespace platform {

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// Splits "a=1&b&c=3" at "&" and each piece at its first "=", decoding both halves.
std::vector<OAuthSigner::Parameter> splitForm(std::string_view text) {
    std::vector<OAuthSigner::Parameter> out;
    std::size_t start = 0;
    // The last piece sets start to size() + 1, which ends the loop: for "a=1&b" start goes 0, 4,
    // 6. Empty text makes one pass and yields nothing.
    while (start <= text.size()) {
        std::size_t amp = text.find('&', start);
        if (amp == std::string_view::npos) amp = text.size();
        std::string_view piece = text.substr(start, amp - start);
        if (!piece.empty()) {
            // Splitting comes before decoding, so an encoded separator stays inside its value:
            // "a=1%262" is the one pair "a" and "1&2".
            std::size_t eq = piece.find('=');
            if (eq == std::string_view::npos)
                out.emplace_back(OAuthSigner::decode(piece), "");
            else
                out.emplace_back(OAuthSigner::decode(piece.substr(0, eq)), OAuthSigner::decode(piece.substr(eq + 1)));
        }
        start = amp + 1;
    }
    return out;
}

std::string upperCase(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::toupper(c); });
    return out;
}

// The fragment is cut first, so a "?" after "#" does not start a query. The view points into url,
// which must outlive it.
std::string_view queryOf(const std::string& url) {
    std::string_view view(url);
    view = view.substr(0, view.find('#'));
    std::size_t q = view.find('?');
    return q == std::string_view::npos ? std::string_view() : view.substr(q + 1);
}

}  // namespace

std::string OAuthSigner::encode(std::string_view text) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += digits[c >> 4];
            out += digits[c & 0x0F];
        }
    }
    return out;
}

std::string OAuthSigner::decode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%') {
            // The size test runs first so that no digit is read past the end: "%4" has i + 2 = 2
            // and size 2, so it throws, while "%41" gives 4 * 16 + 1 = 65, "A".
            if (i + 2 >= text.size() || hexValue(text[i + 1]) < 0 || hexValue(text[i + 2]) < 0)
                throw std::invalid_argument("[OAuthSigner] a \"%\" without two hexadecimal digits");
            out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

std::string OAuthSigner::baseStringURI(const std::string& url) {
    const std::size_t sep = url.find("://");
    if (sep == std::string::npos) throw std::invalid_argument("[OAuthSigner] not an absolute address");
    const std::string scheme = lower(url.substr(0, sep));
    if (scheme != "http" && scheme != "https") throw std::invalid_argument("[OAuthSigner] only http and https");
    const std::size_t hostStart = sep + 3;
    const std::size_t hostEnd = std::min(url.find_first_of("/?#", hostStart), url.size());
    std::string authority = lower(url.substr(hostStart, hostEnd - hostStart));
    if (authority.empty() || authority.find('@') != std::string::npos)
        throw std::invalid_argument("[OAuthSigner] the address needs a host and no user part");
    const std::string defaultPort = scheme == "http" ? ":80" : ":443";
    if (authority.size() > defaultPort.size() &&
        authority.compare(authority.size() - defaultPort.size(), defaultPort.size(), defaultPort) == 0)
        authority.resize(authority.size() - defaultPort.size());
    std::string path;
    if (hostEnd < url.size() && url[hostEnd] == '/') {
        const std::size_t pathEnd = std::min(url.find_first_of("?#", hostEnd), url.size());
        path = url.substr(hostEnd, pathEnd - hostEnd);
    }
    if (path.empty()) path = "/";
    return scheme + "://" + authority + path;
}

std::vector<OAuthSigner::Parameter> OAuthSigner::queryParameters(const std::string& url) {
    return splitForm(queryOf(url));
}

std::string OAuthSigner::normalizedParameters(const std::vector<Parameter>& parameters) {
    // Encoding must come before sorting, because it can change the order: "a1" sorts before "a:"
    // as plain text, but "a:" becomes "a%3A", and "%" sorts before "1".
    std::vector<Parameter> encoded;
    encoded.reserve(parameters.size());
    for (const auto& [name, value] : parameters) encoded.emplace_back(encode(name), encode(value));
    // Encoded names and values compare byte by byte, as the standard asks.
    std::sort(encoded.begin(), encoded.end());
    std::string out;
    for (const auto& [name, value] : encoded) {
        if (!out.empty()) out += '&';
        out += name + "=" + value;
    }
    return out;
}

std::string OAuthSigner::signatureBaseString(std::string_view method, const std::string& url,
                                             const std::vector<Parameter>& parameters) {
    std::vector<Parameter> all = queryParameters(url);
    all.insert(all.end(), parameters.begin(), parameters.end());
    // The parameters are encoded a second time here, so that the only bare "&" signs are the two
    // that part the three sections: "a=x%20y" becomes "a%3Dx%2520y".
    return upperCase(method) + "&" + encode(baseStringURI(url)) + "&" + encode(normalizedParameters(all));
}

std::string OAuthSigner::signature(const std::string& baseString, std::string_view consumerSecret,
                                   std::string_view tokenSecret) {
    // The "&" stays even when the token secret is empty, so a first-leg key is the encoded
    // consumer secret followed by "&".
    const std::string key = encode(consumerSecret) + "&" + encode(tokenSecret);
    return Base64::encode(HmacSha1::mac(bytesOf(key), bytesOf(baseString)));
}

OAuthSigner::Stamp OAuthSigner::freshStamp() {
    // The service compares the timestamp with its own clock, so this is the one place that reads
    // the wall clock rather than the loop's.
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
                             std::chrono::system_clock::now().time_since_epoch())
                             .count();
    return {Hex::encode(SecureRandom::bytes(NONCE_BYTES)), std::to_string(seconds)};
}

std::vector<OAuthSigner::Parameter> OAuthSigner::protocolParameters(const Credentials& consumer,
                                                                    const Credentials* token, const Stamp& stamp) {
    std::vector<Parameter> out = {{"oauth_consumer_key", consumer.key},
                                  {"oauth_nonce", stamp.nonce},
                                  {"oauth_signature_method", SIGNATURE_METHOD},
                                  {"oauth_timestamp", stamp.timestamp}};
    // Without a token the parameter is left out, not sent empty. The signature is not in this list
    // either, since it is computed over these parameters.
    if (token) out.emplace_back("oauth_token", token->key);
    out.emplace_back("oauth_version", VERSION);
    return out;
}

std::string OAuthSigner::signedURL(std::string_view method, const std::string& url,
                                   const std::vector<Parameter>& parameters, const Credentials& consumer,
                                   const Credentials* token, const Stamp& stamp) {
    std::vector<Parameter> all = parameters;
    const std::vector<Parameter> protocol = protocolParameters(consumer, token, stamp);
    all.insert(all.end(), protocol.begin(), protocol.end());
    // signatureBaseString() adds the address's own query itself, so all must not hold it yet;
    // inserting it earlier would sign those parameters twice.
    const std::string sig = signature(signatureBaseString(method, url, all), consumer.secret,
                                      token ? std::string_view(token->secret) : std::string_view());
    const std::vector<Parameter> own = queryParameters(url);
    all.insert(all.begin(), own.begin(), own.end());
    // The signature goes last, outside the sorted set it covers. Base64 may hold "+", "/" and "=",
    // so it is encoded; a bare "+" would be read as a blank by form decoding.
    return baseStringURI(url) + "?" + normalizedParameters(all) + "&oauth_signature=" + encode(sig);
}

std::vector<OAuthSigner::Parameter> OAuthSigner::formParameters(std::string_view body) { return splitForm(body); }

std::optional<OAuthSigner::Credentials> OAuthSigner::readToken(std::string_view body) {
    std::optional<std::string> key, secret;
    for (auto& [name, value] : formParameters(body)) {
        // The first occurrence of each name wins. An empty secret is accepted as long as its
        // parameter is present; an empty key is not.
        if (name == "oauth_token" && !key) key = value;
        if (name == "oauth_token_secret" && !secret) secret = value;
    }
    if (!key || key->empty() || !secret) return std::nullopt;
    return Credentials{*key, *secret};
}

}  // namespace platform
