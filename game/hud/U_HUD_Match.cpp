// The match side of the HUD: plates, turn line, scores, the shot clock, the search and the
// matching mode, chat buttons, fine aiming, effect texts and the view and menu buttons.
#include "game/hud/U_HUD.h"

#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/ui/Localization.h"
#include "engine/ui/TextFormat.h"
#include "game/camera/U_CameraSelector.h"
#include "game/hud/U_CueCtrlType1.h"
#include "game/hud/U_CueCtrlType2.h"
#include "game/hud/U_CueDummy.h"
#include "game/hud/U_EffectMsg.h"
#include "game/hud/U_Popup_Chat.h"
#include "game/hud/U_Popup_Menu.h"
#include "game/menus/U_Popup_Message.h"
#include "game/menus/U_Toast.h"
#include "game/online/U_Photon.h"
#include "game/shot/U_Cue.h"
#include "game/state/Existing.h"
#include "game/state/MatchLink.h"
#include "game/state/U_State.h"
#include "game/table/T_BallPosition.h"
#include "game/table/U_Ball8.h"
#include "game/util/DS_Sound.h"

#include <algorithm>
#include <cstdio>

namespace {

void On(const eng::Ref<eng::GameObject>& g, bool on) {
    if (g && g->activeSelf() != on) g->SetActive(on);
}
template <class W> void On(const eng::Ref<W>& w, bool on) {
    if (w && w->gameObject()->activeSelf() != on) w->gameObject()->SetActive(on);
}

U_HUD::INFO* Find(std::vector<U_HUD::INFO>& list, const std::string& id) {
    for (U_HUD::INFO& info : list)
        if (info.m_ID == id) return &info;
    return nullptr;
}

void LightTurn(std::vector<U_HUD::INFO>& list, const std::string& id) {
    for (U_HUD::INFO& info : list)
        On(info.m_TurnLine, info.m_ID == id);
}

eng::Tween* Pulse(const eng::Ref<eng::Label>& label) {
    return label ? label->gameObject()->GetComponent<eng::Tween>() : nullptr;
}

} // namespace

// ---- plates ----

void U_HUD::UpdateUserInfo(int Index, const std::string& Id, const std::string& Nickname,
                           const std::string& Flag, const std::string& Highrun) {
    for (std::vector<INFO>* list : {&m_InfoTop, &m_InfoTop_Ball8, &m_InfoTV}) {
        if (Index < 0 || static_cast<size_t>(Index) >= list->size()) continue;
        INFO& info = (*list)[static_cast<size_t>(Index)];
        info.m_ID = Id;
        if (info.m_Nickname) info.m_Nickname->SetText(Nickname);
        if (info.m_Flag) info.m_Flag->SetSpriteName(Flag);
        if (info.m_Highrun) info.m_Highrun->SetText(Highrun);
    }
}

U_HUD::INFO* U_HUD::GetTop(const std::string& Id) {
    return Find(m_InfoTop, Id);
}
U_HUD::INFO* U_HUD::GetTV(const std::string& Id) {
    return Find(m_InfoTV, Id);
}
U_HUD::INFO* U_HUD::GetTop_Ball8(const std::string& Id) {
    return Find(m_InfoTop_Ball8, Id);
}

void U_HUD::ResetPoints() {
    U_Photon* photon = U_Photon::S();
    int win = photon ? photon->m_GameType.m_WinPoint : 0;
    if (T_BallPosition::IsBall4()) win *= 10;
    for (std::vector<INFO>* list : {&m_InfoTop, &m_InfoTop_Ball8})
        for (INFO& info : *list) {
            info.m_PointsValue = 0;
            if (info.m_Points) info.m_Points->SetText(eng::Format("0/{0}", {win}));
        }
    for (INFO& info : m_InfoTV) {
        info.m_PointsValue = 0;
        if (info.m_Points) info.m_Points->SetText("0");
    }
}

int U_HUD::GetPoints(bool My) const {
    std::string me = MatchLink::Get().GetPlayerName();
    for (const INFO& info : m_InfoTop)
        if ((info.m_ID == me) == My) return info.m_PointsValue;
    return 0;
}

