#include "game/shot/U_Cue.h"
#include "game/state/Existing.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/math/Heading.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RaycastHit.h"
#include "game/menus/NoticeHooks.h"
#include "game/online/U_Photon.h"
#include "game/shot/U_BallHitPoint.h"
#include "game/shot/U_BallRec.h"
#include "game/shot/U_BallSyncMessage.h"
#include "game/shot/U_CoreShot.h"
#include "game/state/MatchLink.h"
#include "game/state/TableControls.h"
#include "game/state/U_State.h"
#include "game/table/BALL.h"
#include "game/table/T_BallPosition.h"
#include "game/table/U_Ball.h"
#include "game/table/U_Ball8.h"
#include "game/util/DS_Sound.h"

namespace {

// True while either flag is set: the general one in the state or the eight-ball one. IE_ProcResult
// then neither stops the balls nor scores.
bool BallInHand() {
    U_State* state = U_State::S();
    U_Ball8* b8 = Existing<U_Ball8>();
    return (state && state->m_BallMove) || (b8 && b8->m_BallMove_Ball8);
}

bool NetworkMatchStarted() {
    U_State* state = U_State::S();
    return state && state->m_NetworkGamePlaying && state->m_MatchStart;
}

} // namespace

void U_Cue::Awake() {
    L_Singleton<U_Cue>::Awake();
    if (TR()->childCount() > 0) m_Pivot = TR()->GetChild(0)->gameObject();
    if (m_Pivot) m_Pivot->SetActive(false);
    // With the flag set, LateUpdate does not take the resting balls of a fresh table for the end
    // of a stroke.
    if (U_State* state = U_State::S()) state->m_StrokeReady = true;
    m_FirstShot = true;
    // LateUpdate names this handler in a delayed Invoke, so the two strings must stay equal.
    OnMessage("HideCue", [this](const eng::MessageArg&) { HideCue(); });
    SetCueAngle(90);
}

// The heading runs from the turning point behind the ball to the cue object at the ball's centre.
// With the turning point one unit towards +x, the differences are -1 and 0, which gives -90 and
// after the wrap 270. Without a model the heading is 0.
float U_Cue::GetAngle() const {
    if (!m_CueTr || !m_CueTr->parent()) return 0;
    eng::Vector3 c = transform()->position();
    eng::Vector3 p = m_CueTr->parent()->position();
    float a = eng::dmath::Atan2Deg(c.x - p.x, c.z - p.z);
    if (a < 0) a += 360;
    return a;
}

rules::StrokeItems U_Cue::Items() {
    const BALL* ball = BALL::S();
    if (!ball) return {};
    return {.maxShotPower = ball->m_MaxShotPower, .iaPower = ball->m_IA_Power, .iaSpin = ball->m_IA_Spin};
}

void U_Cue::CalPower() {
    TableControls& controls = TableControls::Get();
    const float shotPower = rules::ShotPower(controls.ShotPower());
    // The value is written back so that the HUD holds the same power that the stroke is worked out
    // from.
    controls.SetShotPower(shotPower);
    m_Power = rules::StrokePower(shotPower, Items());
}

void U_Cue::Shot(float Power, bool /*TestRestart*/) {
    U_State* state = U_State::S();
    TableControls& controls = TableControls::Get();
    // All refusals come before BeginStroke, so a refused call changes nothing. BeginStroke clears
    // m_CanShot, which also turns away a second call during the same stroke.
    if (controls.IsReadyPopupShown() || !state || !state->m_CanShot) return;
    if (!m_Target) return;

    BeginStroke();
    // A positive Power is used as it is, without the HUD value or the power item; the spin below
    // still gets its item boost.
    if (Power <= 0)
        CalPower();
    else
        m_Power = Power;
    const rules::StrokeParams stroke{
        .angle = GetAngle(), .spin = rules::StrokeSpin(controls.Aim(), Items()), .power = m_Power};
    // If this were still set from before, CheckCushionScore would return at once and the stroke
    // would go unscored.
    m_DontCheckCushion = false;

    controls.ShowBottomController(false);
    // The first contact as the aiming guide predicts it.
    const FirstContact first = U_BallHitPoint::ToFirstContact(
        U_BallHitPoint::S() ? U_BallHitPoint::S()->GetRaycastHit() : eng::RaycastHit{});
    PlayStroke(stroke, controls.CutFollow(), first);
}

