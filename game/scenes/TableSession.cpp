#include "game/scenes/TableSession.h"

#include "game/camera/U_CameraSelector.h"
#include "game/camera/U_RealviewCamera.h"
#include "game/hud/U_CueDummy.h"
#include "game/hud/U_HUD.h"
#include "game/hud/U_HUD_Shot.h"
#include "game/hud/U_Popup_Menu.h"
#include "game/hud/U_Popup_Ready.h"
#include "game/hud/U_Popup_Result.h"
#include "game/hud/U_Tray.h"
#include "game/hud/U_UI_Aim.h"
#include "game/shot/U_BallHitPoint.h"
#include "game/shot/U_BallRec.h"
#include "game/shot/U_BallSyncMessage.h"
#include "game/shot/U_Cue.h"
#include "game/state/Existing.h"
#include "game/state/TableView.h"
#include "game/state/U_State.h"
#include "game/table/T_BallPosition.h"
#include "game/table/U_Ball.h"
#include "game/table/U_Ball8.h"

#include "engine/ui/Slider.h"

namespace {

using VIEW = U_CameraSelector::VIEW;

T_BallPosition* Rack() {
    return Existing<T_BallPosition>();
}

U_Cue* Cue() {
    return Existing<U_Cue>();
}

void RedrawTray() {
    if (U_Tray* tray = U_Tray::S()) tray->UpdateBalls(U_Ball8::S()->m_InPocketBallsTotal);
}

} // namespace

void TableSession::Awake() {
    SessionTable::Install(this);
    TableControls::Install(this);
}

void TableSession::OnDestroy() {
    if (&SessionTable::Get() == this) SessionTable::Install(nullptr);
    if (&TableControls::Get() == this) TableControls::Install(nullptr);
}

U_Ball* TableSession::BallToStrike(bool WhiteBall) {
    T_BallPosition* rack = Rack();
    if (!rack || rack->m_Balls.empty()) return nullptr;
    if (T_BallPosition::IsBall8()) return rack->m_Balls.size() > 15 ? rack->m_Balls[15].Get() : nullptr;
    return rack->m_Balls[WhiteBall ? 0 : 1].Get();
}

bool TableSession::HasBall(bool WhiteBall) const {
    return BallToStrike(WhiteBall) != nullptr;
}

void TableSession::SelectBall(bool WhiteBall, bool MyStroke) {
    U_Ball* ball = BallToStrike(WhiteBall);
    if (!ball) return;
    if (U_State* state = U_State::S(); state && state->m_FineTune) TableView::Get().ToggleFineTune();
    if (U_UI_Aim* aim = U_UI_Aim::S()) aim->ResetAim();
    if (U_HUD* hud = U_HUD::S()) hud->Clicked_Throw_Reset();

    U_Cue* cue = Cue();
    U_CueDummy* dummy = U_CueDummy::S();
    if (MyStroke) {
        if (cue) cue->SelectBall(ball->transform());
        if (dummy) dummy->HideCue();
    } else {
        if (dummy) dummy->SelectBall(ball->transform());
        if (cue) cue->HideCue();
    }
    if (cue) {
        cue->m_Target = ball;
        cue->MoveToTarget();
    }
    if (U_CameraSelector* cam = U_CameraSelector::S())
        if (U_RealviewCamera* real = U_RealviewCamera::S())
            // The dummy eye behind the cue, looking at the ball (speed 4).
            if (cam->m_Dummy_Eye)
                real->SetPosLookAt(true, cam->m_Dummy_Eye, cam->m_Dummy_Eye->position(), ball->transform(),
                                   4);
}

bool TableSession::IsBall8() const {
    return T_BallPosition::IsBall8();
}

void TableSession::StartRuleStep() {
    U_Ball8::S()->Proc_SinglePlay();
}

void TableSession::ViewAfterTurn(bool Practice) {
    U_CameraSelector* cam = U_CameraSelector::S();
    if (!cam) return;
    if (Practice) {
        cam->Select(cam->IsTopView() ? VIEW::TOP : VIEW::REAL, true);
    } else if (static_cast<int>(cam->m_View) >= static_cast<int>(VIEW::CAM_AUTO)) {
        cam->Select(VIEW::REAL, true);
        cam->m_oIdx = static_cast<int>(cam->m_View);
    }
}

