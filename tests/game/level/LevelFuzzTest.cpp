// Mutated level files: the reader and the level either build or refuse with an error, never
// crash or hang, and a built level runs its updates.
#include <random>

#include <gtest/gtest.h>

#include "game/level/Level.h"
#include "platform/runtime/Error.h"
#include "support/level/LevelMapBuilder.h"
#include "support/level/PlayDoubles.h"

using namespace rabbit;
using namespace testsupport;
using Json = nlohmann::json;

namespace {

// Builds thousands of random levels, damages each in one to four places and feeds it to a real
// level with a fake game body. The round number seeds both the level generator and the mutator, so
// a failing round can be repeated alone. A level that is accepted gets a few updates and scrolls
// before it is disposed of, which exercises values that passed the reader. Only platform errors
// count as a refusal; any other exception ends the test.
constexpr int ROUNDS = 2500;

class Mutator {
public:
    explicit Mutator(std::uint32_t seed) : rng_(seed) {}

    // Arrays and objects are offered only at depths 0 and 1, so nesting ends with scalars at depth
    // 2 and the recursion always stops.
    Json anyValue(int depth = 0) {
        switch (pick(depth > 1 ? 7 : 9)) {
            case 0: return nullptr;
            case 1: return pick(2) == 1;
            // The generator yields 0 to 4294967295, so the result spans the signed 32-bit range,
            // from -2147483648 to 2147483647.
            case 2: return static_cast<std::int64_t>(rng_()) - 0x80000000LL;
            case 3: return std::uniform_real_distribution<double>(-1e6, 1e6)(rng_);
            case 4: return extremes[pick(std::size(extremes))];
            case 5: return texts[pick(std::size(texts))];
            case 6: return 0;
            case 7: {
                Json a = Json::array();
                for (std::size_t i = 0, n = pick(4); i < n; ++i) a.push_back(anyValue(depth + 1));
                return a;
            }
            default: {
                Json o = Json::object();
                // A key drawn twice overwrites its first value, so the object may end up with
                // fewer than n members.
                for (std::size_t i = 0, n = pick(3); i < n; ++i) o[keys[pick(std::size(keys))]] = anyValue(depth + 1);
                return o;
            }
        }
    }

    // Changes one place of the level: a value, a key, a record, or a whole member.
    void mutate(Json& level) {
        Json& map = level["map"];
        // An earlier mutation may have replaced the map or erased its last record. Picking a
        // record would then be impossible, so a top-level member is replaced, which can also bring
        // the map back.
        if (!map.is_array() || map.empty()) {
            level[members[pick(std::size(members))]] = anyValue();
            return;
        }
        switch (pick(8)) {
            case 0:
            case 1:
            case 2: {
                // Three of the eight choices land here, since changing a single field gets deepest
                // into the reader. A record already replaced by a non-object is left alone.
                Json& record = map[pick(map.size())];
                if (record.is_object()) record[keys[pick(std::size(keys))]] = anyValue();
                break;
            }
            case 3: map.erase(pick(map.size())); break;
            case 4: map[pick(map.size())] = anyValue(); break;
            case 5: level[members[pick(std::size(members))]] = anyValue(); break;
            // The record is copied before the push, because growing the array may move the element
            // being duplicated.
            case 6: map.push_back(Json(map[pick(map.size())])); break;
            default: {
                Json alt = {{"targetType", texts[pick(std::size(texts))]}, {"alternativeType", texts[pick(std::size(texts))]}};
                if (pick(2)) alt["targetSubTypeNumber"] = anyValue();
                level["alternatives"] = Json::array({alt});
            }
        }
    }

    // The guard for zero avoids a division by zero in the remainder. The slight bias of the
    // remainder does not matter here.
    std::size_t pick(std::size_t n) { return n == 0 ? 0 : rng_() % n; }

private:
    std::mt19937 rng_;
    static constexpr const char* keys[] = {"type", "locationX", "locationY", "radius", "motion", "moveRadius",
                                           "moveSpeed", "offset", "pathRotation", "freeXArray", "freeYArray",
                                           "freeFrameOffset", "pathLoop", "viewTypeNumber", "item", "id",
                                           "uniqueId", "ghost", "height", "z", "minDegree", "maxDegree"};
    static constexpr const char* texts[] = {"normal", "begin", "goal", "common", "ice", "shark", "pole", "decoration",
                                            "freePath", "circle", "arch", "", "1e999", "-1e999", "12", "nan", "skim",
                                            "\xe7\x84\xa1", "0x10"};
    static constexpr const char* members[] = {"map", "metadata", "stepConfig", "poleConfig", "alternatives"};
    static constexpr double extremes[] = {1e308, -1e308, 5e-324, 2147483648.0, -2147483649.0, 1e18};
};

TEST(LevelFuzzTest, MutatedLevelFilesBuildOrFailCleanly) {
    ScopedLevelMedia media;
    media->json["JSON_CONFIG"] = LevelMapBuilder::commonConfig(
        {LevelMapBuilder::config("normal", 0, {{"height", 12}})}, {LevelMapBuilder::alternativeRecord("dirt", 0, "ice")});
    media->json["JSON_METADATA"] = LevelMapBuilder::commonMetadata({{"darkness", 0}});
    int built = 0, refused = 0;
    for (int round = 0; round < ROUNDS; ++round) {
        Mutator m(static_cast<std::uint32_t>(round));
        Json level = LevelMapBuilder::randomLevel(static_cast<std::uint32_t>(round), 8);
        for (std::size_t i = 0, n = 1 + m.pick(4); i < n; ++i) m.mutate(level);
        // The body is declared before the level that refers to it, so it is destroyed after it.
        FakeGameBody body;
        Level run(body);
        try {
            run.generateSequence(level, 60, nullptr, "fuzz-" + std::to_string(round));
        } catch (const platform::Error& e) {
            EXPECT_FALSE(e.message().empty());
            ++refused;
            // No explicit disposal happens on this path, so the level's destructor has to cope
            // with a sequence that was only partly built.
            continue;
        }
        ++built;
        for (int f = 0; f < 3; ++f) {
            run.update();
            // Scrolls by -700, 0 and 700 in turn, so steps are moved both ways and end where the
            // scrolling began.
            run.scroll(0, (f - 1) * 700.0);
        }
        run.dispose();
    }
    // Both outcomes occur, so the mutations reach past the first checks.
    EXPECT_GT(built, ROUNDS / 10);
    EXPECT_GT(refused, ROUNDS / 10);
}

}  // namespace
