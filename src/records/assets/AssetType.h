// AssetType: the ten kinds of downloaded asset, one shared instance per kind, compared by identity.
#pragma once

#include <string>
#include <string_view>

namespace rabbit {

class AssetType {
public:
    static const AssetType XML;
    static const AssetType PNG_SPRITE_SHEET;
    static const AssetType PACKED_SPRITE_SHEET;
    static const AssetType PNG_TEXTURE;
    static const AssetType PACKED_TEXTURE;
    static const AssetType SE;
    static const AssetType BGM;
    static const AssetType REEL_TIMELINE;
    static const AssetType MODEL3D;
    static const AssetType JSON;

    std::string toString() const { return std::string(name_); }
    // The kind whose type text equals the upper-cased text; any other text is the error
    // "Unexpected value : " followed by the upper-cased text.
    static const AssetType& fromString(std::string_view text);

    bool isSpriteSheet() const { return this == &PNG_SPRITE_SHEET || this == &PACKED_SPRITE_SHEET; }

    bool operator==(const AssetType& other) const { return this == &other; }
    AssetType(const AssetType&) = delete;
    AssetType& operator=(const AssetType&) = delete;

private:
    constexpr explicit AssetType(std::string_view name) : name_(name) {}
    std::string_view name_;
};

inline constexpr AssetType AssetType::XML{"XML"};
inline constexpr AssetType AssetType::PNG_SPRITE_SHEET{"PNG_SPRITE_SHEET"};
inline constexpr AssetType AssetType::PACKED_SPRITE_SHEET{"PACKED_SPRITE_SHEET"};
inline constexpr AssetType AssetType::PNG_TEXTURE{"PNG_TEXTURE"};
inline constexpr AssetType AssetType::PACKED_TEXTURE{"PACKED_TEXTURE"};
inline constexpr AssetType AssetType::SE{"SE"};
inline constexpr AssetType AssetType::BGM{"BGM"};
inline constexpr AssetType AssetType::REEL_TIMELINE{"REEL_TIMELINE"};
inline constexpr AssetType AssetType::MODEL3D{"MODEL3D"};
inline constexpr AssetType AssetType::JSON{"JSON"};

}  // namespace rabbit