void TableSession::ReplayStroke(float Angle, eng::Vector2 Spin, float Power, float CutFollow,
                                std::uint8_t FirstHitBall, eng::Vector3 FirstHitNormal,
                                eng::Vector3 FirstHitPoint, float ReplayDelay) {
    TableView::Get().CueDummyShot();
    if (U_BallSyncMessage* msg = U_BallSyncMessage::S()) msg->m_Time = 0;
    U_Ball8::S()->m_Ball8_ShotCount += 1;
    if (U_Cue* cue = Cue()) cue->m_FirstShot = false;
    U_BallRec* rec = U_BallRec::S();
    rec->Shot(Angle, Spin, Power, CutFollow, FirstHitBall, FirstHitNormal, FirstHitPoint);
    if (U_HUD* hud = U_HUD::S()) hud->ShowBottomController(false);
    rec->Replay(ReplayDelay);
}

void TableSession::RealViewUnlessTop() {
    if (U_CameraSelector* cam = U_CameraSelector::S(); cam && !cam->IsTopView())
        cam->Select(VIEW::REAL, true);
}

void TableSession::ShowCue() {
    if (U_Cue* cue = Cue()) cue->ShowCue();
}

void TableSession::RestoreTable() {
    U_BallRec::S()->Stop();
    if (T_BallPosition* rack = Rack()) rack->RestoreLast();
    if (T_BallPosition::IsBall8()) {
        U_Ball8::S()->Restore_InPocketBalls();
        RedrawTray();
    }
}

void TableSession::ClearRecorder() {
    U_BallRec* rec = U_BallRec::S();
    rec->Stop();
    rec->m_Info.clear();
}

void TableSession::ResetRules() {
    U_Ball8::S()->ResetAllVariables();
}

void TableSession::RestartTable() {
    U_HUD* hud = U_HUD::S();
    if (hud) hud->ShowBottomController(true);
    T_BallPosition* rack = Rack();
    if (rack) rack->StartBalls();
    if (hud) hud->SetBallMove_Ball8(true);
    if (U_Cue* cue = Cue()) {
        cue->SetCueAngle(90);
        cue->MoveToTarget();
    }
    if (U_BallHitPoint* guide = U_BallHitPoint::S()) guide->UpdateHit(0);
    if (T_BallPosition::IsBall8()) RedrawTray();
    if (rack) rack->BackupBeforeShot();
}

bool TableSession::HideResultPopup() {
    U_Popup_Result* result = U_Popup_Result::S();
    if (!result || !result->m_Show) return false;
    result->Hide();
    return true;
}

void TableSession::ShowWaiting() {
    if (U_HUD* hud = U_HUD::S(); hud && hud->m_Waiting) hud->m_Waiting->SetActive(true);
}

void TableSession::ShowCueAndModel() {
    if (U_Cue* cue = Cue()) cue->ShowCue();
    if (U_UI_Aim* aim = U_UI_Aim::S(); aim && aim->m_CueModel) aim->m_CueModel->gameObject()->SetActive(true);
}

void TableSession::ShowMenuOnBack() {
    U_HUD_Shot* power = U_HUD_Shot::S();
    if (power && power->m_FirstIn) return;
    if (U_Popup_Menu* menu = U_Popup_Menu::S()) menu->Show();
}

// ---- TableControls ----

float TableSession::ShotPower() const {
    const U_HUD* hud = U_HUD::S();
    return hud ? hud->m_ShotPower : 0.0f;
}

void TableSession::SetShotPower(float Power) {
    if (U_HUD* hud = U_HUD::S()) hud->m_ShotPower = Power;
}

float TableSession::CutFollow() const {
    const U_HUD* hud = U_HUD::S();
    return hud ? hud->m_CutFollow : 0.0f;
}

float TableSession::CutFollowSetting() const {
    const U_HUD* hud = U_HUD::S();
    if (!hud) return 0;
    return hud->m_ThrowSlider ? hud->m_ThrowSlider->value() : hud->m_CutFollow;
}

void TableSession::SetCutFollowSetting(float Value) {
    if (U_HUD* hud = U_HUD::S()) {
        hud->m_CutFollow = Value;
        if (hud->m_ThrowSlider) hud->m_ThrowSlider->SetValue(Value);
    }
}

eng::Vector2 TableSession::Aim() const {
    const U_UI_Aim* aim = U_UI_Aim::S();
    return aim ? aim->GetAim() : eng::Vector2{};
}

eng::Vector3 TableSession::AimPoint() const {
    const U_UI_Aim* aim = U_UI_Aim::S();
    return aim && aim->m_Point ? aim->m_Point->localPosition() : eng::Vector3{};
}

void TableSession::SetAimPoint(eng::Vector3 Point) {
    if (U_UI_Aim* aim = U_UI_Aim::S()) aim->SetAim(Point);
}