void U_HUD::SetTurnLine(const std::string& Id, long long Inning) {
    LightTurn(m_InfoTop, Id);
    LightTurn(m_InfoTop_Ball8, Id);
    LightTurn(m_InfoTV, Id);
    m_Time = MatchLink::Get().ServerTime();
    if (m_InningTop) m_InningTop->SetText(std::to_string(Inning));
    if (m_InningTV) m_InningTV->SetText(std::to_string(Inning));
    if (U_State* state = U_State::S()) state->m_DontShowShotTimeoutToast = false;
}

void U_HUD::ShowFinal3Cushion(int Index, bool Show) {
    if (Index >= 0 && Index < 2) On(m_Final3Cushion[static_cast<size_t>(Index)], Show);
}

bool U_HUD::IsShowFoulMessage_4Ball() const {
    for (size_t i = 0; i < m_InfoTop.size() && i < 2; ++i) {
        const INFO& info = m_InfoTop[i];
        if (info.m_TurnLine && info.m_TurnLine->activeSelf())
            return !(m_Final3Cushion[i] && m_Final3Cushion[i]->activeSelf());
    }
    return false;
}

void U_HUD::UpdateBalls(const std::string& Id, const std::vector<int>& Balls) {
    if (!T_BallPosition::IsBall8()) return;
    INFO* info = GetTop_Ball8(Id);
    if (!info) return;
    for (size_t slot = 0; slot < info->m_Balls.size() && slot < 7; ++slot) {
        eng::TextureWidget* w = info->m_Balls[slot].Get();
        if (!w) continue;
        bool shown = slot < Balls.size();
        w->gameObject()->SetActive(shown);
        if (shown) {
            char path[48];
            std::snprintf(path, sizeof path, "Textures/Ball_HUD/BALL_8BALL_01_%02d", Balls[slot]);
            w->texturePath = path;
        }
    }
}

// ---- the shot clock ----

double U_HUD::GetElapsedTime(double ServerTime, double From) {
    double elapsed = ServerTime - From;
    if (elapsed < 0) elapsed += 4294967.295;
    return elapsed;
}

bool U_HUD::ShotClockRuns() const {
    U_State* state = U_State::S();
    if (!state || state->m_DontShowShotTimeoutToast || !state->m_NetworkGamePlaying || !state->m_MatchStart)
        return false;
    bool cueShown = Existing<U_Cue>() && U_Cue::S()->IsCueShown();
    U_CueDummy* dummy = U_CueDummy::S();
    bool aiming = !state->m_ReadyBallReplay && (cueShown || (dummy && dummy->IsShow()));
    if (T_BallPosition::IsBall8()) aiming = aiming || U_Ball8::S()->m_BallMove2_Ball8;
    return aiming;
}

void U_HUD::SetPulse(bool On) {
    eng::Tween* pulse = Pulse(T_BallPosition::IsBall8() ? m_ShotTimeTop_Ball8 : m_ShotTimeTop);
    if (On) {
        if (!m_Pulsing) {
            if (pulse) pulse->PlayForward();
            if (m_SFX_timer && !m_SFX_timer->isPlaying()) m_SFX_timer->Play();
        }
    } else if (m_Pulsing) {
        for (eng::Tween* t : {Pulse(m_ShotTimeTop), Pulse(m_ShotTimeTop_Ball8)})
            if (t) t->ResetToBeginning();
    }
    m_Pulsing = On;
}

void U_HUD::UpdateShotTime() {
    if (!ShotClockRuns()) return;
    U_State* state = U_State::S();
    U_Photon* photon = U_Photon::S();
    double maxTime = photon ? photon->m_GameType.m_MaxShotTime : 0;
    double elapsed = GetElapsedTime(MatchLink::Get().ServerTime(), m_Time);
    double remaining = std::clamp(maxTime - elapsed, 0.0, maxTime);
    int shown = static_cast<int>(remaining + 0.5);
    if (shown >= 1 && shown <= 10) {
        SetPulse(true);
        if (shown != m_LastTm) {
            m_LastTm = shown;
            if (shown <= 9)
                if (DS_Sound* sound = Existing<DS_Sound>()) sound->PlaySFX("tick", 1.0f);
        }
    } else {
        SetPulse(false);
        m_LastTm = shown;
    }
    std::string text = std::to_string(shown);
    if (m_ShotTimeTop) m_ShotTimeTop->SetText(text);
    if (m_ShotTimeTop_Ball8) m_ShotTimeTop_Ball8->SetText(text);
    if (m_ShotTimeTV) m_ShotTimeTV->SetFillAmount(maxTime > 0 ? static_cast<float>(remaining / maxTime) : 0);
    if (remaining <= 0 && state->m_MyTurn) {
        eng::Log::Info("Local Timeout");
        state->m_CanShot = false;
        state->m_DontShowShotTimeoutToast = true;
        MatchLink::Get().Send_Timeout();
        if (U_Toast* toast = U_Toast::S()) toast->Show(eng::Localization::Get("SHOT_TIME_OUT"), false);
    }
}

