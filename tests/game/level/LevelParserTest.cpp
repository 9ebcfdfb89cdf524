// The level file reader: ids, placement, goal, metadata, configuration order, alternatives,
// step types and the errors of bad level files.
#include <gtest/gtest.h>

#include "game/level/LevelAlternativeData.h"
#include "game/level/LevelData.h"
#include "game/level/LevelParser.h"
#include "game/level/StepData.h"
#include "game/level/behavior/IStepBehavior.h"
#include "game/level/behavior/StepBehaviorBase.h"
#include "game/level/behavior/StepBehaviorFactory.h"
#include "platform/runtime/Error.h"
#include "support/level/LevelMapBuilder.h"
#include "support/level/PlayDoubles.h"

using namespace rabbit;
using testsupport::LevelMapBuilder;
using Json = nlohmann::json;

namespace {

// Feeds level files, mostly written in the map builder's short notation, through the parser and
// compares the finished level data. Records become steps in file order, placed relative to the
// last start: x is the plain difference, y the difference divided by 1.5, counted from 900. Common
// configuration and metadata come from the media double, which tests fill before parsing because
// the parser reads it then. Alternatives may change a step's type and size while it is built.
// Errors are compared as whole messages, so their wording is part of what is tested. This constant
// is the start step's centre, about 946.67.
constexpr double START_Y = 960 - 40.0 / 3;

// A start-and-goal level with further members.
Json with(const Json& extra) {
    // The update replaces whole top-level members, so an extra member takes the place of one with
    // the same name and leaves the map as it was.
    Json level = LevelMapBuilder("begin@0,0; goal@0,-100").build();
    level.update(extra);
    return level;
}

class LevelParserTest : public ::testing::Test {
protected:
    // The time limit of 90 and the name 1-1 are fixed for all tests here; the name is what the
    // expected error messages begin with.
    std::unique_ptr<LevelData> parse(const Json& level) { return LevelParser::parseLevel(level, 90, "1-1"); }
    std::unique_ptr<LevelData> parse(const char* description) { return parse(LevelMapBuilder(description).build()); }

    // Flattens the groups into one list in building order, with the start at index 0. The pointers
    // belong to the level data, so it must outlive the list.
    static std::vector<StepData*> steps(const LevelData& d) {
        std::vector<StepData*> out;
        for (const auto& g : d.sequence())
            for (const auto& s : g.steps()) out.push_back(s.get());
        return out;
    }

    // A null result for a level without start or goal is not an error and also gives the fallback
    // text.
    std::string errorOf(const Json& level) {
        try {
            parse(level);
        } catch (const platform::Error& e) {
            return e.message();
        }
        return "(no error)";
    }

