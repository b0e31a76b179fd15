#pragma once
// The table scene's head-up display. This part holds what the turn cycle stands on: the stroke
// inputs (shot power, cut/follow with its slider), the bottom controller that slides away
// during a shot, the shot button, the practice statistics, ball in hand (the carom placement
// and the eight-ball one), the practice undo and the eight-ball restart, and the start of a
// practice game with its frame-rate probe. The match HUD (plates, shot clock, search, chat,
// fine aiming, effect texts) builds on the same object and children.

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/task/Task.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "game/base/Singletons.h"

class U_HUD : public L_SingletonNULL<U_HUD> {
public:
    // The cut/follow slider.
    eng::Ref<eng::Slider> m_ThrowSlider;
    // Practice statistics: innings, points (cushion shots), average.
    eng::Ref<eng::Label> m_Single_Inning, m_Single_Cushion, m_Single_Average;
    int m_Single_cInning = 1;
    int m_Single_cCushion = 0;
    // The stroke inputs, both 0..1.
    float m_ShotPower = 0;
    float m_CutFollow = 0.5f;
    // Buttons of the table.
    eng::Ref<eng::Button> m_ButtonShot, m_ButtonBallMove, m_ButtonBallReset, m_ButtonBallDone,
        m_ButtonRestart;
    eng::Ref<eng::GameObject> m_BtnCameraOtherTurn;
    eng::Ref<eng::GameObject> m_Waiting; // the waiting indicator
    eng::Ref<eng::Transform> m_PivotBottomController;
    eng::Ref<eng::Toggle> m_FineTune;       // the fine-aiming toggle
    eng::Ref<eng::AudioSource> m_SFX_timer; // the shot clock's countdown sound
    eng::Ref<eng::GameObject> m_Ball8_Line; // the head string, shown before the eight-ball break
    eng::Ref<eng::GameObject> m_Banner;     // where the bottom banner shows while the controller is away
    float m_bkTargetY = 0;                  // the aiming heading saved when a ball in hand starts

    void ShowBottomController(bool bShow);
    bool IsShowBottomController() const;
    // Counts a practice shot: a point (Cushion) or a new inning.
    void Update_Single(bool Cushion);
    void SetBallMove_Ball8(bool Move);

    // Button and slider handlers.
    void Clicked_Shot();
    void Clicked_BallMove();
    void Clicked_Done();
    void Clicked_BallReset();
    void Clicked_Restart_Ball8();
    void Clicked_Throw_Reset();
    void Slider_Throw();

    void Awake() override;
    void Start() override;

private:
    eng::Task StartSingleGame();
    void ShowCueAndModel(bool show);
    void ShowPracticeButtons();
    float AimingTargetY() const;
    void SetAimingTargetY(float y);

    eng::Vector3 m_BottomOrigin;
};