void U_HUD::Update() {
    UpdateSafeArea();
    UpdateShotTime();
}

void U_HUD::SetSafeArea(float Left, float Width) {
    m_SafeLeft = Left;
    m_SafeWidth = Width;
}

void U_HUD::UpdateSafeArea() {
    float w = static_cast<float>(eng::Screen::width());
    if (w <= 0) return;
    float left = m_SafeWidth > 0 ? m_SafeLeft : 0;
    float width = m_SafeWidth > 0 ? m_SafeWidth : w;
    for (eng::Anchor* a : {pivotLeft.Get(), pivotLeftSingle.Get()})
        if (a) a->relativeOffset.x = left / w;
    for (eng::Anchor* a : {pivotRight.Get(), pivotRightBottom.Get()})
        if (a) a->relativeOffset.x = -(1 - (left + width) / w);
}

// ---- search and matching ----

eng::Task U_HUD::Searching() {
    for (eng::Tween* t : {Pulse(m_ShotTimeTop), Pulse(m_ShotTimeTop_Ball8)})
        if (t) t->ResetToBeginning();
    m_Pulsing = false;
    if (U_Cue* cue = Existing<U_Cue>()) {
        cue->m_FirstShot = true;
        cue->SetCueAngle(90);
    }
    if (m_Waiting) m_Waiting->SetActive(true);
    if (U_State* state = U_State::S()) {
        state->m_MatchStart = false;
        state->m_NetworkGamePlaying = true;
    }
    MatchLink& link = MatchLink::Get();
    link.SetHeartbeat(false);
    co_await eng::WaitForSeconds(m_SearchingWait);
    if (MatchLink::Get().IsSignedIn()) {
        MatchLink::Get().JoinRandomRoom();
    } else if (U_Popup_Message* box = U_Popup_Message::S()) {
        box->Show("NOTICE", "DISCONNECTED");
        box->Closed = [] {
            MatchLink::Get().SetHeartbeat(true);
            MatchLink::Get().GoMasterServer();
        };
    }
}

void U_HUD::SetMatchingMode(bool Reset) {
    if (m_TV_UIs && m_TV_UIs->transform()->parent())
        m_TV_UIs->transform()->parent()->gameObject()->SetActive(true);
    if (!Reset) return;
    U_State* state = U_State::S();
    if (state && state->m_BallMove) Clicked_Done();
    if (T_BallPosition::IsBall8()) {
        SetBallMove_Ball8(false);
        U_Ball8::S()->m_BallMove2_Ball8 = false;
    }
    if (m_Waiting) m_Waiting->SetActive(false);
    if (state) {
        state->m_SingleGame = false;
        state->m_StrokeReady = true;
    }
    if (T_BallPosition* rack = Existing<T_BallPosition>()) rack->StartBalls();
    if (U_CameraSelector* cam = U_CameraSelector::S()) cam->Select(U_CameraSelector::VIEW::REAL, true);
    ResetPoints();
    if (U_Cue* cue = Existing<U_Cue>()) {
        cue->m_FirstShot = true;
        cue->SetCueAngle(90);
    }
    if (U_CueDummy* dummy = U_CueDummy::S()) dummy->ResetCue();
    if (m_FineTune) m_FineTune->gameObject()->SetActive(true);
}

void U_HUD::CueDummyShot() {
    if (U_CueDummy* dummy = U_CueDummy::S()) dummy->Shot();
}

void U_HUD::CueDummyUpdateAngleImmediate() {
    if (U_CueDummy* dummy = U_CueDummy::S()) dummy->UpdateAngleImmediate();
}

// ---- chat ----

