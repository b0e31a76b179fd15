#include "engine/audio/Audio.h"

#include "engine/audio/NullAudioBackend.h"
#include "engine/core/World.h"

namespace eng {

namespace {

struct State {
    // Matches no id at first, so the first St() call creates a backend even without a world (id
    // 0).
    uint64_t world = UINT64_MAX;
    std::unique_ptr<AudioBackend> backend;
    float master = 1;
};

// The current world is the thread's, and so is this: simulators on other threads never
// replace the backend a world is playing through.
State& St() {
    static thread_local State s;
    World* w = World::CurrentOrNull();
    uint64_t id = w ? w->id() : 0;
    if (s.world != id) {
        s.world = id;
        s.backend = std::make_unique<NullAudioBackend>();
        s.master = 1;
        if (w)
            w->AddFrameHook([id, w] {
                State& st = St();
                if (st.world == id && st.backend) st.backend->Update(w->time().unscaledDeltaTime);
            });
    }
    return s;
}

} // namespace

AudioBackend& Audio::backend() {
    return *St().backend;
}

void Audio::SetBackend(std::unique_ptr<AudioBackend> backend) {
    State& s = St();
    s.backend = backend ? std::move(backend) : std::make_unique<NullAudioBackend>();
    // A new backend has not been told the master volume yet, so the stored one is passed on.
    s.backend->SetMasterVolume(s.master);
}

NullAudioBackend* Audio::nullBackend() {
    return dynamic_cast<NullAudioBackend*>(St().backend.get());
}

float Audio::masterVolume() {
    return St().master;
}

void Audio::SetMasterVolume(float volume) {
    State& s = St();
    s.master = volume;
    s.backend->SetMasterVolume(volume);
}

} // namespace eng
