/*
 * Plays music and effects through the audio sources that Awake collects. PlayBGM starts the next
 * piece silent, and Update then does the fade and promotes m_Next to m_Current. Effects go through
 * the private Play, either at once or from the delay queue that Update works through. m_Current,
 * m_Next and the queue hold pointers into m_BGM and m_SFX, so those vectors must not be resized or
 * reordered while such pointers are in use.
 */
#include "game/util/DS_Sound.h"

#include "engine/audio/Audio.h"
#include "engine/core/GameObject.h"
#include "engine/core/Text.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/ui/UISound.h"

#include <algorithm>

using eng::EqualsIgnoreCase;

void DS_Sound::Awake() {
    // A duplicate returns before collecting anything, so its lists stay empty.
    if (IsDuplicate()) {
        m_WillDestroy = true;
        return;
    }
    L_Singleton::Awake();
    m_BGM.clear();
    m_SFX.clear();
    if (eng::GameObject* bgm = GO()->Find("BGM"))
        for (eng::AudioSource* src : bgm->GetComponentsInChildren<eng::AudioSource>(true)) {
            src->playOnAwake = false;
            // The authored volume is saved here because fades and volume changes overwrite the one
            // on the source.
            m_BGM.push_back({src->gameObject()->name(), src, src->volume()});
        }
    if (eng::GameObject* sfx = GO()->Find("SFX"))
        for (eng::AudioSource* src : sfx->GetComponentsInChildren<eng::AudioSource>(true)) {
            src->playOnAwake = false;
            AUDIO_SFX ch;
            ch.m_Name = src->gameObject()->name();
            ch.m_Audio = src;
            ch.m_Repeat = src->transform()->localScale().x;
            m_SFX.push_back(std::move(ch));
        }
    StopAllBGM();
    StopAllSFX();
}

void DS_Sound::Update() {
    eng::UISound::SetVolume(GetMainVolume());

    // One delayed play examined per frame, round robin.
    if (!m_DelayedPlay.empty()) {
        // Brings the index back to 0 after the last entry, or when erasing has shortened the
        // queue. With several entries queued, a due one may start some frames late.
        if (m_iDealyedPlay >= static_cast<int>(m_DelayedPlay.size())) m_iDealyedPlay = 0;
        auto it = m_DelayedPlay.begin() + m_iDealyedPlay;
        if (it->m_Time.IsEnd()) {
            // The pointer is copied out first, since erasing invalidates the iterator. The entry
            // is gone even if Play then drops the effect for coming too soon.
            AUDIO_SFX* sfx = it->m_SFX;
            m_DelayedPlay.erase(it);
            if (sfx) Play(*sfx, 1);
        }
        ++m_iDealyedPlay;
    }

    // With nothing playing there is nothing to fade from, so the next piece goes straight to its
    // full volume.
    if (!m_Current && m_Next) {
        m_Current = m_Next;
        m_Next = nullptr;
        if (eng::AudioSource* a = m_Current->m_Audio.Get()) {
            a->SetVolume(Effective(*m_Current));
            if (!a->isPlaying()) a->Play();
        }
    } else if (m_Current && !(m_Current->m_Audio && m_Current->m_Audio->isPlaying())) {
        // A waiting m_Next is promoted on the following update, through the branch above.
        m_Current = nullptr; // it ended by itself
    }
    if (m_Current && m_Next) {
        // f falls from 1 to 0 over the fade. With m_FadeLength 2 and 0.5 seconds left it is 0.25:
        // the old piece is at a quarter of its volume, the new one at three quarters.
        float f = std::clamp((m_FadeTime - eng::Time::time()) / m_FadeLength, 0.0f, 1.0f);
        if (eng::AudioSource* a = m_Current->m_Audio.Get()) a->SetVolume(f * Effective(*m_Current));
        if (eng::AudioSource* a = m_Next->m_Audio.Get()) a->SetVolume((1 - f) * Effective(*m_Next));
        if (f <= 0) {
            if (eng::AudioSource* a = m_Current->m_Audio.Get()) a->Stop();
            m_Current = m_Next;
            m_Next = nullptr;
        }
    }
}

