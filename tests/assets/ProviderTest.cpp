// The asset provider against the loopback asset server: cache and revisions, families, download
// failures and their codes, bad files, shared downloads and the decoded getters.
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <tuple>

#include "assets/AssetList.h"
#include "assets/AssetProvider.h"
#include "assets/Assets.h"
#include "assets/Downloader.h"
#include "data/UserData.h"
#include "platform/files/Files.h"
#include "platform/files/Settings.h"
#include "platform/http/HttpClient.h"
#include "platform/http/HttpRequest.h"
#include "platform/runtime/EventLoop.h"
#include "platform/runtime/MemoryTrim.h"
#include "support/LogRecorder.h"
#include "support/TestSupport.h"
#include "support/assets/AssetGenerator.h"
#include "support/assets/AssetServer.h"
#include "support/assets/MemoryRevisionStore.h"
#include "utils/ErrorCode.h"

namespace rabbit {
namespace {

using testsupport::AssetGenerator;
using testsupport::AssetServer;

// Entries shared by the tests. Leaving out rev counts as revision 0, which is what the first test
// finds recorded for BGM_TITLE. The order inside a family is the order of its downloads, and
// several tests rely on it. BROKEN belongs to neither family, so a family load never meets it.
// Tests append a second LEVEL line to raise its revision, and the later line wins.
const char* kAssets = R"(
JSON STAGE_TREE rev=3 text: {"tree": [], "area": []}
XML LOCALE rev=1 text: <locale><term label="a">A</term></locale>
SE SE_TOUCH seconds=0.05
BGM BGM_TITLE seconds=0.2 opt.marker=0.1 opt.span=-0.05
JSON LEVEL rev=2 text: {"steps": [1, 2, 3]}
JSON BROKEN corrupt
family BOOT: LOCALE SE_TOUCH BGM_TITLE
family STAGE: STAGE_TREE LEVEL BGM_TITLE
)";

// Each test gets its own loop, folders, server and revision store. Providers built within one test
// share the cache folder and usually the store, so a second AssetProvider stands for a later run
// of the program on the same device.
class ProviderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // CACHE_DIR has to point at the temporary folder before a test loads anything, because the
        // providers are not told the folder themselves.
        platform::Settings::set("CACHE_DIR", cacheDir.path().string());
        server.use();
        set = AssetGenerator::write(kAssets, serverDir.path());
        catalogue(set);
        client = std::make_unique<platform::HttpClient>(loop);
    }
    void TearDown() override {
        // The client goes while the loop it was built on and the server are still alive. The
        // settings are shared by the whole process, so without the reset the next test would
        // inherit this test's cache folder.
        client.reset();
        platform::Settings::reset();
    }
    void catalogue(const AssetGenerator::Set& s) { Assets::init(s.catalogue()); }

    // Waits for the promise on real sockets without moving the manual clock.
    template <class P> void settle(const P& p) { ASSERT_TRUE(loop.runUntil([&] { return !p.isPending(); })); }
    // The ASSERT in settle() leaves only settle(), so the promise may still be pending here. The
    // last line therefore asks isRejected() again and returns a default Error instead of reading
    // an error that does not exist. The test is marked as failed either way.
    platform::Error failureOf(const platform::Promise<void>& p) {
        settle(p);
        EXPECT_TRUE(p.isRejected());
        return p.isRejected() ? p.error() : platform::Error();
    }
    // Gives the place where a provider keeps a file of that name. An empty name gives the cache
    // folder itself, which the picture cap test uses to check that nothing is left in it.
    std::filesystem::path cached(const std::string& file) const {
        return cacheDir.path() / AssetProvider::CACHE_BASE_DIRECTORY / file;
    }

    // Declared first and so destroyed last, after the client and the server. With the manual clock
    // no time-out or timer comes due until a test calls advance().
    platform::EventLoop loop{platform::EventLoop::ClockMode::Manual};
    testsupport::TempDir serverDir;
    testsupport::TempDir cacheDir;
    // Built from serverDir.path(), so serverDir must stay declared above it.
    AssetServer server{serverDir.path()};
    AssetGenerator::Set set;
    testsupport::MemoryRevisionStore store;
    std::unique_ptr<platform::HttpClient> client;
};

