#include "game/hud/U_HUD.h"
#include "game/state/Existing.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/ui/TextFormat.h"
#include "game/camera/U_CameraSelector.h"
#include "game/camera/U_RealviewCamera.h"
#include "game/hud/U_CueCtrlType2.h"
#include "game/hud/U_CueDummy.h"
#include "game/hud/U_ItemInfo.h"
#include "game/hud/U_Tray.h"
#include "game/hud/U_UI_Aim.h"
#include "game/online/U_Photon.h"
#include "game/online/U_Settings.h"
#include "game/shot/U_Cue.h"
#include "game/state/MatchLink.h"
#include "game/state/TableView.h"
#include "game/state/U_State.h"
#include "game/table/BALL.h"
#include "game/table/T_BallPosition.h"
#include "game/table/U_Ball8.h"

#include <string>

namespace {

void SetActive(const eng::Ref<eng::Button>& b, bool on) {
    if (b) b->gameObject()->SetActive(on);
}
void SetActive(const eng::Ref<eng::GameObject>& g, bool on) {
    if (g) g->SetActive(on);
}
template <class W> void SetActive(const eng::Ref<W>& w, bool on) {
    if (w) w->gameObject()->SetActive(on);
}

T_BallPosition* Rack() {
    return Existing<T_BallPosition>();
}

bool NetworkGame() {
    U_State* s = U_State::S();
    return s && s->m_NetworkGamePlaying;
}

} // namespace

void U_HUD::Awake() {
    L_SingletonNULL<U_HUD>::Awake();
    TableView::Install(this);
    if (m_ButtonCamera) m_ButtonCamera->onClick.Add([this] { Clicked_Camera(); }, this, "Clicked_Camera");
    if (m_ButtonMenu) m_ButtonMenu->onClick.Add([this] { Clicked_Menu(); }, this, "Clicked_Menu");
    for (auto& chat : m_ButtonChat)
        if (chat) chat->onClick.Add([this] { Clicked_Chat(); }, this, "Clicked_Chat");
    if (m_FineTune)
        m_FineTune->onChange.Add(
            [this] {
                U_State* state = U_State::S();
                if (state && m_FineTune->value() != state->m_FineTune) Clicked_FineTune();
            },
            this, "Clicked_FineTune");
    if (m_PivotBottomController) m_BottomOrigin = m_PivotBottomController->localPosition();
    if (m_ThrowSlider) m_ThrowSlider->onChange.Add([this] { Slider_Throw(); }, this, "Slider_Throw");
    if (m_ButtonShot) m_ButtonShot->onClick.Add([this] { Clicked_Shot(); }, this, "Clicked_Shot");
    if (m_ButtonBallMove)
        m_ButtonBallMove->onClick.Add([this] { Clicked_BallMove(); }, this, "Clicked_BallMove");
    if (m_ButtonBallDone) m_ButtonBallDone->onClick.Add([this] { Clicked_Done(); }, this, "Clicked_Done");
    if (m_ButtonBallReset)
        m_ButtonBallReset->onClick.Add([this] { Clicked_BallReset(); }, this, "Clicked_BallReset");
    if (m_ButtonRestart)
        m_ButtonRestart->onClick.Add([this] { Clicked_Restart_Ball8(); }, this, "Clicked_Restart_Ball8");
}

void U_HUD::OnDestroy() {
    if (&TableView::Get() == this) TableView::Install(nullptr);
    SetActive(m_Banner, false);
    L_SingletonNULL<U_HUD>::OnDestroy();
}

