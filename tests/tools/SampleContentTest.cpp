// The sample asset tree the build writes (tools/content from content/*.txt): read back through
// the game's own catalogue reader and asset provider over a loopback asset server, deciphered with
// the configured asset key, every entry and family decoding as its kind.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <set>

#include "animation/controller/ModelDecoder.h"
#include "animation/controller/MotionController.h"
#include "assets/AssetDecoders.h"
#include "assets/AssetList.h"
#include "assets/AssetProvider.h"
#include "assets/Assets.h"
#include "locales/Locales.h"
#include "platform/display/Texture.h"
#include "platform/display/TextureAtlas.h"
#include "media/BGM.h"
#include "platform/audio/SoundClip.h"
#include "platform/files/Files.h"
#include "platform/files/Settings.h"
#include "platform/gpu/BitmapData.h"
#include "platform/http/HttpClient.h"
#include "platform/runtime/EventLoop.h"
#include "platform/timeline/Timeline.h"
#include "stage/Node.h"
#include "stage/NodeKind.h"
#include "stage/StageTree.h"
#include "support/TestSupport.h"
#include "support/assets/AssetServer.h"
#include "support/assets/MemoryRevisionStore.h"

namespace rabbit {
namespace {

// Folder the build wrote the assets into, below RABBIT_CONTENT_DIR. The asset server serves it and
// readTreeFile reads it directly, so a test can compare what was downloaded with what lies on
// disk.
const std::filesystem::path kTree = std::filesystem::path(RABBIT_CONTENT_DIR) / AssetProvider::ASSETS_PATH;

platform::Bytes readTreeFile(const std::string& name) { return platform::Files::read(kTree / name); }

// Every test gets a new fixture, and with it an empty cache folder, a new asset server and a new
// revision store. Settings and the catalogue that Assets looks entries up in are global instead,
// so SetUp fills them again for each test.
class SampleContentTest : public ::testing::Test {
protected:
    // The cache folder and the server must be in place before a provider loads anything. The
    // catalogue is read twice on purpose: once as plain JSON that the tests walk through, once
    // through the game's reader so that Assets::getByName and Assets::getFamily can find the
    // entries.
    void SetUp() override {
        platform::Settings::set("CACHE_DIR", cacheDir.path().string());
        server.use();
        // The rule file decides by platform name which catalogue applies. "Linux" is passed in as
        // a fixed value, so the choice does not depend on the machine running the tests.
        catalogueName = AssetList::chooseCatalogue(readTreeFile(AssetList::RULE_FILE), std::string("Linux"));
        catalogue = AssetList::parseCatalogue(readTreeFile(catalogueName), catalogueName);
        AssetList::readCatalogue(readTreeFile(catalogueName), catalogueName);
        client = std::make_unique<platform::HttpClient>(loop);
        // Models have their decoder registered separately. This must happen before a provider
        // loads a model, because decodedAsItsKind asks for one as a MotionController.
        ModelDecoder::registerWith(AssetDecoders::current());
    }
    // The client goes first, while the settings and the loop it was built with still exist.
    // Resetting the settings keeps CACHE_DIR from pointing the next test at a deleted folder.
    void TearDown() override {
        client.reset();
        platform::Settings::reset();
    }
    // Runs the loop until the promise is no longer pending, then demands that it was fulfilled. A
    // failed ASSERT leaves only this helper, so the calling test goes on with its next line. The
    // error is read only when the second check fails.
    void settle(const platform::Promise<void>& p) {
        ASSERT_TRUE(loop.runUntil([&] { return !p.isPending(); }));
        ASSERT_TRUE(p.isFulfilled()) << p.error().message();
    }
    // Names in catalogue order. The method is const, so the lookup cannot insert a missing
    // "families" key; the key has to be there.
    std::vector<std::string> familyNames() const {
        std::vector<std::string> out;
        for (const auto& f : catalogue["families"]) out.push_back(f["name"].get<std::string>());
        return out;
    }

