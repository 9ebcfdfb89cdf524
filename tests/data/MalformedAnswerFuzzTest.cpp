// Malformed server answers: the answer sync and the progress reader either apply them or fail
// with a platform::Error; nothing crashes (the sanitizers watch), and a failed progress list
// leaves every record as it was.
#include <gtest/gtest.h>

#include <random>

#include "data/EventNodeRecordData.h"
#include "data/GameNodeRecordData.h"
#include "data/GiftNodeRecordData.h"
#include "data/LockNodeRecordData.h"
#include "data/UserData.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/EventLoop.h"
#include "stage/StageTree.h"
#include "support/stagetree/StageTreeGenerator.h"

using namespace rabbit;
using Json = nlohmann::json;

namespace {

// Rounds per test. There have to be enough for both outcomes to occur, since the tests require
// some input to be applied and some to fail.
constexpr int ANSWERS = 400;
// The first five ids are in the tree built by SetUp; ghost and the empty id are not.
// progressEntry() picks with the fixed bounds 7 and 11, so a change to the length of either list
// must be repeated there.
const char* const NODE_IDS[] = {"s1", "g1", "l1", "e1", "n1", "ghost", ""};
const char* const KINDS[] = {"GAME", "game", "GIFT", "Lock", "EVENT", "NONE", "PREV", "SOON", "ROOT", "stage", ""};

class Fuzzer {
public:
    explicit Fuzzer(std::uint32_t seed) : rng_(seed) {}

    // n must be above 0. The modulus is taken unsigned so the result lies in 0 to n - 1. The
    // engine's sequence is set by the C++ standard, so a seed gives the same picks with any
    // library.
    int pick(int n) { return int(rng_() % std::uint32_t(n)); }

    // Any JSON value, leaning toward the odd ones.
    Json value(int depth = 0) {
        // From depth 2 on, only cases 0 to 8 can come up. They hold no nested values, which ends
        // the recursion.
        switch (pick(depth > 1 ? 9 : 11)) {
        case 0: return Json();
        case 1: return pick(2) == 0;
        case 2: return static_cast<std::int32_t>(rng_());
        // Includes values just outside 32-bit integers, such as 2147483648, one above the signed
        // maximum, where a careless cast would be undefined.
        case 3: return std::vector<double>{0, -0.0, 0.5, -1.5, 1e308, -1e308, 2147483648.0, 4294967296.5}[std::size_t(pick(8))];
        // Texts that tempt a number parser: blanks around digits, hex, a value too large for a
        // double, and words.
        case 4: return std::vector<std::string>{"", "12", " 7 ", "-3.9", "1e400", "abc", "0x1F", "NaN", "∞"}[std::size_t(pick(9))];
        // The three largest unsigned 64-bit values, which do not fit a signed integer.
        case 5: return std::uint64_t(18446744073709551615ULL) - std::uint64_t(pick(3));
        // Starts one above the smallest signed 64-bit value and goes up from there.
        case 6: return std::int64_t(-9223372036854775807LL) + pick(3);
        case 7: return pick(2) ? 1 : 0;
        case 8: return Json::array();
        case 9: {
            Json a = Json::array();
            for (int i = pick(4); i > 0; --i) a.push_back(value(depth + 1));
            return a;
        }
        default: {
            Json o = Json::object();
            // Keys come from 0 to 4 and may repeat, so the object can end up with fewer members
            // than rounds.
            for (int i = pick(4); i > 0; --i) o[std::to_string(pick(5))] = value(depth + 1);
            return o;
        }
        }
    }

    Json progressEntry() {
        // One entry in twelve is an arbitrary value and often no object at all.
        if (pick(12) == 0) return value(2);
        Json e = Json::object();
        // The key is missing one time in ten, and when present it holds an odd value one time in
        // eight. The kind is drawn separately, so it often contradicts the node's kind in the
        // tree.
        if (pick(10)) e["node_id"] = pick(8) ? Json(NODE_IDS[pick(7)]) : value(2);
        if (pick(10)) e["node_kind"] = pick(8) ? Json(KINDS[pick(11)]) : value(2);
        // Added without regard to the kind, so an entry may lack its own fields and carry those of
        // another.
        for (const char* key : {"clear_time", "num_miss", "achievement_clear", "achievement_no_miss",
                                "achievement_target_time", "gift", "unlock", "event"})
            if (pick(2)) e[key] = value(1);
        return e;
    }

    Json progressList() {
        if (pick(10) == 0) return value(1);
        Json list = Json::array();
        for (int i = pick(6); i > 0; --i) list.push_back(progressEntry());
        return list;
    }

