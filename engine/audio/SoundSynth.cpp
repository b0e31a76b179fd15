#include "engine/audio/SoundSynth.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {
constexpr double kTwoPi = 6.283185307179586;

// A small deterministic noise source.
struct Noise {
    uint32_t state = 0x12345678u;
    float Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<float>(state) / 2147483648.0f - 1.0f;
    }
};
} // namespace

std::vector<float> SoundSynth::Render(const SoundRecipe& r, int rate) {
    const size_t n = static_cast<size_t>(std::max(0.0f, r.length) * static_cast<float>(rate));
    std::vector<float> out(n, 0.0f);
    for (int hit = 0; hit < std::max(1, r.repeats); ++hit) {
        const size_t start =
            static_cast<size_t>(static_cast<float>(hit) * r.repeatGap * static_cast<float>(rate));
        const float gain = 1.0f / (1.0f + 0.8f * static_cast<float>(hit));
        Noise noise;
        noise.state += static_cast<uint32_t>(hit) * 7919u;
        float low = 0;
        for (const SoundRecipe::Partial& p : r.partials) {
            double phase = 0;
            for (size_t i = start; i < n; ++i) {
                const float t = static_cast<float>(i - start) / static_cast<float>(rate);
                const float f = p.frequency * std::pow(p.glide, t / std::max(1e-3f, r.length));
                phase += kTwoPi * static_cast<double>(f) / rate;
                out[i] += gain * p.amplitude * std::exp(-p.decay * t) * static_cast<float>(std::sin(phase));
            }
        }
        if (r.noise > 0)
            for (size_t i = start; i < n; ++i) {
                const float t = static_cast<float>(i - start) / static_cast<float>(rate);
                low += r.noiseLowPass * (noise.Next() - low);
                out[i] += gain * r.noise * std::exp(-r.noiseDecay * t) * low;
            }
    }
    const size_t attack = static_cast<size_t>(r.attack * static_cast<float>(rate));
    for (size_t i = 0; i < std::min(attack, n); ++i)
        out[i] *= static_cast<float>(i) / static_cast<float>(attack);
    // A short fade at the end and a ceiling.
    const size_t tail = std::min<size_t>(n, static_cast<size_t>(rate / 200));
    for (size_t i = 0; i < tail; ++i)
        out[n - 1 - i] *= static_cast<float>(i) / static_cast<float>(tail);
    for (float& s : out)
        s = std::clamp(s, -1.0f, 1.0f);
    return out;
}

std::vector<float> SoundSynth::Music(const std::vector<float>& roots, float bpm, int rate) {
    const float beat = 60.0f / bpm;
    const size_t perBar = static_cast<size_t>(4 * beat * static_cast<float>(rate));
    std::vector<float> out(perBar * roots.size(), 0.0f);
    for (size_t bar = 0; bar < roots.size(); ++bar) {
        const float root = roots[bar];
        const float chord[3] = {root * 2, root * 2 * 1.2599f,
                                root * 2 * 1.4983f}; // minor-ish third? major third, fifth
        for (size_t i = 0; i < perBar; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(rate);
            const float bt = std::fmod(t, beat);
            // Pad: soft, swelling in and out over the bar so bars join without clicks.
            const float swell = std::sin(static_cast<float>(kTwoPi) * 0.5f * static_cast<float>(i) /
                                         static_cast<float>(perBar));
            float s = 0;
            for (float f : chord)
                s += 0.06f * swell *
                     static_cast<float>(std::sin(kTwoPi * f * t) + 0.3 * std::sin(kTwoPi * 2 * f * t));
            // Bass on each beat, plucked.
            s += 0.18f * std::exp(-5.0f * bt) * static_cast<float>(std::sin(kTwoPi * root * t));
            // A soft hat on the off-beats.
            out[bar * perBar + i] = std::clamp(s, -1.0f, 1.0f);
        }
    }
    return out;
}

} // namespace eng
