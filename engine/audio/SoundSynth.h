#pragma once
// Sounds made from a few numbers instead of recorded files: a recipe of partials (sine tones
// with their own decay and pitch glide), a noise burst through a simple low-pass, and a
// number of repeats (a rattle). Music is a loop of chords and a bass line. Mono float samples
// in [-1, 1] at the given rate; deterministic for the same recipe.

#include <cstdint>
#include <string>
#include <vector>

namespace eng {

struct SoundRecipe {
    struct Partial {
        float frequency = 440; // Hz at the start
        float glide = 1;       // frequency multiplier reached at the end
        float amplitude = 0.5f;
        float decay = 20; // 1/s: exp(-decay × t)
    };
    std::string name;
    float length = 0.2f; // seconds
    std::vector<Partial> partials;
    float noise = 0;           // amplitude of the noise burst
    float noiseDecay = 60;     // 1/s
    float noiseLowPass = 0.3f; // 0..1, smaller is duller
    int repeats = 1;           // hits, each later and softer (a ball rattling in a pocket)
    float repeatGap = 0.06f;   // seconds between hits
    float attack = 0.001f;     // seconds of fade-in (no click at the start)
};

class SoundSynth {
public:
    static std::vector<float> Render(const SoundRecipe& recipe, int rate = 44100);
    // A gentle loop of `bars` bars of four beats at `bpm`: chords (root, third, fifth of each
    // chord's root in Hz) held, with a bass note on the beats. Loops without a click.
    static std::vector<float> Music(const std::vector<float>& chordRoots, float bpm, int rate = 44100);
};

} // namespace eng