void U_HUD::Start() {
    U_State* state = U_State::S();
    // Empty plates; the clock and the inning at 0.
    for (int i = 0; i < 2; ++i)
        UpdateUserInfo(i, "", "", "", "0");
    if (m_InningTop) m_InningTop->SetText("0");
    if (m_InningTV) m_InningTV->SetText("0");
    if (m_ShotTimeTop) m_ShotTimeTop->SetText("0");
    if (m_ShotTimeTop_Ball8) m_ShotTimeTop_Ball8->SetText("0");
    if (m_ShotTimeTV) m_ShotTimeTV->SetFillAmount(1);
    // Practice statistics from the top.
    if (m_Single_Inning) m_Single_Inning->SetText("1");
    if (m_Single_Cushion) m_Single_Cushion->SetText("0");
    if (m_Single_Average) m_Single_Average->SetText("0");
    m_Single_cInning = 1;
    m_Single_cCushion = 0;

    Clicked_Throw_Reset();
    if (state) state->m_FineTune = false;
    if (m_FineTune) m_FineTune->gameObject()->SetActive(false);
    SetActive(m_Waiting, false);
    SetActive(m_BtnCameraOtherTurn, false);

    // A ranking, friendly or private match searches for the opponent (the player practises
    // meanwhile); the TV bar is the ranking match's.
    U_Photon* photon = U_Photon::S();
    GameType type = photon ? photon->m_GameType.GetGameType() : GameType::NONE;
    bool match = type != GameType::NONE &&
                 static_cast<int>(type) < static_cast<int>(GameType::PRACTICE_WORLD_LARGE_CUSHION3);
    if (match) StartCoroutine(Searching());
    if (state && state->m_SingleGame) StartCoroutine(StartSingleGame());
    bool ranking = match && !photon->m_GameType.m_Friendly && !photon->m_GameType.IsPrivate();
    if (!ranking && m_TV_UIs && m_TV_UIs->transform()->parent())
        m_TV_UIs->transform()->parent()->gameObject()->SetActive(false);

    ShowBottomController(true);
    StartCoroutine(IE_ApplyItems());
    SetActive(m_ButtonBallMove, true);
    SetActive(m_ButtonBallReset, true);
    SetActive(m_ButtonBallDone, false);
    SetActive(m_ButtonRestart, T_BallPosition::IsBall8() && !NetworkGame());
    SetActive(m_Ball8_Line, false);
    for (auto& chat : m_ButtonChat)
        SetActive(chat, false);
    for (auto& mark : m_Final3Cushion)
        SetActive(mark, false);
    if (T_BallPosition* rack = Rack()) rack->BackupBeforeShot();
}

// The equipped items' strengths go into the table's physics record, which comes with the map.
eng::Task U_HUD::IE_ApplyItems() {
    while (!Existing<T_BallPosition>() || !Existing<BALL>())
        co_await eng::NextFrame{};
    if (U_ItemInfo* items = U_ItemInfo::S()) items->Apply();
}

eng::Task U_HUD::StartSingleGame() {
    // The table map comes into the scene a frame or two after the HUD starts; the practice game
    // starts on it.
    while (!Existing<T_BallPosition>())
        co_await eng::NextFrame{};
    ShowPracticeButtons(); // the restart button is the eight-ball table's
    Rack()->BackupBeforeShot();
    co_await eng::WaitForEndOfFrame{};
    if (U_State* state = U_State::S()) state->SingleGame();
    if (m_FineTune) m_FineTune->gameObject()->SetActive(true);
    // Practice on the eight-ball table opens with the cue ball in hand; on other tables this call
    // returns at once.
    SetBallMove_Ball8(true);

    // The frame-rate probe: a second of frames at the finest step decides the step set.
    eng::Time::SetFixedDeltaTime(0.002f);
    if (T_BallPosition* rack = Rack()) rack->m_PhysicsTest = true;
    co_await eng::WaitForSeconds(0.5f);
    int frames = eng::Time::frameCount();
    float real = eng::Time::realtimeSinceStartup();
    co_await eng::WaitForSeconds(1);
    // Divides by the measured time, since a wait ends on a frame and can overrun: 50 frames in
    // 1.04 s are about 48.1 fps, below the limit of 50 used for SetPhysics.
    float elapsed = eng::Time::realtimeSinceStartup() - real;
    float fps = elapsed > 0 ? static_cast<float>(eng::Time::frameCount() - frames) / elapsed : 0.0f;
    T_BallPosition* rack = Rack();
    if (!rack) co_return;
    rack->m_PhysicsTest = false;
    rack->SetPhysics(fps >= 50);
    eng::Log::Warning("FSP : " + std::to_string(fps) + " , " + std::to_string(eng::Time::fixedDeltaTime()));
    // SetBallMove_Ball8 above asked for normal physics before the probe changed the fixed step, so
    // with the ball still in hand or the balls at rest it is asked for again.
    if (T_BallPosition::IsBall8() && (U_Ball8::S()->m_BallMove_Ball8 || rack->IsBallStoped()))
        rack->SetPhysicsNormal();
}

