#pragma once
// A backend without a device: voices run for their clip's length in real time and end;
// every play is recorded with its volume so tests can see what was heard and how loud.

#include "engine/audio/AudioBackend.h"

#include <string>
#include <vector>

namespace eng {

class NullAudioBackend : public AudioBackend {
public:
    struct PlayRecord {
        std::string clip;
        float volume; // the voice's volume when it was started (before the master volume)
        bool loop;
        double delay;
        double at; // backend time of the request, seconds
    };

    VoiceId Play(const AudioClip& clip, float volume, bool loop, double delay) override;
    void SetVolume(VoiceId voice, float volume) override;
    void Stop(VoiceId voice) override;
    bool IsPlaying(VoiceId voice) const override;
    void SetMasterVolume(float volume) override { m_Master = volume; }
    void Update(double realDeltaSeconds) override;

    float masterVolume() const { return m_Master; }
    // The voice's current volume (0 for an unknown or ended voice).
    float VolumeOf(VoiceId voice) const;
    // Whether the voice has passed its delay and sounds now.
    bool IsSounding(VoiceId voice) const;
    double time() const { return m_Time; }
    int voiceCount() const { return static_cast<int>(m_Voices.size()); }
    const std::vector<PlayRecord>& plays() const { return m_Plays; }
    // Plays of one clip, in order.
    std::vector<PlayRecord> PlaysOf(const std::string& clip) const;
    void ClearRecord() { m_Plays.clear(); }

private:
    struct Voice {
        VoiceId id;
        float length;
        float volume;
        bool loop;
        double delay;   // left before it sounds
        double elapsed; // since it began to sound
    };
    const Voice* Find(VoiceId id) const;

    std::vector<Voice> m_Voices;
    std::vector<PlayRecord> m_Plays;
    VoiceId m_Next = 1;
    float m_Master = 1;
    double m_Time = 0;
};

} // namespace eng