    // Each test has its own instance, so common assets set by one test do not reach the next.
    testsupport::ScopedLevelMedia media;
};

TEST_F(LevelParserTest, UniqueIdsFollowFileOrderAndSkipNonStepRecords) {
    auto d = parse("begin@0,1000; normal@0,700; common@5,5; ice@0,400; goal@0,0");
    ASSERT_TRUE(d);
    auto s = steps(*d);
    // Six kinds of place could have taken an id, but the common and goal records use none up, so
    // the ice step after the common record gets 2 and not 3.
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(s[0]->type(), "begin");
    EXPECT_EQ(s[0]->uniqueId, 0);
    EXPECT_EQ(s[1]->type(), "normal");
    EXPECT_EQ(s[1]->uniqueId, 1);
    EXPECT_EQ(s[2]->type(), "ice");
    EXPECT_EQ(s[2]->uniqueId, 2);
    EXPECT_EQ(d->sequence().size(), 3u);  // one group per step, the start's first
    EXPECT_EQ(d->targetTime, 90);
}

TEST_F(LevelParserTest, PlacesStepsFromEditorCoordinates) {
    // The start sits on the start line whatever its editor place; y differences count 1.5.
    auto d = parse("begin@40,1000; normal@140,700 radius=30; -@-60,400 radius=50 motion=vertical moveRadius=30; goal@0,0");
    ASSERT_TRUE(d);
    auto s = steps(*d);
    EXPECT_DOUBLE_EQ(s[0]->px, 0);
    EXPECT_NEAR(s[0]->py, START_Y, 1e-9);
    EXPECT_DOUBLE_EQ(s[0]->radius, 20);
    EXPECT_EQ(s[0]->motion, std::optional<std::string>("stop"));
    EXPECT_DOUBLE_EQ(s[1]->px, 100);
    // The start's y of 1000 is the origin: 700 lies 300 above it, which becomes 200, so the centre
    // is at 700. The radius plays no part in it, since the reader allows for the step's own
    // height.
    EXPECT_NEAR(s[1]->py, 900 - 300 / 1.5, 1e-9);
    EXPECT_EQ(s[2]->type(), "normal");  // a record without type
    EXPECT_DOUBLE_EQ(s[2]->px, -100);
    // Measured from the start and not from the step before: 600 / 1.5 is 400, which gives 500.
    EXPECT_NEAR(s[2]->py, 900 - 600 / 1.5, 1e-9);
}

TEST_F(LevelParserTest, GoalLiesByTheFormulaAndFurtherWithoutSteps) {
    auto with = parse("begin@0,1000; normal@0,700; goal@30,100");
    ASSERT_TRUE(with);
    // The goal has a fixed 225 added before the division: -675 / 1.5 is -450, so it lies at 450.
    EXPECT_NEAR(with->goal()->py, 900 + (100 - 1000 + 225) / 1.5, 1e-9);
    EXPECT_DOUBLE_EQ(with->goal()->px, 30);

    auto alone = parse("begin@0,1000; goal@0,100");
    ASSERT_TRUE(alone);
    EXPECT_EQ(alone->sequence().size(), 1u);
    // With the start as the only step, 80/3 is added and the goal comes to about 476.67. This is
    // the same amount by which the level data's overlap moves the cursor.
    EXPECT_NEAR(alone->goal()->py, 900 + (100 - 1000 + 225) / 1.5 + 80.0 / 3, 1e-9);
}

TEST_F(LevelParserTest, TheLastStartAndTheLastGoalCount) {
    auto d = parse("begin@0,500; goal@0,0; normal@0,700; begin@0,1000; goal@0,-300");
    ASSERT_TRUE(d);
    auto s = steps(*d);
    ASSERT_EQ(s.size(), 2u);  // neither start nor goal record became a step
    // Counted from the second start at 1000, although the step stands before it in the file. The
    // start must therefore be known before any step is placed. From the first start at 500 the
    // step would lie below the start line.
    EXPECT_NEAR(s[1]->py, 900 - 300 / 1.5, 1e-9);
    EXPECT_NEAR(d->goal()->py, 900 + (-300 - 1000 + 225) / 1.5, 1e-9);
}

// A missing start or goal gives a null pointer, not an error, so callers have to test the result
// before using it.
TEST_F(LevelParserTest, NoStartOrNoGoalGivesNothing) {
    EXPECT_EQ(parse("normal@0,0; goal@0,-100"), nullptr);
    EXPECT_EQ(parse("begin@0,0; normal@0,-100"), nullptr);
    EXPECT_EQ(parse(Json{{"map", Json::array()}}), nullptr);
}

TEST_F(LevelParserTest, MetadataIsTheLevelsKeysOverTheDefaults) {
    media->json[LevelParser::JSON_METADATA] = LevelMapBuilder::commonMetadata(
        {{"darkness", 0}, {"fallingSnow", true}, {"stageTitle", "default"}, {"backgroundHasSun", 1}});
    struct Case {
        // The flags hold for 1, the text "1" and true, while 0, "0" and also 2 count as off. Keys
        // the level leaves out keep the default, such as the snow in the first case.
        Json own;
        bool darkness, snow, sun;
    } cases[] = {
        {Json{{"darkness", "1"}}, true, true, true},
        {Json{{"darkness", 2}}, false, true, true},
        {Json{{"darkness", true}, {"fallingSnow", 0}}, true, false, true},
        {Json{{"backgroundHasSun", "0"}}, false, true, false},
    };
    for (const auto& c : cases) {
        auto d = parse(LevelMapBuilder("begin@0,0; goal@0,-100").metadata(c.own).build());
        ASSERT_TRUE(d);
        EXPECT_EQ(d->metadata.darkness, c.darkness) << c.own;
        EXPECT_EQ(d->metadata.fallingSnow, c.snow) << c.own;
        EXPECT_EQ(d->metadata.bgHasSun, c.sun) << c.own;
        EXPECT_EQ(d->metadata.title(), "default");
    }
    // Without defaults the level's own metadata stands alone.
    media->json.erase(LevelParser::JSON_METADATA);
    auto d = parse(LevelMapBuilder("begin@0,0; goal@0,-100")
                       .metadata({{"forbiddenItems", {"skim", "pestle"}}, {"assignedSpriteSheet", "S1"}})
                       .build());
    EXPECT_EQ(d->metadata.forbiddenItemList, (std::vector<std::string>{"skim", "pestle"}));
    EXPECT_EQ(d->metadata.spriteSheetId(), "S1");
    EXPECT_FALSE(d->metadata.fallingSnow);
    // A plain text is not taken as a list of one item: it gives an empty list and no error.
    auto text = parse(LevelMapBuilder("begin@0,0; goal@0,-100").metadata({{"forbiddenItems", "skim"}}).build());
    EXPECT_TRUE(text->metadata.forbiddenItemList.empty());
}

TEST_F(LevelParserTest, ConfigurationListIsCommonThenStepThenPoleConfig) {
    media->json[LevelParser::JSON_CONFIG] = LevelMapBuilder::commonConfig(
        {LevelMapBuilder::config("common1", 0, {}), LevelMapBuilder::config("common2", 3, {})});
    auto d = parse(LevelMapBuilder("begin@0,0; goal@0,-100")
                       .poleConfig(LevelMapBuilder::config("pole1", 0, {}))
                       .stepConfig(LevelMapBuilder::config("step1", 0, {}))
                       .stepConfig(Json{{"targetType", "upper"}, {"targetSubTypeNumber", 4}})
                       .build());
    ASSERT_TRUE(d);
    std::vector<std::string> order;
    for (const auto& c : d->configs) order.push_back(c.objectType());
    // The order is the same although the builder was given the pole configuration first, so it
    // comes from the parser and not from the order of writing.
    EXPECT_EQ(order, (std::vector<std::string>{"common1", "common2", "step1", "upper", "pole1"}));
    EXPECT_EQ(d->configs[1].subTypeNumber(), 3);
    // The upper-case spelling is not the configuration's key: it configures every subtype.
    EXPECT_EQ(d->configs[3].subTypeNumber(), 0);
    // The raw record is kept whole, including keys that the typed accessors do not read.
    EXPECT_EQ(d->configs[3].data()["targetSubTypeNumber"], 4);
}

// One row of the alternatives table: what the common assets and the level itself offer for a
// single step, and what that step should become. The name also becomes part of the test's name, so
// it has to be unique and made of letters and digits.
struct AltCase {
    const char* name;
    std::string records;   // the one step record after the start
    std::vector<Json> common;
    std::vector<Json> own;
    std::string type;      // type the step is built as
    int subtype;           // subtype its behaviour takes
};

class AlternativeTest : public LevelParserTest, public ::testing::WithParamInterface<AltCase> {};

TEST_P(AlternativeTest, BuildsTheAlternativeType) {
    const AltCase& c = GetParam();
    // The common alternatives have to be in the media before the parse, while the level's own
    // travel inside the level.
    media->json[LevelParser::JSON_CONFIG] = LevelMapBuilder::commonConfig(Json::array(), c.common);
    LevelMapBuilder b("begin@0,1000; " + c.records + "; goal@0,0");
    for (const auto& a : c.own) b.alternative(a);
    auto d = parse(b.build());
    ASSERT_TRUE(d);
    auto s = steps(*d);
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[1]->type(), c.type);
    // The subtype is read through the base class, so the cast also checks that the behaviour built
    // derives from it.
    auto* base = dynamic_cast<StepBehaviorBase*>(&s[1]->behavior());
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(base->getSubTypeNumber(), c.subtype);
}

