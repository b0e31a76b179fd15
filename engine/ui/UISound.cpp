#include "engine/ui/UISound.h"

#include "engine/audio/Audio.h"
#include "engine/core/World.h"

namespace eng {

namespace {
struct State {
    uint64_t world = UINT64_MAX;
    float volume = 1;
};
// Per thread, as the current world is.
State& St() {
    static thread_local State s;
    World* w = World::CurrentOrNull();
    uint64_t id = w ? w->id() : 0;
    if (s.world != id) s = State{id, 1};
    return s;
}
} // namespace

float UISound::volume() {
    return St().volume;
}
void UISound::SetVolume(float volume) {
    St().volume = volume;
}

void UISound::Play(const std::shared_ptr<AudioClip>& clip, float volume) {
    float v = volume * St().volume;
    if (!clip || v <= 0.0001f) return;
    Audio::backend().Play(*clip, v, false, 0);
}

} // namespace eng
