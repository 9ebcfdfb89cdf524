/*
 * Deciphers an XML entry, parses it and stores the document by name, all before the call returns.
 */
#include "assets/XMLDecoder.h"

#include <pugixml.hpp>

#include "assets/AssetFiles.h"
#include "assets/AssetProvider.h"

namespace rabbit {

platform::Promise<void> XMLDecoder::decode(const Asset& entry, AssetProvider& provider) {
    const std::string& name = entry.getName();
    const std::filesystem::path file = AssetProvider::resolveLocal(entry.getLocal());
    AssetFiles::trace("Load XML ...", file);
    platform::Bytes text = AssetFiles::readEnciphered(file, name);
    auto doc = std::make_shared<pugi::xml_document>();
    // load_buffer parses a copy of the text, so the document stays valid after the local bytes are
    // gone.
    pugi::xml_parse_result r = doc->load_buffer(text.data(), text.size());
    if (!r) throw AssetFiles::error(name + " is not XML: " + r.description(), "ParseError");
    AssetFiles::trace("Load XML Complete", file);
    provider.addXML(name, std::move(doc));
    return platform::Promise<void>::resolved();
}

}  // namespace rabbit
