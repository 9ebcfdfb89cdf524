// InvitationID: a one-time friend ID as the server issued it, with when it arrived and how long
// it stays valid. The player state keeps the last one of the run so that it can be shown again
// while it is still comfortably valid.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

namespace rabbit {

class InvitationID {
public:
    using Clock = std::chrono::system_clock;

    // An ID is asked for anew once less than this is left of its validity.
    static constexpr std::chrono::minutes RENEW_MARGIN{30};

    // id: the ID as the server sent it; publishTime: the local date and time its answer arrived;
    // timeToLive: whole seconds of validity as the server sent them.
    InvitationID(std::string id, Clock::time_point publishTime, std::int32_t timeToLive);

    // From the answer of the friend-ID call ("friend_temp_id" and "ttl"), received at `now`.
    // A missing or non-text ID is an error naming the member; a "ttl" that is not numeric is 0.
    static InvitationID fromPublishAnswer(const nlohmann::json& answer, Clock::time_point now);

    const std::string& id() const { return id_; }
    Clock::time_point publishTime() const { return publishTime_; }
    std::int32_t timeToLive() const { return timeToLive_; }

    // publishTime + timeToLive seconds.
    Clock::time_point expireDate() const;
    // Whether `now` is later than the expiry less RENEW_MARGIN, so a new ID should be asked for.
    bool needsRenewal(Clock::time_point now) const;
    // Whole seconds from `now` to the expiry, 0 once it has passed.
    std::int64_t secondsLeft(Clock::time_point now) const;

private:
    std::string id_;
    Clock::time_point publishTime_;
    std::int32_t timeToLive_;
};

}  // namespace rabbit
