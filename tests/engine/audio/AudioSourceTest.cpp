/*
 * Checks how long sounds last, when delayed ones begin, and how volume, mute and deactivation
 * affect them. Each test builds its own world, moves time by hand in 0.1 s steps, and reads the
 * outcome from a null backend that keeps a record of plays and voices.
 */
#include "engine/audio/AudioSource.h"
#include "engine/audio/Audio.h"
#include "engine/audio/NullAudioBackend.h"

#include "engine/platform/Headless.h"

#include <gtest/gtest.h>

namespace {
// Members initialise in declaration order: the world must come first, because the headless driver
// takes it and the backend is looked up after both.
struct AudioRig {
    eng::World world;
    eng::Headless headless{world};
    eng::NullAudioBackend* backend = eng::Audio::nullBackend();
    eng::AudioSource* Source(const char* name, float length, bool loop = false) {
        auto* s = world.CreateObject(name)->AddComponent<eng::AudioSource>();
        s->clip = eng::AudioClip::Make(name, length);
        s->loop = loop;
        return s;
    }
};
} // namespace

TEST(AudioSource, PlaysForItsLengthUnlessLooping) {
    AudioRig r;
    ASSERT_TRUE(r.backend);
    auto* once = r.Source("Cushion", 0.5f);
    auto* music = r.Source("Main", 0.5f, true);
    once->Play();
    music->Play();
    // At 0.4 s the 0.5 s clip is still running; the next 0.2 s brings it to 0.6 s, past its end.
    r.headless.Advance(0.4f, 0.1f);
    EXPECT_TRUE(once->isPlaying());
    r.headless.Advance(0.2f, 0.1f);
    EXPECT_FALSE(once->isPlaying());
    EXPECT_TRUE(music->isPlaying());
    music->Stop();
    EXPECT_FALSE(music->isPlaying());
}

TEST(AudioSource, DelayedPlayWaitsThenSounds) {
    AudioRig r;
    auto* s = r.Source("3cushion", 1);
    s->PlayDelayed(0.3f);
    EXPECT_TRUE(s->isPlaying());
    r.headless.Advance(0.2f, 0.1f);
    // Works whether or not the delayed play is already on record: with a record it asks about
    // voice 1, otherwise about 0.
    EXPECT_FALSE(r.backend->IsSounding(r.backend->plays().empty() ? 0 : 1));
    r.headless.Advance(0.2f, 0.1f);
    EXPECT_TRUE(r.backend->IsSounding(1));
    ASSERT_EQ(r.backend->plays().size(), 1u);
    // The expected value is the float 0.3 widened to double, about 1.2e-8 above the double 0.3, so
    // a double literal would not match.
    EXPECT_DOUBLE_EQ(r.backend->plays()[0].delay, 0.3f);
}

TEST(AudioSource, OneShotsOverlapAndFollowVolumeAndMute) {
    AudioRig r;
    auto* s = r.Source("BallBall", 1);
    s->SetVolume(0.5f);
    s->PlayOneShot(s->clip, 0.8f);
    s->PlayOneShot(s->clip, 1.0f);
    EXPECT_EQ(r.backend->voiceCount(), 2);
    ASSERT_EQ(r.backend->PlaysOf("BallBall").size(), 2u);
    // Source volume times shot volume: 0.5 x 0.8 = 0.4, and 0.5 x 1.0 = 0.5.
    EXPECT_FLOAT_EQ(r.backend->PlaysOf("BallBall")[0].volume, 0.4f);
    EXPECT_FLOAT_EQ(r.backend->PlaysOf("BallBall")[1].volume, 0.5f);
    s->SetMute(true);
    EXPECT_FLOAT_EQ(r.backend->VolumeOf(1), 0);
    EXPECT_FLOAT_EQ(r.backend->VolumeOf(2), 0);
    s->SetMute(false);
    // Unmuting must bring back 0.4, so the shot's own 0.8 has to survive the mute.
    EXPECT_FLOAT_EQ(r.backend->VolumeOf(1), 0.4f);
    // Deactivating the object stops its sounds.
    s->gameObject()->SetActive(false);
    EXPECT_EQ(r.backend->voiceCount(), 0);
}

TEST(Audio, MasterVolumeAndOneBackendPerWorld) {
    {
        AudioRig r;
        eng::Audio::SetMasterVolume(0);
        EXPECT_FLOAT_EQ(r.backend->masterVolume(), 0);
        r.Source("tick", 1)->Play();
        // A master volume of zero silences the voice but does not drop it.
        EXPECT_EQ(r.backend->voiceCount(), 1);
    }
    AudioRig fresh;
    EXPECT_FLOAT_EQ(eng::Audio::masterVolume(), 1);
    EXPECT_EQ(fresh.backend->voiceCount(), 0);
}
