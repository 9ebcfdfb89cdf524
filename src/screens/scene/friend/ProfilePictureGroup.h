// ProfilePictureGroup: the profile-picture asset group of one screen: made new (the one before
// disposed) when the screen starts showing pictures, disposed when the screen leaves. A picture
// that arrives later is dropped by its loader. The next screen, built before this one leaves, may
// have made its own group already; that one stays.
#pragma once

#include <memory>

namespace rabbit {

class AssetProvider;

class ProfilePictureGroup {
public:
    ProfilePictureGroup() = default;
    ~ProfilePictureGroup() { dispose(); }
    ProfilePictureGroup(const ProfilePictureGroup&) = delete;
    ProfilePictureGroup& operator=(const ProfilePictureGroup&) = delete;

    void start();
    void dispose();

private:
    std::shared_ptr<AssetProvider> provider_;
};

}  // namespace rabbit
