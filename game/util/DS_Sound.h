#pragma once
// The sound manager. Its object holds the music under a child "BGM" and the effects under a
// child "SFX", one audio source per sound, named as the game asks for them (any letter
// case). Music changes cross-fade over m_FadeLength seconds. Each effect has a minimum
// interval between two plays, authored as the x of its object's local scale, so a burst of
// contacts does not stack one sound; effects can also be queued after a delay. A mute flag
// and three volume factors (main, music, effects) scale everything. All times are game time.

#include "engine/audio/AudioSource.h"
#include "game/base/Singletons.h"
#include "game/util/DS_Time.h"

#include <string>
#include <string_view>
#include <vector>

class DS_Sound : public L_Singleton<DS_Sound> {
public:
    struct AUDIO_BGM {
        std::string m_Name;
        eng::Ref<eng::AudioSource> m_Audio;
        float m_Volume = 1; // the source's volume as authored
    };
    struct AUDIO_SFX {
        std::string m_Name;
        eng::Ref<eng::AudioSource> m_Audio;
        DS_Time m_Time;     // due when the effect may play again
        float m_Repeat = 0; // seconds between two plays at least
    };
    struct DELAYED_PLAY_INFO {
        AUDIO_SFX* m_SFX = nullptr;
        DS_Time m_Time; // due when it plays
    };

    std::vector<AUDIO_BGM> m_BGM; // built at creation
    std::vector<AUDIO_SFX> m_SFX;
    AUDIO_BGM* m_Current = nullptr; // the music playing
    AUDIO_BGM* m_Next = nullptr;    // the music fading in
    float m_FadeLength = 2;
    float m_FadeTime = 0; // game time at which the running fade ends
    float m_BGMVolume = 1;
    float m_SFXVolume = 1;
    float m_MainVolume = 1;
    bool m_Mute = false;
    std::vector<DELAYED_PLAY_INFO> m_DelayedPlay;
    int m_iDealyedPlay = 0; // the entry examined next

    void PlayBGM(std::string_view Name);
    void StopAllBGM();
    void PlaySFX(std::string_view Name, float Volume = 1);
    void PlaySFX(std::string_view Name, float Delay, float Volume);
    void StopAllSFX();
    void SetVolume(float Volume);
    void SetBGMVolume(float Volume);
    void SetSFXVolume(float Volume);
    float GetMainVolume() const { return m_Mute ? 0.0f : m_MainVolume; }
    void SetMute(bool Mute);

    void Awake() override;
    void Update() override;

private:
    float Effective(const AUDIO_BGM& bgm) const { return bgm.m_Volume * m_BGMVolume * GetMainVolume(); }
    void Play(AUDIO_SFX& sfx, float volume);
    void ApplyBGMVolume();
};
