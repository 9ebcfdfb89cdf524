// Pictures, sprite sheets, clips, models and profile pictures served by the asset provider.
#include <gtest/gtest.h>

#include "core/ApplicationContext.h"
#include "assets/AssetDecoders.h"
#include "assets/AssetProvider.h"
#include "assets/Assets.h"
#include "assets/ProfileImageAssets.h"
#include "assets/ProfileImageLoader.h"
#include "assets/SystemAssets.h"
#include "animation/controller/ModelDecoder.h"
#include "animation/controller/MotionControllerFactory.h"
#include "animation/controller/NormalController.h"
#include "platform/display/Image.h"
#include "platform/display/MovieClip.h"
#include "platform/display/Texture.h"
#include "platform/display/TextureAtlas.h"
#include "platform/files/Settings.h"
#include "platform/http/HttpClient.h"
#include "platform/runtime/EventLoop.h"
#include "platform/scene3d/Animator.h"
#include "platform/scene3d/Model3D.h"
#include "support/TestSupport.h"
#include "support/assets/AssetGenerator.h"
#include "support/assets/AssetServer.h"
#include "support/assets/MemoryRevisionStore.h"
#include "utils/sha1.h"

namespace rabbit {
namespace {

using testsupport::AssetGenerator;
using testsupport::AssetServer;

// Loads generated assets through AssetProvider and checks what it then hands out: textures, images
// with pivots, clips, model controllers, timelines and profile pictures. The text here is the
// recipe: SetUp turns it into files in a temporary directory and a catalogue, a test server works
// on that directory, and the event loop runs until a load's promise settles. Entries marked
// corrupt serve the rejection tests, and picture sizes differ so that a width tells which picture
// came back. Within one test the revision store and the cache directory outlive a single provider.
const char* kPictures = R"(
PNG_TEXTURE SPLASH_IMAGE size=8x4 color=00ff00ff
PNG_TEXTURE PLAIN plain size=2x2
PNG_SPRITE_SHEET UI pictures=BTN_BACK0000:10x6@3;4,BTN_PAUSE0000:4x4@1;2,BTN_PAUSE0001:4x4,BTN_PAUSE0002:6x4,ICON0012:2x2
PNG_SPRITE_SHEET CLASH pictures=SPLASH_IMAGE:1x1,BTN_PAUSE0003:4x4
PNG_TEXTURE BADPNG corrupt
PNG_TEXTURE UNSIGNED plain corrupt
PNG_TEXTURE FR_DEFAULT_IMAGE0000 size=3x3
PNG_TEXTURE FR_DEFAULT_IMAGE_F0000 size=5x5
MODEL3D USAGI_0041
MODEL3D USAGI_9999
MODEL3D USAGI_0001 corrupt
REEL_TIMELINE REEL_TITLE
REEL_TIMELINE REEL_BROKEN corrupt
PACKED_TEXTURE PACKED
family PICS: SPLASH_IMAGE PLAIN UI CLASH
family SYSTEM: FR_DEFAULT_IMAGE0000 FR_DEFAULT_IMAGE_F0000
)";

// A stand-in for the controller classes, which register themselves the same way.
class CountingController : public MotionController {
public:
    explicit CountingController(std::shared_ptr<platform::Model3D> m) : MotionController(std::move(m), "mesh", {}) {}
    // Counts the call, then runs the base class's disposal so that its work is still done.
    void dispose() override {
        ++disposals;
        MotionController::dispose();
    }
    int disposals = 0;
};

class PicturesTest : public ::testing::Test {
protected:
    // The catalogue given to Assets::init comes from the generated set, so the files have to be
    // written first.
    void SetUp() override {
        platform::Settings::set("CACHE_DIR", cacheDir.path().string());
        server.use();
        set = AssetGenerator::write(kPictures, serverDir.path());
        Assets::init(set.catalogue());
        client = std::make_unique<platform::HttpClient>(loop);
        ModelDecoder::registerWith(AssetDecoders::current());
    }
    void TearDown() override {
        // The run ends (its groups disposed, the catalogue gone) before its client goes.
        context.end();
        client.reset();
        platform::Settings::reset();
    }
    // Returns once the promise is fulfilled or rejected, so callers check the outcome themselves.
    // A failed assertion in here leaves this helper, not the calling test.
    template <class P> void settle(const P& p) { ASSERT_TRUE(loop.runUntil([&] { return !p.isPending(); })); }