using A = LevelMapBuilder;
// An exact subtype wins over the wildcard, which is any subtype number of 0 or less. A step
// without a viewTypeNumber matches only the wildcard, so an entry for subtype 1 does not touch it,
// although its behaviour reports 1. The result is not looked up again: normal becomes ice and
// stays ice even when ice has an alternative too. An alternative that gives no subtype yields 1,
// not the record's number, as when subtype 5 turns into dirt.
INSTANTIATE_TEST_SUITE_P(
    Alternatives, AlternativeTest,
    ::testing::Values(
        AltCase{"exact", "normal@0,700 viewTypeNumber=2", {}, {A::alternativeRecord("normal", 2, "ice", 3)}, "ice", 3},
        AltCase{"otherSubtypeUntouched", "normal@0,700 viewTypeNumber=1", {}, {A::alternativeRecord("normal", 2, "ice", 3)}, "normal", 1},
        AltCase{"wildcard", "normal@0,700 viewTypeNumber=5", {}, {A::alternativeRecord("normal", 0, "dirt")}, "dirt", 1},
        AltCase{"exactBeatsWildcard", "normal@0,700 viewTypeNumber=2", {},
                {A::alternativeRecord("normal", 0, "dirt"), A::alternativeRecord("normal", 2, "ice", 4)}, "ice", 4},
        AltCase{"exactWithoutTypeHides", "normal@0,700 viewTypeNumber=2", {},
                {A::alternativeRecord("normal", 0, "dirt"), A::alternativeRecord("normal", 2, "")}, "normal", 2},
        AltCase{"noSubtypeFindsWildcardOnly", "normal@0,700", {},
                {A::alternativeRecord("normal", 1, "ice"), A::alternativeRecord("normal", -3, "dirt", 2)}, "dirt", 2},
        AltCase{"noSubtypeNoAlternative", "normal@0,700", {}, {A::alternativeRecord("normal", 1, "ice")}, "normal", 1},
        AltCase{"notChained", "normal@0,700", {},
                {A::alternativeRecord("normal", 0, "ice"), A::alternativeRecord("ice", 0, "dirt")}, "ice", 1},
        AltCase{"levelBeatsCommon", "normal@0,700 viewTypeNumber=2", {A::alternativeRecord("normal", 2, "dirt")},
                {A::alternativeRecord("normal", 2, "ice")}, "ice", 1},
        AltCase{"commonAlone", "normal@0,700 viewTypeNumber=2", {A::alternativeRecord("normal", 2, "dirt")}, {}, "dirt", 1},
        AltCase{"lowerCaseSpellingIsWildcard", "normal@0,700 viewTypeNumber=7", {},
                {Json{{"targetType", "normal"}, {"targetSubtypeNumber", 2}, {"alternativeType", "ice"}}}, "ice", 1}),
    [](const ::testing::TestParamInfo<AltCase>& i) { return std::string(i.param.name); });

