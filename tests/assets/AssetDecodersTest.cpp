// The run's table of asset decoders: the provider decodes each entry with the decoder of its kind,
// refuses a kind the run has no decoder for, and the table ends with its run.
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <memory>
#include <string>
#include <vector>

#include "assets/AssetDecoders.h"
#include "assets/AssetProvider.h"
#include "assets/Assets.h"
#include "core/ApplicationContext.h"
#include "platform/files/Files.h"
#include "platform/files/Settings.h"
#include "platform/http/HttpClient.h"
#include "platform/runtime/EventLoop.h"
#include "support/TestSupport.h"
#include "support/assets/AssetGenerator.h"
#include "support/assets/AssetServer.h"
#include "support/assets/MemoryRevisionStore.h"

namespace rabbit {
namespace {

using testsupport::AssetGenerator;
using testsupport::AssetServer;

// Describes the files and catalogue entries to generate, with at least one entry for each kind
// tested below. The revision of LEVEL and its three steps are checked again later.
const char* kAssets = R"(
JSON LEVEL rev=2 text: {"steps": [1, 2, 3]}
JSON STAGE_TREE text: {"tree": []}
XML LOCALE text: <locale><term label="a">A</term></locale>
SE SE_TOUCH seconds=0.05
MODEL3D USAGI_0041
)";

// Stores {"by": its tag} under the entry's name instead of reading the file, and counts its calls.
class TaggingDecoder : public AssetDecoder {
public:
    explicit TaggingDecoder(std::string tag) : tag_(std::move(tag)) {}
    platform::Promise<void> decode(const Asset& entry, AssetProvider& provider) override {
        // Records the id in order of the calls, while the data below is stored under the entry's
        // name.
        decoded.push_back(entry.getId());
        provider.addJSON(entry.getName(), {{"by", tag_}});
        // Already resolved, so this decoder adds no waiting of its own to the load.
        return platform::Promise<void>::resolved();
    }
    std::vector<std::string> decoded;

private:
    std::string tag_;
};

// Holds its decoding open until the test lets it finish, as a decoder that waits for the GPU does.
class GatedDecoder : public AssetDecoder {
public:
    platform::Promise<void> decode(const Asset& entry, AssetProvider& provider) override {
        ++calls;
        // A pointer, since the step may run long after decode() has returned and its reference
        // parameter is gone. The entry's name is copied into the step for the same reason.
        AssetProvider* target = &provider;
        // bound() ties the wait to the provider: once the provider is disposed, the step is
        // skipped even if the gate opens afterwards. The step also uses this decoder, which
        // therefore has to live until the gate is settled.
        return provider.bound(gate.promise()).then([this, target, name = entry.getName()] {
            stepRan = true;
            target->addJSON(name, {{"by", "gate"}});
        });
    }
    platform::Deferred<void> gate;
    int calls = 0;
    // Set as the first act of the step, so it tells whether the step was entered at all, whatever
    // happens to the stored data.
    bool stepRan = false;
};

class AssetDecodersTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Points the cache at a temporary folder before any provider is made, so that each test
        // starts without files left from another.
        platform::Settings::set("CACHE_DIR", cacheDir.path().string());
        server.use();
        // Writes the files into the folder the server was given and registers the matching
        // catalogue, so loading by id finds both.
        Assets::init(AssetGenerator::write(kAssets, serverDir.path()).catalogue());
        client = std::make_unique<platform::HttpClient>(loop);
    }
    void TearDown() override {
        // The run ends first, while the client and the loop still exist for whatever it releases.
        // The settings go last, as they hold the cache folder until then.
        context.end();
        client.reset();
        platform::Settings::reset();
    }
    // Waits for either outcome, so a rejection also counts as settled and the caller checks which
    // it was. A failed assertion here leaves just this helper, not the test that called it.
    template <class P> void settle(const P& p) { ASSERT_TRUE(loop.runUntil([&] { return !p.isPending(); })); }
    std::string decodedBy(const AssetProvider& provider, const std::string& name) const {
        auto json = provider.getJSON(name);
        // Gives the same answer for data without a tag and for no data at all. A test that needs
        // the file's content therefore has to look at the content too.
        return json && json->contains("by") ? (*json)["by"].get<std::string>() : std::string("(the file)");
    }

    // Comes first among the members and so is destroyed last, after the client that was built on
    // it.
    platform::EventLoop loop{platform::EventLoop::ClockMode::Manual};
    ApplicationContext context;
    testsupport::TempDir serverDir;
    testsupport::TempDir cacheDir;
    AssetServer server{serverDir.path()};
    testsupport::MemoryRevisionStore store;
    std::unique_ptr<platform::HttpClient> client;
};

