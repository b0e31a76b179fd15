#include "game/shot/U_BallSyncMessage.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/math/Random.h"
#include "engine/ui/Localization.h"
#include "game/menus/U_Toast.h"
#include "game/state/Existing.h"
#include "game/state/TableView.h"
#include "game/state/U_State.h"
#include "game/table/T_BallPosition.h"
#include "game/util/DS_Sound.h"

#include <string>

const char* U_BallSyncMessage::Name(MESSAGE Id) {
    switch (Id) {
    case MESSAGE::CUSHION3:
        return "CUSHION3";
    case MESSAGE::BANKSHOT:
        return "BANKSHOT";
    case MESSAGE::BANKSHOT3:
        return "BANKSHOT3";
    case MESSAGE::FOUL:
        return "FOUL";
    case MESSAGE::FOUL_DELAYED:
        return "FOUL_DELAYED";
    case MESSAGE::POINT:
        return "POINT";
    case MESSAGE::HIT:
        return "HIT";
    case MESSAGE::HIT_CUSHION:
        return "HIT_CUSHION";
    }
    return "?";
}

bool U_BallSyncMessage::ShownAtOnce(MESSAGE Id) {
    switch (Id) {
    case MESSAGE::FOUL:
    case MESSAGE::POINT:
        return true;
    case MESSAGE::CUSHION3:
    case MESSAGE::BANKSHOT:
    case MESSAGE::BANKSHOT3:
        return T_BallPosition::IsBall4();
    default:
        return false;
    }
}

void U_BallSyncMessage::Add(MESSAGE Id, float Delay, VALUE Value, VALUE Value2) {
    INFO info{Id, Value, Value2, Delay};
    if (ShownAtOnce(Id)) {
        eng::Log::Info(Name(Id));
        Show(info);
        return;
    }
    m_Info.push_back(info);
}

void U_BallSyncMessage::Start() {
    StartCoroutine(IE_Update());
}

eng::Task U_BallSyncMessage::IE_Update() {
    for (;;) {
        if (m_Time > 0 && !m_Info.empty()) {
            float wait = m_Info.front().m_Delay - (eng::Time::time() - m_Time);
            if (wait > 0) co_await eng::WaitForSeconds(wait);
            m_Time = eng::Time::time();
            if (!m_Info.empty()) {
                INFO info = m_Info.front();
                m_Info.pop_front();
                Show(info);
            }
        }
        co_await eng::NextFrame{};
    }
}

namespace {

void Toast(const std::string& text) {
    if (U_Toast* t = U_Toast::S()) t->Show(text, false);
}

void CushionSound() {
    U_State* s = U_State::S();
    if (!s || !s->m_NetworkGamePlaying || s->m_SingleGame || !T_BallPosition::IsCushion3()) return;
    static thread_local eng::Random random(0x3C06u);
    if (DS_Sound* sound = Existing<DS_Sound>()) sound->PlaySFX("3cushion", random.Range(0.2f, 0.5f), 1.0f);
}

} // namespace

void U_BallSyncMessage::Show(const INFO& Info) {
    switch (Info.m_Id) {
    case MESSAGE::CUSHION3:
        Toast(eng::Localization::Get("R_CUSHION"));
        CushionSound();
        break;
    case MESSAGE::BANKSHOT:
        Toast(eng::Localization::Get("R_BANKSHOT"));
        CushionSound();
        break;
    case MESSAGE::BANKSHOT3:
        Toast(eng::Localization::Get("R_3BANKSHOT"));
        CushionSound();
        break;
    case MESSAGE::FOUL:
    case MESSAGE::FOUL_DELAYED:
        Toast(eng::Localization::Get("FOUL") + "!");
        break;
    case MESSAGE::POINT:
        Toast(std::to_string(Info.m_Value.m_Int.value_or(0)) + " " + eng::Localization::Get("POINT"));
        break;
    case MESSAGE::HIT:
        if (Info.m_Value.m_Pos) TableView::Get().ShowEffectMsg(*Info.m_Value.m_Pos, "HIT");
        break;
    case MESSAGE::HIT_CUSHION:
        if (Info.m_Value2.m_Pos)
            TableView::Get().ShowEffectMsg(*Info.m_Value2.m_Pos,
                                           std::to_string(Info.m_Value.m_Int.value_or(0)) + " " +
                                               eng::Localization::Get("CUSHION"));
        break;
    }
}