TEST(LevelAlternativeDataTest, LooksUpExactThenWildcard) {
    LevelAlternativeData alt;
    EXPECT_FALSE(alt.hasAlternative("normal", 2));
    // The subtype falls back to 1 when there is no entry at all, so a caller has to ask for the
    // alternative first to tell the two apart.
    EXPECT_EQ(alt.getAlternativeSubTypeNumber("normal", 2), 1);
    alt.setAlternativeType("normal", -1, std::string("ice"));
    // An entry may carry a subtype without a type. It still occupies the exact place for 3, so its
    // 5 is returned while no alternative type is reported.
    alt.setAlternativeType("normal", 3, std::nullopt, 5);
    EXPECT_EQ(alt.getAlternativeType("normal", 2), std::optional<std::string>("ice"));
    EXPECT_EQ(alt.getAlternativeSubTypeNumber("normal", 2), 1);
    EXPECT_FALSE(alt.hasAlternative("normal", 3));  // the exact entry without a type hides the wildcard
    EXPECT_EQ(alt.getAlternativeSubTypeNumber("normal", 3), 5);
    alt.setAlternativeType("normal", 0, std::string("dirt"), 4);  // replaces the wildcard
    EXPECT_EQ(alt.getAlternativeType("normal", 9), std::optional<std::string>("dirt"));
    EXPECT_EQ(alt.getAlternativeSubTypeNumber("normal", 9), 4);
    // The wildcards set with -1 and 0 share one entry, which leaves that one and the exact entry
    // for 3.
    EXPECT_EQ(alt.size(), 2u);
}

