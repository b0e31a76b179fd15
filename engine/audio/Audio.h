#pragma once
// The current World's audio output: its backend (a NullAudioBackend until a device backend
// is installed) and the master volume. The backend is advanced once per frame by the real
// frame time.

#include "engine/audio/AudioBackend.h"

#include <memory>

namespace eng {

class Audio {
public:
    static AudioBackend& backend();
    // Installs a backend for the current world (voices of the previous one are dropped).
    static void SetBackend(std::unique_ptr<AudioBackend> backend);
    // The null backend of the current world, or none when another backend is installed.
    static class NullAudioBackend* nullBackend();

    // The output volume over every voice (0 silences everything at once).
    static float masterVolume();
    static void SetMasterVolume(float volume);
};

} // namespace eng
