// DeviceStorage: the device settings record: asset revisions, tutorial flags, volumes and a
// pending account takeover. Kept in a file of the storage folder. A new record is a cleared one.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>

namespace rabbit {

class DeviceStorage {
public:
    static constexpr double DEFAULT_VOLUME = 1;

    DeviceStorage() { clear(); }

    // Asset id to the revision of the copy downloaded so far.
    std::optional<std::map<std::string, std::int32_t>> assetRevisions;
    // Tutorials already shown on this device; only the presence of an id counts.
    std::optional<std::set<std::string>> tutorialShown;
    // Volumes, 0 to 1 (a stored null reads as 0; the boot scene brings them into range).
    double volumeBGM = DEFAULT_VOLUME;
    double volumeSE = DEFAULT_VOLUME;
    // A pending transaction: while an account takeover awaits its commit, the full address of
    // the takeover start endpoint, and the id the takeover start answered.
    std::optional<std::string> transaction_name;
    std::optional<std::string> transaction_id;
    // The user id the pending takeover will adopt.
    std::optional<std::string> takeover_user_id;

    // Empty revisions and tutorials, volumes 1, no transaction; takeover_user_id is kept.
    void clear();

    bool operator==(const DeviceStorage&) const = default;
};

}  // namespace rabbit