TEST_F(LevelParserTest, ReadsEveryStepTypeAndMotionName) {
    LevelMapBuilder b("begin@0,10000");
    double y = 9000;
    for (const auto& t : StepBehaviorFactory::stepTypes()) {
        if (t == "begin") continue;
        // Y falls by 100 with every record so that no two steps share a place: the types take 8900
        // down to 6900 and the motions go on from there to 6000, still short of the goal at 0.
        b.record(Json{{"type", t}, {"locationY", y -= 100}, {"radius", 40}});
    }
    const char* motions[] = {"stop", "vertical", "horizontal", "circle", "arch", "crescent", "flexLine", "flexArch", "freePath"};
    for (const char* m : motions) b.record(Json{{"type", "normal"}, {"locationY", y -= 100}, {"motion", m}, {"moveRadius", 10}});
    b.records("goal@0,0");
    auto d = parse(b.build());
    ASSERT_TRUE(d);
    auto s = steps(*d);
    // The start stands for the skipped begin type, so the count is 22 types and 9 motions, 31 in
    // all.
    ASSERT_EQ(s.size(), StepBehaviorFactory::stepTypes().size() + 9);
    // Index 0 is the start. The same counter runs on into the motions, so both loops must go
    // through their names in the order in which the records were written.
    std::size_t i = 1;
    for (const auto& t : StepBehaviorFactory::stepTypes()) {
        if (t == "begin") continue;
        EXPECT_EQ(s[i]->type(), t);
        EXPECT_EQ(s[i]->behavior().typeName(), t);
        ++i;
    }
    for (const char* m : motions) EXPECT_EQ(s[i++]->motion, std::optional<std::string>(m));
    EXPECT_EQ(StepBehaviorFactory::stepTypes().size(), 22u);
}

TEST_F(LevelParserTest, UnknownTypesAreRefusedEvenWithAnAlternative) {
    const std::string expected = "無効なtype(nromal)が指定されました";
    EXPECT_EQ(errorOf(LevelMapBuilder("begin@0,0; nromal@0,-50; goal@0,-100").build()), expected);
    // The record type fails before alternatives are looked at.
    EXPECT_EQ(errorOf(LevelMapBuilder("begin@0,0; nromal@0,-50; goal@0,-100")
                          .alternative(A::alternativeRecord("nromal", 0, "normal"))
                          .build()),
              expected);
    // An alternative type outside the table fails too.
    EXPECT_EQ(errorOf(LevelMapBuilder("begin@0,0; normal@0,-50; goal@0,-100")
                          .alternative(A::alternativeRecord("normal", 0, "goal"))
                          .build()),
              "無効なtype(goal)が指定されました");
}

// Each message gives the path to the value, the kind expected and the kind found. Array positions
// count from 0, so the step after the start is map[1], and the second entry of its freeYArray is
// named [1]. Only texts are quoted with their content; numbers, arrays and objects are named by
// kind.
TEST_F(LevelParserTest, BadLevelFilesNameTheLevelAndTheMember) {
    struct Case {
        Json level;
        std::string message;
    } cases[] = {
        {Json::array(), "level 1-1: the level: expected an object, got an array"},
        {Json::object(), "level 1-1: map: missing"},
        {Json{{"map", "begin"}}, "level 1-1: map: expected an array, got the text \"begin\""},
        {Json{{"map", {1}}}, "level 1-1: map[0]: expected an object, got a number"},
        {LevelMapBuilder("begin@0,0; normal@0,-50 radius={}; goal@0,-100").build(),
         "level 1-1: map[1]: radius: expected a number, got an object"},
        {LevelMapBuilder("begin@0,0; normal@0,-50 freeXArray=3; goal@0,-100").build(),
         "level 1-1: map[1]: freeXArray: expected an array of numbers, got a number"},
        {LevelMapBuilder("begin@0,0; normal@0,-50 freeYArray=[1,\"x\"]; goal@0,-100").build(),
         "level 1-1: map[1]: freeYArray: [1]: expected a number, got the text \"x\""},
        {LevelMapBuilder("begin@0,0; goal@0,-100 z=[1]").build(), "level 1-1: map[1]: z: expected a number, got an array"},
        {LevelMapBuilder().record(Json{{"type", "begin"}, {"locationX", "east"}}).records("goal@0,0").build(),
         "level 1-1: map[0]: locationX: expected a number, got the text \"east\""},
        {LevelMapBuilder().record(Json{{"type", 3}}).build(), "level 1-1: map[0]: type: expected a text, got a number"},
        {with(Json{{"stepConfig", Json::object()}}),
         "level 1-1: stepConfig: expected an array, got an object"},
        {with(Json{{"poleConfig", {5}}}),
         "level 1-1: poleConfig[0]: expected an object, got a number"},
        {with(Json{{"metadata", {1, 2}}}),
         "level 1-1: metadata: expected an object, got an array"},
        {with(Json{{"alternatives", {Json{{"targetType", {}}, {"alternativeType", Json::object()}}}}}),
         "level 1-1: alternatives[0].alternativeType: expected a text, got an object"},
    };
    // The level is printed with a failure, because the cases have no names of their own.
    for (const auto& c : cases) EXPECT_EQ(errorOf(c.level), c.message) << c.level;
}