    Json answer() {
        Json a = Json::object();
        for (const char* key : {"result_code", "server_time", "current_stamina", "max_stamina", "stamina_heal_time",
                                "vmoney", "fvmoney", "num_stars", "mail_unread", "etc", "result_message"})
            if (pick(2)) a[key] = value();
        if (pick(2)) {
            Json items = pick(4) ? Json::object() : value();
            // value() may return a non-object, and indexing an array or a number by key would
            // throw inside the fuzzer itself.
            if (items.is_object())
                for (const char* k : {"ITEM_KASHIWA", "ITEM_ICE", "ITEM_KINAKO", "ITEM_ISOBE", "ITEM_TSUKIMI"})
                    if (pick(2)) items[k] = value(1);
            a["num_items"] = items;
        }
        if (pick(2)) {
            Json profile = pick(4) ? Json::object() : value();
            if (profile.is_object())
                for (const char* k : {"name", "twitter_id", "screen_name", "profile_image_url"})
                    if (pick(2)) profile[k] = value(1);
            a["profile"] = profile;
        }
        // Overwrites any random etc from the loop above, so the sync meets both the proper nesting
        // and arbitrary values in its place.
        if (pick(2)) a["etc"] = {{"stamina_shop", {{"recovery_time", value(1)}, {"price", value(1)}}}};
        if (pick(2)) a["progress"] = progressList();
        return a;
    }

private:
    std::mt19937 rng_;
};

// A comparable picture of every record the fuzzed lists may touch.
std::string snapshot(const PlayerProgressData& data) {
    std::string out;
    for (const char* id : NODE_IDS) {
        out += id;
        // Absent records get a mark of their own, so a record created by a failed list changes the
        // picture too.
        if (!data.recordExists(id)) {
            out += ":-;";
            continue;
        }
        auto r = data.getRecord(id);
        // The record's type picks the letter and the fields, so a record replaced by one of
        // another type is noticed as well.
        if (auto g = std::dynamic_pointer_cast<const GameNodeRecordData>(r))
            out += ":G" + std::to_string(g->clear) + std::to_string(g->time) + std::to_string(g->miss) +
                   std::to_string(g->noMiss) + std::to_string(g->targetTime);
        else if (auto f = std::dynamic_pointer_cast<const GiftNodeRecordData>(r))
            out += ":F" + std::to_string(f->receive);
        else if (auto l = std::dynamic_pointer_cast<const LockNodeRecordData>(r))
            out += ":L" + std::to_string(l->unlock);
        else if (auto e = std::dynamic_pointer_cast<const EventNodeRecordData>(r))
            out += ":E" + std::to_string(e->event);
        out += ";";
    }
    return out;
}

class MalformedAnswers : public ::testing::Test {
protected:
    void SetUp() override {
        loop.setFrameRate(0);  // only the clock matters here
        // The ids and kinds here have to match NODE_IDS, otherwise the fuzzed entries would rarely
        // hit a real node.
        StageTree::init(
            testsupport::StageTreeGenerator::build("AREA1: s1 > g1:gift > l1:lock > e1:event > n1:none"));
    }
    platform::EventLoop loop{platform::EventLoop::ClockMode::Manual};
};

}  // namespace

TEST_F(MalformedAnswers, SyncAppliesOrFailsCleanly) {
    Fuzzer fuzz(20240611);
    // One user lives through the whole loop, so odd state left by one answer is still there when
    // the next arrives.
    UserData user;
    int failures = 0;
    for (int i = 0; i < ANSWERS; ++i) {
        Json answer = fuzz.answer();
        try {
            const Json& back = user.syncRemoteProperties(answer);
            // Compares addresses: on success the sync must return the very object it was given,
            // not a copy.
            EXPECT_EQ(&back, &answer);
        } catch (const platform::Error& e) {
            ++failures;
            EXPECT_FALSE(e.message().empty());
            // A failure is allowed only when a progress list is present; odd values in the other
            // fields have to be tolerated.
            EXPECT_TRUE(answer.contains("progress")) << "only the progress list may fail: " << answer.dump();
        }
        // Everything computed from the state stays defined, whatever came in.
        loop.advance(fuzz.pick(100000));
        // The results do not matter here. The calls are made so that an overflow or a bad
        // conversion from a strange stored value is caught.
        user.updateStamina();
        (void)user.staminaHealTime();
        (void)user.syncedUnixtime();
        (void)user.totalToken();
        if (answer.contains("num_items")) {
            // The five items stay listed whatever shape num_items had, even null or a plain
            // number.
            EXPECT_EQ(user.items().size(), 5u);
        }
    }
    EXPECT_GT(failures, 0) << "the fuzzer should produce some unreadable lists";
    EXPECT_LT(failures, ANSWERS);
}

TEST_F(MalformedAnswers, ProgressListsAreAllOrNothing) {
    Fuzzer fuzz(7);
    PlayerProgressData data;
    int applied = 0;
    for (int i = 0; i < ANSWERS; ++i) {
        Json list = fuzz.progressList();
        // Taken anew in each round, because lists applied earlier have already changed the
        // records.
        std::string before = snapshot(data);
        try {
            data.readProgressList(list);
            ++applied;
        } catch (const platform::Error&) {
            // Good entries ahead of the bad one must not stick either: if the first entry is fine
            // and the second fails, the records have to look as they did before the call.
            EXPECT_EQ(snapshot(data), before) << list.dump();
        }
    }
    EXPECT_GT(applied, 0);
    // Together with the check above, this ensures that both branches of the loop really ran.
    EXPECT_LT(applied, ANSWERS);
}
