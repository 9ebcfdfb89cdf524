/*
 * Keeps one token bucket per address, created full on first use and topped up only when looked at.
 * take() finds or creates the bucket, refills it and spends one token; makeRoom() runs when a new
 * address meets a full map.
 */
#include "server/AddressRateLimit.h"

#include <algorithm>

namespace rabbitserver {

AddressRateLimit::AddressRateLimit(int burst, double interval, std::size_t maxAddresses)
    : burst_(burst), interval_(interval), maxAddresses_(std::max<std::size_t>(maxAddresses, 1)) {}

void AddressRateLimit::refill(Bucket& bucket, double now) const {
    // With burst 5 and interval 10, a bucket of 2 tokens holds 3.5 after 15 seconds; fractions are
    // kept.
    if (now > bucket.at && interval_ > 0)
        bucket.tokens = std::min<double>(burst_, bucket.tokens + (now - bucket.at) / interval_);
    // The time never moves back, so a clock set back cannot earn the same seconds twice.
    bucket.at = std::max(bucket.at, now);
}

void AddressRateLimit::makeRoom(double now) {
    // Full buckets are what a new address would get anyway: forgetting them changes nothing.
    for (auto it = buckets_.begin(); it != buckets_.end();) {
        refill(it->second, now);
        it = it->second.tokens >= burst_ ? buckets_.erase(it) : std::next(it);
    }
    if (buckets_.size() < maxAddresses_) return;
    auto oldest = std::min_element(buckets_.begin(), buckets_.end(),
                                   [](const auto& a, const auto& b) { return a.second.at < b.second.at; });
    buckets_.erase(oldest);
}

bool AddressRateLimit::take(const std::string& address, double now) {
    auto it = buckets_.find(address);
    if (it == buckets_.end()) {
        if (buckets_.size() >= maxAddresses_) makeRoom(now);
        it = buckets_.emplace(address, Bucket{static_cast<double>(burst_), now}).first;
    }
    refill(it->second, now);
    if (it->second.tokens < 1) return false;
    it->second.tokens -= 1;
    return true;
}

}  // namespace rabbitserver
