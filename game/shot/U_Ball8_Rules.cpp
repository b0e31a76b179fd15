// The rule half of the eight-ball state: the two groups and the balls left in each, the balls
// pocketed in this shot and since the rack, the classification of a shot into a result code,
// the practice game's own rule step (groups, fouls, ball in hand, win and loss, restart), and
// in a network match the application of the server's next-turn record. The contact-solver
// half of the same object is in game/ball.

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsMaterial.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Localization.h"
#include "game/ball/U_Ball.h"
#include "game/ball/U_Ball8.h"
#include "game/hud/U_HUD.h"
#include "game/hud/U_Tray.h"
#include "game/menus/U_Toast.h"
#include "game/online/U_Photon.h"
#include "game/online/records/J_TurnNext.h"
#include "game/shot/U_BallDrag_Ball8.h"
#include "game/shot/U_Cue.h"
#include "game/state/Existing.h"
#include "game/state/U_State.h"
#include "game/table/D_MapBox.h"
#include "game/table/T_BallPosition.h"

#include <algorithm>

namespace {

bool Contains(const std::vector<int>& list, int n) {
    return std::find(list.begin(), list.end(), n) != list.end();
}

void Remove(std::vector<int>& list, int n) {
    std::erase(list, n);
}

std::vector<int> Range(int from, int to) {
    std::vector<int> v;
    for (int i = from; i <= to; ++i)
        v.push_back(i);
    return v;
}

// Whether the striking player is the local one: always in a practice game (also while waiting
// for an opponent), and on this player's own turn in a network match.
bool StrikerIsLocal() {
    U_State* s = U_State::S();
    return !s || s->m_SingleGame || s->m_MyTurn;
}

bool NetworkMatchStarted() {
    U_State* s = U_State::S();
    return s && s->m_NetworkGamePlaying && s->m_MatchStart;
}

void ToastKey(std::string_view key) {
    if (U_Toast* t = U_Toast::S()) t->Show(key, true);
}

// The local player's game id, as the online client knows it (empty before it does).
std::string LocalPlayerId() {
    return [](auto* photon) -> std::string {
        if constexpr (requires { photon->GetPlayerName(); })
            return photon ? std::string(photon->GetPlayerName()) : std::string();
        else
            return {};
    }(U_Photon::S());
}

// The cue ball back on the table at the centre spot, as ball in hand after a foul.
void CueBallToCentre() {
    if (!Existing<T_BallPosition>()) return;
    U_Ball* cue = T_BallPosition::S()->GetWhiteBall();
    if (!cue) return;
    cue->gameObject()->SetActive(true);
    float half = D_MapBox::S() ? D_MapBox::S()->m_Radius * 0.5f : 0.0f;
    cue->transform()->SetLocalPosition({0, half, 0});
    cue->SetPosition(cue->transform()->position());
}

// The cue ball touched, during the shot, a ball that is neither the 8 nor one the player
// may hit first.
bool HitOtherBall(const U_Ball& cue) {
    for (int e : cue.m_HitInfo)
        if (e <= 254 && e != 8 && !U_Ball8::S()->IsMyGroupBall(e)) return true;
    return false;
}

} // namespace

std::vector<int>& U_Ball8::GetMyBalls_Ball8() {
    bool solids = m_Ball8_Group == BALL_GROUP::SOLIDS;
    if (StrikerIsLocal()) return solids ? m_Ball8_Solids : m_Ball8_Stripes;
    return solids ? m_Ball8_Stripes : m_Ball8_Solids;
}

bool U_Ball8::IsMyGroupBall(int Ball) {
    if (Ball == 16) return false;
    if (Ball == 8) return GetMyBalls_Ball8().empty();
    if (m_Ball8_Group == BALL_GROUP::OPEN) return true;
    bool solid = Ball < 8;
    bool mineIsSolids = m_Ball8_Group == BALL_GROUP::SOLIDS;
    if (!StrikerIsLocal()) mineIsSolids = !mineIsSolids;
    return mineIsSolids ? solid : !solid;
}

CUSHION U_Ball8::SetResult(CUSHION Result, int Limit) {
    return m_ResultCheckCount.SetResult(Result, Limit);
}

