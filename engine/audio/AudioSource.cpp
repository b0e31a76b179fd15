/*
 * Turns one source's clip, volume and mute settings into calls on voices of the current backend.
 * The source holds only voice ids: m_Main, where 0 means none, and m_OneShots, where each id keeps
 * its scale so that SetVolume can work out its level again.
 */
#include "engine/audio/AudioSource.h"

#include "engine/audio/Audio.h"

#include <algorithm>

namespace eng {

void AudioSource::Awake() {
    if (playOnAwake) Play();
}

void AudioSource::SetVolume(float volume) {
    m_Volume = std::clamp(volume, 0.0f, 1.0f);
    AudioBackend& b = Audio::backend();
    if (m_Main) b.SetVolume(m_Main, Effective(1));
    for (const auto& v : m_OneShots)
        b.SetVolume(v.id, Effective(v.scale));
}

void AudioSource::SetMute(bool mute) {
    m_Mute = mute;
    // Reapplies the unchanged volume to the voices; Effective gives 0 while muted, so unmuting
    // restores the old level.
    SetVolume(m_Volume);
}

void AudioSource::Play() {
    PlayDelayed(0);
}

void AudioSource::PlayDelayed(float seconds) {
    if (!clip) return;
    AudioBackend& b = Audio::backend();
    // Without this the earlier voice would play on with its id lost, out of reach of Stop.
    if (m_Main) b.Stop(m_Main);
    m_Main = b.Play(*clip, Effective(1), loop, seconds);
}

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& oneShot, float volumeScale) {
    if (!oneShot) return;
    // Forgets ended one-shots first, so the list does not grow with every sound played.
    Prune();
    volumeScale = std::max(volumeScale, 0.0f);
    m_OneShots.push_back({Audio::backend().Play(*oneShot, Effective(volumeScale), false, 0), volumeScale});
}

void AudioSource::Stop() {
    AudioBackend& b = Audio::backend();
    if (m_Main) b.Stop(m_Main);
    m_Main = 0;
    for (const auto& v : m_OneShots)
        b.Stop(v.id);
    m_OneShots.clear();
}

bool AudioSource::isPlaying() const {
    return m_Main && Audio::backend().IsPlaying(m_Main);
}

void AudioSource::Prune() {
    AudioBackend& b = Audio::backend();
    std::erase_if(m_OneShots, [&b](const Voice& v) { return !b.IsPlaying(v.id); });
}

void AudioSource::OnDisable() {
    Stop();
}
void AudioSource::OnDestroy() {
    Stop();
}

} // namespace eng