void U_Cue::BeginStroke() {
    StopProcResult();
    // From here until the flag is set again, Shot refuses; LateUpdate also needs it cleared before
    // it hides the cue of a running stroke.
    if (U_State* state = U_State::S()) state->m_CanShot = false;
    U_Ball8* b8 = U_Ball8::S();
    b8->m_BallMove2_Ball8 = false;
    b8->Backup_InPocketBalls();
    b8->ShotReady();
    if (T_BallPosition* rack = Existing<T_BallPosition>()) {
        // The backup has to be taken before Strike, while the balls still lie where the player saw
        // them.
        rack->BackupBeforeShot();
        BALL* ball = BALL::S();
        // The radius is set slightly under the nominal one: 0.3075 becomes 0.3074, so balls whose
        // centres are two nominal radii apart have a gap of 0.0002.
        rack->SetRadius((ball ? ball->m_Ball3DRadius() : 0.3075f) - 0.0001f);
    }
}

void U_Cue::PlayStroke(const rules::StrokeParams& Stroke, float CutFollow, const FirstContact& First) {
    m_Angle = Stroke.angle;
    m_Spin = Stroke.spin;
    m_Power = Stroke.power;
    U_BallRec::S()->Shot(m_Angle, m_Spin, m_Power, CutFollow, First.ballNumber, First.normal, First.point);
    Strike(false);
    if (NetworkMatchStarted()) {
        U_State* state = U_State::S();
        state->m_CurTurnCount = state->m_TurnCount;
        MatchLink::Get().Send_Shot(m_Angle, m_Spin, m_Power, CutFollow);
    }
    U_Ball8::S()->m_Ball8_ShotCount += 1;
    m_FirstShot = false;
}

void U_Cue::Strike(bool Replay) {
    U_State* state = U_State::S();
    const rules::StrokeParams stroke{.angle = m_Angle, .spin = m_Spin, .power = m_Power};
    m_Target->Storke(stroke);
    TableControls::Get().StopShotClockSound();
    if (Existing<DS_Sound>()) {
        BALL* ball = BALL::S();
        DS_Sound::S()->PlaySFX("CueBall", m_Power / (ball ? ball->m_MaxShotPower : 60.0f));
    }
    TableControls::Get().SelectShotView();
    if (state) state->m_StrokeReady = false;
    m_ShowResultEffect = false;
    // The stroke is played by the simulation core and shown (the other device's replay too,
    // while the striker's keyframes agree with it).
    if (U_CoreShot* shot = Existing<U_CoreShot>()) shot->Play(stroke, *m_Target, Replay);
}

void U_Cue::ShotReplay(float Angle, eng::Vector2 Spin, float Power) {
    StopProcResult();
    if (U_BallSyncMessage* msg = U_BallSyncMessage::S()) msg->m_Time = eng::Time::time();
    m_Power = Power;
    m_Spin = Spin;
    m_Angle = Angle;
    if (T_BallPosition* rack = Existing<T_BallPosition>())
        for (U_Ball* b : rack->m_Balls)
            if (b) U_BallRec::PrepareBall(*b);
    if (m_Target) Strike(true);
}

void U_Cue::SelectBall(eng::Transform* Ball) {
    m_ShowCue = true;
    m_Target = Ball ? Ball->gameObject()->GetComponent<U_Ball>() : nullptr;
    if (m_Pivot_Model && m_Target) m_Pivot_Model->LookAt(m_Target->transform()->position());
    U_State* state = U_State::S();
    // On the first stroke the cue keeps its set heading; later it turns to a near ball, but only
    // in the player's own turn.
    if (!m_FirstShot && state && state->m_MyTurn) gameObject()->SendMessage("LookAtNearBall");
}

void U_Cue::SetCueAngle(float Angle) {
    if (eng::Application::isQuitting()) return;
    gameObject()->SendMessage("SetAngle", Angle);
}

void U_Cue::CueNetwork(float Angle) {
    gameObject()->SendMessage("CueAngle", Angle);
}

void U_Cue::HideCue() {
    if (m_Pivot) m_Pivot->SetActive(false);
}

bool U_Cue::IsCueShown() const {
    return m_Pivot && m_Pivot->activeSelf();
}

void U_Cue::MoveToTarget() {
    if (m_Target) TR()->SetPosition(m_Target->transform()->position());
}

void U_Cue::StartSendCueAngle() {
    U_State* state = U_State::S();
    // The sending loop has no end of its own, so the flag is never cleared and repeated calls do
    // not start a second loop.
    if (!state || !state->m_NetworkGamePlaying || m_SendingCueAngle) return;
    m_SendingCueAngle = true;
    StartCoroutine(Send_Cue_Angle());
}

