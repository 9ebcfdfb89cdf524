// The rule file, the catalogue with its comments, the entries and families, and the asset cipher.
#include <gtest/gtest.h>

#include <random>

#include "assets/AssetList.h"
#include "assets/Assets.h"
#include "assets/decryptAsset.h"
#include "data/UserData.h"
#include "platform/files/Settings.h"
#include "platform/runtime/Error.h"
#include "support/LogRecorder.h"

namespace rabbit {
namespace {

// The readers below take enciphered bytes, so each readable text in these tests passes through
// here first.
platform::Bytes enciphered(const std::string& text) { return encryptAsset(platform::bytesOf(text)); }

// Turns an exception into a text that can be compared. If nothing is thrown, the fixed text in
// brackets comes back, so a missing error fails the comparison too.
std::string thrownMessage(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(nothing thrown)";
}

TEST(AssetRuleFile, ChoosesTheCatalogueOfTheLastMatchingRule) {
    // The third rule has no models and the fourth gives a plain text where a list is expected, so
    // neither can match. Without a match the answer is assets-android.json.
    const std::string rules = R"([
        {"name": "assets-a.json", "models": ["SH-01", "SO-02"]},
        {"name": "assets-b.json", "models": ["SO-02"]},
        {"name": "assets-c.json"},
        {"name": "assets-d.json", "models": "SH-01"}
    ])";
    struct Case {
        std::optional<std::string> model;
        const char* expected;
    } cases[] = {
        {"SH-01", "assets-a.json"},      // one rule, the malformed later one ignored
        {"SO-02", "assets-b.json"},      // two rules: the later wins
        {"so-02", "assets-android.json"}, // letter case counts
        {"XX", "assets-android.json"},
        {std::nullopt, "assets-android.json"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AssetList::chooseCatalogue(enciphered(rules), c.model), c.expected) << c.model.value_or("(none)");
}

TEST(AssetRuleFile, AnythingButAnArrayChoosesTheDefaultAndCommentsAreNotStripped) {
    // The object would match model M if it stood in a list. At the top level it is no rule at all,
    // and that is not treated as an error.
    EXPECT_EQ(AssetList::chooseCatalogue(enciphered(R"({"name": "x.json", "models": ["M"]})"), "M"),
              "assets-android.json");
    // In the rule file "//" is text: the URL-like name survives.
    EXPECT_EQ(AssetList::chooseCatalogue(enciphered(R"([{"name": "a//b.json", "models": ["M"]}])"), "M"), "a//b.json");
    // Not enciphered, or not JSON: errors that name the file.
    EXPECT_NE(thrownMessage([] { AssetList::chooseCatalogue(platform::bytesOf("[]"), "M"); }).find("assets-rule.json"),
              std::string::npos);
    // This one deciphers correctly and fails in parsing, unlike the plain bytes above, which do
    // not get that far.
    EXPECT_NE(thrownMessage([] { AssetList::chooseCatalogue(enciphered("[{"), "M"); }).find("assets-rule.json"),
              std::string::npos);
}

TEST(AssetRuleFile, TheChoiceIsADebugLineOnly) {
    const platform::Bytes rules = enciphered(R"([{"name": "assets-a.json", "models": ["M"]}])");
    {
        // Kept in its own block so that it is gone before the recorder for debug lines takes over.
        testsupport::LogRecorder normal;
        AssetList::chooseCatalogue(rules, "M");
        EXPECT_TRUE(normal.lines().empty());
    }
    testsupport::LogRecorder debug(platform::Log::Level::Debug);
    AssetList::chooseCatalogue(rules, "M");
    EXPECT_EQ(debug.texts(platform::Log::Level::Debug), std::vector<std::string>{"[AssetList] catalogue assets-a.json"});
}

TEST(AssetCatalogue, CommentsAreCutFromTheFirstDoubleSlashOfEveryLine) {
    // The cut takes the slashes and what follows, but not the space before them, and the line
    // breaks stay. A line that is all comment becomes an empty line.
    EXPECT_EQ(AssetList::stripComments("a // b\nc\n// d\ne//"), "a \nc\n\ne");
    // Quotes give no protection: the address is cut in the middle of its text. The carriage return
    // goes with the comment while the line feed stays.
    EXPECT_EQ(AssetList::stripComments("\"http://x\" // y\r\nz"), "\"http:\nz");
    EXPECT_EQ(AssetList::stripComments(""), "");
}

// Packs the special cases into one text: a lower-case type, comments after values, an id and a
// family given twice, and null members. The locations have a single slash, since a double one
// would be cut off as a comment.
const char* kCatalogue = R"({ // the catalogue
  "ids": [
    {"type": "json", "id": "STAGE_TREE", "name": "STAGE_TREE", "local": "cache:/tree", "remote": "netwk:/tree", "revision": 7},
    {"type": "BGM", "id": "BGM_TITLE", "name": "BGM_TITLE", "local": "cache:/bgm", "remote": "netwk:/bgm",
     "option": {"marker": 30.5, "span": -20}},  // looped
    {"type": "XML", "id": "DUP", "name": "first", "local": "cache:/a", "remote": null, "option": null},
    {"type": "XML", "id": "DUP", "name": "second", "local": "cache:/b", "remote": "netwk:/b"}
  ],
  "families": [
    {"name": "BOOT", "family": ["STAGE_TREE", "BGM_TITLE"]},
    {"name": "BOOT", "family": ["DUP"]},
    {"name": "EMPTY", "family": []}
  ]
})";

TEST(AssetCatalogue, ReadsEntriesFamiliesAndTheTreeRevision) {
    // The value returned is the revision of the STAGE_TREE entry, 7, and not a revision of the
    // catalogue as a whole.
    EXPECT_EQ(AssetList::readCatalogue(enciphered(kCatalogue)), 7);
    const Asset& tree = Assets::getByName("STAGE_TREE");
    // Compares addresses, as each type is one shared object. The entry says "json" in lower case
    // and still leads to it.
    EXPECT_EQ(&tree.getType(), &AssetType::JSON);
    EXPECT_EQ(tree.getRemote(), "netwk:/tree");
    const Asset& bgm = Assets::getByName("BGM_TITLE");
    // The entry gives no revision, which reads as 0.
    EXPECT_EQ(bgm.getRevision(), 0);
    EXPECT_DOUBLE_EQ(*bgm.optionNumber("marker"), 30.5);
    // The option object lacks this member, so the fallback passed in comes back.
    EXPECT_FALSE(bgm.optionBool("bgmOff", false));
    // The later entry of one id replaces the earlier; a null option is an empty object.
    EXPECT_EQ(Assets::getByName("DUP").getName(), "second");
    EXPECT_TRUE(Assets::getByName("DUP").getOption().is_object());
    // The second BOOT replaces the first as a whole; the two lists are not joined.
    EXPECT_EQ(Assets::getFamily("BOOT"), std::vector<std::string>{"DUP"});
    EXPECT_EQ(Assets::getFamily("EMPTY"), std::vector<std::string>{});
    // A family that is not listed gives no value, which callers can tell from the listed but empty
    // one above.
    EXPECT_EQ(Assets::getFamily("NONE"), std::nullopt);
    EXPECT_EQ(thrownMessage([] { Assets::getByName("X"); }), "id = X not found");
}

TEST(AssetCatalogue, SetsThePlayerStatesTreeRevision) {
    UserData userData;
    // The same reading with a player state passed in, which receives the tree revision.
    AssetList::readCatalogue(enciphered(kCatalogue), userData);
    EXPECT_EQ(userData.treeRevision(), 7);
}

TEST(AssetCatalogue, ACatalogueWithoutTheStageTreeFails) {
    const std::string text = R"({"ids": [{"type": "XML", "id": "A", "name": "A", "local": "cache:/a"}], "families": []})";
    EXPECT_EQ(thrownMessage([&] { AssetList::readCatalogue(enciphered(text)); }), "id = STAGE_TREE not found");
    // The failure comes from looking up the tree after the entries were registered, so those
    // entries remain in place.
    EXPECT_TRUE(Assets::has("A"));
}

TEST(AssetCatalogue, AnUnknownTypeStopsTheBuildAfterTheEntriesBeforeIt) {
    const std::string text = R"({"ids": [
        {"type": "XML", "id": "A", "name": "A", "local": "cache:/a"},
        {"type": "PNG", "id": "B", "name": "B", "local": "cache:/b"},
        {"type": "XML", "id": "C", "name": "C", "local": "cache:/c"}],
      "families": [{"name": "F", "family": ["A"]}]})";
    // Entries are registered in order and the families after them. A is in place when B fails,
    // while C and the family F are not reached.
    EXPECT_EQ(thrownMessage([&] { Assets::init(AssetList::parseCatalogue(enciphered(text))); }),
              "Unexpected value : PNG");
    EXPECT_TRUE(Assets::has("A"));
    EXPECT_FALSE(Assets::has("C"));
    EXPECT_EQ(Assets::getFamily("F"), std::nullopt);
}