// Three providers act as three runs over one cache. The first downloads the three STAGE entries,
// the second makes no request, and the third fetches just the entry whose catalogue revision rose
// from 2 to 5.
TEST_F(ProviderTest, DownloadsOnceThenReadsTheCacheUntilTheRevisionRises) {
    AssetProvider first(client.get());
    auto p = first.loadFamily("STAGE", store);
    settle(p);
    ASSERT_TRUE(p.isFulfilled()) << p.error().message();
    EXPECT_EQ(server.totalRequests(), 3u);
    // The recorded revisions are the catalogue's: 3 and 2 from the description, and 0 for the
    // entry without a rev.
    EXPECT_EQ(store.revisions, (std::map<std::string, std::int32_t>{{"STAGE_TREE", 3}, {"LEVEL", 2}, {"BGM_TITLE", 0}}));
    EXPECT_EQ(store.writes, 3);
    EXPECT_EQ((*first.getJSON("LEVEL"))["steps"].size(), 3u);

    // A second provider of the same revisions reads the cache and asks the server nothing.
    AssetProvider second(client.get());
    auto again = second.loadFamily("STAGE", store);
    settle(again);
    ASSERT_TRUE(again.isFulfilled());
    EXPECT_EQ(server.totalRequests(), 3u);
    // Still 3 writes: taking a file from the cache does not write its revision again.
    EXPECT_EQ(store.writes, 3);
    ASSERT_TRUE(second.getBGM("BGM_TITLE"));
    EXPECT_DOUBLE_EQ(second.getBGM("BGM_TITLE")->marker, 0.1);
    EXPECT_DOUBLE_EQ(second.getBGM("BGM_TITLE")->span, -0.05);

    // A higher revision in the catalogue downloads that entry again, and only that one.
    auto raised = AssetGenerator::build(std::string(kAssets) + "\nJSON LEVEL rev=5 text: {\"steps\": []}\n");
    // The new file must be on the server before the new catalogue is installed, or the third
    // provider could fetch the old LEVEL under revision 5.
    AssetGenerator::write(raised, serverDir.path());
    catalogue(raised);
    AssetProvider third(client.get());
    auto newer = third.loadFamily("STAGE", store);
    settle(newer);
    ASSERT_TRUE(newer.isFulfilled());
    // One download by the first provider and one now make 2 for LEVEL. The total goes from 3 to 4,
    // so STAGE_TREE and BGM_TITLE came from the cache.
    EXPECT_EQ(server.requests("LEVEL.json"), 2u);
    EXPECT_EQ(server.totalRequests(), 4u);
    EXPECT_EQ(store.revisions["LEVEL"], 5);
    EXPECT_TRUE((*third.getJSON("LEVEL"))["steps"].empty());
}

TEST_F(ProviderTest, RepeatedLoadsInOneProviderAreFreeAndAMissingCachedFileIsFetchedAgain) {
    AssetProvider provider(client.get());
    settle(provider.load("LEVEL", store));
    ASSERT_TRUE(provider.isDeployed("LEVEL"));
    // With the cached file gone, a second load that went back to the disk would have to download
    // again. The request count staying at 1 shows that a deployed entry is answered from memory.
    std::filesystem::remove(cached("LEVEL.json"));
    auto p = provider.load("LEVEL", store);  // deployed: no file is touched
    settle(p);
    EXPECT_TRUE(p.isFulfilled());
    EXPECT_EQ(server.requests("LEVEL.json"), 1u);

    // Current by revision, but the file is gone: downloaded again, the revision stays the catalogue's.
    store.revisions["LEVEL"] = 9;
    AssetProvider other(client.get());
    auto q = other.load("LEVEL", store);
    settle(q);
    ASSERT_TRUE(q.isFulfilled());
    EXPECT_EQ(server.requests("LEVEL.json"), 2u);
    EXPECT_EQ(store.revisions["LEVEL"], 2);
}

TEST_F(ProviderTest, AGroupsLoadsAndItsDisposalEachEndInOneTrimOfTheFreedMemory) {
    // The counter runs on for the whole process, so the test compares with its value at the start
    // instead of with fixed numbers.
    const auto before = platform::MemoryTrim::count();
    AssetProvider provider(client.get());
    auto p = provider.loadFamily("BOOT", store);
    settle(p);
    ASSERT_TRUE(p.isFulfilled()) << p.error().message();
    // The trim waits for SETTLE_MS on the loop's clock, which stands still under the manual mode
    // until it is moved here. Three loads that each trimmed on their own would give before + 3.
    loop.advance(platform::MemoryTrim::SETTLE_MS);
    EXPECT_EQ(platform::MemoryTrim::count(), before + 1) << "three loads, one trim once they are over";
    provider.dispose();
    loop.advance(platform::MemoryTrim::SETTLE_MS);
    EXPECT_EQ(platform::MemoryTrim::count(), before + 2);
}