bool U_Cue::CompareTargetName(std::string_view Name) const {
    return m_Target && m_Target->gameObject()->name() == Name;
}

void U_Cue::StopProcResult() {
    if (m_IE_ProcResult) StopCoroutine(m_IE_ProcResult);
    // Emptying the handle matters as much as stopping the task, because LateUpdate starts a result
    // only when the handle is empty.
    m_IE_ProcResult = {};
}

void U_Cue::LateUpdate() {
    U_State* state = U_State::S();
    T_BallPosition* rack = Existing<T_BallPosition>();
    if (!state || !rack) return;

    bool stopped = rack->IsBallStoped();
    if (state->m_Ball4_Throw == U_State::BALL4_THROW::NONE) {
        if (stopped) {
            // One result task per stroke: a held handle (even of a finished task) blocks a new one.
            if (!state->m_StrokeReady && !m_IE_ProcResult) m_IE_ProcResult = StartCoroutine(IE_ProcResult());
            const bool cameraMoving = TableControls::Get().IsRealViewMoving();
            if (state->m_MyTurn && state->m_oMyTurn && m_ShowCue && !IsCueShown() && !cameraMoving && m_Pivot)
                m_Pivot->SetActive(true);
        } else if (m_ShowCue && !state->m_CanShot) {
            // Clearing m_ShowCue first makes this branch run once per stroke; otherwise each frame
            // with moving balls would queue another hide.
            m_ShowCue = false;
            Invoke("HideCue", 0.5f);
        }
    }
    // The standstill lasts many frames, and the IsInvoking test keeps each of them from queuing
    // another end.
    if (state->m_Ball4_Throw == U_State::BALL4_THROW::THROW && stopped && !IsInvoking("IV_Ball4_End"))
        Invoke("IV_Ball4_End", m_Ball4_EndDelay, [this] { IV_Ball4_End(); });
    // In the player's own turn the cue stays where it struck while the ball runs, since m_ShowCue
    // is off; in the opponent's turn it follows the ball all the time.
    if (m_Target && ((state->m_MyTurn && m_ShowCue) || !state->m_MyTurn)) MoveToTarget();
}

eng::Task U_Cue::IE_ProcResult() {
    T_BallPosition* rack = T_BallPosition::S();
    if (!BallInHand()) {
        rack->StopAllBalls();
        rack->SleepAllBalls();
    }
    MoveToTarget();
    co_await eng::WaitForSeconds(m_ProcResultDelay);

    U_State* state = U_State::S();
    // The scene may have changed during the wait, so state and rack are looked up again.
    rack = Existing<T_BallPosition>();
    if (!state || !rack) co_return;
    if (rack->IsBallStoped() && !state->m_StrokeReady) {
        state->ProcNextTurn();
        // This test comes after ProcNextTurn and so sees the state which that call leaves. The
        // task handle is kept in this branch, which stops LateUpdate from judging the same stroke
        // twice.
        if (!BallInHand()) CheckCushionScore();
        TableControls::Get().ShowBottomController(true);
    } else if (!state->m_StrokeReady) {
        // The balls moved again during the wait (a ball settling into a pocket, a push from a
        // neighbour): let go of the handle so that the next standstill closes the turn.
        m_IE_ProcResult = {};
    }
}

void U_Cue::IV_Ball4_End() {
    U_State* state = U_State::S();
    if (!state) return;
    // The player in turn hands the end of the throw to the rack; the waiting side only resets the
    // state and shows the dummy cue.
    if (state->m_MyTurn) {
        if (Existing<T_BallPosition>()) T_BallPosition::S()->Ball4_ThrowBalls(false, false);
    } else {
        state->m_Ball4_Throw = U_State::BALL4_THROW::NONE;
        TableControls::Get().ShowDummyCue();
    }
}

eng::Task U_Cue::Send_Cue_Angle() {
    for (;;) {
        co_await eng::WaitForSeconds(m_NetworkSyncSpeed);
        U_State* state = U_State::S();
        U_Ball8* b8 = Existing<U_Ball8>();
        // A failed condition skips one message and keeps the loop alive, so sending resumes by
        // itself in the player's next turn.
        if (!state || !state->m_MyTurn || !m_ShowCue || !state->m_MatchStart ||
            !NoticeHooks::Get().IsLoggedIn())
            continue;
        if (b8 && b8->m_BallMove_Ball8) continue;
        float yaw = TR()->localEulerAngles().y;
        const float power = TableControls::Get().ShotPower();
        MatchLink::Get().Send_Cue(yaw, power);
    }
}
