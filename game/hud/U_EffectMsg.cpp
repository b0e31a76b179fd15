#include "game/hud/U_EffectMsg.h"

#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "game/state/TableControls.h"
#include "game/util/DS_Tools.h"

void U_EffectMsg::Start() {
    Invoke("Finished", m_Life, [this] { Finished(); });
}

void U_EffectMsg::UpdatePosition(eng::Vector3 Pos) {
    m_Pos = Pos;
    Reanchor();
}

void U_EffectMsg::Reanchor() {
    eng::Camera* camera = TableControls::Get().CurrentCamera();
    if (!camera || !DS_Tools::S()) return;
    eng::Vector3 s = camera->WorldToScreenPoint(m_Pos);
    float rate = DS_Tools::S()->ScreenRate();
    // Screen pixels from the screen's centre, in UI units (the HUD's origin is the centre).
    TR()->SetLocalPosition(
        {(s.x - eng::Screen::width() / 2.0f) * rate, (s.y - eng::Screen::height() / 2.0f) * rate, 0});
}

void U_EffectMsg::Finished() {
    GO()->world().Destroy(GO());
}

void U_EffectGold::Finished() {
    GO()->world().Destroy(GO());
}
