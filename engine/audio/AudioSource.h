#pragma once
// A named sound on a scene object: the object's name is how the game asks for it ("BGM/Main",
// "SFX/Cushion"). One main voice (Play, PlayDelayed, Stop, looping) plus any number of
// overlapping one-shots. Volume and mute apply to every voice of the source at once.
// Disabling or destroying the source stops its voices.

#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Behaviour.h"

#include <memory>
#include <vector>

namespace eng {

class AudioSource : public Behaviour {
public:
    std::shared_ptr<AudioClip> clip;
    bool loop = false;
    bool playOnAwake = false;

    float volume() const { return m_Volume; }
    void SetVolume(float volume);
    bool mute() const { return m_Mute; }
    void SetMute(bool mute);

    void Play();
    void PlayDelayed(float seconds);
    // Plays `oneShot` once over whatever sounds already, at volume() × volumeScale.
    void PlayOneShot(const std::shared_ptr<AudioClip>& oneShot, float volumeScale = 1.0f);
    void Stop();
    // The main voice waits for its delay or sounds.
    bool isPlaying() const;

    void Awake() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    struct Voice {
        VoiceId id;
        float scale;
    };
    float Effective(float scale) const { return m_Mute ? 0.0f : m_Volume * scale; }
    void Prune();

    float m_Volume = 1;
    bool m_Mute = false;
    VoiceId m_Main = 0;
    std::vector<Voice> m_OneShots;
};

} // namespace eng
