/*
 * Drives the sound manager against a null audio backend that records each play with its volume, so
 * nothing has to be heard. SoundRig builds the object tree the manager reads its channels from,
 * and Run moves game time on in 0.02 s frames. Effects are judged by the recorded plays, music
 * mostly by the volume and playing state of its sources and by m_Current and m_Next. Fades,
 * delayed effects and repeat intervals all depend on frames being run between the calls.
 */
#include "game/util/DS_Sound.h"

#include "engine/audio/Audio.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/platform/Headless.h"
#include "engine/ui/UISound.h"

#include <gtest/gtest.h>

namespace {
// A sound manager as a scene authors it: music under "BGM", effects under "SFX" with their
// repeat intervals in the x of their local scale.
struct SoundRig {
    eng::World world;
    // Must stay below world: members are initialised in the order of declaration, and this one is
    // built from it.
    eng::Headless headless{world};
    eng::NullAudioBackend* backend = eng::Audio::nullBackend();
    DS_Sound* sound = nullptr;

    SoundRig() {
        world.Build([&] {
            eng::GameObject* g = world.CreateObject("Sound");
            eng::GameObject* bgm = world.CreateObject("BGM", g);
            eng::GameObject* sfx = world.CreateObject("SFX", g);
            Source(bgm, "Main", 60, 0.8f, true);
            Source(bgm, "Match", 60, 0.5f, true);
            Source(bgm, "Jingle", 1, 1, false);
            Source(sfx, "Cushion", 0.3f, 1, false)->transform()->SetLocalScale({0.1f, 1, 1});
            Source(sfx, "BallBall", 0.3f, 0.5f, false)->transform()->SetLocalScale({0.05f, 1, 1});
            Source(sfx, "3cushion", 1, 1, false)->transform()->SetLocalScale({0, 1, 1});
            // Added after the BGM and SFX children, which it turns into its channels.
            sound = g->AddComponent<DS_Sound>();
        });
        backend->ClearRecord(); // what the sources' own autoplay started (and the manager stopped)
    }
    // Returns the object rather than the source so that the caller can set its scale, which holds
    // the repeat interval.
    static eng::GameObject* Source(eng::GameObject* parent, const char* name, float length, float volume,
                                   bool loop) {
        eng::GameObject* g = parent->world().CreateObject(name, parent);
        auto* s = g->AddComponent<eng::AudioSource>();
        s->clip = eng::AudioClip::Make(name, length);
        s->SetVolume(volume);
        s->loop = loop;
        s->playOnAwake = true; // the manager turns it off
        return g;
    }
    // Channels follow the order of creation in the rig: 0 is Main, 1 is Match, 2 is Jingle.
    eng::AudioSource* Music(int i) { return sound->m_BGM[static_cast<size_t>(i)].m_Audio.Get(); }
    void Run(float seconds) { headless.Advance(seconds, 0.02f); }
};
} // namespace

TEST(DS_Sound, BuildsChannelsFromItsChildren) {
    SoundRig r;
    ASSERT_EQ(r.sound->m_BGM.size(), 3u);
    ASSERT_EQ(r.sound->m_SFX.size(), 3u);
    EXPECT_EQ(r.sound->m_BGM[1].m_Name, "Match");
    EXPECT_FLOAT_EQ(r.sound->m_BGM[0].m_Volume, 0.8f);
    EXPECT_FLOAT_EQ(r.sound->m_SFX[0].m_Repeat, 0.1f);
    EXPECT_EQ(r.backend->voiceCount(), 0) << "nothing plays by itself";
}