TEST_F(AssetDecodersTest, ARegisteredDecoderDecodesItsKindOnly) {
    auto tagging = std::make_shared<TaggingDecoder>("tagging");
    AssetDecoders::current().add(AssetType::JSON, tagging);
    AssetProvider provider(client.get());
    // One entry of the replaced kind and one of another, so the same provider is seen using both
    // decoders.
    for (const char* id : {"LEVEL", "LOCALE"}) {
        auto p = provider.load(id, store);
        settle(p);
        ASSERT_TRUE(p.isFulfilled()) << id << ": " << p.error().message();
    }
    EXPECT_EQ(tagging->decoded, std::vector<std::string>{"LEVEL"});
    EXPECT_EQ(decodedBy(provider, "LEVEL"), "tagging");
    // The other kinds keep the records layer's own decoders.
    ASSERT_TRUE(provider.getXML("LOCALE"));
    EXPECT_TRUE(provider.getXML("LOCALE")->child("locale"));
    // The revision recorded is the catalogue's 2, although the tagging decoder read nothing from
    // the file: the bookkeeping is the provider's work and not the decoder's.
    EXPECT_EQ(store.revisions.at("LEVEL"), 2);
    EXPECT_TRUE(provider.isDeployed("LEVEL"));
}

TEST_F(AssetDecodersTest, RegisteringAKindAgainReplacesItsDecoder) {
    auto first = std::make_shared<TaggingDecoder>("first");
    auto second = std::make_shared<TaggingDecoder>("second");
    AssetDecoders::current().add(AssetType::JSON, first);
    AssetProvider provider(client.get());
    // Decoded before the replacement, so this entry shows what happens to data that is already
    // there.
    settle(provider.load("LEVEL", store));
    AssetDecoders::current().add(AssetType::JSON, second);
    EXPECT_EQ(AssetDecoders::current().find(AssetType::JSON), second);
    settle(provider.load("STAGE_TREE", store));
    EXPECT_EQ(first->decoded, std::vector<std::string>{"LEVEL"});
    EXPECT_EQ(second->decoded, std::vector<std::string>{"STAGE_TREE"});
    // Replacing a decoder affects later loads and leaves stored data alone: LEVEL keeps the tag of
    // the first.
    EXPECT_EQ(decodedBy(provider, "LEVEL"), "first");
    EXPECT_EQ(decodedBy(provider, "STAGE_TREE"), "second");
}

