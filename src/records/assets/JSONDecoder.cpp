/*
 * Reads an enciphered JSON file, parses it and hands the document to the provider under the
 * entry's name. All of it happens within the call, so the returned promise is already resolved.
 */
#include "assets/JSONDecoder.h"

#include <nlohmann/json.hpp>

#include "assets/AssetFiles.h"
#include "assets/AssetProvider.h"
#include "platform/codec/JsonReader.h"

namespace rabbit {

platform::Promise<void> JSONDecoder::decode(const Asset& entry, AssetProvider& provider) {
    const std::string& name = entry.getName();
    const std::filesystem::path file = AssetProvider::resolveLocal(entry.getLocal());
    AssetFiles::trace("Load JSON ...", file);
    platform::Bytes text = AssetFiles::readEnciphered(file, name);
    nlohmann::json json;
    try {
        // Nothing reaches the provider unless parsing succeeds. Both parse failures leave as a
        // thrown "ParseError", not as a rejected promise, so a caller has to handle exceptions as
        // well.
        json = platform::JsonReader::parse(platform::toString(text));
    } catch (const platform::JsonReader::TooDeep& e) {
        throw AssetFiles::error(name + " is not a document the game reads: " + e.what(), "ParseError");
    } catch (const nlohmann::json::exception&) {
        throw AssetFiles::error(name + " is not JSON", "ParseError");
    }
    AssetFiles::trace("Load JSON Complete", file);
    provider.addJSON(name, std::move(json));
    return platform::Promise<void>::resolved();
}

}  // namespace rabbit