    // Members are built in this order and destroyed in reverse: serverDir must exist before the
    // server that takes its path, and the loop, declared first, outlives the client and the
    // context.
    platform::EventLoop loop{platform::EventLoop::ClockMode::Manual};
    testsupport::TempDir serverDir;
    testsupport::TempDir cacheDir;
    AssetServer server{serverDir.path()};
    AssetGenerator::Set set;
    testsupport::MemoryRevisionStore store;
    std::unique_ptr<platform::HttpClient> client;
    ApplicationContext context;
};

// Recognises a placeholder by its size alone, not by its colour. A null texture does not count as
// one.
bool isPlaceholder(const std::shared_ptr<platform::Texture>& t) {
    return t && t->width() == AssetProvider::PLACEHOLDER_SIZE && t->height() == AssetProvider::PLACEHOLDER_SIZE;
}

TEST_F(PicturesTest, TexturesSheetsFramesAndPivots) {
    AssetProvider provider(client.get());
    auto p = provider.loadFamily("PICS", store);
    settle(p);
    ASSERT_TRUE(p.isFulfilled()) << p.error().message();
    EXPECT_EQ(provider.getTexture("SPLASH_IMAGE")->width(), 8);  // a single texture before any atlas
    EXPECT_EQ(provider.getTexture("PLAIN")->width(), 2);
    EXPECT_EQ(provider.getTexture("BTN_BACK0000")->width(), 10);

    auto back = provider.getImage("BTN_BACK");
    // Both calls must return the same texture object, not an equal copy.
    EXPECT_EQ(back->texture(), provider.getTexture("BTN_BACK0000"));
    EXPECT_EQ(back->pivotX(), 3);
    EXPECT_EQ(back->pivotY(), 4);
    // Frame 2 looks up "BTN_PAUSE0002"; the pivot is the name's, from its "0000" picture.
    auto pause2 = provider.getImage("BTN_PAUSE", 2);
    EXPECT_EQ(pause2->texture()->width(), 6);
    EXPECT_EQ(pause2->pivotX(), 1);
    EXPECT_EQ(pause2->pivotY(), 2);
    // Five digits keep their last four: 10012 looks up "ICON0012".
    EXPECT_EQ(provider.getImage("ICON", 10012)->texture()->width(), 2);
    EXPECT_EQ(AssetProvider::frameName("X", 5), "X0005");

    // A clip takes every picture of the prefix, of every sheet, in name order.
    auto clip = provider.getClip("BTN_PAUSE");
    // Frames 0000 to 0002 come from the UI sheet and 0003 from CLASH, which makes four. The check
    // is fatal because the next lines index frames 2 and 3.
    ASSERT_EQ(clip->numFrames(), 4);
    EXPECT_EQ(clip->getFrameTexture(2)->width(), 6);
    EXPECT_EQ(clip->getFrameTexture(3), provider.getTexture("BTN_PAUSE0003"));
    EXPECT_EQ(clip->pivotX(), 1);

    // Missing pictures are new red placeholders; a clip of nothing has one placeholder frame.
    EXPECT_TRUE(isPlaceholder(provider.getTexture("NONE")));
    EXPECT_NE(provider.getTexture("NONE"), provider.getTexture("NONE"));
    EXPECT_TRUE(isPlaceholder(provider.getImage("NONE")->texture()));
    EXPECT_EQ(provider.getImage("NONE")->pivotX(), 0);
    auto none = provider.getClip("NONE");
    ASSERT_EQ(none->numFrames(), 1);
    EXPECT_TRUE(isPlaceholder(none->getFrameTexture(0)));

    provider.dispose();
    // After disposal even a picture that was loaded falls back to the placeholder.
    EXPECT_TRUE(isPlaceholder(provider.getTexture("SPLASH_IMAGE")));
}

// Both providers use the same cache directory and store, so the second finds the picture's
// revision but no UI.xml. One missing file makes it fetch the pair: one request per provider gives
// 2 for each file, where reusing the cached picture would leave UI.png at 1.
TEST_F(PicturesTest, ASheetWithoutItsCachedDescriptionDownloadsBothFiles) {
    AssetProvider first(client.get());
    settle(first.load("UI", store));
    std::filesystem::remove(cacheDir.path() / AssetProvider::CACHE_BASE_DIRECTORY / "UI.xml");
    AssetProvider second(client.get());
    auto p = second.load("UI", store);
    settle(p);
    ASSERT_TRUE(p.isFulfilled());
    EXPECT_EQ(server.requests("UI.png"), 2u);
    EXPECT_EQ(server.requests("UI.xml"), 2u);
}

TEST_F(PicturesTest, ImagesThatDoNotDecodeAreErrorsNamingTheAsset) {
    AssetProvider provider(client.get());
    // Packed GPU textures have no decoder on this platform: a clear refusal too.
    for (const char* id : {"BADPNG", "UNSIGNED", "PACKED"}) {
        auto p = provider.load(id, store);
        settle(p);
        ASSERT_TRUE(p.isRejected()) << id;
        EXPECT_NE(p.error().message().find(id), std::string::npos) << p.error().message();
        // A refused asset must leave no revision behind, or the store would list it as if it had
        // loaded.
        EXPECT_EQ(store.revisions.count(id), 0u);
    }
}

TEST_F(PicturesTest, ModelsGetTheControllerOfTheirNameOnePerProvider) {
    // USAGI_0041 belongs to the class name NormalController, so this maker decides which
    // controller the provider returns for it. It is registered on the factory class, not on one
    // provider.
    MotionControllerFactory::registerMaker("NormalController", [](std::shared_ptr<platform::Model3D> m) {
        return std::make_shared<CountingController>(std::move(m));
    });
    AssetProvider provider(client.get());
    auto p = provider.load("USAGI_0041", store);
    settle(p);
    ASSERT_TRUE(p.isFulfilled()) << p.error().message();
    auto controller = provider.getModel3D<CountingController>("USAGI_0041");
    ASSERT_TRUE(controller);
    EXPECT_EQ(controller, provider.getModel3D<CountingController>("USAGI_0041"));
    EXPECT_TRUE(controller->model()->findMesh("mesh"));
    // This model has not been loaded yet. Models have no placeholder, so the answer is null.
    EXPECT_FALSE(provider.getModel3D("USAGI_0001"));

    // The recipe does not mark this model corrupt, so the refusal is about its name. USAGI_0001
    // below is the opposite case: a known name with broken data.
    auto unknown = provider.load("USAGI_9999", store);
    settle(unknown);
    ASSERT_TRUE(unknown.isRejected());
    EXPECT_EQ(unknown.error().message(), "Unexpected Model3D name = USAGI_9999");
    auto broken = provider.load("USAGI_0001", store);
    settle(broken);
    ASSERT_TRUE(broken.isRejected());
    EXPECT_NE(broken.error().message().find("USAGI_0001"), std::string::npos) << broken.error().message();

    provider.dispose();
    // The test's own shared pointer keeps the controller alive after the provider is disposed, so
    // the count can still be read.
    EXPECT_EQ(controller->disposals, 1);
    EXPECT_FALSE(provider.getModel3D("USAGI_0041"));

    EXPECT_EQ(MotionControllerFactory::controllerClassOf("USAGI_0012"), "IsobeBalloonController");
    EXPECT_EQ(MotionControllerFactory::controllerClassOf("USAGI_0001"), "NormalController");
    EXPECT_EQ(MotionControllerFactory::controllerClassOf("usagi_0001"), std::nullopt);
}

TEST_F(PicturesTest, ModelsGetTheGamesOwnControllerClass) {
    AssetProvider provider(client.get());
    auto p = provider.load("USAGI_0041", store);
    settle(p);
    ASSERT_TRUE(p.isFulfilled()) << p.error().message();
    auto controller = provider.getModel3D<NormalController>("USAGI_0041");
    // A null result here would mean that the provider holds no controller of this class, so the
    // test stops before using it.
    ASSERT_TRUE(controller);
    EXPECT_TRUE(controller->usagi()->animator()->label(MotionController::GOAL_LOOKBACK));
    EXPECT_EQ(controller->shader()->textureMapFilter()->uvOffset(), glm::vec2(1, 1));
}

TEST_F(PicturesTest, TimelinesLoadFromTheirBundles) {
    AssetProvider provider(client.get());
    auto p = provider.load("REEL_TITLE", store);
    settle(p);
    ASSERT_TRUE(p.isFulfilled()) << p.error().message();
    EXPECT_TRUE(provider.getReelTimeline("REEL_TITLE"));
    // A timeline that was never loaded gives null, as does a loaded one after disposal.
    EXPECT_FALSE(provider.getReelTimeline("REEL_NONE"));
    auto broken = provider.load("REEL_BROKEN", store);
    settle(broken);
    ASSERT_TRUE(broken.isRejected());
    EXPECT_NE(broken.error().message().find("REEL_BROKEN"), std::string::npos) << broken.error().message();
    provider.dispose();
    EXPECT_FALSE(provider.getReelTimeline("REEL_TITLE"));
}

class ProfilePictureTest : public PicturesTest {
protected:
    // The base SetUp comes first because both providers need its client. SystemAssets holds the
    // default and failure pictures, while downloaded ones go to the separate ProfileImageAssets
    // provider. The counts are reset last, so the requests made for the SYSTEM family do not show
    // up in the tests' totals.
    void SetUp() override {
        PicturesTest::SetUp();
        SystemAssets::assets = std::make_shared<AssetProvider>(client.get());
        settle(SystemAssets::assets->loadFamily("SYSTEM", store));
        ProfileImageAssets::assets = std::make_shared<AssetProvider>(client.get());
        testsupport::writeFile(serverDir.path() / "pics" / "a.png", platform::toString(AssetGenerator::png(8, 8, 0xffffffff)));
        server.resetCounts();
    }
    // Gives the width of the source texture, not the size on screen, which tells the pictures
    // apart: 3 is the default, 5 the failure picture and 8 the download. A first child that is not
    // an Image gives -1.
    static double shownWidth(const ProfileImageLoader& l) {
        auto image = std::dynamic_pointer_cast<platform::Image>(l.getChildAt(0));
        return image ? image->texture()->width() : -1;
    }
};

TEST_F(ProfilePictureTest, NoAddressShowsTheDefaultPictureWithoutADownload) {
    for (std::optional<std::string> address : {std::optional<std::string>("na"), std::optional<std::string>(),
                                                std::optional<std::string>("")}) {
        auto loader = std::make_shared<ProfileImageLoader>();
        loader->load(address, store);
        // The loop has not run since load, so the default picture must be in place as soon as load
        // returns.
        ASSERT_EQ(loader->numChildren(), 1);
        EXPECT_EQ(shownWidth(*loader), 3);
        EXPECT_EQ(loader->getChildAt(0)->width(), ProfileImageLoader::DEFAULT_ICON_SIZE);
    }
    EXPECT_EQ(server.totalRequests(), 0u);
}

TEST_F(ProfilePictureTest, APictureIsFetchedOncePerAddressAndAFailureShowsTheFailurePicture) {
    const std::string address = server.url("pics/a.png");
    auto loader = std::make_shared<ProfileImageLoader>(100);
    loader->load(address, store);
    ASSERT_TRUE(loop.runUntil([&] { return loader->numChildren() == 1; }));
    EXPECT_EQ(shownWidth(*loader), 8);
    EXPECT_EQ(loader->getChildAt(0)->width(), 100);
    // The SHA-1 of the address serves both as the key in the store and as the file name in the
    // cache.
    const std::string key = *sha1(address);
    EXPECT_EQ(store.revisions.at(key), 0);
    EXPECT_TRUE(std::filesystem::exists(cacheDir.path() / AssetProvider::CACHE_BASE_DIRECTORY / key));

    auto again = std::make_shared<ProfileImageLoader>();
    again->load(address, store);
    ASSERT_TRUE(loop.runUntil([&] { return again->numChildren() == 1; }));
    // The second loader shows the picture too, yet the count stays at 1, so it did not download
    // again.
    EXPECT_EQ(server.requests("pics/a.png"), 1u);

    auto missing = std::make_shared<ProfileImageLoader>();
    missing->load(server.url("pics/none.png"), store);
    ASSERT_TRUE(loop.runUntil([&] { return missing->numChildren() == 1; }));
    EXPECT_EQ(shownWidth(*missing), 5);
}

TEST_F(ProfilePictureTest, ALoaderDisposedDuringTheDownloadShowsNothingButThePictureIsKept) {
    const std::string address = server.url("pics/a.png");
    auto loader = std::make_shared<ProfileImageLoader>();
    loader->load(address, store);
    loader->dispose();
    ASSERT_TRUE(loop.runUntil([&] { return ProfileImageAssets::assets->isDeployed(*sha1(address)); }));
    // Runs what is still queued after the picture is deployed; without this, a late callback that
    // adds a child could be missed by the check below.
    loop.drain();
    EXPECT_EQ(loader->numChildren(), 0);
}

}  // namespace
}  // namespace rabbit