// BOOT loads LOCALE, SE_TOUCH and BGM_TITLE in that order, one after another. A failure at the
// second entry keeps the first deployed and the third unrequested, and the next call picks up at
// the second.
TEST_F(ProviderTest, AFamilyStopsAtItsFirstFailureAndResumesWithTheFailedEntry) {
    server.setFault("SE_TOUCH.mp3", AssetServer::Fault::Fail);
    AssetProvider provider(client.get());
    platform::Error e = failureOf(provider.loadFamily("BOOT", store));
    EXPECT_EQ(e.code(), ErrorCode::ASSET_DOWNLOAD_FIALED_1);
    EXPECT_TRUE(provider.isDeployed("LOCALE"));
    EXPECT_FALSE(provider.isDeployed("SE_TOUCH"));
    EXPECT_EQ(server.requests("BGM_TITLE.mp3"), 0u);
    // No revision may be recorded for a failed download, or the next run would take the entry for
    // current although its file was never stored.
    EXPECT_EQ(store.revisions.count("SE_TOUCH"), 0u);

    server.clearFaults();
    auto p = provider.loadFamily("BOOT", store);
    settle(p);
    ASSERT_TRUE(p.isFulfilled());
    // LOCALE stays at 1 request because it was already deployed. SE_TOUCH reaches 2, the failed
    // attempt and the repeated one.
    EXPECT_EQ(server.requests("LOCALE.xml"), 1u);
    EXPECT_EQ(server.requests("SE_TOUCH.mp3"), 2u);
    EXPECT_TRUE(provider.getSound("SE_TOUCH"));
    EXPECT_EQ(std::string(provider.getXML("LOCALE")->child("locale").child("term").text().get()), "A");

    EXPECT_NE(failureOf(provider.loadFamily("NOPE", store)).message().find("NOPE"), std::string::npos);
    EXPECT_EQ(failureOf(provider.load("NOPE", store)).message(), "id = NOPE not found");
}

TEST_F(ProviderTest, ACutDownloadFailsWith4201AndKeepsTheEarlierCachedCopy) {
    AssetProvider provider(client.get());
    settle(provider.load("LEVEL", store));
    // Kept as the stored bytes, before the failing download, so the comparison below shows that
    // the cut transfer did not touch the file in place.
    const std::string good = platform::Files::readText(cached("LEVEL.json"));

    auto raised = AssetGenerator::build(std::string(kAssets) + "\nJSON LEVEL rev=4 text: {\"steps\": [9]}\n");
    AssetGenerator::write(raised, serverDir.path());
    catalogue(raised);
    server.setFault("LEVEL.json", AssetServer::Fault::Truncate);
    AssetProvider next(client.get());
    EXPECT_EQ(failureOf(next.load("LEVEL", store)).code(), ErrorCode::ASSET_DOWNLOAD_FIALED_1);
    EXPECT_EQ(platform::Files::readText(cached("LEVEL.json")), good);
    // The record stays at 2 while the catalogue says 4, so a later load still sees the entry as
    // out of date and tries again.
    EXPECT_EQ(store.revisions["LEVEL"], 2);
    EXPECT_EQ(platform::Files::list(cached("LEVEL.json").parent_path()).size(), 1u);  // no temporary file left
}

TEST_F(ProviderTest, AStalledDownloadTimesOutWith4203OnTheLoopsClock) {
    server.setFault("LEVEL.json", AssetServer::Fault::Stall);
    AssetProvider provider(client.get());
    auto p = provider.load("LEVEL", store);
    // The clock may move only after the request has reached the server and is held there. Moving
    // it sooner would not test a stalled transfer.
    ASSERT_TRUE(loop.runUntil([&] { return server.stalledNow() == 1; }));
    // Stops one second short of the limit, and drain() runs what is queued, so a time-out that
    // came too early would show. The next 1000 ms bring the total to exactly TIMEOUT_MS.
    loop.advance(Downloader::TIMEOUT_MS - 1000);
    loop.drain();
    EXPECT_TRUE(p.isPending());
    loop.advance(1000);
    EXPECT_EQ(failureOf(p).code(), ErrorCode::ASSET_DOWNLOAD_FIALED_3);
    // Lets go of the held request so that the server has none open when the fixture is taken down.
    server.releaseStalled();
}

