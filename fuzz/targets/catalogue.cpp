// The rule file and the asset catalogue, as the boot screen reads them, and the paths and
// addresses their entries name. Mode byte: even, the input is the file as downloaded (enciphered);
// odd, the input is its plain text, enciphered here, so that mutations reach the JSON. Every
// local path an entry names must stay inside its folder, every remote one on the asset server.
#include <filesystem>

#include "FuzzInput.h"
#include "assets/AssetList.h"
#include "assets/AssetProvider.h"
#include "assets/Assets.h"
#include "assets/decryptAsset.h"
#include "core/ApplicationContext.h"
#include "platform/files/Directories.h"
#include "platform/runtime/Error.h"

using fuzzing::FuzzInput;
using namespace rabbit;

namespace {

bool inside(const std::filesystem::path& file, const std::filesystem::path& folder) {
    const std::filesystem::path relative = file.lexically_normal().lexically_relative(folder.lexically_normal());
    return !relative.empty() && *relative.begin() != "..";
}

void checkEntry(const Asset& entry) {
    try {
        const std::filesystem::path file = AssetProvider::resolveLocal(entry.getLocal());
        if (!inside(file, platform::Directories::cache()) && !inside(file, platform::Directories::application()))
            FuzzInput::fail("the local path " + entry.getLocal() + " leaves its folder: " + file.string());
    } catch (const platform::Error&) {
    }
    if (!entry.getRemote()) return;
    try {
        const std::string address = AssetProvider::resolveRemote(*entry.getRemote());
        const std::string base = AssetProvider::assetBaseAddress();
        const bool onServer = address.compare(0, base.size(), base) == 0;
        const bool picture = address.rfind("https://", 0) == 0 || address.rfind("http://", 0) == 0;
        if (!onServer && !picture) FuzzInput::fail("the remote path " + *entry.getRemote() + " became " + address);
    } catch (const platform::Error&) {
    }
}

// The game's front ends keep their state in a run, ended at exit.
rabbit::ApplicationContext& run() {
    static rabbit::ApplicationContext context;
    return context;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzInput::prepareProcess();
    (void)run();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const FuzzInput in(data, size);
    const FuzzInput body = in.rest();
    const platform::Bytes file = in.mode() % 2 ? encryptAsset(body.bytes()) : platform::Bytes(body.bytes().begin(), body.bytes().end());
    try {
        (void)AssetList::chooseCatalogue(file, std::string("SH-01"));
    } catch (const platform::Error&) {
    }
    try {
        (void)AssetList::readCatalogue(file);
    } catch (const platform::Error&) {
    }
    // Every entry that made it in before any error, found through the catalogue's own list.
    try {
        const nlohmann::json catalogue = AssetList::parseCatalogue(file);
        if (const auto ids = catalogue.find("ids"); catalogue.is_object() && ids != catalogue.end() && ids->is_array()) {
            for (const auto& element : *ids) {
                const auto id = element.is_object() ? element.find("id") : element.end();
                if (element.is_object() && id != element.end() && id->is_string() && Assets::has(id->get<std::string>()))
                    checkEntry(Assets::getByName(id->get<std::string>()));
            }
        }
    } catch (const platform::Error&) {
    }
    Assets::clear();
    return 0;
}