CUSHION U_Ball8::CheckBall8(const U_Ball& CueBall, int Limit) {
    bool eightIn = Contains(m_InPocketBalls, 8);
    bool cueIn = Contains(m_InPocketBalls, 16);
    if (eightIn) {
        if (m_Ball8_Group == BALL_GROUP::OPEN) return CUSHION::BALL8_OPEN_IN_8;
        if (cueIn) return CUSHION::BALL8_IN_WHITE;
        // A pot of the 8 with the groups assigned is judged by the rule step or the server.
    } else if (cueIn) {
        return CUSHION::BALL8_IN_WHITE;
    }
    const std::vector<int>& hits = CueBall.m_HitInfo;
    if (hits.empty()) return CUSHION::BALL8_FOUL_NOTHIT;

    int first = 0;
    bool railed = false;
    for (int e : hits) {
        if (e < 255 && first == 0) first = e;
        if (e >= 255) railed = true;
    }
    bool touched = first != 0;
    bool hit8 = first == 8 && !GetMyBalls_Ball8().empty();
    // A shot that touched no ball is a miss, whichever group the player has.
    bool hitOther = touched && m_Ball8_Group != BALL_GROUP::OPEN && !IsMyGroupBall(first);

    bool ownPocketed = false;
    for (int b : m_InPocketBalls) {
        if (b == 16) continue;
        if (m_Ball8_Group == BALL_GROUP::OPEN || (b != 8 && IsMyGroupBall(b))) ownPocketed = true;
    }
    bool anyRail = false;
    if (Existing<T_BallPosition>())
        for (U_Ball* b : T_BallPosition::S()->m_Balls)
            if (b && b->IsActive() && Contains(b->m_HitInfo, 255)) anyRail = true;
    bool noRail = touched && !railed && !ownPocketed && !anyRail;

    if (hit8) return SetResult(CUSHION::BALL8_FOUL_HIT_8, Limit);
    if (hitOther) return SetResult(CUSHION::BALL8_FOUL_HIT_OTHER, Limit);
    if (noRail) return CUSHION::BALL8_FOUL_NOTHIT_CUSHION;
    if (touched) return CUSHION::NONE;
    return CUSHION::BALL8_FOUL_NOTHIT;
}

void U_Ball8::Backup_InPocketBalls() {
    m_InPocketBallsTotalOld = m_InPocketBallsTotal;
    m_Ball8_GroupOld = m_Ball8_Group;
}

void U_Ball8::Restore_InPocketBalls() {
    m_InPocketBallsTotal = m_InPocketBallsTotalOld;
    m_Ball8_Solids = Range(1, 7);
    m_Ball8_Stripes = Range(9, 15);
    for (int b : m_InPocketBallsTotal) {
        Remove(m_Ball8_Solids, b);
        Remove(m_Ball8_Stripes, b);
    }
    m_Ball8_Group = m_Ball8_GroupOld;
}

void U_Ball8::ShotReady() {
    m_ResultCheckCount.Reset();
    if (T_BallPosition::IsBall8()) {
        if (m_BallMove_Ball8)
            if (U_HUD* hud = U_HUD::S()) hud->SetBallMove_Ball8(false);
        m_InPocketBalls.clear();
    }
    U_State* state = U_State::S();
    if (state && state->m_MyTurn && Existing<T_BallPosition>()) {
        T_BallPosition* rack = T_BallPosition::S();
        rack->SetPhysics(rack->m_PhysicsIndex == 0);
    }
}

void U_Ball8::ResetAllVariables() {
    m_ResultCheckCount.Reset();
    m_BallMove_Ball8 = false;
    m_BallMove2_Ball8 = false;
    m_Ball8_Group = BALL_GROUP::OPEN;
    m_Ball8_Solids = Range(1, 7);
    m_Ball8_Stripes = Range(9, 15);
    m_InPocketBalls.clear();
    m_InPocketBallsTotal.clear();
    m_InPocketBallsTotalOld.clear();
    m_Ball8_ShotCount = 0;
    if (!m_PhyBottom)
        // The bed is the table map's object named "bottom".
        if (eng::GameObject* bed = eng::World::Current().Find("bottom"))
            if (auto* collider = bed->GetComponent<eng::Collider>()) m_PhyBottom = collider->sharedMaterial();
    if (m_PhyBottom) m_PhyBottom->bounciness = 0;
}

void U_Ball8::Proc_SinglePlay() {
    m_IE_ProcRule = StartCoroutine(IE_ProcRule());
}

eng::Task U_Ball8::IE_ProcRule() {
    const std::vector<int> pocketed = m_InPocketBalls;
    bool eightIn = Contains(pocketed, 8);
    bool cueIn = Contains(pocketed, 16);
    std::vector<int> others;
    for (int b : pocketed)
        if (b != 8 && b != 16) others.push_back(b);

    if (m_Ball8_Group == BALL_GROUP::OPEN) {
        if (eightIn) {
            ToastKey("FOUL");
            co_await eng::WaitForSeconds(2);
            if (U_State* s = U_State::S()) s->RestartGame();
            co_return;
        }
        // Pocketing on the break assigns no group.
        if (!others.empty() && m_Ball8_ShotCount > 1) {
            if (others.front() < 8) {
                m_Ball8_Group = BALL_GROUP::SOLIDS;
                ToastKey("MSG_YOUARESOLID");
            } else {
                m_Ball8_Group = BALL_GROUP::STRIPES;
                ToastKey("MSG_YOUARESTRIPES");
            }
        }
    }
    for (int b : others) {
        Remove(m_Ball8_Solids, b);
        Remove(m_Ball8_Stripes, b);
    }

    if (eightIn) {
        if (!GetMyBalls_Ball8().empty()) {
            ToastKey("YOU_LOSE");
        } else {
            U_Ball* cue = Existing<T_BallPosition>() ? T_BallPosition::S()->GetWhiteBall() : nullptr;
            bool lose = !others.empty() || cueIn || (cue && HitOtherBall(*cue));
            ToastKey(lose ? "YOU_LOSE" : "YOU_WIN");
        }
        co_await eng::WaitForSeconds(2);
        if (U_State* s = U_State::S()) s->RestartGame();
        co_return;
    }
    if (cueIn) {
        co_await eng::WaitForSeconds(2);
        if (!NetworkMatchStarted()) {
            CueBallToCentre();
            if (U_HUD* hud = U_HUD::S()) hud->SetBallMove_Ball8(true);
        }
        co_return;
    }
    if (U_State* s = U_State::S()) s->SelectBall(s->m_MyTurn == s->m_MyWhiteBall);
}