TEST(DS_Sound, RepeatIntervalsDropPlaysThatComeTooSoon) {
    struct Case {
        const char* name;
        std::vector<float> at; // game times of the requests
        int played;
    };
    // The interval counts from the last effect played, not from the last request. In the second
    // case 0.18 is dropped, being 0.06 s after 0.12, yet 0.26 plays: it is 0.14 s after 0.12,
    // though only 0.08 s after the dropped request. The spellings differ on purpose, as names
    // match without regard to case, and an unknown name plays nothing.
    const Case cases[] = {
        {"cushion", {0, 0.05f}, 1}, // inside 0.1 s
        {"Cushion", {0, 0.12f, 0.18f, 0.26f}, 3},
        {"CUSHION", {0, 0, 0}, 1},
        {"ballball", {0, 0.06f, 0.12f}, 3}, // 0.05 s apart at least
        {"3cushion", {0, 0, 0}, 3},         // no interval
        {"Nothing", {0, 0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SoundRig r;
        float now = 0;
        for (float t : c.at) {
            // Requests with equal times run no frame between them, so they fall within the same
            // frame.
            if (t > now) r.Run(t - now);
            now = t;
            r.sound->PlaySFX(c.name, 1);
        }
        EXPECT_EQ(static_cast<int>(r.backend->plays().size()), c.played);
    }
}

TEST(DS_Sound, EffectVolumesAndTheirFactors) {
    SoundRig r;
    r.sound->PlaySFX("BallBall", 1.7f);
    ASSERT_EQ(r.backend->plays().size(), 1u);
    EXPECT_FLOAT_EQ(r.backend->plays()[0].volume, 0.5f) << "at most 1, times the source's 0.5";
    r.sound->SetSFXVolume(0.5f);
    r.sound->SetVolume(0.8f);
    // Lets the 0.05 s interval of BallBall pass; otherwise the next play would be dropped and
    // back() would still be the first one.
    r.Run(0.1f);
    r.sound->PlaySFX("BallBall", 0.5f);
    // Requested volume, effect volume, main volume and the source's own: 0.5 * 0.5 * 0.8 * 0.5 =
    // 0.1.
    EXPECT_FLOAT_EQ(r.backend->plays().back().volume, 0.5f * 0.5f * 0.8f * 0.5f);
    r.sound->m_Mute = true; // as the options popup writes it
    r.Run(0.1f);
    EXPECT_FLOAT_EQ(eng::UISound::volume(), 0) << "the UI's sounds follow at the next frame";
    r.sound->PlaySFX("Cushion", 1);
    // A muted effect is still started and recorded, only with volume 0.
    EXPECT_FLOAT_EQ(r.backend->plays().back().volume, 0) << "effects at their next play";
    EXPECT_FLOAT_EQ(r.sound->GetMainVolume(), 0);
}

TEST(DS_Sound, DelayedEffectsPlayLaterAtFullVolume) {
    SoundRig r;
    // With three arguments the second is the delay and the third the volume; with two, the second
    // is the volume. Here the effect is due after 0.3 s, between the checks at 0.28 s and 0.32 s.
    r.sound->PlaySFX("3cushion", 0.3f, 0.2f);
    r.Run(0.28f);
    EXPECT_TRUE(r.backend->plays().empty());
    r.Run(0.04f);
    ASSERT_EQ(r.backend->plays().size(), 1u);
    EXPECT_FLOAT_EQ(r.backend->plays()[0].volume, 1) << "the volume argument is not used";
    EXPECT_TRUE(r.sound->m_DelayedPlay.empty());

    // One entry is looked at per frame: three due at once play over the next frames.
    SoundRig q;
    for (int i = 0; i < 3; ++i)
        q.sound->PlaySFX("3cushion", 0.1f, 1);
    q.Run(0.1f);
    int frames = 0;
    // The limit of 20 frames keeps the test from hanging if the queue never empties.
    while (!q.sound->m_DelayedPlay.empty() && frames < 20) {
        q.headless.Frame(0.02f);
        ++frames;
    }
    EXPECT_EQ(q.backend->plays().size(), 3u);
    EXPECT_LE(frames, 6);
}

TEST(DS_Sound, MusicCrossFades) {
    SoundRig r;
    r.sound->PlayBGM("main");
    r.headless.Frame(0.02f);
    ASSERT_EQ(r.sound->m_Current, &r.sound->m_BGM[0]) << "no music yet: it starts at once";
    EXPECT_FLOAT_EQ(r.Music(0)->volume(), 0.8f);
    size_t plays = r.backend->plays().size();
    r.sound->PlayBGM("MAIN");
    EXPECT_EQ(r.backend->plays().size(), plays) << "the music already playing";

    r.sound->PlayBGM("Match");
    r.Run(1.0f);
    // One second is half of the two-second fade, so each piece is at half its own volume: 0.4 for
    // Main and 0.25 for Match. The tolerance allows for the fade moving in whole frames.
    EXPECT_NEAR(r.Music(0)->volume(), 0.5f * 0.8f, 0.02f);
    EXPECT_NEAR(r.Music(1)->volume(), 0.5f * 0.5f, 0.02f);
    r.Run(1.05f);
    EXPECT_EQ(r.sound->m_Current, &r.sound->m_BGM[1]);
    EXPECT_EQ(r.sound->m_Next, nullptr);
    EXPECT_FALSE(r.Music(0)->isPlaying());
    EXPECT_FLOAT_EQ(r.Music(1)->volume(), 0.5f);

    // A piece that ends by itself is dropped.
    r.sound->StopAllBGM();
    r.sound->PlayBGM("Jingle");
    r.Run(0.5f);
    EXPECT_EQ(r.sound->m_Current, &r.sound->m_BGM[2]);
    // 1.1 s in total, past the end of the 1 s clip, which does not loop.
    r.Run(0.6f);
    EXPECT_EQ(r.sound->m_Current, nullptr);
}

TEST(DS_Sound, ReplacingTheMusicFadingInStopsIt) {
    SoundRig r;
    r.sound->PlayBGM("Main");
    r.headless.Frame(0.02f);
    r.sound->PlayBGM("Match");
    r.Run(0.5f);
    // Match is only a quarter faded in and still m_Next, so Jingle takes its place there and Match
    // must stop within this call, with no frame run.
    r.sound->PlayBGM("Jingle");
    EXPECT_FALSE(r.Music(1)->isPlaying()) << "the half-faded piece does not play on unheard";
    EXPECT_EQ(r.sound->m_Next, &r.sound->m_BGM[2]);
}

TEST(DS_Sound, MuteSilencesEverythingAtOnce) {
    SoundRig r;
    r.sound->PlayBGM("Main");
    r.headless.Frame(0.02f);
    // Unlike writing m_Mute directly, SetMute takes effect within the call, so no frame is run
    // before the checks.
    r.sound->SetMute(true);
    EXPECT_FLOAT_EQ(eng::Audio::masterVolume(), 0);
    EXPECT_FLOAT_EQ(r.Music(0)->volume(), 0);
    r.sound->SetMute(false);
    EXPECT_FLOAT_EQ(eng::Audio::masterVolume(), 1);
    EXPECT_FLOAT_EQ(r.Music(0)->volume(), 0.8f);
    r.sound->SetBGMVolume(0.5f);
    // The source's 0.8 times the music volume of 0.5; the music already playing follows at once.
    EXPECT_FLOAT_EQ(r.Music(0)->volume(), 0.4f);
    r.sound->StopAllBGM();
    r.Run(0.1f);
    EXPECT_FALSE(r.Music(0)->isPlaying());
    EXPECT_EQ(r.sound->m_Current, nullptr);
}
