#pragma once
// The seam between the game's audio sources and a sound device: a handful of calls on
// voices. The device backend (SDL audio) arrives with the renderer; NullAudioBackend plays
// nothing but keeps time and a record of every play, for tests and servers.

#include "engine/audio/AudioClip.h"

#include <cstdint>

namespace eng {

using VoiceId = uint32_t; // 0 is no voice

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    // Starts a voice after `delay` real seconds; `volume` is 0..1 before the master volume.
    virtual VoiceId Play(const AudioClip& clip, float volume, bool loop, double delay) = 0;
    virtual void SetVolume(VoiceId voice, float volume) = 0;
    virtual void Stop(VoiceId voice) = 0;
    // True while the voice waits for its delay or sounds.
    virtual bool IsPlaying(VoiceId voice) const = 0;
    virtual void SetMasterVolume(float volume) = 0;
    // Advances the voices by a frame's real time (called once per frame).
    virtual void Update(double realDeltaSeconds) = 0;
};

} // namespace eng