TEST(AssetCatalogue, MalformedEntriesAreErrorsNamingTheEntryAndMember) {
    // A single faulty entry and a part of the message it must cause. The first case has no id, so
    // its message can name just the member, while most of the others name the entry A as well.
    struct Case {
        const char* entry;
        const char* mentions;
    } cases[] = {
        {R"({"type": "XML", "name": "A", "local": "cache:/a"})", "\"id\""},
        {R"({"type": "XML", "id": "A", "name": 5, "local": "cache:/a"})", "\"name\" of the entry A"},
        {R"({"type": "XML", "id": "A", "name": "A", "local": "cache:/a", "revision": "3"})", "\"revision\" of the entry A"},
        {R"({"type": "XML", "id": "A", "name": "A", "local": "cache:/a", "revision": 1.5})", "\"revision\" of the entry A"},
        {R"({"type": "XML", "id": "A", "name": "A", "local": "cache:/a", "option": [1]})", "\"option\" of the entry A"},
        {R"({"type": "XML", "id": "A", "name": "A"})", "has no \"local\""},
        {R"("A")", "not an object"},
    };
    for (const auto& c : cases) {
        std::string text = std::string(R"({"ids": [)") + c.entry + R"(], "families": []})";
        // Hands over parsed JSON directly: these errors belong to the building of entries, so
        // neither the cipher nor the comment cutting is involved.
        std::string message = thrownMessage([&] { Assets::init(nlohmann::json::parse(text)); });
        EXPECT_NE(message.find(c.mentions), std::string::npos) << c.entry << " -> " << message;
    }
    EXPECT_NE(thrownMessage([] { AssetList::parseCatalogue(enciphered("{\"ids\": [")); }).find("assets-android.json"),
              std::string::npos);
}