void U_HUD::ShowChatBalloon() {
    U_State* state = U_State::S();
    size_t mine = state && !state->m_MyWhiteBall ? 1 : 0;
    On(m_ButtonChat[mine], true);
    On(m_ButtonChat[1 - mine], false);
}

void U_HUD::HideChatBalloon() {
    StartCoroutine(ProcHideChatBalloon());
}

eng::Task U_HUD::ProcHideChatBalloon() {
    On(m_ButtonChat[0], false);
    On(m_ButtonChat[1], false);
    co_await eng::WaitForSeconds(3);
    ShowChatBalloon();
}

// ---- effect texts ----

void U_HUD::ShowEffectMsg(eng::Vector3 Pos, const std::string& Text) {
    if (!m_EffectMsg) return;
    eng::World& world = GO()->world();
    eng::Transform* parent = m_EffectMsg->transform()->parent();
    eng::GameObject* g = world.CreateObject("EffectMsg", parent ? parent->gameObject() : GO());
    g->transform()->SetLocalPosition({});
    g->transform()->SetLocalScale({1, 1, 1});
    g->transform()->SetLocalRotation({});
    auto* label = g->AddComponent<eng::Label>();
    if (auto* src = m_EffectMsg->GetComponent<eng::Label>()) label->depth = src->depth;
    label->SetText(Text);
    g->AddComponent<U_EffectMsg>()->UpdatePosition(Pos);
}

// ---- fine aiming ----

void U_HUD::ToggleFineTune() {
    U_State* state = U_State::S();
    if (!state) return;
    state->m_FineTune = !state->m_FineTune;
    if (m_FineTune && m_FineTune->value() != state->m_FineTune) m_FineTune->Set(state->m_FineTune);
    U_CueCtrlType1* fine = Existing<U_CueCtrlType1>();
    U_CueCtrlType2* normal = Existing<U_CueCtrlType2>();
    if (!fine || !normal) return;
    if (state->m_FineTune) {
        fine->m_Enabled = true;
        normal->m_Enabled = false;
        fine->SetAngle(normal->m_TargetY);
    } else {
        fine->m_Enabled = false;
        normal->m_Enabled = true;
        normal->SetAngle(fine->m_TargetY);
    }
}

void U_HUD::Clicked_FineTune() {
    ToggleFineTune();
    U_State* state = U_State::S();
    U_CameraSelector* cam = U_CameraSelector::S();
    bool fine = state && state->m_FineTune;
    bool top = !cam || cam->IsTopView();
    On(m_TopFineTuneObj, fine && top);
    On(m_TopNormalObj, !fine && top);
    On(m_3DFineTuneObj, fine && !top);
    On(m_3DNormalObj, !fine && !top);
    if (m_FineTuneTweener) {
        m_FineTuneTweener->ResetToBeginning();
        m_FineTuneTweener->PlayForward();
    }
}

// ---- buttons ----

void U_HUD::Clicked_Camera() {
    U_State* state = U_State::S();
    bool ballInHand = state && (state->m_BallMove || U_Ball8::S()->m_BallMove_Ball8);
    if (state && state->m_MyTurn && ballInHand) return;
    U_CameraSelector* cam = U_CameraSelector::S();
    if (!cam) return;
    cam->Toggle();
    if (U_Ball8::S()->m_BallMove_Ball8)
        if (T_BallPosition* rack = Existing<T_BallPosition>(); rack && rack->m_BallInHand)
            rack->m_BallInHand->gameObject()->SetActive(state && state->m_MyTurn && cam->IsTopView());
}

void U_HUD::Clicked_Menu() {
    if (U_Popup_Menu* menu = U_Popup_Menu::S()) menu->Show();
}

void U_HUD::Clicked_Chat() {
    if (U_Popup_Chat* chat = U_Popup_Chat::S()) chat->Show();
}

void U_HUD::Clicked_UserInfo_White() {
    if (MatchLink::Get().IsSignedIn() && !m_MatchStart.m_Info.empty())
        MatchLink::Get().Send_GetUserinfo(m_MatchStart.m_Info[0].IdxDB);
}

void U_HUD::Clicked_UserInfo_Yellow() {
    if (MatchLink::Get().IsSignedIn() && m_MatchStart.m_Info.size() > 1)
        MatchLink::Get().Send_GetUserinfo(m_MatchStart.m_Info[1].IdxDB);
}