// Hides the controller only when bShow is false and the banner setting is above 0; with a setting
// of 0 it stays in place even when asked to hide. Without U_Settings a network match counts as 0
// and practice as 1, so only practice hides it then.
void U_HUD::ShowBottomController(bool bShow) {
    U_State* state = U_State::S();
    U_Settings* settings = U_Settings::S();
    int banner;
    if (state && state->m_NetworkGamePlaying && !state->m_SingleGame) {
        U_Photon* photon = U_Photon::S();
        bool friendly = photon && (photon->m_GameType.m_Friendly || photon->m_GameType.IsPrivate());
        banner = settings ? (friendly ? settings->GetBanner_Friendly() : settings->GetBanner_Ranking()) : 0;
    } else {
        // Practice: the free setting, which never reads below 1.
        banner = settings ? settings->GetBanner_Free() : 1;
    }
    if (banner > 0 && !bShow) {
        if (m_PivotBottomController) m_PivotBottomController->SetLocalPosition({0, -1000, 0});
        SetActive(m_BtnCameraOtherTurn, true);
        SetActive(m_Banner, true);
    } else {
        if (m_PivotBottomController) m_PivotBottomController->SetLocalPosition(m_BottomOrigin);
        SetActive(m_BtnCameraOtherTurn, false);
        SetActive(m_Banner, false);
    }
}

// Tells the parked position, y = -1000, from the normal one, so the normal position must lie at y
// = -10 or higher. Without a pivot the controller counts as shown.
bool U_HUD::IsShowBottomController() const {
    return !m_PivotBottomController || m_PivotBottomController->localPosition().y >= -10;
}

// With 3 points in inning 4, a point gives 4 / 4 = 1.00 and stays in inning 4, while a miss gives
// 3 / 4 = 0.75 and opens inning 5. The inning count starts at 1 and only rises here, so the
// division does not meet zero.
void U_HUD::Update_Single(bool Cushion) {
    if (Cushion) m_Single_cCushion += 1;
    // The average is taken before the inning count moves on.
    if (m_Single_Average)
        m_Single_Average->SetText(
            eng::Format("{0:F2}", {static_cast<double>(m_Single_cCushion) / m_Single_cInning}));
    if (!Cushion) m_Single_cInning += 1;
    if (m_Single_Inning) m_Single_Inning->SetText(std::to_string(m_Single_cInning));
    if (m_Single_Cushion) m_Single_Cushion->SetText(std::to_string(m_Single_cCushion));
}

float U_HUD::AimingTargetY() const {
    return Existing<U_CueCtrlType2>() ? U_CueCtrlType2::S()->m_TargetY : 0.0f;
}

void U_HUD::SetAimingTargetY(float y) {
    if (Existing<U_Cue>()) U_Cue::S()->SetCueAngle(y);
}

void U_HUD::ShowCueAndModel(bool show) {
    if (Existing<U_Cue>()) {
        U_Cue* cue = U_Cue::S();
        if (show) {
            cue->ShowCue();
        } else {
            // U_UI_Aim reads this flag too, so clearing it also keeps the enlarged spin control
            // closed.
            cue->m_ShowCue = false;
            cue->HideCue();
        }
    }
    if (U_UI_Aim* aim = U_UI_Aim::S(); aim && aim->m_CueModel) aim->m_CueModel->gameObject()->SetActive(show);
}

void U_HUD::ShowPracticeButtons() {
    SetActive(m_ButtonBallMove, true);
    SetActive(m_ButtonBallReset, true);
    SetActive(m_ButtonBallDone, false);
    SetActive(m_ButtonRestart, T_BallPosition::IsBall8() && !NetworkGame());
}

void U_HUD::Clicked_BallMove() {
    U_State* state = U_State::S();
    if (!state) return;
    // Must come before m_BallMove is set, or SetBallMove_Ball8 would see it and call Clicked_Done.
    // It can also show the cue and restore the old heading, so hiding the cue and saving the
    // heading follow it.
    if (U_Ball8::S()->m_BallMove_Ball8) SetBallMove_Ball8(false);
    state->m_BallMove = true;
    if (U_CameraSelector* cam = U_CameraSelector::S()) cam->Select(U_CameraSelector::VIEW::TOP, true);
    ShowCueAndModel(false);
    SetActive(m_ButtonBallMove, false);
    SetActive(m_ButtonBallReset, false);
    SetActive(m_ButtonRestart, false);
    SetActive(m_ButtonBallDone, true);
    m_bkTargetY = AimingTargetY();
    if (T_BallPosition* rack = Rack()) {
        rack->ShowBallController(true);
        rack->SetPhysicsNormal();
    }
}

