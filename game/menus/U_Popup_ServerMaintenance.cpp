/*
 * Fills the banner from a maintenance record, counts down to its start on each Update and takes
 * the banner down after 8 seconds. The start date is kept in m_StartDate for the countdown, while
 * the window text is written once per record.
 */
#include "game/menus/U_Popup_ServerMaintenance.h"

#include "engine/ui/TextFormat.h"
#include "game/menus/NoticeHooks.h"

namespace {
std::string HoursMinutes(const std::optional<RecordDate>& d) {
    // With a time part of 18:30:00, the five characters from index 11 are 18:30. A missing date
    // gives an empty text.
    return d ? d->ToString().substr(11, 5) : std::string(); // "yyyy-MM-dd HH:mm:ss"
}
} // namespace

eng::Transform* U_Popup_ServerMaintenance::Body() {
    if (m_Tweener) return m_Tweener->transform();
    eng::GameObject* pivot = GO()->Find("Pivot");
    return pivot ? pivot->transform() : nullptr;
}

void U_Popup_ServerMaintenance::Awake() {
    DS_Popup::Awake();
    // Follows the base Awake, which sets the m_Tweener that Body tries first.
    if (eng::Transform* body = Body()) m_Pos = body->localPosition();
}

void U_Popup_ServerMaintenance::Show(const J_ServerMaintenance& record) {
    m_StartDate = record.GetStartDateLocal();
    ShowRemainingTime(RecordDate::NowLocal());
    if (m_StartEnd)
        m_StartEnd->SetText(
            eng::Format("{0} ~ {1}", {HoursMinutes(m_StartDate), HoursMinutes(record.GetEndDateLocal())}));
    Show();
}

void U_Popup_ServerMaintenance::Show() {
    // Does nothing when the banner is already up, but the steps below still run, so a new record
    // gets its full 8 seconds.
    DS_Popup::Show();
    if (!m_Show) return;
    if (eng::Transform* body = Body())
        body->SetLocalPosition(GO()->world().ActiveSceneName() == "GAME_BASE" ? m_Pos
                                                                              : eng::Vector3{0, 150, 0});
    CancelInvoke("HideMaintenance"); // shown again: 8 s from now
    Invoke("HideMaintenance", 8, [this] { HideMaintenance(); });
}

void U_Popup_ServerMaintenance::ShowRemainingTime(RecordDate nowLocal) {
    if (!m_RemainingTime) return;
    // Without a start date the time left counts as 0, and the label shows "0", as it does once the
    // start has passed.
    long long left = m_StartDate ? m_StartDate->m_Seconds - nowLocal.m_Seconds : 0;
    if (left <= 0) {
        m_RemainingTime->SetText("0");
        return;
    }
    // With 90061 seconds left, 25 whole hours wrap to 1, and the label reads 01:01:01.
    long long hours = (left / 3600) % 24; // shown as a time of day
    m_RemainingTime->SetText(eng::Format("{0:D2}:{1:D2}:{2:D2}", {hours, (left / 60) % 60, left % 60}));
}

void U_Popup_ServerMaintenance::HideMaintenance() {
    HideImmediate();
    NoticeHooks::Get().ClearMaintenanceStart();
}