TEST(AssetCatalogue, DamagedCataloguesLoadOrFailWithANamedErrorNeverOtherwise) {
    // The fixed seed gives the same 300 damaged texts in each run, so a failure can be repeated.
    std::mt19937 rng(7);
    const std::string original = kCatalogue;
    int failures = 0;
    for (int round = 0; round < 300; ++round) {
        std::string text = original;
        for (int n = 1 + static_cast<int>(rng() % 4); n > 0; --n) {
            // The text can't become empty here: at most four edits of up to eight characters each
            // are made to a much longer text, so the remainder is well defined.
            std::size_t at = rng() % text.size();
            switch (rng() % 3) {
                // Twelve characters, mostly JSON punctuation, which damage the structure more
                // often than random letters would. The index runs from 0 to 11 and stays off the
                // terminating null.
                case 0: text[at] = "{}[]:,\"0a-/ "[rng() % 12]; break;
                case 1: text.erase(at, 1 + rng() % 8); break;
                default: text.insert(at, 1, static_cast<char>(rng() % 128)); break;
            }
        }
        try {
            AssetList::readCatalogue(enciphered(text));
        } catch (const platform::Error& e) {
            EXPECT_FALSE(e.message().empty());
            ++failures;
        }
    }
    // Guards the test itself: if the edits hardly did harm, the loop would pass without having
    // tried the error paths.
    EXPECT_GT(failures, 100);
}

TEST(AssetType, FromStringIgnoresLetterCaseAndRejectsOtherTexts) {
    EXPECT_EQ(&AssetType::fromString("png_sprite_sheet"), &AssetType::PNG_SPRITE_SHEET);
    EXPECT_EQ(&AssetType::fromString("Model3D"), &AssetType::MODEL3D);
    EXPECT_EQ(AssetType::REEL_TIMELINE.toString(), "REEL_TIMELINE");
    // The text is put in upper case before the lookup, so the message shows PNG for "png". It also
    // shows that the first part of a longer type name is not enough.
    EXPECT_EQ(thrownMessage([] { AssetType::fromString("png"); }), "Unexpected value : PNG");
}

TEST(AssetCipher, RoundTripsAndRefusesDamagedOrForeignFilesNamingTheAsset) {
    platform::Bytes file = encryptAsset(platform::bytesOf("<a/>"));
    // Deciphering works on the copy, so the enciphered file is still there to be shortened below.
    platform::Bytes copy = file;
    EXPECT_EQ(platform::toString(decryptAsset(copy, "LOCALE")), "<a/>");

    platform::Bytes truncated(file.begin(), file.end() - 1);
    EXPECT_NE(thrownMessage([&] { decryptAsset(truncated, "LOCALE"); }).find("LOCALE"), std::string::npos);

    // Another key for the enciphering alone. The reset comes before the deciphering, which then
    // uses the usual key and so the wrong one for this file.
    platform::Settings::set("ASSET_KEY", std::string(64, 'a'));
    platform::Bytes foreign = encryptAsset(platform::bytesOf("some text that fills blocks"));
    platform::Settings::reset();
    int refused = 0;
    for (int flip = 0; flip < 16; ++flip) {
        platform::Bytes b = foreign;
        // Changes up to four low bits of the last byte, giving 16 different endings, the first of
        // them unchanged. Each deciphers to a different last block, so one lucky padding does not
        // decide the test.
        b.back() ^= static_cast<std::uint8_t>(flip);
        try {
            decryptAsset(b, "X");
        } catch (const platform::Error& e) {
            EXPECT_EQ(e.name(), "CryptoError");
            ++refused;
        }
    }
    EXPECT_GE(refused, 14);  // a wrong key passes the padding check only by chance
}

}  // namespace
}  // namespace rabbit
