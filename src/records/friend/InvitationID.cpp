/*
 * Works out from arrival time and lifetime when a one-time ID expires, when to replace it and how
 * long it has left.
 */
#include "friend/InvitationID.h"

#include <algorithm>

#include "utils/ValueConversion.h"

namespace rabbit {

InvitationID::InvitationID(std::string id, Clock::time_point publishTime, std::int32_t timeToLive)
    : id_(std::move(id)), publishTime_(publishTime), timeToLive_(timeToLive) {}

InvitationID InvitationID::fromPublishAnswer(const nlohmann::json& answer, Clock::time_point now) {
    return InvitationID(ValueConversion::requiredText(answer, "friend_temp_id", "[InvitationID] publish answer"), now,
                        ValueConversion::toInt32(ValueConversion::member(answer, "ttl")));
}

InvitationID::Clock::time_point InvitationID::expireDate() const {
    return publishTime_ + std::chrono::seconds(timeToLive_);
}

// With 3600 seconds received at 12:00, this turns true just after 12:30; a lifetime under 1800
// seconds needs renewal at once.
bool InvitationID::needsRenewal(Clock::time_point now) const { return now > expireDate() - RENEW_MARGIN; }

std::int64_t InvitationID::secondsLeft(Clock::time_point now) const {
    // The cast drops fractions, so 0.9 seconds left reads as 0.
    auto left = std::chrono::duration_cast<std::chrono::seconds>(expireDate() - now).count();
    return std::max<std::int64_t>(0, left);
}

}  // namespace rabbit
