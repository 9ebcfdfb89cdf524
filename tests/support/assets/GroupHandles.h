// GroupHandles: weak handles to what a loaded asset group serves (its sprite sheets and their
// pictures, single pictures, sounds, music, timelines, models and documents), taken from the
// catalogue entries the group has deployed, so that a test sees whether each of them is freed once
// the screen that loaded the group has gone, whoever else took a reference meanwhile.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace rabbit {
class AssetProvider;
}

namespace testsupport {

class GroupHandles {
public:
    // The entries of these ids (a family's ids: familyIds) that the group has deployed.
    GroupHandles(const rabbit::AssetProvider& group, const std::vector<std::string>& ids);

    // The ids of these families in the catalogue, one family after another.
    static std::vector<std::string> familyIds(const std::vector<std::string>& families);

    // How many objects are watched, and of these how many sounds (effects and music tracks) and
    // pictures (sheets' and single ones).
    std::size_t size() const { return watched_.size(); }
    std::size_t sounds() const { return sounds_; }
    std::size_t pictures() const { return pictures_; }
    // The objects still held by someone, by entry id and kind, each followed by a space
    // ("SHEET_GAME picture BGM_GAME sound "); empty once every one is freed.
    std::string alive() const;

private:
    template <class T> void watch(const std::string& what, const std::shared_ptr<T>& object) {
        if (object) watched_.emplace_back(what, std::weak_ptr<const void>(std::shared_ptr<const void>(object)));
    }

    std::vector<std::pair<std::string, std::weak_ptr<const void>>> watched_;
    std::size_t sounds_ = 0;
    std::size_t pictures_ = 0;
};

}  // namespace testsupport
