#include "game/hud/U_HUD_Aiming.h"

#include "game/camera/U_CameraSelector.h"
#include "game/shot/U_BallHitPoint.h"
#include "game/shot/U_Cue.h"
#include "game/state/Existing.h"
#include "game/state/U_State.h"
#include "game/table/T_BallPosition.h"
#include "game/table/U_Ball8.h"

#include <cstdio>

void U_HUD_Aiming::LoadBallTexture(const std::string& Name) {
    if (!m_BallTex.empty()) return;
    char buf[8];
    if (T_BallPosition::IsBall8()) {
        for (int i = 1; i <= 16; ++i) {
            std::snprintf(buf, sizeof buf, "_%02d", i);
            m_BallTex.push_back("Textures/Ball_HUD/" + Name + buf);
        }
    } else {
        for (const char* end : {"_01", "_02", "_03", "_03"})
            m_BallTex.push_back("Textures/Ball_HUD/" + Name + end);
    }
    UpdateMyBall();
}

void U_HUD_Aiming::Show(eng::TextureWidget* w, int image) {
    if (!w || image < 1 || static_cast<size_t>(image) > m_BallTex.size()) return;
    w->texturePath = m_BallTex[static_cast<size_t>(image - 1)];
}

void U_HUD_Aiming::UpdateMyBall() {
    U_State* state = U_State::S();
    int image = T_BallPosition::IsBall8() ? 16 : (state && !state->m_MyWhiteBall ? 2 : 1);
    Show(m_My.Get(), image);
    UpdateAlpha();
}

void U_HUD_Aiming::UpdateAlpha() {
    U_CameraSelector* cam = U_CameraSelector::S();
    float a = cam && cam->IsTopView() ? m_TopCamAlpha : m_RealCamAlpha;
    if (m_My) m_My->SetAlpha(a);
    if (m_Other) m_Other->SetAlpha(a);
}

void U_HUD_Aiming::Hide() {
    if (m_My && m_My->gameObject()->activeSelf()) m_My->gameObject()->SetActive(false);
    if (m_Other && m_Other->gameObject()->activeSelf()) m_Other->gameObject()->SetActive(false);
}

void U_HUD_Aiming::ResetPos() {
    if (m_Other && m_My) m_Other->transform()->SetLocalPosition(m_My->transform()->localPosition());
}

void U_HUD_Aiming::LateUpdate() {
    U_State* state = U_State::S();
    U_CameraSelector* cam = U_CameraSelector::S();
    U_BallHitPoint* guide = U_BallHitPoint::S();
    U_Cue* cue = Existing<U_Cue>();
    bool ball8 = T_BallPosition::IsBall8();
    bool ballInHand = state && (state->m_BallMove || (Existing<U_Ball8>() && U_Ball8::S()->m_BallMove_Ball8));
    bool show = !(ball8 && cam && cam->IsTopView()) && !ballInHand && state && state->m_CanShot && cue &&
                cue->IsCueShown() && guide && guide->m_Thickness < 1000;
    if (!show) {
        Hide();
        return;
    }
    if (m_My && !m_My->gameObject()->activeSelf()) m_My->gameObject()->SetActive(true);
    if (m_Other && !m_Other->gameObject()->activeSelf()) m_Other->gameObject()->SetActive(true);
    int number = guide->m_BallType;
    Show(m_Other.Get(), ball8 ? number : number / 10 + 1);
    if (m_Other && m_My) {
        eng::Vector3 p = m_My->transform()->localPosition();
        m_Other->transform()->SetLocalPosition({p.x - m_Size * guide->m_Thickness, p.y, p.z});
    }
    UpdateAlpha();
}
