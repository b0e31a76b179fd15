// The sound device on SDL's dummy driver (no hardware): voices start after their delay, end
// with their samples, loop while asked; and the synthesiser's sounds are audible, bounded and
// the same every time.

#include "engine/audio/SdlAudioBackend.h"
#include "engine/audio/SoundSynth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

namespace {

std::unique_ptr<eng::SdlAudioBackend> OpenDummy() {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::string error;
    auto b = eng::SdlAudioBackend::Open(error);
    EXPECT_TRUE(b) << error;
    return b;
}

bool WaitUntil(const std::function<bool()>& done, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

TEST(SdlAudioBackend, VoicesEndWithTheirSamplesAndLoopsPlayOnUntilStopped) {
    auto b = OpenDummy();
    ASSERT_TRUE(b);
    b->AddSamples("short", std::vector<float>(static_cast<size_t>(b->rate() / 20), 0.5f)); // 50 ms
    const eng::AudioClip clip{"short", 0.05f};
    const eng::VoiceId once = b->Play(clip, 1, false, 0);
    const eng::VoiceId looped = b->Play(clip, 1, true, 0);
    const eng::VoiceId later = b->Play(clip, 1, false, 0.4);
    EXPECT_TRUE(b->IsPlaying(once));
    EXPECT_TRUE(WaitUntil([&] { return !b->IsPlaying(once); }, 2));
    EXPECT_TRUE(b->IsPlaying(looped));
    EXPECT_TRUE(b->IsPlaying(later)) << "a delayed voice waits for its delay";
    b->Stop(looped);
    b->Update(0);
    EXPECT_FALSE(b->IsPlaying(looped));
    EXPECT_TRUE(WaitUntil([&] { return !b->IsPlaying(later); }, 3));
    // A clip without samples plays nothing and is over at once.
    EXPECT_FALSE(b->IsPlaying(b->Play({"unknown", 1}, 1, false, 0)));
}

TEST(SoundSynth, SoundsAreAudibleBoundedOfTheirLengthAndRepeatable) {
    using P = eng::SoundRecipe::Partial;
    const eng::SoundRecipe knock{.name = "knock",
                                 .length = 0.1f,
                                 .partials = {P{2000, 1, 0.9f, 50}, P{3000, 1, 0.9f, 50}},
                                 .noise = 0.8f};
    const auto a = eng::SoundSynth::Render(knock, 8000);
    ASSERT_EQ(a.size(), 800u);
    float peak = 0;
    for (float s : a)
        peak = std::max(peak, std::fabs(s));
    EXPECT_GT(peak, 0.3f);
    EXPECT_LE(peak, 1.0f) << "loud partials are clipped, never past full scale";
    EXPECT_LT(std::fabs(a.back()), 0.01f) << "the end fades out (no click)";
    EXPECT_EQ(a, eng::SoundSynth::Render(knock, 8000));

    const auto music = eng::SoundSynth::Music({110, 98}, 120, 8000);
    EXPECT_EQ(music.size(), 2u * 2 * 8000); // two bars of four beats at 120 bpm
    EXPECT_LT(std::fabs(music.back() - music.front()), 0.05f) << "the loop joins without a jump";
}

} // namespace
