#pragma once
// Token buckets for what may be created (rooms, accounts): a rate per minute with a burst,
// one bucket per key (a remote address) or one on its own (a connection's). A rate of 0
// means no limit. Buckets that have filled up again are forgotten now and then, so the map
// holds only the keys seen lately. Not thread-safe: each owner uses it from one thread.

#include <chrono>
#include <cstddef>
#include <string>
#include <unordered_map>

namespace srv {

struct CreationRate {
    double PerMinute = 0; // sustained; 0: unlimited
    double Burst = 0;     // at once, from a full bucket
};

class TokenBucket {
public:
    using Clock = std::chrono::steady_clock;
    // Takes one token; false, taking nothing, when the bucket is empty.
    bool Take(const CreationRate& rate, Clock::time_point now);
    // True when the bucket holds a whole burst again (nothing to remember).
    bool Full(const CreationRate& rate, Clock::time_point now) const;

private:
    double Level(const CreationRate& rate, Clock::time_point now) const;
    bool m_Started = false;
    double m_Tokens = 0;
    Clock::time_point m_At{};
};

class RateBuckets {
public:
    using Clock = TokenBucket::Clock;
    explicit RateBuckets(CreationRate rate) : m_Rate(rate) {}
    bool Take(const std::string& key, Clock::time_point now);
    std::size_t Keys() const { return m_Buckets.size(); }
    const CreationRate& Rate() const { return m_Rate; }
    // A new rate for every key from now on (a reload of the configuration); the levels stay.
    void SetRate(CreationRate rate) { m_Rate = rate; }

private:
    CreationRate m_Rate;
    std::unordered_map<std::string, TokenBucket> m_Buckets;
    Clock::time_point m_LastSweep{};
};

} // namespace srv
