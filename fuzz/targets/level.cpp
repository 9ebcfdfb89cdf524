// Level files: the map of a stage with the shared "JSON_CONFIG" and "JSON_METADATA". The level is
// read and built or refused with an error, and a built level runs a few updates and scrolls and
// is disposed. Input: the level's JSON text; members "JSON_CONFIG" and "JSON_METADATA" of it, when
// present, are moved into the game's media as those two files.
#include "FuzzInput.h"
#include "core/ApplicationContext.h"
#include "game/level/Level.h"
#include "platform/codec/JsonReader.h"
#include "platform/runtime/Error.h"
#include "support/level/LevelMapBuilder.h"
#include "support/level/PlayDoubles.h"

using fuzzing::FuzzInput;
using namespace rabbit;
using namespace testsupport;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The game's front ends keep their state in a run, made at the first input and ended at exit.
    static rabbit::ApplicationContext context;
    const FuzzInput in(data, size);
    // Read as the game's JSON decoder reads a level: a text nested past the bound is refused.
    nlohmann::json level;
    try {
        level = platform::JsonReader::parse(in.text());
    } catch (const nlohmann::json::exception&) {
        return 0;
    }
    ScopedLevelMedia media;
    media->json["JSON_CONFIG"] = LevelMapBuilder::commonConfig();
    media->json["JSON_METADATA"] = LevelMapBuilder::commonMetadata();
    if (level.is_object()) {
        for (const char* shared : {"JSON_CONFIG", "JSON_METADATA"}) {
            if (auto it = level.find(shared); it != level.end()) {
                media->json[shared] = *it;
                level.erase(it);
            }
        }
    }
    FakeGameBody body;
    Level run(body);
    try {
        run.generateSequence(level, 60, nullptr, "fuzz");
    } catch (const platform::Error&) {
        return 0;
    }
    for (int frame = 0; frame < 4; ++frame) {
        run.update();
        run.scroll(0, (frame - 1) * 700.0);
    }
    run.dispose();
    return 0;
}