void U_HUD::Clicked_Done() {
    U_State* state = U_State::S();
    if (!state) return;
    state->m_BallMove = false;
    ShowCueAndModel(true);
    ShowPracticeButtons();
    SetAimingTargetY(m_bkTargetY);
    if (T_BallPosition* rack = Rack()) rack->ShowBallController(false);
}

void U_HUD::SetBallMove_Ball8(bool Move) {
    if (!T_BallPosition::IsBall8()) return;
    U_State* state = U_State::S();
    U_Ball8* b8 = U_Ball8::S();
    T_BallPosition* rack = Rack();
    // Ends a carom placement first: Clicked_Done shows the cue and restores the heading, which
    // would undo the hiding and the saving below if it ran later.
    if (state && state->m_BallMove) Clicked_Done();
    b8->m_BallMove_Ball8 = Move;
    SetActive(m_Ball8_Line, Move && b8->m_Ball8_ShotCount == 0);
    bool myTurn = state && state->m_MyTurn;
    U_CameraSelector* cam = U_CameraSelector::S();
    if (Move) {
        U_CueDummy* dummy = U_CueDummy::S();
        if (myTurn) {
            b8->m_BallMove2_Ball8 = true;
            ShowCueAndModel(false);
        } else if (dummy) {
            // The dummy stays active but undrawn, so IsShow() still reports it as shown while the
            // ball is being placed.
            dummy->ShowCue();
            dummy->SetRendererEnabled(false);
        }
        // Number 16 is the cue ball: once in hand it no longer belongs among the pocketed balls.
        if (U_Tray* tray = U_Tray::S()) tray->Remove(16);
        if (state && state->m_FineTune) TableView::Get().ToggleFineTune();
        if (myTurn) {
            if (cam) cam->Select(U_CameraSelector::VIEW::TOP, true);
        } else if (dummy) {
            dummy->SetRendererEnabled(false);
        }
        m_bkTargetY = AimingTargetY();
        if (rack) {
            rack->ShowBallController_Ball8(true);
            rack->SetPhysicsNormal();
            // Runs after the switch to the top view, because the in-hand object shows only on the
            // player's own turn in that view; with no camera selector the view counts as top.
            if (rack->m_BallInHand)
                rack->m_BallInHand->gameObject()->SetActive(myTurn && (!cam || cam->IsTopView()));
        }
    } else {
        if (myTurn) {
            ShowCueAndModel(true);
            // Only the side whose turn it is sends the placement; the other side just draws its
            // dummy cue again.
            MatchLink::Get().Send_BallMove();
        } else if (U_CueDummy* dummy = U_CueDummy::S()) {
            dummy->ShowCue();
            dummy->SetRendererEnabled(true);
        }
        SetAimingTargetY(m_bkTargetY);
        if (rack) {
            rack->ShowBallController_Ball8(false);
            if (rack->m_BallInHand) rack->m_BallInHand->gameObject()->SetActive(false);
        }
    }
}

void U_HUD::Clicked_Shot() {
    U_State* state = U_State::S();
    if (state && state->m_CanShot && Existing<U_Cue>()) U_Cue::S()->Shot(0, false);
}

void U_HUD::Clicked_BallReset() {
    // Not while the eight-ball rule step decides: its restart or ball in hand would follow the undo.
    if (Existing<U_Ball8>() && U_Ball8::S()->IsRuleStepRunning()) return;
    if (U_State* state = U_State::S()) state->RestoreBallPosition();
    ShowBottomController(true);
    if (U_RealviewCamera* real = U_RealviewCamera::S()) real->ResetTweener();
}

void U_HUD::Clicked_Restart_Ball8() {
    if (U_State* state = U_State::S()) state->RestartGame();
}

// 0.5 is the middle of the 0..1 range. With a slider, m_CutFollow is left to Slider_Throw, the
// slider's change handler; without one it is set directly.
void U_HUD::Clicked_Throw_Reset() {
    if (m_ThrowSlider)
        m_ThrowSlider->SetValue(0.5f);
    else
        m_CutFollow = 0.5f;
}

void U_HUD::Slider_Throw() {
    if (m_ThrowSlider) m_CutFollow = m_ThrowSlider->value();
}
