#pragma once
// The table scene's head-up display, and the table's view (TableView) for the rules and the
// session steps. It holds:
// - the stroke inputs (shot power, cut/follow with its slider), the bottom controller that
//   slides away during a shot (a banner in its place), the shot and camera buttons;
// - practice: statistics, ball in hand (carom and eight-ball), the undo, the eight-ball restart
//   and the start of a practice game with its frame-rate probe;
// - a network match: the player plates in three layouts (the top bar, the TV bar, the
//   eight-ball top bar with each player's remaining balls), the turn line, the scores, the shot
//   clock on the server's time, the search for an opponent and the matching mode, the chat
//   buttons, the four-ball final-phase markers, the floating effect texts;
// - fine aiming (its toggle hands the heading between the top view's two schemes) and its hints.

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Vector3.h"
#include "engine/task/Task.h"
#include "engine/ui/Anchor.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/TextureWidget.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/Tween.h"
#include "game/base/Singletons.h"
#include "game/online/records/J_MatchStart.h"
#include "game/state/TableView.h"

#include <array>
#include <string>
#include <vector>

class U_HUD : public L_SingletonNULL<U_HUD>, public TableView {
public:
    // One player's plate.
    struct INFO {
        std::string m_ID; // the player's id
        eng::Ref<eng::Label> m_Nickname, m_Points, m_Highrun;
        eng::Ref<eng::Sprite> m_Flag;                      // named by the nation's two-letter code
        eng::Ref<eng::GameObject> m_TurnLine;              // lit on the player's turn
        int m_PointsValue = 0;                             // the last score shown
        std::vector<eng::Ref<eng::TextureWidget>> m_Balls; // eight-ball: 7 ball images
    };

    // The cut/follow slider.
    eng::Ref<eng::Slider> m_ThrowSlider;
    std::vector<INFO> m_InfoTop, m_InfoTop_Ball8, m_InfoTV; // index 0 the first player
    eng::Ref<eng::Label> m_InningTop, m_InningTV;
    eng::Ref<eng::Label> m_ShotTimeTop, m_ShotTimeTop_Ball8; // with a pulse tween each
    eng::Ref<eng::Sprite> m_ShotTimeTV;                      // the shot clock's ring
    // Practice statistics: innings, points (cushion shots), average.
    eng::Ref<eng::Label> m_Single_Inning, m_Single_Cushion, m_Single_Average;
    int m_Single_cInning = 1;
    int m_Single_cCushion = 0;
    // The stroke inputs, both 0..1.
    float m_ShotPower = 0;
    float m_CutFollow = 0.5f;
    eng::Ref<eng::GameObject> m_EffectMsg; // the floating text's template
    eng::Ref<eng::GameObject> m_TV_UIs;    // the TV bar's content (its parent is the bar's group)
    // Buttons of the table.
    eng::Ref<eng::Button> m_ButtonShot, m_ButtonCamera, m_ButtonMenu, m_ButtonBallMove, m_ButtonBallReset,
        m_ButtonBallDone, m_ButtonRestart;
    std::array<eng::Ref<eng::Button>, 2> m_ButtonChat; // the white player's side, the yellow's
    eng::Ref<eng::GameObject> m_BtnCameraOtherTurn;
    eng::Ref<eng::GameObject> m_Waiting; // the waiting indicator
    eng::Ref<eng::Transform> m_PivotBottomController;
    eng::Ref<eng::Toggle> m_FineTune; // the fine-aiming toggle
    eng::Ref<eng::Tween> m_FineTuneTweener;
    eng::Ref<eng::GameObject> m_TopFineTuneObj, m_TopNormalObj, m_3DFineTuneObj, m_3DNormalObj; // hints
    eng::Ref<eng::AudioSource> m_SFX_timer;                   // the shot clock's countdown sound
    std::array<eng::Ref<eng::GameObject>, 2> m_Final3Cushion; // per plate: the four-ball final phase
    eng::Ref<eng::GameObject> m_Ball8_Line; // the head string, shown before the eight-ball break
    eng::Ref<eng::GameObject> m_Banner;     // where the bottom banner shows while the controller is away
    float m_SearchingWait = 5;
    // The screen anchors kept inside the safe area (the left edge's controls and the right ones).
    eng::Ref<eng::Anchor> pivotLeft, pivotRight, pivotRightBottom;
    eng::Ref<eng::Anchor> pivotLeftSingle; // the practice statistics' left edge
    double m_Time = 0;                     // the server time at which the current turn began
    float m_bkTargetY = 0;                 // the aiming heading saved when a ball in hand starts
    int m_LastTm = -1;                     // the last whole second the shot clock showed
    J_MatchStart m_MatchStart;             // the match's players (the online client sets it at the start)

    void ShowBottomController(bool bShow);
    bool IsShowBottomController() const;
    // Counts a practice shot: a point (Cushion) or a new inning.
    void Update_Single(bool Cushion);
    void SetBallMove_Ball8(bool Move);

    // ---- the match ----
    void SetTurnLine(const std::string& Id, long long Inning);
    void UpdateUserInfo(int Index, const std::string& Id, const std::string& Nickname,
                        const std::string& Flag, const std::string& Highrun);
    void ResetPoints();
    INFO* GetTop(const std::string& Id);
    INFO* GetTV(const std::string& Id);
    INFO* GetTop_Ball8(const std::string& Id);
    // The local player's score (My) or the other's, from the top plates.
    int GetPoints(bool My) const;
    void ShowChatBalloon();
    void HideChatBalloon();
    void ShowFinal3Cushion(int Index, bool Show);
    // The safe area across the screen, in pixels (the platform reports it; a width of 0, as
    // until it does, is the whole screen); the anchors follow it each frame.
    void SetSafeArea(float Left, float Width);
    void UpdateSafeArea();
    // Seconds since `From` on the server's clock, which wraps at 2^32 ms.
    static double GetElapsedTime(double ServerTime, double From);
    // The shot clock's step (run each frame): what it shows, the pulse, the tick, the time-out.
    void UpdateShotTime();
    eng::Task Searching();

    // ---- TableView ----
    void ShowEffectMsg(eng::Vector3 Pos, const std::string& Text) override;
    bool IsShowFoulMessage_4Ball() const override;
    void UpdateBalls(const std::string& Id, const std::vector<int>& Balls) override;
    void ToggleFineTune() override;
    void SetMatchingMode(bool Reset) override;
    void CueDummyShot() override;
    void CueDummyUpdateAngleImmediate() override;

    // Button and slider handlers.
    void Clicked_Shot();
    void Clicked_Camera();
    void Clicked_Menu();
    void Clicked_Chat();
    void Clicked_BallMove();
    void Clicked_Done();
    void Clicked_BallReset();
    void Clicked_Restart_Ball8();
    void Clicked_FineTune();
    void Clicked_UserInfo_White();
    void Clicked_UserInfo_Yellow();
    void Clicked_Throw_Reset();
    void Slider_Throw();

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    eng::Task StartSingleGame();
    eng::Task IE_ApplyItems();
    eng::Task ProcHideChatBalloon();
    void ShowCueAndModel(bool show);
    void ShowPracticeButtons();
    float AimingTargetY() const;
    void SetAimingTargetY(float y);
    bool ShotClockRuns() const;
    void SetPulse(bool On);

    eng::Vector3 m_BottomOrigin;
    bool m_Pulsing = false;
    float m_SafeLeft = 0, m_SafeWidth = 0;
};