TEST_F(ProviderTest, AFileThatCannotBeWrittenFailsWith4202SayingWhyAndNamingTheFolderOnTheConsole) {
    // A folder stands where the file must go.
    std::filesystem::create_directories(cached("LEVEL.json") / "x");
    AssetProvider provider(client.get());
    // The recorder must exist before the load starts, since the folder's name is expected in an
    // error line written during it.
    testsupport::LogRecorder errors{platform::Log::Level::Error};
    const platform::Error e = failureOf(provider.load("LEVEL", store));
    EXPECT_EQ(e.code(), ErrorCode::ASSET_DOWNLOAD_FIALED_2);
    EXPECT_EQ(store.revisions.count("LEVEL"), 0u);
    // Not a network failure: the system's reason, and no folder in what a dialog shows.
    EXPECT_NE(e.message().find(std::strerror(EISDIR)), std::string::npos) << e.message();
    // The reason and the path go different ways: the message carries the text for EISDIR without
    // the folder, while the error log below names the folder.
    EXPECT_EQ(e.message().find(cacheDir.path().string()), std::string::npos) << e.message();
    EXPECT_TRUE(errors.contains(cached("LEVEL.json").parent_path().string()));
}

TEST_F(ProviderTest, ABadFileIsAnErrorNamingTheAssetAndIsFetchedAgainNextTime) {
    AssetProvider provider(client.get());
    platform::Error e = failureOf(provider.load("BROKEN", store));
    EXPECT_NE(e.message().find("BROKEN"), std::string::npos) << e.message();
    EXPECT_EQ(store.revisions.count("BROKEN"), 0u);
    EXPECT_FALSE(platform::Files::exists(cached("BROKEN.json")));
    // The returned error is not needed, as failureOf() itself checks the rejection. The second
    // request counted below proves that the bad file was neither cached nor marked as current.
    failureOf(provider.load("BROKEN", store));
    EXPECT_EQ(server.requests("BROKEN.json"), 2u);

    // A cached file damaged on the device is dropped and fetched again in the same load, which
    // succeeds: nothing is asked of the player.
    settle(provider.load("LEVEL", store));
    // Two kinds of damage: text that cannot be read as an asset, and an empty file. Each pass uses
    // a new provider, because one that has LEVEL deployed would not look at the file.
    for (const char* damage : {"not enciphered", ""}) {
        SCOPED_TRACE(damage);
        const auto requests = server.requests("LEVEL.json");
        AssetProvider other(client.get());
        platform::Files::write(cached("LEVEL.json"), platform::bytesOf(damage));
        auto p = other.load("LEVEL", store);
        settle(p);
        EXPECT_TRUE(p.isFulfilled()) << (p.isRejected() ? p.error().message() : "");
        EXPECT_EQ(server.requests("LEVEL.json"), requests + 1);
        ASSERT_NE(other.getJSON("LEVEL"), nullptr);
        EXPECT_EQ((*other.getJSON("LEVEL"))["steps"].size(), 3u);
    }
    // Damaged in the cache and on the server: one fetch, then the failure naming the asset.
    for (const auto& f : std::filesystem::recursive_directory_iterator(serverDir.path()))
        if (f.path().filename() == "LEVEL.json") platform::Files::write(f.path(), platform::bytesOf("damaged there too"));
    AssetProvider third(client.get());
    platform::Files::write(cached("LEVEL.json"), platform::bytesOf("not enciphered"));
    const auto requests = server.requests("LEVEL.json");
    EXPECT_NE(failureOf(third.load("LEVEL", store)).message().find("LEVEL"), std::string::npos);
    // Exactly one more request. When the fresh copy is bad as well the load gives up, so a file
    // broken on the server cannot make it download for ever.
    EXPECT_EQ(server.requests("LEVEL.json"), requests + 1);
}

