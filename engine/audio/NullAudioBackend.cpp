/*
 * Simulates voices by counting time alone. Play adds a voice and a separate record of the request,
 * Update uses up delays and then play time, and a voice is erased once it ends or is stopped.
 * Being in m_Voices is therefore what counts as playing, and the records outlast the voices.
 */
#include "engine/audio/NullAudioBackend.h"

#include <algorithm>

namespace eng {

VoiceId NullAudioBackend::Play(const AudioClip& clip, float volume, bool loop, double delay) {
    VoiceId id = m_Next++;
    // A negative delay starts the voice at once, while the record below keeps the value as passed.
    m_Voices.push_back({id, clip.length, volume, loop, delay > 0 ? delay : 0, 0});
    m_Plays.push_back({clip.name, volume, loop, delay, m_Time});
    return id;
}

const NullAudioBackend::Voice* NullAudioBackend::Find(VoiceId id) const {
    for (const auto& v : m_Voices)
        if (v.id == id) return &v;
    return nullptr;
}

void NullAudioBackend::SetVolume(VoiceId voice, float volume) {
    for (auto& v : m_Voices)
        if (v.id == voice) v.volume = volume;
}

void NullAudioBackend::Stop(VoiceId voice) {
    std::erase_if(m_Voices, [voice](const Voice& v) { return v.id == voice; });
}

bool NullAudioBackend::IsPlaying(VoiceId voice) const {
    return Find(voice) != nullptr;
}

bool NullAudioBackend::IsSounding(VoiceId voice) const {
    const Voice* v = Find(voice);
    return v && v->delay <= 0;
}

float NullAudioBackend::VolumeOf(VoiceId voice) const {
    const Voice* v = Find(voice);
    return v ? v->volume : 0.0f;
}

void NullAudioBackend::Update(double dt) {
    m_Time += dt;
    for (auto& v : m_Voices) {
        double left = dt;
        // A frame that outlasts the delay spends its remainder on sound: with dt 0.5 and delay
        // 0.2, elapsed grows by 0.3.
        if (v.delay > 0) {
            double used = std::min(v.delay, left);
            v.delay -= used;
            left -= used;
        }
        v.elapsed += left;
    }
    // Looping voices are never removed here; they stay until Stop.
    std::erase_if(m_Voices, [](const Voice& v) { return !v.loop && v.delay <= 0 && v.elapsed >= v.length; });
}

std::vector<NullAudioBackend::PlayRecord> NullAudioBackend::PlaysOf(const std::string& clip) const {
    std::vector<PlayRecord> out;
    for (const auto& p : m_Plays)
        if (p.clip == clip) out.push_back(p);
    return out;
}

} // namespace eng
