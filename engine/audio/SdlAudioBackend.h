#pragma once
// The sound device through SDL2: voices mixed in SDL's audio callback from samples registered
// by clip name (synthesised by the game at start-up). The main thread only adds, changes and
// stops voices under SDL's device lock, for a few microseconds; it never waits on the device.
// With SDL_AUDIODRIVER=dummy (tests, CI) the callback runs at real-time pace into nothing.

#include "engine/audio/AudioBackend.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class SdlAudioBackend : public AudioBackend {
public:
    // Opens the default device; none with `error` when there is no audio device.
    static std::unique_ptr<SdlAudioBackend> Open(std::string& error);
    ~SdlAudioBackend() override;

    // The samples a clip of this name plays (mono, at rate()).
    void AddSamples(const std::string& clip, std::vector<float> samples);
    int rate() const { return m_Rate; }

    VoiceId Play(const AudioClip& clip, float volume, bool loop, double delay) override;
    void SetVolume(VoiceId voice, float volume) override;
    void Stop(VoiceId voice) override;
    bool IsPlaying(VoiceId voice) const override;
    void SetMasterVolume(float volume) override;
    void Update(double realDeltaSeconds) override;
    // Stops and restarts the output (the window hidden: the game pauses, so does the sound).
    void Pause(bool paused);

private:
    SdlAudioBackend() = default;
    static void Callback(void* self, unsigned char* stream, int bytes);
    void Mix(float* out, int frames);

    struct Voice {
        VoiceId id;
        std::shared_ptr<const std::vector<float>> samples;
        size_t position = 0;
        long delayFrames = 0;
        float volume = 1;
        bool loop = false;
        bool done = false;
    };
    unsigned m_Device = 0;
    int m_Rate = 44100;
    float m_Master = 1;
    VoiceId m_Next = 1;
    std::map<std::string, std::shared_ptr<const std::vector<float>>> m_Clips;
    std::vector<Voice> m_Voices;
};

} // namespace eng
