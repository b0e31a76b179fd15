#pragma once
// The UI's own sounds (button clicks) and their volume, which the game's sound manager sets
// from its mute flag and main volume. Per World.

#include "engine/audio/AudioClip.h"

#include <memory>

namespace eng {

class UISound {
public:
    static float volume();
    static void SetVolume(float volume);
    // Plays a clip once at `volume` × the UI volume (nothing when that is 0).
    static void Play(const std::shared_ptr<AudioClip>& clip, float volume = 1.0f);
};

} // namespace eng
