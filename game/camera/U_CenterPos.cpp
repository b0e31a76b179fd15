#include "game/camera/U_CenterPos.h"

#include "engine/core/Time.h"
#include "game/shot/U_Cue.h"
#include "game/state/Existing.h"
#include "game/table/U_Ball.h"

#include <algorithm>

void U_CenterPos::StartMove() {
    U_Cue* cue = Existing<U_Cue>();
    if (!cue || !cue->m_Target) return;
    eng::Vector3 ball = cue->m_Target->transform()->position();
    eng::Vector3 p = TR()->position();
    TR()->SetPosition({ball.x, p.y, ball.z});
}

void U_CenterPos::Update() {
    eng::Vector3 p = TR()->position();
    float k = std::min(eng::Time::deltaTime() * m_Speed, 1.0f);
    eng::Vector3 centre{0, p.y, 0};
    TR()->SetPosition(p + (centre - p) * k);
}