TEST_F(ProviderTest, ALoadCutShortByDisposalKeepsTheCachedFile) {
    AssetProvider first(client.get());
    settle(first.load("LEVEL", store));
    AssetProvider second(client.get());
    // The loop does not run between this load and dispose(), so the load is still unfinished when
    // it is cancelled. Cancelling must not count as a damaged file, which would delete the good
    // copy in the cache.
    auto p = second.load("LEVEL", store);
    second.dispose();
    EXPECT_EQ(failureOf(p).name(), "AbortError");
    EXPECT_TRUE(platform::Files::exists(cached("LEVEL.json")));
}

TEST_F(ProviderTest, MalformedPathsAreRejectedBeforeAnyRequest) {
    struct Case {
        const char* local;
        // Optional because a missing remote address has its own message, different from that of an
        // address with a wrong prefix.
        std::optional<std::string> remote;
        const char* message;
    } cases[] = {
        {"disk:/x", "netwk:/x", "Unexpected local prefix : disk:/x"},
        {"cache:/x", std::nullopt, "Undefined 'remote' asset = E"},
        {"cache:/x", "ftp://x", "Undefined remote prefix = ftp://x"},
        {"cache:/x", "netwk:/../secret", "Undefined remote prefix = netwk:/../secret"},
        {"cache:/../../etc/x", "netwk:/x", ".."},
        {"cache:/x", "profs:/file:///etc/passwd", "Unaccepted picture address"},
        {"cache:/x", "profs:/https://127.0.0.1/" + std::string(3000, 'a'), "Unaccepted picture address"},
    };
    AssetProvider provider(client.get());
    for (const auto& c : cases) {
        // Built by hand and given to loadAsset(), so the paths reach the provider without going
        // through a catalogue. The expected text is searched as a part of the message; for the
        // cache path that climbs out of its folder, just the two dots are looked for.
        Asset entry(AssetType::JSON, "E", "E", c.local, c.remote, 1, nullptr);
        platform::Error e = failureOf(provider.loadAsset(entry, store));
        EXPECT_NE(e.message().find(c.message), std::string::npos) << c.local << " -> " << e.message();
    }
    EXPECT_EQ(server.totalRequests(), 0u);
}

// Two loads in one provider and one in another all begin before the loop runs, so none of them can
// find the file in the cache. One request for the three shows that a running download is shared
// between providers too, while each provider still deploys the entry for itself.
TEST_F(ProviderTest, OverlappingLoadsOfOneEntryShareOneDownload) {
    AssetProvider a(client.get());
    AssetProvider b(client.get());
    auto p1 = a.load("LEVEL", store);
    auto p2 = a.load("LEVEL", store);
    auto p3 = b.load("LEVEL", store);
    settle(p1);
    settle(p2);
    settle(p3);
    EXPECT_TRUE(p1.isFulfilled() && p2.isFulfilled() && p3.isFulfilled());
    EXPECT_EQ(server.requests("LEVEL.json"), 1u);
    EXPECT_TRUE(a.getJSON("LEVEL") && b.getJSON("LEVEL"));
}

TEST_F(ProviderTest, GettersAnswerNullForWhatTheGroupLacksOrHoldsUnderAnotherKind) {
    AssetProvider provider(client.get());
    settle(provider.loadFamily("STAGE", store));
    // An id that is present under another type answers null just as an unknown id does, so a
    // caller has to test the pointer in both cases.
    EXPECT_FALSE(provider.getBGM("LEVEL"));
    EXPECT_FALSE(provider.getJSON("BGM_TITLE"));
    EXPECT_FALSE(provider.getSound("BGM_TITLE"));
    EXPECT_FALSE(provider.getXML("NONE"));
    provider.dispose();
    EXPECT_FALSE(provider.getJSON("LEVEL"));
    EXPECT_TRUE(failureOf(provider.load("LEVEL", store)).message().find("disposed") != std::string::npos);
    // A second disposal must pass quietly.
    provider.dispose();
}

