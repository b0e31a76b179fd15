#include "server/service/RateBuckets.h"

#include <algorithm>

namespace srv {

double TokenBucket::Level(const CreationRate& rate, Clock::time_point now) const {
    if (!m_Started) return rate.Burst;
    double minutes = std::chrono::duration<double, std::ratio<60>>(now - m_At).count();
    return std::min(rate.Burst, m_Tokens + std::max(0.0, minutes) * rate.PerMinute);
}

bool TokenBucket::Take(const CreationRate& rate, Clock::time_point now) {
    if (rate.PerMinute <= 0) return true;
    double level = Level(rate, now);
    // A refusal leaves the bucket as it was; the small margin keeps a token that is due from
    // being lost to rounding.
    if (level < 1 - 1e-9) return false;
    m_Started = true;
    m_At = now;
    m_Tokens = std::max(0.0, level - 1);
    return true;
}

bool TokenBucket::Full(const CreationRate& rate, Clock::time_point now) const {
    return Level(rate, now) >= rate.Burst;
}

bool RateBuckets::Take(const std::string& key, Clock::time_point now) {
    if (m_Rate.PerMinute <= 0) return true;
    // A sweep at most once a minute keeps the cost of forgetting small against the takes.
    if (now - m_LastSweep >= std::chrono::minutes(1)) {
        m_LastSweep = now;
        std::erase_if(m_Buckets, [&](const auto& entry) { return entry.second.Full(m_Rate, now); });
    }
    return m_Buckets[key].Take(m_Rate, now);
}

} // namespace srv
