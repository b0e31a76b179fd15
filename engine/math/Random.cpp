// xoshiro128** with splitmix64 seeding: small, fast, and written with fixed-width unsigned
// integers only, so every platform computes the same sequence.

#include "engine/math/Random.h"

namespace eng {
namespace {

constexpr std::uint32_t RotateLeft(std::uint32_t v, int k) {
    return (v << k) | (v >> (32 - k));
}

std::uint64_t SplitMix64(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

} // namespace

void Random::Seed(std::uint64_t seed) {
    std::uint64_t x = seed;
    const std::uint64_t a = SplitMix64(x);
    const std::uint64_t b = SplitMix64(x);
    SetState({{static_cast<std::uint32_t>(a), static_cast<std::uint32_t>(a >> 32),
               static_cast<std::uint32_t>(b), static_cast<std::uint32_t>(b >> 32)}});
}

void Random::SetState(const State& state) {
    m_State = state;
    // The all-zero state is the one the generator never leaves.
    if (state == State{}) m_State.words[0] = 1;
}

std::uint32_t Random::NextUInt32() {
    auto& s = m_State.words;
    const std::uint32_t result = RotateLeft(s[1] * 5u, 7) * 9u;
    const std::uint32_t t = s[1] << 9;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = RotateLeft(s[3], 11);
    return result;
}

float Random::NextFloat() {
    return static_cast<float>(NextUInt32() >> 8) * (1.0f / 16777216.0f);
}

std::uint32_t Random::NextBelow(std::uint32_t bound) {
    // Multiply-and-shift, redrawing the few values that would favour some results.
    std::uint64_t m = static_cast<std::uint64_t>(NextUInt32()) * bound;
    std::uint32_t low = static_cast<std::uint32_t>(m);
    if (low < bound) {
        const std::uint32_t threshold = (0u - bound) % bound;
        while (low < threshold) {
            m = static_cast<std::uint64_t>(NextUInt32()) * bound;
            low = static_cast<std::uint32_t>(m);
        }
    }
    return static_cast<std::uint32_t>(m >> 32);
}

float Random::Range(float min, float max) {
    return min + (max - min) * NextFloat();
}

int Random::Range(int min, int max) {
    if (max <= min) return min;
    const auto span = static_cast<std::uint32_t>(static_cast<std::int64_t>(max) - min);
    return static_cast<int>(static_cast<std::int64_t>(min) + NextBelow(span));
}

} // namespace eng