    // Declared before the client, which is built on this loop, so that the loop is destroyed after
    // it.
    platform::EventLoop loop{platform::EventLoop::ClockMode::Manual};
    testsupport::TempDir cacheDir;
    testsupport::AssetServer server{kTree};
    testsupport::MemoryRevisionStore store;
    std::unique_ptr<platform::HttpClient> client;
    std::string catalogueName;
    nlohmann::json catalogue;
};

// What the provider holds for an entry once loaded, by kind.
::testing::AssertionResult decodedAsItsKind(const AssetProvider& provider, const Asset& entry) {
    const AssetType& type = entry.getType();
    const std::string& name = entry.getName();
    // Stays false for a kind that has no branch below, so a new asset type fails here until a
    // check is added for it.
    bool ok = false;
    // Most kinds are simply asked for by name and must not come back null. A texture that is
    // missing comes back as a square placeholder, so its size is compared instead: one differing
    // side is enough, and a real picture with both sides equal to PLACEHOLDER_SIZE would count as
    // missing. A sprite sheet needs an atlas that also lists at least one name.
    if (type == AssetType::XML) ok = provider.getXML(name) != nullptr;
    else if (type == AssetType::JSON) ok = provider.getJSON(name) != nullptr;
    else if (type == AssetType::SE) ok = provider.getSound(name) != nullptr;
    else if (type == AssetType::BGM) ok = provider.getBGM(name) != nullptr;
    else if (type == AssetType::REEL_TIMELINE) ok = provider.getReelTimeline(name) != nullptr;
    else if (type == AssetType::MODEL3D) ok = provider.getModel3D<MotionController>(name) != nullptr;
    else if (type == AssetType::PNG_TEXTURE) ok = provider.getTexture(name)->width() != AssetProvider::PLACEHOLDER_SIZE ||
                                                provider.getTexture(name)->height() != AssetProvider::PLACEHOLDER_SIZE;
    else if (type.isSpriteSheet()) ok = provider.getTextureAtlas(name) != nullptr && !provider.getTextureAtlas(name)->getNames("").empty();
    if (ok) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << entry.getId() << " (" << type.toString() << ") did not decode as its kind";
}

// Loads the entries one after another into a single provider. Since the cache starts empty,
// exactly one request per entry shows that it was really fetched and not fetched twice.
TEST_F(SampleContentTest, EveryCatalogueEntryDecodesAsItsKind) {
    ASSERT_EQ(catalogueName, AssetList::DEFAULT_CATALOGUE);
    ASSERT_TRUE(catalogue["ids"].is_array());
    ASSERT_FALSE(catalogue["ids"].empty());
    AssetProvider provider(client.get());
    for (const auto& e : catalogue["ids"]) {
        const std::string id = e["id"].get<std::string>();
        SCOPED_TRACE(id);
        settle(provider.load(id, store));
        EXPECT_TRUE(provider.isDeployed(id));
        EXPECT_TRUE(decodedAsItsKind(provider, Assets::getByName(id)));
        // Downloads go below the asset folder, the way the game fetches them.
        EXPECT_EQ(server.requests(Assets::getByName(id).getRemote()->substr(7)), 1u);
    }
    // The revision of the stage tree is what every signed request sends.
    EXPECT_EQ(Assets::getTreeRevision(), Assets::getByName("STAGE_TREE").getRevision());
}

// The loop alone would also pass with an empty family list, so the names seen are checked against
// the required ones afterwards.
TEST_F(SampleContentTest, EveryFamilyLoadsInItsOwnProviderAndTheFirstScreensFindTheirs) {
    const std::set<std::string> required{"BOOT", "SYSTEM"};
    std::set<std::string> seen;
    for (const auto& family : familyNames()) {
        SCOPED_TRACE(family);
        // A new provider per family: an entry loaded by an earlier family cannot hide one that is
        // missing from this family.
        AssetProvider provider(client.get());
        settle(provider.loadFamily(family, store));
        const auto ids = Assets::getFamily(family).value();
        for (const auto& id : ids) EXPECT_TRUE(decodedAsItsKind(provider, Assets::getByName(id)));
        seen.insert(family);
    }
    for (const auto& f : required) EXPECT_TRUE(seen.count(f)) << "no family " << f;
}

// A page whose picture its family does not hold shows the red placeholder in the tutorial window.
TEST_F(SampleContentTest, EveryTutorialPageFindsItsPictureInItsFamily) {
    // TUTORIAL comes from the common family, and each of its entries names the family that holds
    // its pictures. The shape of an entry is asserted before use, so a malformed one stops the
    // test with its key in the trace.
    AssetProvider common(client.get());
    settle(common.loadFamily("GAME_COMMON", store));
    auto tutorials = common.getJSON("TUTORIAL");
    ASSERT_TRUE(tutorials && tutorials->is_object());
    ASSERT_FALSE(tutorials->empty());
    for (const auto& [key, entry] : tutorials->items()) {
        SCOPED_TRACE(key);
        ASSERT_TRUE(entry.contains("family") && entry["family"].is_string());
        ASSERT_TRUE(entry.contains("contents") && entry["contents"].is_array() && !entry["contents"].empty());
        // Holds nothing but this tutorial's family, so a picture that belongs to another
        // tutorial's family is not found by accident.
        AssetProvider provider(client.get());
        settle(provider.loadFamily(entry["family"].get<std::string>(), store));
        for (const auto& page : entry["contents"]) {
            // The default turns a page without an image into an empty name, which the next line
            // reports as a failure.
            const std::string image = page.value("image", "");
            ASSERT_FALSE(image.empty());
            auto texture = provider.getTexture(image);
            EXPECT_FALSE(texture->width() == AssetProvider::PLACEHOLDER_SIZE && texture->height() == AssetProvider::PLACEHOLDER_SIZE)
                << image << " is not a picture of " << entry["family"];
        }
    }
}

TEST_F(SampleContentTest, TheStageTreeHasFiveAreasEachWithStagesAndSpecialNodes) {
    AssetProvider provider(client.get());
    settle(provider.load("STAGE_TREE", store));
    // The tree is built from the decoded JSON and then fetched through StageTree, so init has to
    // come before getStageTree.
    StageTree::init(*provider.getJSON("STAGE_TREE"));
    auto tree = StageTree::getStageTree();
    ASSERT_NE(tree, nullptr);
    ASSERT_EQ(tree->areas().size(), 5u);
    // Collected over all five areas: a kind has to occur in at least one of them, not in each.
    std::set<std::string> kinds;
    for (int a = 1; a <= 5; ++a) {
        const std::string area = "AREA" + std::to_string(a);
        SCOPED_TRACE(area);
        // The trunk runs from the end node up to the begin node, so the map can walk it.
        auto trunk = tree->getTrunk(area);
        ASSERT_GE(trunk.size(), 5u);
        EXPECT_EQ(trunk.back(), tree->getAreaById(area)->begin);
        // Counts the area's game nodes over the whole tree, including those that do not lie on the
        // trunk.
        int games = 0;
        for (const auto& n : tree->nodes())
            if (n->areaId == area) {
                games += n->nodeKind == NodeKind::GAME;
                kinds.insert(n->nodeKind.toString());
            }
        EXPECT_GE(games, 4);
        // AREA1 is left out, as there is no lower number to compare with. For AREA3 the previous
        // area must be AREA2.
        if (a > 1) {
            EXPECT_EQ(tree->getPrevArea(area)->areaId, "AREA" + std::to_string(a - 1));
        }
    }
    for (const char* k : {"GAME", "GIFT", "LOCK", "EVENT", "PREV", "NEXT", "SOON"}) EXPECT_TRUE(kinds.count(k)) << k;
}

TEST_F(SampleContentTest, TheBootFamilyCarriesTheLocaleTextsAndTheLoopingTitleMusic) {
    AssetProvider provider(client.get());
    settle(provider.loadFamily("BOOT", store));
    auto doc = provider.getLocale("LOCALE");
    ASSERT_NE(doc, nullptr);
    // The texts must be loaded before Locales::text and Locales::term are asked below.
    Locales::load(*doc);
    // The title music loops: the file runs on past the loop point, and the jump goes back by the
    // whole track, so playback passes the marker and lands at the start.
    auto music = provider.getBGM("BGM_TITLE");
    ASSERT_NE(music, nullptr);
    ASSERT_TRUE(music->loops());
    // Span is the jump made at the marker. With a marker of 30 the span must be -30, which lands
    // at 0.
    EXPECT_DOUBLE_EQ(music->span, -music->marker);
    // The marker is in seconds and the length in milliseconds. A marker of 30 therefore needs more
    // than 30500 ms, leaving over half a second of sound behind the loop point.
    EXPECT_GT(music->sound->lengthMs(), music->marker * 1000 + 500);
    // The number fills the placeholder in the message: it must appear in the text, and no dollar
    // sign may be left over.
    std::string failure = Locales::text("connect_failure", 4201);
    EXPECT_NE(failure.find("4201"), std::string::npos);
    EXPECT_EQ(failure.find('$'), std::string::npos);
    // Terms fill "$WORD" placeholders.
    EXPECT_EQ(Locales::text("game_ui_item_skate"), Locales::term("ITEM_ICE"));
    // Without this the comparison above would also hold if both texts were empty.
    EXPECT_FALSE(Locales::term("ITEM_ICE").empty());
    // Each label stands once, terms and messages alike.
    std::set<std::string> labels;
    // The section name is put in front, so a term and a message may share a name, while a repeat
    // inside one section makes insert report false.
    for (const char* part : {"terms", "messages"})
        for (auto s : doc->document_element().child(part).children("string"))
            EXPECT_TRUE(labels.insert(std::string(part) + "/" + s.attribute("name").as_string()).second) << s.attribute("name").as_string();
    EXPECT_GT(labels.size(), 140u);
}

// Every picture of the tree (textures and whole sprite sheets) on one sheet over a checkerboard,
// written beside the build for a person to look at; each must show something.
TEST_F(SampleContentTest, PicturesShowSomethingAndGoOnTheContactSheet) {
    struct Shown {
        std::string id;
        platform::BitmapData picture;
    };
    std::vector<Shown> pictures;
    for (const auto& e : catalogue["ids"]) {
        const Asset& entry = Assets::getByName(e["id"].get<std::string>());
        // Only the two picture kinds are drawn; everything else in the catalogue is passed over.
        if (entry.getType() != AssetType::PNG_TEXTURE && entry.getType() != AssetType::PNG_SPRITE_SHEET) continue;
        // Read straight from the tree without a provider. The remote name less its first seven
        // characters is the path below kTree, and also the path the server counts requests by.
        platform::Bytes file = readTreeFile(entry.getRemote()->substr(7));
        // Unless the entry is marked non_encrypted, four bytes stand before the PNG data and are
        // dropped. The option defaults to false, so an entry without it has them too.
        const std::size_t skip = entry.optionBool("non_encrypted", false) ? 0 : 4;
        std::string png(file.begin() + static_cast<std::ptrdiff_t>(skip), file.end());
        auto bitmap = platform::BitmapData::decodePng(png, entry.getId());
        // The blend below multiplies by alpha itself. Premultiplied colours would be multiplied
        // twice and come out too dark.
        if (bitmap.premultiplied()) bitmap.unpremultiply();
        std::size_t opaque = 0;
        // Pixels are four bytes each with alpha last, so the walk starts at byte 3.
        for (std::size_t i = 3; i < bitmap.pixels().size(); i += 4) opaque += bitmap.pixels()[i] > 128;
        // More than one pixel in fifty must be mostly opaque. A picture of 100 by 100 has 40000
        // bytes, which gives 10000 pixels and a limit of 200, so 201 are needed.
        EXPECT_GT(opaque, bitmap.pixels().size() / 4 / 50) << entry.getId() << " is almost empty";
        pictures.push_back({entry.getId(), std::move(bitmap)});
    }
    ASSERT_FALSE(pictures.empty());

    // Shelves of at most 2048 pixels, 16 pixels apart.
    constexpr int GAP = 16, MAX_WIDTH = 2048;
    // x and y are where the next picture goes, row is the tallest picture on the current shelf,
    // and width is the widest shelf so far including its right gap.
    int x = GAP, y = GAP, row = 0, width = 0;
    std::vector<std::pair<int, int>> at;
    for (const auto& p : pictures) {
        // Two pictures 1000 wide fit: the second starts at 1032 and 1032 + 1000 + 16 is exactly
        // 2048. A third starts a new shelf at x = 16. The test on x keeps a picture that is too
        // wide from leaving an empty shelf above it; it gets its own shelf and the sheet grows
        // wider than MAX_WIDTH.
        if (x + p.picture.width() + GAP > MAX_WIDTH && x > GAP) x = GAP, y += row + GAP, row = 0;
        at.emplace_back(x, y);
        x += p.picture.width() + GAP;
        width = std::max(width, x);
        row = std::max(row, p.picture.height());
    }
    // y moves on only when a new shelf starts, so the height of the last one is still to be added.
    const int height = y + row + GAP;
    platform::BitmapData sheet(width, height, 0xFFFFFFFF);
    // Every second line of squares starts 16 pixels further right, which gives the checkerboard
    // that shows through transparent parts.
    for (int yy = 0; yy < height; yy += 16)
        for (int xx = (yy / 16 % 2) * 16; xx < width; xx += 32) sheet.fillRect(xx, yy, 16, 16, 0xFFD8D8D8);
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        const auto& p = pictures[i].picture;
        for (int py = 0; py < p.height(); ++py)
            for (int px = 0; px < p.width(); ++px) {
                // Row by row, four bytes per pixel: in a picture 10 wide, px = 2 and py = 1 give
                // byte 48.
                const std::uint8_t* s = &p.pixels()[(static_cast<std::size_t>(py) * p.width() + px) * 4];
                std::uint32_t under = sheet.getPixel32(at[i].first + px, at[i].second + py);
                // Mixes one colour channel with the sheet by the picture's alpha. With c = 200,
                // alpha 128 and 255 underneath, (200 * 128 + 255 * 127) / 255 gives 227. Alpha 0
                // keeps the square, alpha 255 replaces it.
                auto blend = [&](int shift, std::uint8_t c) {
                    unsigned u = (under >> shift) & 0xFF;
                    return static_cast<std::uint32_t>((c * s[3] + u * (255 - s[3])) / 255) << shift;
                };
                sheet.setPixel32(at[i].first + px, at[i].second + py, 0xFF000000u | blend(16, s[0]) | blend(8, s[1]) | blend(0, s[2]));
            }
    }
    sheet.writePng(std::string(RABBIT_BUILD_DIR) + "/content-contact-sheet.png");
}

// The title rabbit's timeline carries every label the title's states play, long enough where two
// of them are scrubbed, and the hit parts its gestures test.
TEST_F(SampleContentTest, TheTitleRabbitHasEverySequenceAndHitPart) {
    AssetProvider provider(client.get());
    settle(provider.load("REEL_TITLE", store));
    auto timeline = provider.getReelTimeline("REEL_TITLE");
    ASSERT_NE(timeline, nullptr);
    const auto& main = timeline->main();
    for (const char* label :
         {"title", "titleTap", "titleBack", "titleDrowsy", "titleSleep", "titleSleepLoop", "titleSleepEnd", "appearance",
          "neutral", "grooming", "lookBack", "drowsy", "sleep", "sleepLoop", "sleepEnd", "observationStart", "observation",
          "observationEnd", "joy", "configBack", "faceTap", "bellyTap", "earTap", "footTap", "rightSwipe", "leftSwipe",
          "upSwipe", "downSwipe", "pinchIn", "pinchOut", "petting", "pettingLoop", "pettingEnd", "tailDragStart",
          "tailDragCancel", "tailDrag", "tailDragEnd", "clamp", "clampLoop", "clampDrop", "clampEnd", "clampEndEdge",
          "clampEndEdge2", "droplet", "return"})
        EXPECT_NE(main.sequence(label), nullptr) << label;
    // The list above has 45 labels, so an equal count means the timeline holds no further
    // sequence. A new label has to be added to both.
    EXPECT_EQ(main.sequences.size(), 45u);
    ASSERT_NE(main.sequence("tailDrag"), nullptr);
    EXPECT_GE(main.sequence("tailDrag")->length(), 100);
    ASSERT_NE(main.sequence("observation"), nullptr);
    EXPECT_GE(main.sequence("observation")->length(), 199);
    // Gathered from every keyframe of every layer; a hit part counts as present if it occurs in
    // any one of them.
    std::set<std::string> instances;
    for (const auto& layer : main.layers)
        for (const auto& k : layer.keyframes) instances.insert(k.instance);
    for (const char* part : {"hit_head", "hit_tail", "hit_body", "hit_ear", "hit_foot", "hit_base"}) EXPECT_TRUE(instances.count(part)) << part;
}

}  // namespace
}  // namespace rabbit
