#pragma once
// The wait indicator: covers a request to the server until its answer hides it, and gives up
// by itself after WaitTime seconds of real time. Shown without a Show (SetWait alone), it
// only blocks touches: its object comes up with the body (its first child) hidden.

#include "engine/task/Task.h"
#include "engine/ui/Label.h"
#include "game/menus/DS_Popup.h"

#include <string_view>

class U_Popup_Wait : public DS_Popup<U_Popup_Wait> {
public:
    eng::Ref<eng::Label> m_TextMsg; // the first label below it

    void Show() override;
    void Show(float WaitTime);
    void Show(float WaitTime, std::string_view Msg, std::string_view AddMsg);
    void SetWait(float WaitTime);
    void Hide() override;

    void Awake() override;

private:
    eng::Task ProcFailed(float WaitTime);
    void EndBlocking();
    bool m_Blocking = false; // up without a Show, body hidden
};