void U_Ball8::TurnNext(const J_TurnNext& Next) {
    if (Next.End) return;
    std::string me = LocalPlayerId();
    const J_TurnNext::INFO* mine = nullptr;
    const J_TurnNext::INFO* other = nullptr;
    for (const J_TurnNext::INFO& entry : Next.m_Info) {
        [&](auto* hud) {
            if constexpr (requires { hud->UpdateBalls(entry.ID, entry.Balls); })
                if (hud) hud->UpdateBalls(entry.ID, entry.Balls);
        }(U_HUD::S());
        if (entry.ID == me)
            mine = &entry;
        else
            other = &entry;
    }
    if (U_Tray* tray = U_Tray::S()) {
        m_InPocketBallsTotal = Next.InPocketBalls;
        tray->UpdateBalls(m_InPocketBallsTotal);
    }
    if (m_Ball8_Group == BALL_GROUP::OPEN) {
        if (mine && !mine->Balls.empty()) {
            if (mine->Balls.front() < 8) {
                m_Ball8_Group = BALL_GROUP::SOLIDS;
                ToastKey("MSG_YOUARESOLID");
            } else {
                m_Ball8_Group = BALL_GROUP::STRIPES;
                ToastKey("MSG_YOUARESTRIPES");
            }
        }
    } else {
        std::vector<int>& myList = m_Ball8_Group == BALL_GROUP::SOLIDS ? m_Ball8_Solids : m_Ball8_Stripes;
        std::vector<int>& otherList = m_Ball8_Group == BALL_GROUP::SOLIDS ? m_Ball8_Stripes : m_Ball8_Solids;
        if (mine) myList = mine->Balls;
        if (other) otherList = other->Balls;
    }

    auto code = static_cast<CUSHION>(Next.m_ResultCushion);
    U_State* state = U_State::S();
    T_BallPosition* rack = Existing<T_BallPosition>();
    switch (code) {
    case CUSHION::BALL8_FOUL_HIT_8:
    case CUSHION::BALL8_FOUL_HIT_OTHER:
    case CUSHION::BALL8_FOUL_NOTHIT_CUSHION:
    case CUSHION::BALL8_FOUL_NOTHIT:
    case CUSHION::BALL8_IN_WHITE:
    case CUSHION::TIMEOUT: {
        // Free ball for the next player.
        U_Cue::S()->m_FirstShot = true;
        CueBallToCentre();
        if (rack)
            if (U_Ball* cue = rack->GetWhiteBall()) {
                if (U_BallDrag_Ball8* drag = U_BallDrag_Ball8::S())
                    drag->m_NetPos = cue->transform()->position();
                if (state && !state->m_MyTurn) {
                    U_Cue::S()->m_Target = cue;
                    U_Cue::S()->MoveToTarget();
                }
            }
        if (U_HUD* hud = U_HUD::S()) hud->SetBallMove_Ball8(true);
        if (U_Toast* t = U_Toast::S()) {
            t->Hide();
            t->Show("MSG_FREEBALL", true);
        }
        break;
    }
    case CUSHION::BALL8_OPEN_IN_8: {
        // Re-rack.
        ResetAllVariables();
        U_Cue::S()->SetCueAngle(90);
        if (state) state->SelectBall(true);
        U_Cue::S()->StartSendCueAngle();
        if (U_HUD* hud = U_HUD::S()) hud->ShowBottomController(true);
        if (rack) rack->SetStartBallPositions();
        if (U_HUD* hud = U_HUD::S()) hud->SetBallMove_Ball8(true);
        if (D_MapBox* box = D_MapBox::S())
            if (U_BallDrag_Ball8* drag = U_BallDrag_Ball8::S())
                drag->m_NetPos = {-0.25f * box->m_BoxSize.x, box->m_Radius * 0.5f, 0};
        if (U_Tray* tray = U_Tray::S()) tray->Clear();
        break;
    }
    default:
        break;
    }
}
