// The stage screen's documents as the game reads them from its cache: a JSON document (the
// tutorials, the stage family's info, a level map) through the JSON decoder, which refuses a text
// nested past its bound; one that was read is copied and written again as the screen's helpers do,
// which recurse. An XML document (the node relation) through the XML decoder, then asked for the
// family of a few nodes. Mode byte: 0 JSON, 1 XML; the input is the plain document, enciphered
// here as the asset server delivers it.
#include <string>

#include "FuzzInput.h"
#include "assets/Asset.h"
#include "assets/AssetProvider.h"
#include "assets/AssetType.h"
#include "assets/GameAssets.h"
#include "assets/JSONDecoder.h"
#include "assets/XMLDecoder.h"
#include "assets/decryptAsset.h"
#include "core/ApplicationContext.h"
#include "platform/files/Files.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/EventLoop.h"
#include "stage/GameKind.h"
#include "stage/GameNode.h"

using fuzzing::FuzzInput;
using namespace rabbit;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzInput::prepareProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static rabbit::ApplicationContext run;
    static platform::EventLoop loop{platform::EventLoop::ClockMode::Manual};
    const FuzzInput in(data, size);
    const bool xml = in.mode() % 2 == 1;
    const Asset entry(xml ? AssetType::XML : AssetType::JSON, "FUZZ_DOC", "FUZZ_DOC", "cache:/fuzz/FUZZ_DOC", std::nullopt, 0,
                      nullptr);
    platform::Files::write(AssetProvider::resolveLocal(entry.getLocal()), encryptAsset(in.rest().bytes()));
    AssetProvider provider;
    try {
        if (xml)
            (void)XMLDecoder().decode(entry, provider);
        else
            (void)JSONDecoder().decode(entry, provider);
    } catch (const platform::Error&) {
        return 0;
    }
    if (xml) {
        auto relation = provider.getXML("FUZZ_DOC");
        if (!relation) FuzzInput::fail("a document that was read is missing");
        for (const char* area : {"AREA1", "AREA2", ""})
            for (const TimeZone* zone : {&TimeZone::MORNING, &TimeZone::NIGHT}) {
                const GameNode node("s1", area, std::nullopt, *zone, 0, 0, "s1", GameKind::NORMAL, 60, 10);
                (void)GameAssets::getFamilyNameByNode(*relation, node);
            }
    } else {
        auto document = provider.getJSON("FUZZ_DOC");
        if (!document) FuzzInput::fail("a document that was read is missing");
        const nlohmann::json copy = *document;
        if (copy.dump() != document->dump()) FuzzInput::fail("a copy writes other text");
    }
    return 0;
}
