#include "engine/audio/SdlAudioBackend.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace eng {

namespace {
// Holds the device lock for one short change of the voices.
struct DeviceLock {
    SDL_AudioDeviceID id;
    explicit DeviceLock(unsigned d) : id(d) { SDL_LockAudioDevice(id); }
    ~DeviceLock() { SDL_UnlockAudioDevice(id); }
    DeviceLock(const DeviceLock&) = delete;
    DeviceLock& operator=(const DeviceLock&) = delete;
};
} // namespace

std::unique_ptr<SdlAudioBackend> SdlAudioBackend::Open(std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = std::string("no sound: ") + SDL_GetError();
        return nullptr;
    }
    std::unique_ptr<SdlAudioBackend> b(new SdlAudioBackend);
    SDL_AudioSpec want{}, have{};
    want.freq = 44100;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 512;
    want.callback = &SdlAudioBackend::Callback;
    want.userdata = b.get();
    b->m_Device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (b->m_Device == 0) {
        error = std::string("no sound device: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    b->m_Rate = have.freq;
    SDL_PauseAudioDevice(b->m_Device, 0);
    return b;
}

SdlAudioBackend::~SdlAudioBackend() {
    if (m_Device) SDL_CloseAudioDevice(m_Device);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioBackend::AddSamples(const std::string& clip, std::vector<float> samples) {
    auto shared = std::make_shared<const std::vector<float>>(std::move(samples));
    DeviceLock lock(m_Device);
    m_Clips[clip] = std::move(shared);
}

VoiceId SdlAudioBackend::Play(const AudioClip& clip, float volume, bool loop, double delay) {
    DeviceLock lock(m_Device);
    auto it = m_Clips.find(clip.name);
    const VoiceId id = m_Next++;
    if (it == m_Clips.end()) return id; // a clip without samples plays silence (and ends at once)
    m_Voices.push_back(
        {id, it->second, 0, static_cast<long>(std::max(0.0, delay) * m_Rate), volume, loop, false});
    return id;
}

void SdlAudioBackend::SetVolume(VoiceId voice, float volume) {
    DeviceLock lock(m_Device);
    for (Voice& v : m_Voices)
        if (v.id == voice) v.volume = volume;
}

void SdlAudioBackend::Stop(VoiceId voice) {
    DeviceLock lock(m_Device);
    for (Voice& v : m_Voices)
        if (v.id == voice) v.done = true;
}

bool SdlAudioBackend::IsPlaying(VoiceId voice) const {
    DeviceLock lock(m_Device);
    for (const Voice& v : m_Voices)
        if (v.id == voice) return !v.done;
    return false;
}

void SdlAudioBackend::SetMasterVolume(float volume) {
    DeviceLock lock(m_Device);
    m_Master = volume;
}

void SdlAudioBackend::Update(double) {
    // Ended voices leave the list on the main thread (the callback only marks them).
    DeviceLock lock(m_Device);
    m_Voices.erase(std::remove_if(m_Voices.begin(), m_Voices.end(), [](const Voice& v) { return v.done; }),
                   m_Voices.end());
}

void SdlAudioBackend::Pause(bool paused) {
    SDL_PauseAudioDevice(m_Device, paused ? 1 : 0);
}

void SdlAudioBackend::Callback(void* self, unsigned char* stream, int bytes) {
    static_cast<SdlAudioBackend*>(self)->Mix(reinterpret_cast<float*>(stream),
                                             bytes / static_cast<int>(2 * sizeof(float)));
}

void SdlAudioBackend::Mix(float* out, int frames) {
    std::fill(out, out + 2 * frames, 0.0f);
    for (Voice& v : m_Voices) {
        if (v.done) continue;
        const std::vector<float>& s = *v.samples;
        for (int i = 0; i < frames; ++i) {
            if (v.delayFrames > 0) {
                --v.delayFrames;
                continue;
            }
            if (v.position >= s.size()) {
                if (!v.loop || s.empty()) {
                    v.done = true;
                    break;
                }
                v.position = 0;
            }
            const float x = s[v.position++] * v.volume * m_Master;
            out[2 * i] += x;
            out[2 * i + 1] += x;
        }
    }
    for (int i = 0; i < 2 * frames; ++i)
        out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

} // namespace eng
