/*
 * Brings sample asset groups into a test by serving the built tree from a local server and loading
 * it through the regular provider. The constructor sets the cache folder, puts the server in use,
 * reads the catalogue and creates the HTTP client. load() then drives the event loop until each
 * requested group settles, and keeps the provider for the destructor to dispose.
 */
#include "support/assets/SampleContent.h"

#include <stdexcept>

#include "animation/controller/ModelDecoder.h"
#include "assets/AssetDecoders.h"
#include "assets/AssetList.h"
#include "assets/AssetProvider.h"
#include "assets/Assets.h"
#include "platform/files/Files.h"
#include "platform/files/Settings.h"
#include "platform/http/HttpClient.h"
#include "platform/runtime/EventLoop.h"

namespace testsupport {

namespace {

const std::filesystem::path kTree = std::filesystem::path(RABBIT_CONTENT_DIR) / rabbit::AssetProvider::ASSETS_PATH;

platform::Bytes treeFile(const std::string& name) { return platform::Files::read(kTree / name); }

}  // namespace

SampleContent::SampleContent(platform::EventLoop& loop) : loop_(loop), server_(kTree) {
    platform::Settings::set("CACHE_DIR", cache_.path().string());
    server_.use();
    const std::string name =
        rabbit::AssetList::chooseCatalogue(treeFile(rabbit::AssetList::RULE_FILE), std::string("Linux"));
    rabbit::AssetList::readCatalogue(treeFile(name), name);
    client_ = std::make_unique<platform::HttpClient>(loop_);
}

// Providers go before the client because each was given its raw pointer; the settings are put back
// last.
SampleContent::~SampleContent() {
    for (auto& p : providers_) p->dispose();
    providers_.clear();
    client_.reset();
    rabbit::Assets::clear();
    platform::Settings::reset();
}

std::shared_ptr<rabbit::AssetProvider> SampleContent::load(const std::vector<std::string>& families,
                                                           const std::vector<std::string>& entries) {
    // The sample groups hold the rabbit's models, which the run decodes with the kit's decoder.
    rabbit::ModelDecoder::registerWith(rabbit::AssetDecoders::current());
    auto provider = std::make_shared<rabbit::AssetProvider>(client_.get());
    // Runs the loop until the promise is no longer pending, so the groups load one after another
    // in the order given. A wait that ends with the promise still pending is reported as timed
    // out, a rejection with its own message.
    auto settle = [&](platform::Promise<void> p, const std::string& what) {
        if (!loop_.runUntil([&] { return !p.isPending(); }) || !p.isFulfilled())
            throw std::runtime_error("sample content " + what + ": " + (p.isRejected() ? p.error().message() : "timed out"));
    };
    for (const auto& f : families) settle(provider->loadFamily(f, store_), f);
    for (const auto& e : entries) settle(provider->load(e, store_), e);
    providers_.push_back(provider);
    return provider;
}

}  // namespace testsupport
