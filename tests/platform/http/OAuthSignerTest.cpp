/*
 * Pins OAuth 1.0 request signing to worked examples, one layer at a time: percent encoding, the
 * base string URI, the sorted parameters, the signature base string, the HMAC-SHA1 signature and
 * last the whole signed address. Each layer is built on the ones before it, so the topmost failing
 * test is the best place to start looking. The final two tests cover what surrounds signing:
 * making a nonce and timestamp, and reading token credentials out of a form-encoded answer.
 * Signatures are compared with fixed text, which works because the nonce and timestamp are passed
 * in rather than made during signing.
 */
#include "platform/http/OAuthSigner.h"

#include <gtest/gtest.h>

#include <cctype>
#include <stdexcept>
#include <string>

namespace {

using platform::OAuthSigner;
using Params = std::vector<OAuthSigner::Parameter>;

// The client of the standard's worked examples (the photo printing service).
const OAuthSigner::Credentials PRINTER{"dpx95u4j0o4d8s18", "kd24iq12o263ja94"};

TEST(OAuthSignerTest, EncodingKeepsOnlyTheUnreservedCharacters) {
    struct Case {
        std::string text, encoded;
    };
    // Escapes use upper-case hex digits, and the percent sign is itself escaped. Text that already
    // looks encoded therefore survives the round trip: "=%3D" becomes "%3D%253D" and decodes once,
    // back to "=%3D".
    const Case cases[] = {
        {"abcXYZ019-._~", "abcXYZ019-._~"},
        {"r b", "r%20b"},
        {"2+q", "2%2Bq"},
        {"=%3D", "%3D%253D"},
        {"c@", "c%40"},
        {"*!'()", "%2A%21%27%28%29"},
        {"\xC3\xBC", "%C3%BC"},  // one character, two bytes of UTF-8
        {"http://printer.example.com/ready", "http%3A%2F%2Fprinter.example.com%2Fready"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(OAuthSigner::encode(c.text), c.encoded) << c.text;
        EXPECT_EQ(OAuthSigner::decode(c.encoded), c.text) << c.encoded;
    }
    // Decoding accepts more than encoding writes. A plus is read as a space, as in form bodies,
    // while encode writes a space as "%20" and a real plus as "%2B", so the round trip above stays
    // exact.
    EXPECT_EQ(OAuthSigner::decode("2+q"), "2 q");
    // A percent sign must be followed by two hex digits. A lone sign, a single digit, a letter
    // beyond F and an escape cut off at the end all throw, instead of passing through as plain
    // text.
    for (const char* bad : {"%", "%4", "%G0", "a%2"}) EXPECT_THROW(OAuthSigner::decode(bad), std::invalid_argument) << bad;
}

TEST(OAuthSignerTest, BaseStringURIAsTheStandardShowsIt) {
    // Scheme and host are lower-cased, port 80 is dropped as the default of http, and the query
    // goes, since its parameters are signed separately. The path keeps its case and its escapes:
    // "/r%20v/X" comes out unchanged.
    EXPECT_EQ(OAuthSigner::baseStringURI("HTTP://EXAMPLE.COM:80/r%20v/X?id=123"), "http://example.com/r%20v/X");
    // 8080 is not the default port of https, so it stays part of the address.
    EXPECT_EQ(OAuthSigner::baseStringURI("https://www.example.net:8080/?q=1"), "https://www.example.net:8080/");
    // For https the default is 443, and the fragment is cut off as well.
    EXPECT_EQ(OAuthSigner::baseStringURI("https://api.example.com:443/oauth/request_token#x"),
              "https://api.example.com/oauth/request_token");
    // An empty path is written as "/", so the address with and without the slash gives the same
    // signature.
    EXPECT_EQ(OAuthSigner::baseStringURI("https://api.example.com"), "https://api.example.com/");
    // Refused in turn: a scheme other than http or https, no scheme at all, an empty host, and
    // user information before the host.
    for (const char* bad : {"ftp://example.com/", "example.com/path", "https:///path", "https://user@example.com/"})
        EXPECT_THROW(OAuthSigner::baseStringURI(bad), std::invalid_argument) << bad;
}

// The request of the standard's section on the signature base string: parameters from the query
// (encoded in it) and from a form body, one name twice, an empty value and a name needing escape.
TEST(OAuthSignerTest, SignatureBaseStringOfTheStandardsExampleRequest) {
    const std::string url = "http://example.com/request?b5=%3D%253D&a3=a&c%40=&a2=r%20b";
    // A name without "=" counts as a parameter with an empty value; dropping it would change the
    // signature.
    Params params = OAuthSigner::formParameters("c2&a3=2+q");
    ASSERT_EQ(params, (Params{{"c2", ""}, {"a3", "2 q"}}));
    const Params protocol = {{"oauth_consumer_key", "9djdj82h48djs9d2"},
                             {"oauth_token", "kkg2d1bg8f75shh5"},
                             {"oauth_signature_method", "HMAC-SHA1"},
                             {"oauth_timestamp", "137131201"},
                             {"oauth_nonce", "7d8f3e4a"}};
    params.insert(params.end(), protocol.begin(), protocol.end());

    Params all = OAuthSigner::queryParameters(url);
    // Values are decoded exactly once and stay in the order of the address. Sorting happens later,
    // in normalizedParameters.
    EXPECT_EQ(all, (Params{{"b5", "=%3D"}, {"a3", "a"}, {"c@", ""}, {"a2", "r b"}}));
    all.insert(all.end(), params.begin(), params.end());
    // Sorting goes by the encoded name, then the encoded value. "c%40" comes before "c2" because
    // "%" (0x25) is below "2" (0x32); sorted by the raw names, "c2" would come first, as "@" is
    // 0x40. The two a3 entries are ordered by value, "2%20q" before "a", although "a" was listed
    // first.
    EXPECT_EQ(OAuthSigner::normalizedParameters(all),
              "a2=r%20b&a3=2%20q&a3=a&b5=%3D%253D&c%40=&c2=&oauth_consumer_key=9djdj82h48djs9d2&oauth_nonce=7d8f3e4a&"
              "oauth_signature_method=HMAC-SHA1&oauth_timestamp=137131201&oauth_token=kkg2d1bg8f75shh5");
    // The method is upper-cased, and the query is read from the address here, so the caller passes
    // only the body and protocol parameters; adding the query ones too would count them twice. The
    // normalized text is encoded as a whole a second time, which turns the space's "%20" into
    // "%2520".
    EXPECT_EQ(OAuthSigner::signatureBaseString("post", url, params),
              "POST&http%3A%2F%2Fexample.com%2Frequest&a2%3Dr%2520b%26a3%3D2%2520q%26a3%3Da%26b5%3D%253D%25253D%26"
              "c%2540%3D%26c2%3D%26oauth_consumer_key%3D9djdj82h48djs9d2%26oauth_nonce%3D7d8f3e4a%26"
              "oauth_signature_method%3DHMAC-SHA1%26oauth_timestamp%3D137131201%26oauth_token%3Dkkg2d1bg8f75shh5");
}

// The three legs of the standard's introduction: temporary credentials, token credentials and a
// protected resource, each with the signature the standard prints.
TEST(OAuthSignerTest, HmacSha1SignaturesOfTheStandardsThreeLegs) {
    struct Leg {
        const char* name;
        const char* method;
        std::string url;
        Params params;
        // Empty as long as no token has been issued, as in the first leg.
        std::string tokenSecret;
        std::string signature;
    };
    const Leg legs[] = {
        {"initiate",
         "POST",
         "https://photos.example.net/initiate",
         {{"oauth_consumer_key", PRINTER.key},
          {"oauth_signature_method", "HMAC-SHA1"},
          {"oauth_timestamp", "137131200"},
          {"oauth_nonce", "wIjqoS"},
          {"oauth_callback", "http://printer.example.com/ready"}},
         "",
         "74KNZJeDHnMBp0EMJ9ZHt/XKycU="},
        {"token",
         "POST",
         "https://photos.example.net/token",
         {{"oauth_consumer_key", PRINTER.key},
          {"oauth_token", "hh8y41x9cueuliin"},
          {"oauth_signature_method", "HMAC-SHA1"},
          {"oauth_timestamp", "137131201"},
          {"oauth_nonce", "walatlh"},
          {"oauth_verifier", "hfdp7dh39dks9884"}},
         "hdro6908p8h5va26",
         "gKgrFCywp7rO0OXSjdot/IHF7IU="},
        {"photos",
         "GET",
         "http://photos.example.net/photos?file=vacation.jpg&size=original",
         {{"oauth_consumer_key", PRINTER.key},
          {"oauth_token", "nnpp935s01sl7vtp"},
          {"oauth_signature_method", "HMAC-SHA1"},
          {"oauth_timestamp", "137131202"},
          {"oauth_nonce", "chapoH"}},
         "pfsferu6ol9j7j98",
         "MdpQcU8iPSUjWoN/UDMsK2sui9I="},
    };
    for (const auto& leg : legs) {
        // The photos leg has its file and size only in the address, so its signature comes out
        // right only if the query is signed too.
        const std::string base = OAuthSigner::signatureBaseString(leg.method, leg.url, leg.params);
        // The HMAC key is the client secret, an "&" and the token secret; the result is compared
        // in base64.
        EXPECT_EQ(OAuthSigner::signature(base, PRINTER.secret, leg.tokenSecret), leg.signature) << leg.name;
    }
    // A wrong secret, or the secrets swapped, gives another signature.
    const std::string base = OAuthSigner::signatureBaseString(legs[1].method, legs[1].url, legs[1].params);
    // The key joins the two secrets in a fixed order, so exchanging them gives a different key
    // even though the base string is the same.
    EXPECT_NE(OAuthSigner::signature(base, legs[1].tokenSecret, PRINTER.secret), legs[1].signature);
    EXPECT_NE(OAuthSigner::signature(base, PRINTER.secret, ""), legs[1].signature);
}

// The signed address of the first edition's worked example (which sends oauth_version too), with
// the call's parameters given apart or in the address: the same address and signature.
TEST(OAuthSignerTest, SignedURLCarriesEveryParameterAndTheSignatureInItsQuery) {
    const OAuthSigner::Credentials token{"nnpp935s01sl7vtp", "pfsferu6ol9j7j98"};
    // A fixed nonce and timestamp, in that order, make the signature reproducible.
    const OAuthSigner::Stamp stamp{"kllo9940pd9333jh", "1191242096"};
    // The parameters are sorted, with the signature added last because it covers all the others.
    // Its base64 "+", "/" and "=" are escaped; a bare plus would be read back as a space.
    const std::string expected =
        "http://photos.example.net/photos?file=vacation.jpg&oauth_consumer_key=dpx95u4j0o4d8s18&"
        "oauth_nonce=kllo9940pd9333jh&oauth_signature_method=HMAC-SHA1&oauth_timestamp=1191242096&"
        "oauth_token=nnpp935s01sl7vtp&oauth_version=1.0&size=original&oauth_signature=tR3%2BTy81lMeYAr%2FFid0kMTYa%2FWM%3D";
    EXPECT_EQ(OAuthSigner::signedURL("GET", "http://photos.example.net/photos",
                                     {{"file", "vacation.jpg"}, {"size", "original"}}, PRINTER, &token, stamp),
              expected);
    // The query already in the address is merged with the list before sorting, so "size" appears
    // once and in the same place.
    EXPECT_EQ(OAuthSigner::signedURL("GET", "http://photos.example.net/photos?size=original",
                                     {{"file", "vacation.jpg"}}, PRINTER, &token, stamp),
              expected);

    // The first leg has no token: no oauth_token, and the signature's key ends in "&".
    const std::string first = OAuthSigner::signedURL("GET", "https://api.example.com/oauth/request_token",
                                                     {{"oauth_callback", "zembrola://verify"}}, PRINTER, nullptr, stamp);
    EXPECT_EQ(first.find("oauth_token="), std::string::npos);
    Params signedParams = OAuthSigner::queryParameters(first);
    // back() on an empty list is undefined, so the test has to stop here if nothing was read.
    ASSERT_FALSE(signedParams.empty());
    ASSERT_EQ(signedParams.back().first, "oauth_signature");
    const std::string got = signedParams.back().second;
    signedParams.pop_back();
    // Signs again what remains once the signature is taken off. The plain address is used, not the
    // signed one, whose query would bring every parameter in a second time. The values were
    // decoded by queryParameters, so they are encoded afresh here.
    EXPECT_EQ(got, OAuthSigner::signature(OAuthSigner::signatureBaseString(
                                              "GET", "https://api.example.com/oauth/request_token", signedParams),
                                          PRINTER.secret, ""));
    EXPECT_NE(first.find("oauth_callback=zembrola%3A%2F%2Fverify"), std::string::npos) << first;
}

TEST(OAuthSignerTest, FreshStampsAreRandomAndNowInSeconds) {
    const auto a = OAuthSigner::freshStamp(), b = OAuthSigner::freshStamp();
    // Two characters for each byte, the length of a hex spelling.
    EXPECT_EQ(a.nonce.size(), 2 * OAuthSigner::NONCE_BYTES);
    // Both stamps may fall in the same second, so the nonce alone has to tell them apart.
    EXPECT_NE(a.nonce, b.nonce);
    ASSERT_FALSE(a.timestamp.empty());
    // isdigit is undefined for negative values, which a plain char may hold, hence the cast.
    for (char c : a.timestamp) EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(c))) << a.timestamp;
    // Later than 2020-01-01, as a clock in seconds (not milliseconds) since 1970 is.
    EXPECT_GT(std::stoll(a.timestamp), 1577836800LL);
    // The upper bound lies beyond the year 5000 in seconds, while the present time in milliseconds
    // is already more than ten times larger.
    EXPECT_LT(std::stoll(a.timestamp), 100000000000LL);
}

TEST(OAuthSignerTest, TokenCredentialsFromAFormEncodedAnswer) {
    auto token = OAuthSigner::readToken("oauth_token=hh8y41x9cueuliin&oauth_token_secret=hdro6908p8h5va26&"
                                        "oauth_callback_confirmed=true");
    ASSERT_TRUE(token);
    EXPECT_EQ(token->key, "hh8y41x9cueuliin");
    EXPECT_EQ(token->secret, "hdro6908p8h5va26");
    // Encoded values are decoded; the order of the members does not matter.
    token = OAuthSigner::readToken("oauth_token_secret=a%2Bb&user_id=1&oauth_token=k%3D1");
    ASSERT_TRUE(token);
    EXPECT_EQ(token->key, "k=1");
    EXPECT_EQ(token->secret, "a+b");
    // Both members are needed and the token may not be empty. Anything less gives no credentials
    // at all rather than a half-filled pair, and a page of HTML is handled the same way.
    for (const char* bad : {"", "oauth_token=abc", "oauth_token_secret=abc", "oauth_token=&oauth_token_secret=x",
                            "<html>error</html>"})
        EXPECT_FALSE(OAuthSigner::readToken(bad)) << bad;
}

}  // namespace