TEST_F(LevelParserTest, ValuesOfAnotherScalarKindAreConverted) {
    auto d = parse(LevelMapBuilder()
                       .record(Json{{"type", "begin"}, {"locationX", "10"}, {"locationY", " 1000 "}})
                       .record(Json{{"type", "normal"}, {"locationX", true}, {"locationY", "700"}, {"radius", "45"},
                                    {"id", 3.9}, {"pathLoop", 1}, {"item", ""}})
                       .records("goal@0,0")
                       .build());
    ASSERT_TRUE(d);
    auto s = steps(*d);
    // True counts as 1 and the start's text "10" as 10, so x is 1 - 10 = -9.
    EXPECT_DOUBLE_EQ(s[1]->px, -9);
    // The start's y is read despite the spaces around it: (700 - 1000) / 1.5 is -200, counted from
    // 900.
    EXPECT_NEAR(s[1]->py, 700, 1e-9);
    EXPECT_DOUBLE_EQ(s[1]->radius, 45);
    // A fractional id is cut off, not rounded: 3.9 gives 3.
    EXPECT_EQ(s[1]->id, 3);
    EXPECT_TRUE(s[1]->pathLoop);
    EXPECT_FALSE(s[1]->item.has_value());
}

TEST_F(LevelParserTest, CommonAssetsOfTheWrongKindAreNamed) {
    media->json[LevelParser::JSON_CONFIG] = Json{{"defaultConfig", 7}};
    EXPECT_EQ(errorOf(LevelMapBuilder("begin@0,0; goal@0,-100").build()),
              "level 1-1: JSON_CONFIG.defaultConfig: expected an array, got a number");
    // The configuration is made valid again first, otherwise its error would be thrown before the
    // metadata's could be seen.
    media->json[LevelParser::JSON_CONFIG] = Json::object();
    media->json[LevelParser::JSON_METADATA] = Json{{"defaultMetadata", "dark"}};
    EXPECT_EQ(errorOf(LevelMapBuilder("begin@0,0; goal@0,-100").build()),
              "level 1-1: JSON_METADATA.defaultMetadata: expected an object, got the text \"dark\"");
}

// A behaviour that sizes its steps itself, like the pole: radius 100 whatever the record says.
class SizingBehavior : public StepBehaviorBase {
public:
    using StepBehaviorBase::StepBehaviorBase;
    std::string typeName() const override { return "pole"; }
    void onInit() override;
};

}  // namespace

// Overwrites the record's radius of 30 while the step is being built, so the group is closed with
// a diameter of 200 and not 60.
void SizingBehavior::onInit() {
    step->radius = 100;
    step->height = 10;
}

namespace {

TEST_F(LevelParserTest, AnAlternativeThatResizesKeepsTheRecordsPlace) {
    // The override is a local object held for the whole test, so the parse below builds its pole
    // through this function, which ignores the configuration.
    StepBehaviorFactory::Override pole("pole", [](StepData& s, const Json*) { return std::make_unique<SizingBehavior>(s); });
    auto d = parse(LevelMapBuilder("begin@0,1000; normal@0,700 radius=30; goal@0,0")
                       .alternative(A::alternativeRecord("normal", 0, "pole"))
                       .build());
    ASSERT_TRUE(d);
    auto s = steps(*d);
    ASSERT_EQ(s[1]->type(), "pole");
    // The place is worked out with the record's height h0, but the group moves up by half of its
    // real height h1. With 40 and about 133.33 the centre ends 46.67 above 700, at about 653.33.
    // Using the new radius for both would give 700.
    const double h0 = 60 / 1.5, h1 = 200 / 1.5;
    EXPECT_NEAR(s[1]->py, 900 - 300 / 1.5 + (h0 - h1) / 2, 1e-9);
}

}  // namespace
