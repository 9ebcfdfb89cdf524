/*
 * Checks that zipped glTF models load with the right mesh, material, labels and pose, and that
 * damaged ones are refused with an error naming the asset. Good input comes from a two-bone
 * fixture; bad input is made from the same zip by replacing an entry, editing the glTF JSON or
 * overwriting numbers in the binary chunk, so that a case differs from a loadable model just where
 * it means to. The last cases build models from a source description and load the result.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>

#include "platform/gpu/BitmapData.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/EventLoop.h"
#include "platform/scene3d/Animator.h"
#include "platform/scene3d/ModelLoader3D.h"
#include "platform/zip/ZipArchive.h"
#include "platform/zip/ZipWriter.h"
#include "support/ModelFixtures.h"
#include "support/TestSupport.h"
#include "tools/modelzip/ModelZipBuilder.h"

using namespace platform;

namespace {

struct Extent {
    // Starts inside out, so the first vertex sets both corners. A mesh without vertices would
    // leave `lo` above `hi`.
    glm::vec3 lo{1e9f}, hi{-1e9f};
};

// Measures the vertices in world space, so the result reflects the current animation pose as well
// as the position and scale of the model's root.
Extent extentOf(const Mesh3D& mesh) {
    std::vector<glm::vec3> p;
    mesh.computeWorldVertices(p);
    Extent e;
    for (const auto& v : p) {
        e.lo = glm::min(e.lo, v);
        e.hi = glm::max(e.hi, v);
    }
    return e;
}

// Parses a file that must be refused and returns the error's message for closer checks. The asset
// name has to be in the message. If the model loads after all, the failure is recorded without
// ending the test and an empty text comes back, so a table of cases runs on to its end.
std::string loadError(const Bytes& zip, const std::string& asset) {
    try {
        ModelLoader3D::parse(zip, asset);
    } catch (const Error& e) {
        EXPECT_NE(e.message().find(asset), std::string::npos) << e.message();
        return e.message();
    }
    ADD_FAILURE() << "loaded a bad model";
    return {};
}

// The fixture's zip with one entry replaced (or removed when `data` is null).
Bytes withEntry(const std::string& entry, const Bytes* data) {
    auto original = ZipArchive::open(testsupport::twoBoneModelZip(), "fixture");
    ZipWriter w;
    // Every other entry is copied over and the new one is added last. A name the fixture does not
    // have is therefore simply added.
    for (const auto& e : original.entries())
        if (e != entry) w.add(e, original.read(e));
    if (data) w.add(entry, *data);
    return w.finish();
}

TEST(ModelLoaderTest, LoadsTheSkinnedMeshItsMaterialAndLabels) {
    auto model = ModelLoader3D::parse(testsupport::twoBoneModelZip(), "USAGI_TEST");
    EXPECT_EQ(model->assetName(), "USAGI_TEST");
    EXPECT_EQ(model->frameRate(), 60);
    Mesh3D& mesh = model->requireMesh("mesh");
    EXPECT_TRUE(mesh.skinned());
    EXPECT_EQ(mesh.geometry().positions.size(), 2u * 6 * 4);
    Material3D& material = mesh.requireMaterial("usagi-material");
    ASSERT_NE(material.textureMapFilter(), nullptr);
    // Pixel (1, 0) must have the top right colour, so a picture loaded upside down or mirrored
    // would show here.
    EXPECT_EQ(material.textureMapFilter()->texture()->picture().getPixel32(1, 0), testsupport::TEXTURE_TOP_RIGHT);
    EXPECT_EQ(material.colorTintFilter().color(), glm::vec4(1));
    ASSERT_NE(mesh.animator(), nullptr);
    auto labels = mesh.animator()->labelNames();
    for (const char* name : {"timeline", "bend", "unbend", "still", "tip"})
        EXPECT_NE(std::find(labels.begin(), labels.end(), name), labels.end()) << name;
    const Animator::Label* timeline = mesh.animator()->label("timeline");
    ASSERT_NE(timeline, nullptr);
    EXPECT_EQ(timeline->first, 0);
    EXPECT_EQ(timeline->last, 120);
    // The length counts both end frames: 0 to 60 makes 61.
    EXPECT_EQ(mesh.animator()->label("bend")->length(), 61);
}

TEST(ModelLoaderTest, TheRestPoseStandsUpAndATimelineFrameBendsTheTopToTheRight) {
    auto model = ModelLoader3D::parse(testsupport::twoBoneModelZip(), "USAGI_TEST");
    Mesh3D& mesh = model->requireMesh("mesh");
    Extent rest = extentOf(mesh);
    EXPECT_NEAR(rest.lo.x, -10, 1e-4);
    EXPECT_NEAR(rest.hi.x, 10, 1e-4);
    EXPECT_NEAR(rest.lo.y, 0, 1e-4);
    EXPECT_NEAR(rest.hi.y, 100, 1e-4);
    // At frame 60 the top half has turned 90 degrees about (0, 50). Its 50 units of height now
    // reach to x = 50, and its half width of 10 puts its upper side at y = 60. The lower half
    // still stands, which keeps the left edge at -10.
    mesh.animator()->gotoAndStop(60);
    Extent bent = extentOf(mesh);
    EXPECT_NEAR(bent.hi.x, 50, 1e-3) << "the top half lies along +x";
    EXPECT_NEAR(bent.hi.y, 60, 1e-3);
    EXPECT_NEAR(bent.lo.x, -10, 1e-3);
    // Moving, scaling and turning the model root carries the skin with it.
    model->setPosition({100, 0, 0});
    // The scale applies before the position: 50 * 2 + 100 = 200 on the right, -10 * 2 + 100 = 80
    // on the left, and 60 * 2 = 120 at the top.
    model->setScale(2);
    bent = extentOf(mesh);
    EXPECT_NEAR(bent.hi.x, 200, 1e-3);
    EXPECT_NEAR(bent.lo.x, 80, 1e-3);
    EXPECT_NEAR(bent.hi.y, 120, 1e-3);
}

TEST(ModelLoaderTest, ParsingLaterTurnsAndFailures) {
    EventLoop loop{EventLoop::ClockMode::Manual};
    auto good = ModelLoader3D::load(testsupport::twoBoneModelZip(), "USAGI_TEST");
    // Junk does not make load() throw. The error arrives through the promise, like a good result
    // does.
    auto bad = ModelLoader3D::load(toBytes("junk"), "USAGI_JUNK");
    EXPECT_TRUE(good.isPending()) << "models are made on a later turn";
    loop.drain();
    ASSERT_TRUE(good.isFulfilled());
    EXPECT_NE(good.value()->findMesh("mesh"), nullptr);
    ASSERT_TRUE(bad.isRejected());
    EXPECT_NE(bad.error().message().find("USAGI_JUNK"), std::string::npos);
}

TEST(ModelLoaderTest, BadFilesGiveClearErrorsNamingTheAsset) {
    Bytes good = testsupport::twoBoneModelZip();
    // A zip keeps its directory at the end, so cutting off the last third loses it while the start
    // still looks right.
    Bytes truncated(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() * 2 / 3));
    loadError(truncated, "USAGI_CUT");
    // The right signature for a zip entry, with no archive behind it.
    loadError(toBytes("PK\x03\x04 but nothing else"), "USAGI_FAKE");

    Bytes garbage = toBytes("glTF but not really a binary glTF file");
    // Where a text is searched for, the error must also say what is wrong; the other calls rely on
    // the asset name check inside loadError().
    EXPECT_NE(loadError(withEntry("model.glb", &garbage), "USAGI_GLB").find("glTF"), std::string::npos);
    EXPECT_NE(loadError(withEntry("model.glb", nullptr), "USAGI_NOGLB").find("no model file"), std::string::npos);
    EXPECT_NE(loadError(withEntry("textures/quadrants.png", nullptr), "USAGI_NOTEX").find("'textures/quadrants.png' is missing"), std::string::npos);
    Bytes notPng = toBytes("this is no picture");
    loadError(withEntry("textures/quadrants.png", &notPng), "USAGI_BADTEX");
    Bytes badManifest = toBytes(R"({"frameRate": "fast"})");
    EXPECT_NE(loadError(withEntry("manifest.json", &badManifest), "USAGI_MANIFEST").find("frameRate"), std::string::npos);
    // The label ends before it starts, which leaves it no frames.
    Bytes badLabels = toBytes(R"({"labels": [{"name": "x", "first": 5, "last": 2}]})");
    loadError(withEntry("manifest.json", &badLabels), "USAGI_LABELS");
    Bytes badTimeline = toBytes(R"({"timeline": "nothing"})");
    EXPECT_NE(loadError(withEntry("manifest.json", &badTimeline), "USAGI_TIMELINE").find("nothing"), std::string::npos);
}

using BinChange = std::function<void(const nlohmann::json& doc, Bytes& data)>;

// The fixture with its glTF JSON changed, and its binary chunk's data when `binChange` is given.
Bytes withGltf(const std::function<void(nlohmann::json&)>& change, const BinChange& binChange = {}) {
    auto original = ZipArchive::open(testsupport::twoBoneModelZip(), "fixture");
    Bytes glb = original.read("model.glb");
    // Puts the number together byte by byte, lowest first, as glTF stores it, so neither the
    // host's byte order nor alignment matters.
    auto u32 = [&](std::size_t at) {
        return std::uint32_t(glb[at]) | std::uint32_t(glb[at + 1]) << 8 | std::uint32_t(glb[at + 2]) << 16 |
               std::uint32_t(glb[at + 3]) << 24;
    };
    // A binary glTF starts with a 12-byte header. Then come the JSON chunk's length at byte 12,
    // its type at byte 16 and its text from byte 20; the binary chunk follows the text.
    std::uint32_t jsonLength = u32(12);
    nlohmann::json doc = nlohmann::json::parse(glb.begin() + 20, glb.begin() + 20 + jsonLength);
    change(doc);
    // Chunks must end on a multiple of four bytes, so the new text is padded with spaces, which
    // JSON ignores: 61 characters would get three.
    std::string text = doc.dump();
    while (text.size() % 4) text.push_back(' ');
    Bytes bin(glb.begin() + 20 + jsonLength, glb.end());  // the BIN chunk with its header
    if (binChange) {
        // Works on a copy without the chunk's 8-byte header. A change may overwrite bytes but must
        // not make the data longer, because it is copied back over the old bytes.
        Bytes data(bin.begin() + 8, bin.end());
        // Gets the document after `change` has run, so it looks accessors up as the loader will
        // see them.
        binChange(doc, data);
        std::copy(data.begin(), data.end(), bin.begin() + 8);
    }
    Bytes out;
    auto put = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    put(0x46546C67);
    put(2);
    // The whole length: 12 bytes of header, 8 of JSON chunk header, the padded text, and the
    // binary chunk with its own header. It has to be worked out again because the JSON may have
    // changed size.
    put(static_cast<std::uint32_t>(20 + text.size() + bin.size()));
    put(static_cast<std::uint32_t>(text.size()));
    put(0x4E4F534A);
    out.insert(out.end(), text.begin(), text.end());
    out.insert(out.end(), bin.begin(), bin.end());
    return withEntry("model.glb", &out);
}

TEST(ModelLoaderTest, LyingAccessorsAndBrokenTreesAreRefused) {
    // Each change breaks one rule and leaves the rest of the file intact: a count or offset beyond
    // the data, indices read from another accessor, a child that points back to node 0, or a joint
    // or material number that does not exist. Only the asset name is looked for in the error.
    std::vector<std::pair<const char*, std::function<void(nlohmann::json&)>>> cases{
        {"USAGI_COUNT", [](nlohmann::json& d) { d["accessors"][0]["count"] = 1000000000000LL; }},
        {"USAGI_OFFSET", [](nlohmann::json& d) { d["accessors"][0]["byteOffset"] = 100000; }},
        {"USAGI_STRIDE", [](nlohmann::json& d) { d["bufferViews"][0]["byteStride"] = 200; }},
        {"USAGI_INDEX", [](nlohmann::json& d) { d["meshes"][0]["primitives"][0]["indices"] = 1; }},
        {"USAGI_CYCLE", [](nlohmann::json& d) { d["nodes"][1]["children"] = {0}; }},
        {"USAGI_JOINT", [](nlohmann::json& d) { d["skins"][0]["joints"] = {0, 57}; }},
        {"USAGI_MODE", [](nlohmann::json& d) { d["meshes"][0]["primitives"][0]["mode"] = 1; }},
        {"USAGI_MATERIAL", [](nlohmann::json& d) { d["meshes"][0]["primitives"][0]["material"] = 9; }},
    };
    for (auto& [asset, change] : cases) loadError(withGltf(change), asset);
}

// A loop of nodes, with the scene naming a root or without a scene, is refused by name before
// anything is linked; the same nodes as one long chain still load.
TEST(ModelLoaderTest, ANodeThatIsItsOwnAncestorIsRefused) {
    struct Case {
        const char* asset;
        std::size_t loop;  // nodes in the loop; 0: a chain through every node, no loop
        // False removes the scene entries, so the loader has to find the root nodes itself.
        bool scene;
    };
    const Case cases[] = {
        {"USAGI_LOOP2", 2, true}, {"USAGI_LOOP2_NOSCENE", 2, false}, {"USAGI_LOOPALL_NOSCENE", 99, false}, {"USAGI_CHAIN", 0, false},
    };
    for (const auto& c : cases) {
        std::size_t nodeCount = 0;
        const Bytes zip = withGltf([&](nlohmann::json& d) {
            // Set while withGltf() runs the change, and read after it for the check on the
            // fixture's size.
            nodeCount = d["nodes"].size();
            // The fixture's own links go first, so that the only links are those made here.
            for (auto& n : d["nodes"]) n.erase("children");
            // A loop of 99 is cut down to the node count and so takes in every node. Without a
            // scene, that leaves no node free of a parent to serve as a root.
            const std::size_t length = c.loop ? std::min(c.loop, nodeCount) : nodeCount;
            // Links each node to the next. For a loop of 2 this gives 0 to 1, and the line after
            // closes it with 1 to 0.
            for (std::size_t i = 0; i + 1 < length; ++i) d["nodes"][i]["children"] = {i + 1};
            if (c.loop) d["nodes"][length - 1]["children"] = {0};
            if (!c.scene) {
                d.erase("scenes");
                d.erase("scene");
            }
        });
        // With at least three nodes, the loop of two leaves some node outside it, which makes it a
        // different case from the loop through all of them.
        ASSERT_GE(nodeCount, 3u) << "the fixture has too few nodes for a longer loop";
        if (!c.loop) {
            auto model = ModelLoader3D::parse(zip, c.asset);
            // In the chain only node 0 has no parent, so the model has exactly one child.
            ASSERT_EQ(model->children().size(), 1u) << c.asset;
            continue;
        }
        EXPECT_NE(loadError(zip, c.asset).find("is its own ancestor"), std::string::npos) << c.asset;
    }
}

// Overwrites element `element` of an accessor (its first component) in the binary chunk's data.
template <class T> BinChange poke(std::function<int(const nlohmann::json&)> accessorOf, std::size_t element, T value) {
    // Captures by value, because the change runs later, inside withGltf(), when poke()'s arguments
    // are gone.
    return [=](const nlohmann::json& doc, Bytes& data) {
        const nlohmann::json& a = doc["accessors"][static_cast<std::size_t>(accessorOf(doc))];
        const nlohmann::json& v = doc["bufferViews"][a["bufferView"].get<std::size_t>()];
        // A missing or zero stride means the elements are packed tightly: a VEC3 of floats then
        // takes 12 bytes. Types other than VEC4 and VEC3 count as one component.
        std::size_t stride = v.value("byteStride", std::size_t{0});
        if (stride == 0) stride = sizeof(T) * (a["type"] == "VEC4" ? 4 : a["type"] == "VEC3" ? 3 : 1);
        // The view's offset, the accessor's offset within the view, then the element. For packed
        // float key times, element 1 lies 4 bytes after the first.
        std::size_t at = v.value("byteOffset", std::size_t{0}) + a.value("byteOffset", std::size_t{0}) + element * stride;
        // A failed ASSERT returns from the lambda, so nothing is written outside the data.
        ASSERT_LE(at + sizeof(T), data.size());
        // Copied as bytes, since the place need not be aligned for T.
        std::memcpy(data.data() + at, &value, sizeof(T));
    };
}

// Finds the accessor through the document instead of by a fixed number, so the case does not
// depend on the order in which the fixture lists its accessors.
int keyTimes(const nlohmann::json& d) { return d["animations"][0]["samplers"][0]["input"].get<int>(); }
int indices(const nlohmann::json& d) { return d["meshes"][0]["primitives"][0]["indices"].get<int>(); }

// Crafted numbers that used to get past the checks: NaN compares false with everything (so key
// times holding one looked sorted and sampling read past the keys), and numbers converted to a
// narrower type without a range check are undefined behaviour.
TEST(ModelLoaderTest, NumbersThatDoNotFitWhereTheyGoAreRefused) {
    struct Case {
        const char* asset;
        std::function<void(nlohmann::json&)> change;
        BinChange bin;
        const char* expected;
    };
    // For cases that leave the JSON alone and change only the binary data.
    const auto same = [](nlohmann::json&) {};
    std::vector<Case> cases{
        {"USAGI_NAN_TIME", same, poke(keyTimes, 1, std::numeric_limits<float>::quiet_NaN()), "not a finite number"},
        {"USAGI_INF_TIME", same, poke(keyTimes, 0, -std::numeric_limits<float>::infinity()), "not a finite number"},
        {"USAGI_INDEX_MAX", same, poke(indices, 0, std::uint32_t{0xFFFFFFFF}), "an index points past"},
        // The weights' floats read as 32-bit joint numbers: 1.0f is 1065353216, beyond any joint.
        {"USAGI_JOINT_WIDE",
         [](nlohmann::json& d) {
             nlohmann::json& attributes = d["meshes"][0]["primitives"][0]["attributes"];
             // A copy of the weights' accessor, so the weights themselves still load as floats. It
             // reads the same bytes under another component type.
             nlohmann::json wide = d["accessors"][attributes["WEIGHTS_0"].get<std::size_t>()];
             wide["componentType"] = 5125;
             // The limits, if stated, describe the floats and would not fit the new type, so they
             // go and the joint number is what gets refused.
             wide.erase("min");
             wide.erase("max");
             d["accessors"].push_back(wide);
             attributes["JOINTS_0"] = d["accessors"].size() - 1;
         },
         {}, "a vertex names a missing joint"},
        {"USAGI_JOINT_FLOAT",
         [](nlohmann::json& d) {
             nlohmann::json& attributes = d["meshes"][0]["primitives"][0]["attributes"];
             attributes["JOINTS_0"] = attributes["WEIGHTS_0"];
         },
         {}, "joints: must be unsigned whole numbers"},
        {"USAGI_TRANSLATION", [](nlohmann::json& d) { d["nodes"][0]["translation"] = {1e300, 0, 0}; }, {},
         "a node's translation"},
        {"USAGI_COLOUR", [](nlohmann::json& d) { d["materials"][0]["pbrMetallicRoughness"]["baseColorFactor"] = {1, 1, -1e39, 1}; },
         {}, "a material's colour"},
    };
    for (const Case& c : cases) {
        // The table gives each case its own expected text, so a file refused for some other reason
        // does not pass.
        const std::string message = loadError(withGltf(c.change, c.bin), c.asset);
        EXPECT_NE(message.find(c.expected), std::string::npos) << c.asset << ": " << message;
    }
}

TEST(ModelLoaderTest, ManifestFramesAndRatesMustFitTheAnimator) {
    // The whole numbers are chosen around 2 to the power 32. Cut to 32 bits, 4294967296 and
    // -4294967296 would both become 0 and 4294967297 would become 1, all of which look harmless.
    // They must be checked before they are narrowed.
    const std::pair<const char*, const char*> cases[] = {
        {"USAGI_BIG_LABEL", R"({"labels": [{"name": "x", "first": 0, "last": 4294967296}]})"},
        {"USAGI_NEG_LABEL", R"({"labels": [{"name": "x", "first": -4294967296, "last": 2}]})"},
        {"USAGI_FAST", R"({"frameRate": 1e300})"},
        {"USAGI_VERSION", R"({"version": 4294967297})"},
    };
    for (const auto& [asset, manifest] : cases) {
        Bytes bytes = toBytes(manifest);
        loadError(withEntry("manifest.json", &bytes), asset);
    }
}

TEST(ModelLoaderTest, AMissingMeshOrMaterialIsNamedInTheError) {
    tools::ModelSource src = testsupport::twoBoneModelSource();
    src.meshes[0].name = "body";
    src.materials[0].name = "other-material";
    // The mesh refers to its material by name, so this has to follow the rename above.
    src.meshes[0].material = "other-material";
    auto model = ModelLoader3D::parse(tools::ModelZipBuilder::buildZip(src), "USAGI_0001");
    EXPECT_EQ(model->findMesh("mesh"), nullptr);
    try {
        model->requireMesh("mesh");
        // Reached only when nothing was thrown. It records the failure without throwing, so the
        // catch below does not see it.
        ADD_FAILURE();
    } catch (const Error& e) {
        EXPECT_EQ(e.name(), "Model3DError");
        EXPECT_EQ(e.message(), "[Model3D] 'USAGI_0001': no mesh named 'mesh'");
    }
    Mesh3D& body = model->requireMesh("body");
    // material() answers null for an unknown name, whereas requireMaterial() below throws and
    // names asset, mesh and material.
    EXPECT_EQ(body.material("usagi-material"), nullptr);
    try {
        body.requireMaterial("usagi-material");
        ADD_FAILURE();
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), "[Model3D] 'USAGI_0001': mesh 'body' has no material named 'usagi-material'");
    }
}

}  // namespace

namespace {

TEST(ModelZipToolTest, TheJsonSourceBuildsAModelThatLoads) {
    testsupport::TempDir dir;
    BitmapData eyes(4, 4, 0xFF336699);
    // The source names this picture by its bare file name, and fromJson() gets the directory to
    // find it in, so it must be written first.
    testsupport::writeFile(dir / "eyes.png", eyes.encodePng());
    auto source = tools::ModelSource::fromJson(nlohmann::json::parse(R"({
      "frameRate": 30,
      "joints": [{"name": "root"}, {"name": "upper", "parent": "root", "translation": [0, 50, 0]}],
      "meshes": [{"name": "mesh", "material": "usagi-material", "boxes": [
        {"min": [-10, 0, -10], "max": [10, 100, 10], "subdivisions": 4, "gradient": ["root", "upper"]}]}],
      "textures": [{"name": "eyes", "file": "eyes.png"}],
      "materials": [{"name": "usagi-material", "texture": "eyes"}],
      "animations": [{"name": "timeline", "channels": [
        {"node": "upper", "path": "translation", "times": [0, 1], "values": [[0, 50, 0], [0, 70, 0]]}]}],
      "labels": [{"name": "stretch", "first": 0, "last": 30}]
    })"), dir.path());
    auto model = ModelLoader3D::parse(tools::ModelZipBuilder::buildZip(source), "USAGI_JSON");
    EXPECT_EQ(model->frameRate(), 30);
    Mesh3D& mesh = model->requireMesh("mesh");
    // Four subdivisions put 5 * 5 = 25 vertices on each of the box's six faces, 150 in all.
    EXPECT_EQ(mesh.geometry().positions.size(), 6u * 25);
    EXPECT_EQ(mesh.requireMaterial("usagi-material").textureMapFilter()->texture()->picture().getPixel32(2, 2), 0xFF336699u);
    ASSERT_TRUE(mesh.animator()->play("stretch", Animator::Mode::Once));
    // At 30 frames a second, 30 updates reach the key at one second, where "upper" has moved from
    // y = 50 to 70.
    for (int i = 0; i < 30; ++i) mesh.animator()->advance();
    // The top follows "upper" fully (+20), the bottom stays with "root", the middle goes half way.
    Extent e = extentOf(mesh);
    EXPECT_NEAR(e.hi.y, 120, 1e-3);
    EXPECT_NEAR(e.lo.y, 0, 1e-3);

    try {
        // A translation needs three numbers; with two, the source is refused and the error names
        // the field.
        tools::ModelSource::fromJson(nlohmann::json::parse(R"({"joints": [{"name": "a", "translation": [1, 2]}]})"), dir.path());
        ADD_FAILURE();
    } catch (const std::runtime_error& err) {
        EXPECT_NE(std::string(err.what()).find("translation"), std::string::npos) << err.what();
    }
}

}  // namespace
