// fuzz_seeds: writes the seed corpus of every fuzz target, made by the test fixtures' generators,
// so that no binary seed is kept in the repository. Usage: fuzz_seeds FOLDER; writes
// FOLDER/<target>/<seed> (the target's mode byte first, then the input) and replaces what was there.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>

#include <pugixml.hpp>
#include <unistd.h>

#include "assets/decryptAsset.h"
#include "core/AppInfo.h"
#include "core/ApplicationContext.h"
#include "data/DeviceStorageWriter.h"
#include "data/EncryptedStorageWriter.h"
#include "data/GameProgressSaveDataWriter.h"
#include "data/RecordContainer.h"
#include "data/GameProgressSaveData.h"
#include "net/URLDefines.h"
#include "platform/codec/Base64.h"
#include "platform/codec/Hex.h"
#include "platform/codec/JsonReader.h"
#include "platform/codec/Zlib.h"
#include "platform/files/EncryptedLocalStore.h"
#include "platform/files/Files.h"
#include "platform/files/Settings.h"
#include "platform/zip/ZipArchive.h"
#include "support/ModelFixtures.h"
#include "support/TimelineFixtures.h"
#include "support/assets/AssetGenerator.h"
#include "support/gameserver/GameServer.h"
#include "support/gameserver/PlayerServer.h"
#include "server/player/PlayerRules.h"
#include "support/level/LevelMapBuilder.h"
#include "support/stagetree/StageTreeGenerator.h"
#include "tools/modelzip/ModelZipBuilder.h"
#include "utils/compress.h"
#include "utils/compressZLIB.h"
#include "utils/encryptPostData.h"

namespace fs = std::filesystem;
using platform::Bytes;
using platform::ByteView;
using nlohmann::json;

