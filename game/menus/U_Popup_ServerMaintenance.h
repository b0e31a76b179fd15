#pragma once
// The banner announcing a server maintenance: the time left until it starts (as a clock,
// hours wrapping at 24) and its window "HH:mm ~ HH:mm" in local time. It hides itself 8 s
// after it is shown and clears the announcement, so it is not raised again until the server
// announces a new one.

#include "engine/math/Vector3.h"
#include "engine/ui/Label.h"
#include "game/menus/DS_Popup.h"
#include "game/online/records/J_ServerMaintenance.h"
#include "game/online/records/RecordDate.h"

#include <optional>

class U_Popup_ServerMaintenance : public DS_Popup<U_Popup_ServerMaintenance> {
public:
    eng::Ref<eng::Label> m_RemainingTime;
    eng::Ref<eng::Label> m_StartEnd;
    eng::Vector3 m_Pos;                    // the body's authored local position
    std::optional<RecordDate> m_StartDate; // local time; none when the record's date does not read

    void Show(const J_ServerMaintenance& record);
    void Show() override;
    void HideMaintenance();
    // The label for the time left at `nowLocal`.
    void ShowRemainingTime(RecordDate nowLocal);

    void Awake() override;
    void Update() override { ShowRemainingTime(RecordDate::NowLocal()); }

private:
    eng::Transform* Body();
};