TEST_F(AssetDecodersTest, AKindWithoutADecoderIsRefusedByNameBeforeAnythingIsFetched) {
    // A file already on the device is no reason to drop it: the run lacks the decoder, not the file.
    {
        // A separate provider that puts LEVEL into the cache while its decoder is still present.
        // It ends with the block, and the file remains.
        AssetProvider earlier(client.get());
        settle(earlier.load("LEVEL", store));
    }
    const auto cachedLevel = cacheDir.path() / AssetProvider::CACHE_BASE_DIRECTORY / "LEVEL.json";
    ASSERT_TRUE(platform::Files::exists(cachedLevel));
    // Clears the requests made for the first load, so the zero expected below covers the refused
    // loads alone.
    server.resetCounts();
    // A null decoder takes the kind out of this run's table.
    AssetDecoders::current().add(AssetType::JSON, nullptr);
    AssetDecoders::current().add(AssetType::SE, nullptr);

    struct Case {
        const char* id;
        const char* message;
    } cases[] = {
        {"LEVEL", "[AssetProvider] no decoder for JSON (LEVEL)"},
        {"SE_TOUCH", "[AssetProvider] no decoder for SE (SE_TOUCH)"},
        // The records layer reads no model itself: the layer that makes their controllers adds one.
        {"USAGI_0041", "[AssetProvider] no decoder for MODEL3D (USAGI_0041)"},
    };
    AssetProvider provider(client.get());
    for (const auto& c : cases) {
        auto p = provider.load(c.id, store);
        settle(p);
        ASSERT_TRUE(p.isRejected()) << c.id;
        EXPECT_EQ(p.error().name(), "AssetError") << c.id;
        EXPECT_EQ(p.error().message(), c.message);
        EXPECT_FALSE(provider.isDeployed(c.id));
    }
    // The decoder is looked up before the request is made. In the other order, a download would be
    // spent on data nobody can read.
    EXPECT_EQ(server.totalRequests(), 0u);
    EXPECT_TRUE(platform::Files::exists(cachedLevel));
    EXPECT_EQ(store.revisions.count("SE_TOUCH"), 0u);
    // The kinds still in the table load as before.
    auto locale = provider.load("LOCALE", store);
    // Settles normally on the same provider, so the refusals before it have not put that provider
    // out of use.
    settle(locale);
    EXPECT_TRUE(locale.isFulfilled());
}

TEST_F(AssetDecodersTest, DecodersEndWithTheirRun) {
    // A copy made in the outer run, so the same entry can be loaded within the inner run and again
    // after it.
    const Asset level = Assets::getByName("LEVEL");
    std::weak_ptr<AssetDecoder> watched;
    {
        ApplicationContext run;
        auto tagging = std::make_shared<TaggingDecoder>("run");
        // Watches the decoder without owning it, so its end can be seen from outside the block.
        watched = tagging;
        // Moved and not copied, so this test keeps no owning pointer that could hold the decoder
        // alive beside the table.
        AssetDecoders::current().add(AssetType::JSON, std::move(tagging));
        AssetProvider provider(client.get());
        auto p = provider.loadAsset(level, store);
        settle(p);
        ASSERT_TRUE(p.isFulfilled()) << p.error().message();
        EXPECT_EQ(decodedBy(provider, "LEVEL"), "run");
        // Needed for the check after the block: a decoder that was already gone here would make
        // that check pass without proving anything.
        ASSERT_FALSE(watched.expired());
    }
    EXPECT_TRUE(watched.expired());
    // The run outside never had it: its own JSON decoder reads the file.
    EXPECT_NE(AssetDecoders::current().find(AssetType::JSON), nullptr);
    AssetProvider provider(client.get());
    auto p = provider.loadAsset(level, store);
    settle(p);
    ASSERT_TRUE(p.isFulfilled()) << p.error().message();
    EXPECT_EQ(decodedBy(provider, "LEVEL"), "(the file)");
    // decodedBy() also answers "(the file)" when there is no data, so the three steps prove that
    // the file was really read.
    EXPECT_EQ((*provider.getJSON("LEVEL"))["steps"].size(), 3u);
}

TEST_F(AssetDecodersTest, ADecodersLaterStepNeverRunsOnceItsProviderIsDisposed) {
    auto gated = std::make_shared<GatedDecoder>();
    AssetDecoders::current().add(AssetType::JSON, gated);
    AssetProvider provider(client.get());
    auto p = provider.load("LEVEL", store);
    // Runs the loop until the decoder has been called, which places the disposal exactly between
    // the start of decoding and its later step.
    ASSERT_TRUE(loop.runUntil([&] { return gated->calls == 1; }));
    provider.dispose();
    // The gate opens after the disposal. This order is the point of the test: the step now has
    // everything it waited for, apart from a living provider.
    gated->gate.resolve();
    settle(p);
    // The load may settle before the loop is empty, so the remaining turns run here. A late step
    // would show in the checks below.
    loop.drain();
    ASSERT_TRUE(p.isRejected());
    EXPECT_EQ(p.error().name(), "AbortError");
    EXPECT_FALSE(gated->stepRan);
    EXPECT_FALSE(provider.getJSON("LEVEL"));
    EXPECT_EQ(store.revisions.count("LEVEL"), 0u);
}

}  // namespace
}  // namespace rabbit
