// AddressRateLimit: how often each client address may make one kind of request: a bucket of
// `burst` tokens per address, refilled by one every `interval` seconds of the server's clock. The
// buckets kept are bounded too, so many addresses cannot grow it without limit.
#pragma once

#include <cstddef>
#include <map>
#include <string>

namespace rabbitserver {

class AddressRateLimit {
public:
    static constexpr std::size_t DEFAULT_MAX_ADDRESSES = 4096;

    AddressRateLimit(int burst, double interval, std::size_t maxAddresses = DEFAULT_MAX_ADDRESSES);

    // Takes a token of the address at server time `now` (seconds); false when none is left.
    bool take(const std::string& address, double now);

private:
    struct Bucket {
        double tokens = 0;
        double at = 0;  // when the tokens were counted
    };
    void refill(Bucket& bucket, double now) const;
    void makeRoom(double now);

    int burst_;
    double interval_;
    std::size_t maxAddresses_;
    std::map<std::string, Bucket> buckets_;
};

}  // namespace rabbitserver
