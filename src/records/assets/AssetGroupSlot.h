// AssetGroupSlot: the place of one asset group (system, title, splash, ...) in the current
// application context, used like the shared pointer it holds: `SystemAssets::assets->getXML(...)`,
// `SystemAssets::assets = std::make_shared<AssetProvider>()`, `if (GameAssets::assets)`. A fresh
// run starts with every group empty, and its end disposes them in a fixed order (AssetGroups).
#pragma once

#include <cstddef>
#include <memory>

namespace rabbit {

class AssetProvider;

// The seven groups, in the order the run's end disposes them (the longest-lived last).
enum class AssetGroup { AnimationMovie, ProfileImage, Game, StageSelect, Splash, Title, System, Count };

class AssetGroupSlot {
public:
    constexpr explicit AssetGroupSlot(AssetGroup group) : group_(group) {}
    AssetGroupSlot(const AssetGroupSlot&) = delete;
    AssetGroupSlot& operator=(const AssetGroupSlot&) = delete;

    // The current context's holder of this group.
    std::shared_ptr<AssetProvider>& holder() const;

    // Const: the slot names a place in the context; what it holds belongs to the context.
    const AssetGroupSlot& operator=(std::shared_ptr<AssetProvider> provider) const {
        holder() = std::move(provider);
        return *this;
    }
    void reset() const { holder().reset(); }
    AssetProvider* get() const { return holder().get(); }
    AssetProvider* operator->() const { return holder().get(); }
    AssetProvider& operator*() const { return *holder(); }
    explicit operator bool() const { return static_cast<bool>(holder()); }
    operator std::shared_ptr<AssetProvider>() const { return holder(); }

    bool operator==(const std::shared_ptr<AssetProvider>& other) const { return holder() == other; }
    bool operator==(std::nullptr_t) const { return !holder(); }

private:
    AssetGroup group_;
};

}  // namespace rabbit