bool TableSession::IsReadyPopupShown() const {
    const U_Popup_Ready* ready = U_Popup_Ready::S();
    return ready && ready->m_Show;
}

void TableSession::ShowBottomController(bool Show) {
    if (U_HUD* hud = U_HUD::S()) hud->ShowBottomController(Show);
}

void TableSession::SetBallMove_Ball8(bool Move) {
    if (U_HUD* hud = U_HUD::S()) hud->SetBallMove_Ball8(Move);
}

void TableSession::EndBallMove_Ball8(float TargetY) {
    if (U_HUD* hud = U_HUD::S()) {
        hud->m_bkTargetY = TargetY;
        hud->SetBallMove_Ball8(false);
    }
}

void TableSession::Update_Single(bool Cushion) {
    if (U_HUD* hud = U_HUD::S()) hud->Update_Single(Cushion);
}

void TableSession::StopShotClockSound() {
    if (U_HUD* hud = U_HUD::S(); hud && hud->m_SFX_timer) hud->m_SFX_timer->Stop();
}

bool TableSession::HasTray() const {
    return U_Tray::S() != nullptr;
}

void TableSession::TrayCreateBall(int Ball) {
    if (U_Tray* tray = U_Tray::S()) tray->CreateBall(Ball);
}

void TableSession::TrayUpdateBalls(const std::vector<int>& Balls) {
    if (U_Tray* tray = U_Tray::S()) tray->UpdateBalls(Balls);
}

void TableSession::TrayClear() {
    if (U_Tray* tray = U_Tray::S()) tray->Clear();
}

bool TableSession::IsTopView() const {
    const U_CameraSelector* cam = U_CameraSelector::S();
    return cam && cam->IsTopView();
}

bool TableSession::IsRealView() const {
    const U_CameraSelector* cam = U_CameraSelector::S();
    return cam && cam->m_View == VIEW::REAL;
}

bool TableSession::IsRealViewMoving() const {
    const U_RealviewCamera* real = U_RealviewCamera::S();
    return IsRealView() && real && real->IsPlaying();
}

bool TableSession::IsMovingOutsideTopView() const {
    const U_CameraSelector* cam = U_CameraSelector::S();
    const U_RealviewCamera* real = U_RealviewCamera::S();
    return cam && !cam->IsTopView() && real && real->IsPlaying();
}

void TableSession::SelectShotView() {
    if (U_CameraSelector* cam = U_CameraSelector::S(); cam && cam->m_View == VIEW::REAL)
        cam->Select(VIEW::CAM_AUTO, false);
}

eng::Camera* TableSession::CurrentCamera() const {
    const U_CameraSelector* cam = U_CameraSelector::S();
    return cam ? cam->GetCurrentCamera() : nullptr;
}

void TableSession::ShowDummyCue() {
    if (U_CueDummy* dummy = U_CueDummy::S()) dummy->ShowCue();
}

bool TableSession::IsDummyCueShown() const {
    const U_CueDummy* dummy = U_CueDummy::S();
    return dummy && dummy->IsShow();
}

float TableSession::CueAngle() const {
    return U_Cue::HasInstance() ? U_Cue::S()->GetAngle() : 0.0f;
}

void TableSession::ShowCueAt(float Angle) {
    if (!U_Cue::HasInstance()) return;
    U_Cue* cue = U_Cue::S();
    cue->ShowCue();
    cue->SetCueAngle(Angle);
}

void TableSession::CueAfterThrow() {
    if (!U_Cue::HasInstance()) return;
    U_Cue* cue = U_Cue::S();
    cue->m_ShowCue = true;
    cue->GO()->SendMessage("LookAtNearBall");
}

void TableSession::HideCueForPocketedCueBall() {
    if (!U_Cue::HasInstance()) return;
    U_Cue* cue = U_Cue::S();
    cue->m_ShowCue = false;
    cue->HideCue();
}

void TableSession::AnnounceHit(U_Ball& Ball, U_Ball* Other) {
    if (U_Cue::HasInstance()) U_Cue::S()->AnnounceHit(Ball, Other);
}

float TableSession::RecordedCutFollow() const {
    return U_BallRec::HasInstance() ? U_BallRec::S()->m_CutFollow : 0.0f;
}

void TableSession::RecordKeyframe() {
    if (U_BallRec::HasInstance()) U_BallRec::S()->Add(true);
}

void TableSession::SetKeyframeInterval(float Seconds) {
    if (U_BallRec::HasInstance()) U_BallRec::S()->m_AddInterval = Seconds;
}

void TableSession::RecordBall4Throw() {
    if (U_BallRec::HasInstance()) U_BallRec::S()->Ball4_ThrowBalls();
}
