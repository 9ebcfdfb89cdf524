/*
 * Fills a table from asset kind to decoder, which later calls can extend, override or thin out.
 * Entries are keyed by the address of the kind, so a lookup must pass the shared AssetType
 * instance; a copy would not be found.
 */
#include "assets/AssetDecoders.h"

#include "assets/JSONDecoder.h"
#include "assets/MusicDecoder.h"
#include "assets/SoundDecoder.h"
#include "assets/SpriteSheetDecoder.h"
#include "assets/TextureDecoder.h"
#include "assets/TimelineDecoder.h"
#include "assets/XMLDecoder.h"
#include "core/ApplicationContext.h"

namespace rabbit {

AssetDecoders::AssetDecoders() {
    // One texture decoder and one sheet decoder each serve both the PNG and the packed kind, so
    // they must tell the two apart by the entry.
    auto texture = std::make_shared<TextureDecoder>();
    auto sheet = std::make_shared<SpriteSheetDecoder>();
    add(AssetType::XML, std::make_shared<XMLDecoder>());
    add(AssetType::JSON, std::make_shared<JSONDecoder>());
    add(AssetType::PNG_TEXTURE, texture);
    add(AssetType::PACKED_TEXTURE, texture);
    add(AssetType::PNG_SPRITE_SHEET, sheet);
    add(AssetType::PACKED_SPRITE_SHEET, sheet);
    add(AssetType::SE, std::make_shared<SoundDecoder>());
    add(AssetType::BGM, std::make_shared<MusicDecoder>());
    add(AssetType::REEL_TIMELINE, std::make_shared<TimelineDecoder>());
}

AssetDecoders& AssetDecoders::current() { return ApplicationContext::current().state<AssetDecoders>(); }

void AssetDecoders::add(const AssetType& type, std::shared_ptr<AssetDecoder> decoder) {
    // Null erases the entry, so the table holds no null decoders.
    if (decoder)
        decoders_[&type] = std::move(decoder);
    else
        decoders_.erase(&type);
}

std::shared_ptr<AssetDecoder> AssetDecoders::find(const AssetType& type) const {
    auto it = decoders_.find(&type);
    return it == decoders_.end() ? nullptr : it->second;
}

}  // namespace rabbit
