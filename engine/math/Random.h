#pragma once
// The game's seeded pseudo-random generator (xoshiro128**, seeded through splitmix64) and its
// conversions to floats and ranges. Only integer arithmetic and one exact float product, so a
// seed gives the same sequence on every platform and compiler; racks and jitter that the
// server replays come from here, never from <random> distributions (their results differ
// between standard libraries). Not for anything secret.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>

namespace eng {

class Random {
public:
    // The generator's whole state: store it to continue a sequence later (a replay, a rack).
    struct State {
        std::array<std::uint32_t, 4> words{};
        bool operator==(const State&) const = default;
    };

    explicit Random(std::uint64_t seed = 0) { Seed(seed); }

    void Seed(std::uint64_t seed);
    State GetState() const { return m_State; }
    void SetState(const State& state);

    std::uint32_t NextUInt32();
    // [0, 1): the top 24 bits over 2^24, every value exact.
    float NextFloat();
    // Uniform in [0, bound) without modulo bias; 0 when bound is 0.
    std::uint32_t NextBelow(std::uint32_t bound);

    // min + (max - min) * NextFloat(): from min up to max (max itself only by rounding);
    // min > max is allowed and gives values between them.
    float Range(float min, float max);
    // [min, max): max is excluded; min when max <= min.
    int Range(int min, int max);

    // Fisher-Yates shuffle: every order equally likely. Pass a container as std::span(c).
    template <class T, std::size_t Extent> void Shuffle(std::span<T, Extent> items) {
        for (std::size_t i = items.size(); i > 1; --i) {
            const std::size_t j = NextBelow(static_cast<std::uint32_t>(i));
            using std::swap;
            swap(items[i - 1], items[j]);
        }
    }

private:
    State m_State;
};

} // namespace eng