TEST_F(ProviderTest, ABootReadsTheRuleFileAndTheCommentedCatalogueFromTheServer) {
    auto boot = AssetGenerator::write(std::string(kAssets) + "rule assets-tab.json: TAB-1 TAB-2\ncatalogue assets-tab.json\n",
                                      serverDir.path());
    // Drops the catalogue SetUp installed, so the provider at the end can find BOOT only through
    // the one read from the server.
    Assets::clear();
    auto fetch = [&](const std::string& file) {
        auto p = client->send(platform::HttpRequest::get(server.url(file)));
        settle(p);
        EXPECT_TRUE(p.isFulfilled() && p.value().ok()) << file;
        return p.isFulfilled() ? p.value().body : std::string();
    };
    std::string name = AssetList::chooseCatalogue(platform::bytesOf(fetch(AssetList::RULE_FILE)), "TAB-2");
    ASSERT_EQ(name, "assets-tab.json");
    // Makes sure the generated catalogue really holds comments. Otherwise the next line would pass
    // without showing that readCatalogue() copes with them.
    EXPECT_NE(boot.catalogueText().find("//"), std::string::npos);
    EXPECT_EQ(AssetList::readCatalogue(platform::bytesOf(fetch(name)), name), 3);
    AssetProvider provider(client.get());
    auto p = provider.loadFamily("BOOT", store);
    settle(p);
    EXPECT_TRUE(p.isFulfilled());
}

TEST_F(ProviderTest, ADownloaderReportsProgressThenExactlyOneOutcome) {
    testsupport::writeFile(serverDir.path() / "big.bin", std::string(300000, 'b'));
    // Runs one Downloader to its end and returns its progress reports, the number of completions
    // and the error code, which stays 0 when nothing failed.
    auto run = [&](const std::string& file, const std::filesystem::path& into) {
        Downloader d(*client, server.url(file), into);
        std::vector<Downloader::Progress> progress;
        int complete = 0, failed = 0, code = 0;
        d.addEventListener(Downloader::PROGRESS, [&](platform::Event& e) { progress.push_back(*e.dataAs<Downloader::Progress>()); });
        d.addEventListener(Downloader::COMPLETE, [&](platform::Event&) { ++complete; });
        d.addEventListener(Downloader::IO_ERROR, [&](platform::Event& e) {
            ++failed;
            code = e.dataAs<platform::Error>()->code();
        });
        d.download();
        EXPECT_TRUE(loop.runUntil([&] { return complete + failed > 0; }));
        // The wait above ends at the first outcome. Running the rest of the queue gives a wrong
        // second event the chance to arrive before the sum is checked.
        loop.drain();
        EXPECT_EQ(complete + failed, 1);
        return std::make_tuple(progress, complete, code);
    };
    auto [progress, complete, code] = run("big.bin", cacheDir.path() / "big.bin");
    EXPECT_EQ(complete, 1);
    ASSERT_FALSE(progress.empty());
    // The last report must equal the size of the file, 300000 bytes, so a progress bar ends full.
    EXPECT_EQ(progress.back().loaded, 300000u);
    EXPECT_EQ(platform::Files::read(cacheDir.path() / "big.bin").size(), 300000u);
    auto [none, notComplete, missingCode] = run("absent.bin", cacheDir.path() / "absent.bin");
    EXPECT_EQ(notComplete, 0);
    EXPECT_EQ(missingCode, ErrorCode::ASSET_DOWNLOAD_FIALED_1);
    EXPECT_FALSE(platform::Files::exists(cacheDir.path() / "absent.bin"));
}

TEST_F(ProviderTest, ThePlayerStateKeepsTheRevisionsInItsDeviceRecord) {
    testsupport::TempDir storage;
    // Set before UserData is made, so that its record goes to the temporary folder. UserData takes
    // the place of the memory store here and serves the provider as its revision store.
    platform::Settings::set("STORAGE_DIR", storage.path().string());
    UserData userData;
    AssetProvider provider(client.get());
    auto p = provider.load("LEVEL", userData);
    settle(p);
    ASSERT_TRUE(p.isFulfilled()) << p.error().message();
    EXPECT_EQ(userData.getRevision("LEVEL"), 2);
    EXPECT_FALSE(platform::Files::list(storage.path()).empty());  // the record was written
}