void DS_Sound::PlayBGM(std::string_view Name) {
    // Asking again for a piece that is playing or fading in changes nothing, so callers may repeat
    // the request without restarting it.
    if ((m_Current && EqualsIgnoreCase(m_Current->m_Name, Name)) ||
        (m_Next && EqualsIgnoreCase(m_Next->m_Name, Name)))
        return;
    for (auto& ch : m_BGM) {
        if (!EqualsIgnoreCase(ch.m_Name, Name)) continue;
        // A piece still fading in is replaced: stop it, or it would play on unheard of.
        if (m_Next && m_Next != m_Current)
            if (eng::AudioSource* a = m_Next->m_Audio.Get()) a->Stop();
        m_Next = &ch;
        if (eng::AudioSource* a = ch.m_Audio.Get()) {
            a->SetVolume(0);
            a->Play();
        }
        m_FadeTime = eng::Time::time() + m_FadeLength;
        return;
    }
}

void DS_Sound::StopAllBGM() {
    for (auto& ch : m_BGM)
        if (eng::AudioSource* a = ch.m_Audio.Get()) a->Stop();
    m_Current = m_Next = nullptr;
}

// The interval starts only when the effect really plays. With m_Repeat 0.1, a call 0.05 seconds
// later is dropped and does not push the next allowed play back.
void DS_Sound::Play(AUDIO_SFX& sfx, float volume) {
    if (!sfx.m_Time.IsEnd()) return; // played too recently: dropped
    eng::AudioSource* a = sfx.m_Audio.Get();
    if (!a) return;
    a->PlayOneShot(a->clip, m_SFXVolume * GetMainVolume() * volume);
    sfx.m_Time.Set(sfx.m_Repeat);
}

void DS_Sound::PlaySFX(std::string_view Name, float Volume) {
    float v = std::min(Volume, 1.0f);
    // The loop does not stop at the first match: effects sharing a name all play.
    for (auto& ch : m_SFX)
        if (EqualsIgnoreCase(ch.m_Name, Name)) Play(ch, v);
}

// A delay needs all three arguments; with two, the number is taken as the volume by the other
// overload.
void DS_Sound::PlaySFX(std::string_view Name, float Delay, float /*Volume: delayed plays are at 1*/) {
    for (auto& ch : m_SFX)
        if (EqualsIgnoreCase(ch.m_Name, Name)) {
            DELAYED_PLAY_INFO info;
            info.m_SFX = &ch;
            info.m_Time.Set(Delay);
            m_DelayedPlay.push_back(info);
        }
}

// The delay queue is left alone, so effects waiting in it still play when due.
void DS_Sound::StopAllSFX() {
    for (auto& ch : m_SFX)
        if (eng::AudioSource* a = ch.m_Audio.Get()) a->Stop();
}

void DS_Sound::ApplyBGMVolume() {
    // During a cross-fade Update sets both volumes each frame, so writing here would disturb the
    // mix.
    if (m_Current && !m_Next)
        if (eng::AudioSource* a = m_Current->m_Audio.Get()) a->SetVolume(Effective(*m_Current));
}

void DS_Sound::SetVolume(float Volume) {
    m_MainVolume = Volume;
    ApplyBGMVolume();
}

void DS_Sound::SetBGMVolume(float Volume) {
    m_BGMVolume = Volume;
    ApplyBGMVolume();
}

void DS_Sound::SetSFXVolume(float Volume) {
    // Play reads this factor when an effect starts, so the new value counts from the next play.
    m_SFXVolume = Volume;
}

void DS_Sound::SetMute(bool Mute) {
    // m_MainVolume keeps its value, so unmuting brings back the earlier level.
    m_Mute = Mute;
    ApplyBGMVolume();
    eng::Audio::SetMasterVolume(Mute ? 0.0f : 1.0f);
}