namespace {

// One target's seeds, and its dictionary: the keys, names and short texts of the JSON and XML
// seeds, with the tokens of both languages, so that mutations write words the readers look for.
class Corpus {
public:
    // The target's folder is emptied first, so that seeds of an earlier run do not linger when
    // fewer are written now. The dictionary goes beside the folder and not into it, where it would
    // be taken for a seed.
    Corpus(const fs::path& root, const std::string& target) : root_(root), target_(target), folder_(root / target) {
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    // The dictionary is complete only after the last seed, so it is written when the corpus goes
    // out of scope. A target whose seeds taught no words gets none.
    ~Corpus() {
        if (words_.empty()) return;
        std::string dict;
        for (const std::string& w : words_) dict += quoted(w) + "\n";
        platform::Files::write(root_ / (target_ + ".dict"), platform::toBytes(dict));
    }
    void add(std::uint8_t mode, ByteView input) {
        // The braces make a one-byte sequence holding the mode; with parentheses the mode would be
        // taken as a length.
        Bytes seed{mode};
        seed.insert(seed.end(), input.begin(), input.end());
        write(seed);
    }
    void add(std::uint8_t mode, std::string_view text) { add(mode, platform::toBytes(std::string(text))); }
    // For the targets that read their input whole, without a mode byte.
    void addWhole(std::string_view text) { write(platform::toBytes(std::string(text))); }

private:
    // Counted in bytes, and 32 itself still passes: うさぎ takes 9 of them.
    static constexpr std::size_t MAX_WORD = 32;

    void write(const Bytes& seed) {
        // The files are named 0, 1, 2 and so on in the order of the calls.
        platform::Files::write(folder_ / std::to_string(count_++), seed);
        learn(platform::toString(seed));
    }
    // Collects words from a seed by trying it as JSON and then as XML. A seed that is neither,
    // such as a compressed one, simply teaches nothing; it has already been written.
    void learn(const std::string& seed) {
        // Skips the mode byte or a version header: in a seed of mode 1 followed by a JSON array,
        // the text starts at index 1. Anything before the first bracket is left out.
        const std::size_t start = seed.find_first_of("{[<");
        if (start == std::string::npos) return;
        const std::string text = seed.substr(start);
        // A seed nested past the game's bound teaches no words (and would not be walked safely).
        const json j = platform::JsonReader::depthOf(text) <= platform::JsonReader::MAX_DEPTH ? json::parse(text, nullptr, false)
                                                                                              : json(json::value_t::discarded);
        // The parser is told not to throw, so bad JSON arrives here as a discarded value, as does
        // text refused for its depth. Both fall through to the XML reader, which turns down text
        // without an element.
        if (!j.is_discarded()) {
            learnJson(j);
            // Besides the punctuation come numbers at the edges: 1e999 is too large for a double,
            // and 4294967296 is one more than an unsigned 32-bit integer holds.
            for (const char* t : {"{", "}", "[", "]", "\":", ",", "true", "false", "null", "1e999", "-0", "4294967296", "0.5"})
                words_.insert(t);
            return;
        }
        pugi::xml_document doc;
        if (!doc.load_string(text.c_str())) return;
        // The query returns the elements of every level in one flat list, so no recursion is
        // needed here.
        for (const pugi::xpath_node& n : doc.select_nodes("//*")) {
            // The tag is left open and the attribute names below end in an opening quote, so that
            // a mutation can go on from either one.
            words_.insert(std::string("<") + n.node().name());
            for (const pugi::xml_attribute& a : n.node().attributes()) {
                words_.insert(std::string(a.name()) + "=\"");
                // Only values are held to the length limit; element and attribute names go in
                // whatever their length.
                if (std::strlen(a.value()) <= MAX_WORD) words_.insert(a.value());
            }
        }
        for (const char* t : {"/>", "</", "<![CDATA[", "]]>", "&amp;", "&#x1F407;", "<?xml version=\"1.0\"?>", "nan", "inf", "1e999"})
            words_.insert(t);
    }
    // Recurses once for each level of nesting, so it may only be given values whose depth learn()
    // has checked. Keys and strings are kept together with their JSON quotes; numbers, booleans
    // and nulls add nothing.
    void learnJson(const json& j) {
        if (j.is_object()) {
            for (const auto& [key, value] : j.items()) {
                // A key that is too long is left out, but its value is still walked.
                if (key.size() <= MAX_WORD) words_.insert("\"" + key + "\"");
                learnJson(value);
            }
        } else if (j.is_array()) {
            for (const auto& value : j) learnJson(value);
        } else if (j.is_string() && j.get_ref<const std::string&>().size() <= MAX_WORD) {
            words_.insert("\"" + j.get<std::string>() + "\"");
        }
    }
    // A word as libFuzzer's dictionary lines write it: in quotes, with \\, \" and \xNN escapes.
    static std::string quoted(const std::string& w) {
        std::string out = "\"";
        // Unsigned, so that the first byte of う prints as E3; a signed char would be widened to
        // FFFFFFE3 and cut off by the small buffer below.
        for (unsigned char c : w) {
            if (c == '\\' || c == '"') {
                out += '\\';
                out += char(c);
            } else if (c < 0x20 || c >= 0x7F) {
                // Room for the backslash, the x, two digits and the closing zero.
                char hex[5];
                std::snprintf(hex, sizeof hex, "\\x%02X", c);
                out += hex;
            } else {
                out += char(c);
            }
        }
        return out + "\"";
    }

    fs::path root_;
    std::string target_;
    fs::path folder_;
    int count_ = 0;
    // A set, since the same keys turn up in many seeds; its sorted order also makes the dictionary
    // independent of the order in which the words were met.
    std::set<std::string> words_;
};

// Used by catalogue() for its catalogue and rule texts and by locale() for the LOCALE entry, so
// that entry has to stay when the description is changed.
const char* const ASSET_DESCRIPTION = R"(rule assets-tablet.json: SH-01 SO-02
rule assets-phone.json: SH-01
catalogue assets-tablet.json
family BOOT: LOCALE SE_TOUCH BGM_TITLE
family GAME: STAGE_TREE JSON_CONFIG USAGI
XML LOCALE rev=3 text: <locale><terms><string name="ITEM_ICE">ice</string></terms></locale>
SE SE_TOUCH rev=1 seconds=0.05
BGM BGM_TITLE rev=2 seconds=0.05 opt.marker=0.01 opt.span=0.02
JSON STAGE_TREE rev=7 text: {"tree": {}, "area": {}}
JSON JSON_CONFIG local=local:/config.json noremote
PNG_SPRITE_SHEET ATLAS_TITLE pictures=logo:8x4@2;1,button:4x4
MODEL3D USAGI rev=4 opt.scale=1.5 remote=profs:/https://example.org/u.png
)";

// A text nested `depth` deep around `inner`: the seed of every reader that must refuse it before
// a copy or a rewrite recurses through it.
std::string nestedJson(std::size_t depth, const std::string& inner = "1") {
    // A depth of 3 gives [[[1]]]. The brackets balance, so such a text is well-formed and can be
    // refused only for its depth.
    return std::string(depth, '[') + inner + std::string(depth, ']');
}

// Each of the modes 0 to 5 gets output of the matching encoder, so that mutations start from input
// the decoder accepts. Modes 2 and 3 hold the same sample, deflated with the default format and as
// a raw stream.
void codecs(const fs::path& root) {
    Corpus c(root, "codecs");
    // The last three bytes are two control characters and 0xFF, which is never valid in UTF-8, so
    // the sample cannot pass as plain text.
    const Bytes sample = platform::toBytes("the rabbit jumps from step to step \x01\x02\xff");
    c.add(0, platform::Base64::encode(sample));
    // A single byte encoded, which needs the longest padding base64 has.
    c.add(0, std::string_view("QQ=="));
    c.add(1, platform::Hex::encode(sample));
    // Upper and lower case digits in one text.
    c.add(1, std::string_view("DEADbeef"));
    c.add(2, platform::Zlib::deflate(sample));
    c.add(3, platform::Zlib::deflate(sample, platform::Zlib::Format::Raw));
    c.add(4, rabbit::compress("1001,1002,1003,1004"));
    c.add(5, rabbit::compressZLIB(sample));
}

void friendlist(const fs::path& root) {
    Corpus c(root, "friendlist");
    // The rows differ in what they lack: the first is full, the second has a null name, and the
    // third has no name at all and a null picture address.
    const json rows = json::array({
        {{"user_id", "1001"}, {"name", "うさぎ"}, {"screen_name", "usagi"}, {"profile_image_url", "https://img.test/u.png"}},
        {{"user_id", "1002"}, {"name", nullptr}, {"profile_image_url", "na"}},
        {{"user_id", "tw-77"}, {"profile_image_url", nullptr}},
    });
    c.add(0, rabbit::compress(rows.dump()));
    c.add(0, rabbit::compress("[]"));
    // The same rows as in mode 0 but not compressed, so that mutations change the JSON itself and
    // are not lost on the packing around it.
    c.add(1, rows.dump());
    // Valid JSON with an object where the name should be text.
    c.add(1, std::string_view(R"([{"user_id":"1","name":{"a":1}}])"));
    // A proper row below 40 arrays, far shallower than the 20000 levels used for other targets.
    c.add(1, nestedJson(40, "{\"user_id\":\"1\"}"));
}

void catalogue(const fs::path& root) {
    Corpus c(root, "catalogue");
    const auto set = testsupport::AssetGenerator::build(ASSET_DESCRIPTION);
    // Each text is written twice, plain in mode 1 and enciphered in mode 0, so that both the
    // parser and the deciphering before it have a valid start.
    for (const std::string& text : {set.catalogueText(), set.ruleFile().dump()}) {
        c.add(1, text);
        c.add(0, rabbit::encryptAsset(platform::toBytes(text)));
    }
}

void stagetree(const fs::path& root) {
    Corpus c(root, "stagetree");
    // The second AREA1 line begins again at g1, which the first one already named, and AREA2 takes
    // up s2 in the same way, so the tree is more than a single chain.
    json small = testsupport::StageTreeGenerator::build(
        "AREA1: s1 > g1:gift(ITEM_ICE*2) > l1:lock(5) > s2\n"
        "AREA1: g1 > e1:event@night > s3:game(45,3,ex)\n"
        "AREA2 after AREA1: ^s2 > p2:prev > s4");
    // The progress names nodes by id, so s1 and l1 must exist in the description above.
    small["progress"] = {{{"node_id", "s1"}, {"node_kind", "GAME"}, {"clear_time", 30}, {"num_miss", 0}},
                         {{"node_id", "l1"}, {"node_kind", "LOCK"}, {"unlock", 1}}};
    c.addWhole(small.dump());
    // The generator is given the numbers 1 to 4 and not a drawn value, so that a rerun asks for
    // the same trees.
    for (std::uint32_t seed = 1; seed <= 4; ++seed)
        c.addWhole(testsupport::StageTreeGenerator::build(testsupport::StageTreeGenerator::randomDescription(seed, 3, 5)).dump());
}

void level(const fs::path& root) {
    Corpus c(root, "level");
    using testsupport::LevelMapBuilder;
    json shared = LevelMapBuilder("begin@0,1000; normal@0,700 radius=60 motion=circle moveRadius=30; goal@0,-200").build();
    // The common config and metadata travel inside the level's own document, under keys of their
    // own, because the target takes one input and has no mode byte to tell several kinds apart.
    shared["JSON_CONFIG"] = LevelMapBuilder::commonConfig({LevelMapBuilder::config("normal", 0, {{"height", 12}})},
                                                          {LevelMapBuilder::alternativeRecord("dirt", 0, "ice")});
    shared["JSON_METADATA"] = LevelMapBuilder::commonMetadata({{"darkness", 0}});
    c.addWhole(shared.dump());
    for (std::uint32_t seed = 1; seed <= 6; ++seed) c.addWhole(LevelMapBuilder::randomLevel(seed, 10).dump());
    // The deep part hangs below a member, so a reader that looks only at the kind of the outermost
    // value does not notice it.
    c.addWhole("{\"steps\": " + nestedJson(20000) + "}");
}

void locale(const fs::path& root) {
    // In this raw string \n stays a backslash and an n, while the line breaks inside the messages
    // are real ones. The dollar signs stand before a digit, a name, a space and the end of the
    // text, to cover what may follow one.
    Corpus c(root, "locale");
    // The layout the asset server delivers: indented, messages over lines, placeholders.
    c.addWhole(R"(<?xml version="1.0" encoding="utf-8"?>
<locale>
  <terms>
    <string name="ITEM_ICE">かき氷</string>
  </terms>
  <messages>
    <string name="greeting">
        Hello
        world \n!
    </string>
    <string name="of">$0 of $1</string>
    <string name="ice">$ITEM_ICE left, $10 $ 5$</string>
    <string name="connect_failure">通信に失敗しました\n(エラーコード:$0)</string>
  </messages>
</locale>)");
    // The generator's locale file, deciphered.
    Bytes generated = testsupport::AssetGenerator::build(ASSET_DESCRIPTION).entry("LOCALE").content;
    c.addWhole(platform::toString(rabbit::decryptAsset(generated)));
}

void atlas(const fs::path& root) {
    Corpus c(root, "atlas");
    using Picture = testsupport::AssetGenerator::Picture;
    // The button begins at x = 8, where the 8 pixels of the logo end, so the two pictures share
    // the sheet without overlapping.
    c.add(3, testsupport::AssetGenerator::atlasXml("title.png", {Picture{"logo", 0, 0, 8, 4, 2, 1, true}, Picture{"button", 8, 0, 4, 4}}));
    // Sets the optional attributes all at once: a 30 by 40 picture inside a 32 by 44 frame,
    // turned, with a pivot of its own.
    c.add(15, std::string_view(R"(<TextureAtlas imagePath="a.png"><SubTexture name="f0001" x="1" y="2" width="30" height="40" frameX="-1" frameY="-2" frameWidth="32" frameHeight="44" rotated="true" pivotX="16" pivotY="20"/></TextureAtlas>)"));
}

// Writes each kind of saved record in its container and again as bare inner bytes, then a deeply
// nested one and the encrypted store's file. The mode byte carries both choices: 0 to 3 for the
// container, and 8 more than that for the inner bytes.
void records(const fs::path& root) {
    Corpus c(root, "records");
    rabbit::DeviceStorage device;
    device.assetRevisions = std::map<std::string, std::int32_t>{{"LOCALE", 3}, {"STAGE_TREE", 7}};
    device.tutorialShown = std::set<std::string>{"TUTORIAL_1"};
    device.transaction_name = "https://example.org/api/takeover/start";
    rabbit::EncryptedStorage identity;
    identity.userID = "1234";
    identity.uuid = "0f0e0d0c-0b0a-4908-8706-050403020100";
    rabbit::GameProgressSaveData play;
    play.nodeId = "s1";
    play.playId = "abc";
    play.state = rabbit::GameProgressSaveData::STATE_START;
    play.spentItems = std::map<std::string, std::int32_t>{{"ITEM_ICE", 1}};
    const json jsons[] = {rabbit::DeviceStorageWriter::toJSON(device), rabbit::GameProgressSaveDataWriter::toJSON(play),
                          rabbit::EncryptedStorageWriter::toJSON(identity)};
    for (std::uint8_t mode = 0; mode < 4; ++mode) {
        // Modes 0 and 1 both take the device record, mode 2 the suspended play and mode 3 the
        // identity.
        const json& record = jsons[mode == 0 ? 0 : mode - 1];
        c.add(mode, rabbit::RecordContainer::write(record));
        // The inner bytes: the version, then the JSON text.
        const std::string text = record.dump();
        // The version is four bytes with the highest first, so this is version 1.
        Bytes inner{0, 0, 0, 1};
        inner.insert(inner.end(), text.begin(), text.end());
        c.add(std::uint8_t(8 + mode), inner);
    }
    // A suspended play nested without end: read, it would crash every later start.
    const std::string deep = nestedJson(20000);
    Bytes deepInner{0, 0, 0, 1};
    deepInner.insert(deepInner.end(), deep.begin(), deep.end());
    // Mode 10 is the inner form of mode 2, the suspended play. The text is put together as a
    // string, so this program never builds or walks a value that deep.
    c.add(std::uint8_t(8 + 2), deepInner);
    // The encrypted store's file as the game writes it.
    const fs::path storage = fs::temp_directory_path() / ("rabbit-seeds-" + std::to_string(::getpid()));
    // The store's writer finds its folder through this setting, so it has to be set before the
    // write. The process id in the name keeps two runs at the same time apart.
    platform::Settings::set("STORAGE_DIR", storage.string());
    rabbit::EncryptedStorageWriter::write(identity);
    // Read back before the folder is removed on the next line.
    c.add(4, platform::Files::read(storage / platform::EncryptedLocalStore::kFileName));
    fs::remove_all(storage);
}

void answers(const fs::path& root) {
    Corpus c(root, "answers");
    testsupport::GameServer server;
    testsupport::PlayerServer::Player player;
    // The load answer below is made from this player, so the progress must be filled in first.
    player.progress = {{{"node_id", "s1"}, {"node_kind", "GAME"}, {"clear_time", 30}, {"num_miss", 0},
                        {"achievement_clear", 1}},
                       {{"node_id", "g1"}, {"node_kind", "GIFT"}, {"gift", 1}}};
    rabbitserver::PlayerRules::Request request;
    request.isSigned = true;
    request.json = json::object();
    request.userID = "1234";
    // This answer comes from the server rules themselves, so its shape follows them. The two below
    // are written by hand: a refusal with a result code other than 0, and a success that carries
    // only the extra part.
    const json load = testsupport::PlayerServer::rulesFor(player).answer("api/player/load", request, player, player.serverTime);
    const json answers[] = {load,
                            {{"result_code", 20}, {"result_message", "who are you"}},
                            {{"result_code", 0}, {"etc", {{"stamina_shop", {{"recovery_time", 300}, {"price", 10}}}}}}};
    for (const json& answer : answers) {
        // The address, the uuid and the user id are all handed to the signing, so a target that
        // checks the signature has to use the same three.
        const std::string signedText =
            server.signAnswer(answer, rabbit::URLDefines::STAGE_FINISH(), std::string("fuzz-uuid"), std::string("1234"));
        // Mode 0 is the signed text enciphered, while modes 1 and 2 get it in the clear.
        c.add(0, server.encrypt(signedText));
        c.add(1, signedText);
        c.add(2, signedText);
    }
}

// Signed calls' J for the endpoints of the player rules (mode 2 * endpoint + 1), and one body as
// received (mode 0).
void requests(const fs::path& root) {
    Corpus c(root, "requests");
    // Built only to ask for the list of endpoints, whose order decides the mode bytes.
    const rabbitserver::PlayerRules rules(rabbitserver::PlayerRules::Economy{}, nullptr);
    const std::vector<std::string> paths = rules.endpoints();
    const json envelope = {{"api", rabbit::AppInfo::API_NAME}, {"resource", rabbit::AppInfo::RESOURCE_VERSION},
                           {"version", rabbit::AppInfo::VERSION()}, {"user_id", "1234"}, {"system", "s"}, {"tree_rev", 3}};
    const json play = {{"node_id", "s1"}, {"play_id", "p1"}};
    const std::vector<std::pair<std::string, json>> calls = {
        {"api/stage/start", {{"player", {{"node_id", "s1"}, {"play_id", "p2"}}}}},
        {"api/stage/abort", {{"player", play}, {"spend_items", {{"ITEM_ICE", 1}}}, {"log", json::array({{{"x", 1}, {"y", 2}, {"action", 0}}})}}},
        {"api/stage/play_continue", {{"player", {{"node_id", "s1"}, {"play_id", "p1"}, {"use_vmoney", 60}, {"after_vmoney", 70}}}}},
        {"api/shop_item/buy", {{"player", {{"commodity_id", "all_1"}, {"use_vmoney", 20}, {"after_vmoney", 110}}}}},
        {"api/friends/register", {{"profile", {{"name", "a"}, {"twitter_id", nullptr}}}, {"data", rabbit::compress("12,34")}}},
        {"api/payment_android/finish", {{"payment", {{"product_key", "ruby_10"}, {"payment_key", "k"}, {"original_reciept", "r"}}}}},
    };
    for (const auto& [path, members] : calls) {
        const auto at = std::find(paths.begin(), paths.end(), path);
        // A call whose path the rules do not list is left out without a message, so a renamed
        // endpoint loses its seed.
        if (at == paths.end()) continue;
        json j = envelope;
        // Works on a copy, so the members of one call do not leak into the next; a member with the
        // same key replaces the envelope's.
        j.update(members);
        // The endpoint at index 3 gets mode 7. These modes are all odd, so they never meet the 0
        // of the raw body, and one byte is enough up to index 127. When the order of the endpoints
        // changes, the corpus must be written anew.
        c.add(static_cast<std::uint8_t>(2 * (at - paths.begin()) + 1), j.dump());
    }
    // A form body, in which %3D stands for the equals sign, so the value ends in base64 padding.
    c.add(0, "t=bm90IGEgbWVzc2FnZQ%3D%3D");
}

// Mode 0 takes a whole archive and mode 1 only the file inside it, the form that FixtureZip puts
// back into a zip. In that mode mutations are not spent on the archive's structure and checksums.
void model(const fs::path& root) {
    Corpus c(root, "model");
    const Bytes zip = testsupport::twoBoneModelZip();
    c.add(0, zip);
    c.add(1, platform::ZipArchive::open(zip, "seed").read("model.glb"));
    // A second, generated archive, so that the target does not start from the two-bone model
    // alone.
    const Bytes rabbit = tools::ModelZipBuilder::buildZip(testsupport::rabbitSizedModelSource(1));
    c.add(0, rabbit);
}

// Split as for the models: the archive in mode 0, the bare timeline in mode 1.
void timeline(const fs::path& root) {
    Corpus c(root, "timeline");
    const Bytes zip = testsupport::rabbitTimelineZip();
    c.add(0, zip);
    c.add(1, platform::ZipArchive::open(zip, "seed").read("timeline.json"));
}

void design(const fs::path& root) {
    Corpus c(root, "design");
    // One element of each kind, with the image both plain and sliced. The button0 and the sprite
    // refer to the components FACE and INNER, so both must be defined in the same document, as is
    // done below.
    const std::string parts =
        R"(<image textureName="PANEL" instanceName="panel" x="0" y="0" scaleX="1" scaleY="1"/>)"
        R"(<image textureName="PANEL" instanceName="slice" x="0" y="0" scaleX="2" scaleY="1"><sliceRect left="4" top="4" right="30" bottom="16"/></image>)"
        R"(<button1 textureName="ICON" instanceName="ok" x="4" y="4" scaleX="1" scaleY="1"/>)"
        R"(<button0 componentPath="COMPONENTS/FACE" instanceName="face" x="8" y="8" scaleX="1" scaleY="1"/>)"
        R"(<guide instanceName="mark" x="3" y="4"/><area instanceName="box" x="0" y="0" width="20" height="10"/>)"
        R"(<text instanceName="label" x="1" y="2" width="50" height="20" color="FF8800" fontSize="14"/>)"
        R"(<sprite componentPath="COMPONENTS/INNER" instanceName="inner" x="5" y="5" scaleX="1" scaleY="1"/>)";
    const std::string face = R"(<component name="COMPONENTS/FACE"><image textureName="ICON" instanceName="i" x="0" y="0" scaleX="1" scaleY="1"/></component>)";
    const std::string inner = R"(<component name="COMPONENTS/INNER"><guide instanceName="g" x="1" y="1"/></component>)";
    c.addWhole("<design><component name=\"COMPONENTS/A\">" + parts + "</component>" + face + inner + "</design>");
    // A component inside itself, and a cycle of two.
    c.addWhole(R"(<d><component name="A"><sprite componentPath="A" instanceName="s" x="0" y="0" scaleX="1" scaleY="1"/></component></d>)");
    // Neither component names itself here, so a guard that compares a component only with its
    // direct child would miss the loop.
    c.addWhole(R"(<d><component name="A"><sprite componentPath="B" instanceName="s" x="0" y="0" scaleX="1" scaleY="1"/></component>)"
               R"(<component name="B"><sprite componentPath="A" instanceName="s" x="0" y="0" scaleX="1" scaleY="1"/></component></d>)");
}

// Mode 0 holds JSON of several shapes, a tutorial table, a family and a level map, and mode 1 the
// XML that ties areas and times of day to families.
void stagescreen(const fs::path& root) {
    Corpus c(root, "stagescreen");
    c.add(0, R"({"TUTORIAL_FIRST_JUMP": {"family": "TUTORIAL_FIRST_JUMP", "contents": [{"title": "ジャンプ 1", "image": "TUTORIAL_JUMP_1"}]}})");
    c.add(0, R"({"family": "GAME_STAGE_SAMPLE"})");
    c.add(0, testsupport::LevelMapBuilder("begin@0,1000; normal@0,700; goal@0,-200").build().dump());
    // Balanced and well-formed, so a reader has to measure the depth before it parses.
    c.add(0, nestedJson(20000));
    c.add(1, R"(<relation><node areaId="AREA1" timeZone="MORNING"><family name="GAME_STAGE_SAMPLE"/></node>)"
             R"(<node areaId="AREA2" timeZone="NIGHT"><family name="GAME_STAGE_NIGHT"/></node></relation>)");
}

void settings(const fs::path& root) {
    Corpus c(root, "settings");
    // Has a string, a number, a null and a boolean, so that each kind of plain value is met once.
    c.addWhole(R"({"ASSET_KEY": "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff", "LOG_LEVEL": "debug", "A": 12, "SERVER_URL": null, "FRAME_RATE": true})");
    // Correct by JSON's grammar, yet far beyond the largest double, which is about 1.8e308.
    c.addWhole(R"({"A": 1e9999})");
    c.addWhole("{\"A\": " + nestedJson(20000) + "}");
    // Valid JSON whose outermost value is an array, so there are no keys to take settings from.
    c.addWhole("[1, 2]");
}

void inputscript(const fs::path& root) {
    Corpus c(root, "inputscript");
    // Uses frames counted from the start as well as frames counted from a scene, such as
    // TitleScene+30, along with a comment line and a full touch from down to up.
    c.addWhole("# skip the logo\n30 tap 180 320\nTitleScene+30 down 10 20 1\nTitleScene+31 move 12 22 1\nTitleScene+32 up 12 22 1\n"
               "40 back\n41 focus-lost\n42 focus-back\n43 shot title.png\nSplashScene+60 quit\n");
    // Points far outside and below zero, and a frame number of about 1e20, which does not fit in
    // 64 bits.
    c.addWhole("0 tap 9999 9999\n1 tap -1 5\n99999999999999999999 back\n");
}

void content(const fs::path& root) {
    Corpus c(root, "content");
    // Mode 0 gets a whole description with a texture, sounds, a document and a sheet; modes 1 and
    // 2 below get only the lines of a sound or of a picture.
    c.add(0, "family BOOT: P S M DOC\nPNG_TEXTURE P size=16x16\n  rect 0 0 16 16 fill=#ff8800 line=2 stroke=#000000\n  star 8 8 6 points=5\n"
             "SE S tempo=140\n  track bell gain=0.4: C5/0.5 E5+G5/0.5 -/1\n  sweep sine 200 400 0.2\n"
             "BGM M loop\n  track pad: C4/4\nJSON DOC text: {\"a\": [1, 2]}\nPNG_SPRITE_SHEET SH\n  picture MARK0000 8x8 pivot=center\n    circle 4 4 3\n");
    c.add(1, "track pluck pan=-0.5 decay=3: A4/0.25 C#5/0.25 -/0.5\nsweep kick 120 40 0.3");
    // A note with a length just above zero, which tends to round down to no samples at all.
    c.add(1, "track sine: C4/1e-9");
    // The star's 1e12 points are more than a 32-bit count can hold, and a drawer that made them
    // all would run out of time or memory.
    c.add(2, "rect 0 0 64 64 fill=#000000..#ffffff@h\ncircle 32 32 20 stroke=#ff0000 line=3\ntext 4 40 \"うさぎ\" size=12 fill=#ffffff\nstar 32 32 30 points=1e12");
}

}  // namespace

// The writers share no results, so their order is free; each one finishes its dictionary as it
// returns. Nothing is caught here, so an exception ends the program and a corpus cut short is not
// reported as 0.
int main(int argc, char** argv) {
    // There is no default folder, because every corpus deletes the target's folder under the given
    // one.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const fs::path root = argv[1];
    // The fixtures' generators use the game's front ends, which keep their state in a run.
    rabbit::ApplicationContext run;
    codecs(root);
    friendlist(root);
    catalogue(root);
    stagetree(root);
    level(root);
    locale(root);
    atlas(root);
    records(root);
    answers(root);
    requests(root);
    model(root);
    timeline(root);
    design(root);
    stagescreen(root);
    settings(root);
    inputscript(root);
    content(root);
    return 0;
}