TEST_F(ProviderTest, AFailedRecordWriteAfterAGoodDownloadKeepsTheCachedFile) {
    // The download succeeds and only the writing of the revision fails. The load must report that,
    // yet keep the file, since its content is good.
    store.failWrites = true;
    AssetProvider provider(client.get());
    auto p = provider.load("LEVEL", store);
    EXPECT_NE(failureOf(p).message().find("device record"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(cached("LEVEL.json"))) << "the good download was thrown away";
    // Once the record can be written, the file in the cache is taken as it is.
    store.failWrites = false;
    AssetProvider again(client.get());
    auto q = again.load("LEVEL", store);
    settle(q);
    ASSERT_TRUE(q.isFulfilled()) << q.error().message();
    // One request over both loads: the second one took the kept file instead of fetching it again.
    EXPECT_EQ(server.requests("LEVEL.json"), 1u);
}

TEST_F(ProviderTest, ADownloadWhoseClientGoesSettlesAndALaterLoadOfTheFileStartsAfresh) {
    server.setFault("LEVEL.json", AssetServer::Fault::Stall);
    auto shortLived = std::make_unique<platform::HttpClient>(loop);
    AssetProvider first(shortLived.get());
    auto p = first.load("LEVEL", store);
    ASSERT_TRUE(loop.runUntil([&] { return server.stalledNow() == 1; }));
    // Destroying the client drops the transfer in flight. The waiting load has to be rejected by
    // that, because nothing else would ever settle it.
    shortLived.reset();
    loop.drain();
    ASSERT_TRUE(p.isRejected()) << "a cancelled download must not leave its waiters hanging";
    server.releaseStalled();
    server.clearFaults();
    AssetProvider second(client.get());
    auto q = second.load("LEVEL", store);
    settle(q);
    ASSERT_TRUE(q.isFulfilled()) << q.error().message();
    // The stalled request and the new one. If the dead download were still listed as running, the
    // second load would join it and stay at 1.
    EXPECT_EQ(server.requests("LEVEL.json"), 2u);
}

TEST_F(ProviderTest, AProfilePicturePastItsCapIsRefusedAndNothingIsCached) {
    // One byte over the cap, the smallest size that must be refused.
    testsupport::writeFile(serverDir / "big.png", std::string(AssetProvider::PROFILE_IMAGE_MAX_BYTES + 1, 'p'));
    Asset entry(AssetType::PNG_TEXTURE, "BIG", "BIG", "cache:/big.png", "profs:/" + server.url("big.png"), 0, nullptr);
    AssetProvider provider(client.get());
    auto p = provider.loadAsset(entry, store);
    EXPECT_EQ(failureOf(p).code(), ErrorCode::ASSET_DOWNLOAD_FIALED_1);
    EXPECT_FALSE(std::filesystem::exists(cached("big.png")));
    // The cache folder may be missing or empty, depending on how far the download got. Either way
    // no partial file is left.
    EXPECT_TRUE(!std::filesystem::exists(cached("")) || std::filesystem::is_empty(cached("")));
}

TEST_F(ProviderTest, ADownloaderWithACapStopsItsTransferThereAndKeepsTheOlderCopy) {
    // The file has 2097152 bytes and the cap is 65536. The progress check allows anything below
    // 1048576, because data already on its way may pass the cap a little before the transfer
    // stops.
    const std::size_t size = 2 * 1024 * 1024;
    testsupport::writeFile(serverDir / "large.bin", std::string(size, 'x'));
    testsupport::TempDir dir;
    testsupport::writeFile(dir / "large.bin", "older");
    Downloader downloader(*client, server.url("large.bin"), dir / "large.bin");
    downloader.setMaxBytes(64 * 1024);
    std::uint64_t seen = 0;
    downloader.addEventListener(Downloader::PROGRESS, [&](platform::Event& e) {
        seen = std::max(seen, e.dataAs<Downloader::Progress>()->loaded);
    });
    downloader.download();
    auto done = downloader.completion();
    EXPECT_EQ(failureOf(done).code(), ErrorCode::ASSET_DOWNLOAD_FIALED_1);
    EXPECT_LT(seen, size / 2);
    EXPECT_EQ(testsupport::readFile(dir / "large.bin"), "older");
}

TEST_F(ProviderTest, AProfilePictureAddressIsFetchedAsItIs) {
    // After the profs:/ prefix comes a complete address, which is requested unchanged. The JSON
    // type lets the served LEVEL.json be decoded, and revision 0 is recorded under the entry's own
    // id, PIC.
    Asset entry(AssetType::JSON, "PIC", "PIC", "cache:/pic", "profs:/" + server.url("LEVEL.json"), 0, nullptr);
    AssetProvider provider(client.get());
    auto p = provider.loadAsset(entry, store);
    settle(p);
    ASSERT_TRUE(p.isFulfilled()) << p.error().message();
    EXPECT_EQ(store.revisions["PIC"], 0);
    EXPECT_EQ(server.requests("LEVEL.json"), 1u);
}

}  // namespace
}  // namespace rabbit
