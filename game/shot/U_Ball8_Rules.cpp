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
#include "game/menus/U_Toast.h"
#include "game/online/U_Photon.h"
#include "game/online/records/J_TurnNext.h"
#include "game/shot/U_BallDrag_Ball8.h"
#include "game/shot/U_Cue.h"
#include "game/state/Existing.h"
#include "game/state/MatchLink.h"
#include "game/state/TableControls.h"
#include "game/state/TableView.h"
#include "game/state/U_State.h"
#include "game/table/D_MapBox.h"
#include "game/table/T_BallPosition.h"
#include "game/table/U_Ball.h"
#include "game/table/U_Ball8.h"

#include <algorithm>

namespace {

bool Contains(const std::vector<int>& list, int n) {
    return std::find(list.begin(), list.end(), n) != list.end();
}

void Remove(std::vector<int>& list, int n) {
    std::erase(list, n);
}

// Both ends are included: Range(1, 7) gives seven numbers, and a from above to gives an empty
// list.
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
    // Without a game state the striker counts as local.
    return !s || s->m_SingleGame || s->m_MyTurn;
}

// Both flags must be set, so a match that is joined but not yet started does not count.
bool NetworkMatchStarted() {
    U_State* s = U_State::S();
    return s && s->m_NetworkGamePlaying && s->m_MatchStart;
}

void ToastKey(std::string_view key) {
    if (U_Toast* t = U_Toast::S()) t->Show(key, true);
}

// The cue ball back on the table at the centre spot, as ball in hand after a foul.
void CueBallToCentre() {
    if (!Existing<T_BallPosition>()) return;
    U_Ball* cue = T_BallPosition::S()->GetWhiteBall();
    if (!cue) return;
    cue->gameObject()->SetActive(true);
    // Half of m_Radius is the height of the ball's centre above the bed; without a map the ball is
    // put at height 0.
    float half = D_MapBox::S() ? D_MapBox::S()->m_Radius * 0.5f : 0.0f;
    cue->transform()->SetLocalPosition({0, half, 0});
    // The spot was set in the parent's space, so the ball is handed the world position that came
    // out of it.
    cue->SetPosition(cue->transform()->position());
}

} // namespace

// Gathers the group, the striker and both ball lists into the one value that the ball8 rule
// functions judge by.
ball8::Groups U_Ball8::GroupState() const {
    return {.local = m_Ball8_Group,
            .strikerIsLocal = StrikerIsLocal(),
            .solids = m_Ball8_Solids,
            .stripes = m_Ball8_Stripes};
}

// Returns the striker's list, not the local player's. With SOLIDS as the local group and the
// opponent striking, that is m_Ball8_Stripes. It is a reference to the member, so a change by the
// caller changes the rule state. While the group is OPEN the solids test fails, and a local
// striker gets the stripes list.
std::vector<int>& U_Ball8::GetMyBalls_Ball8() {
    bool solids = m_Ball8_Group == BALL_GROUP::SOLIDS;
    if (StrikerIsLocal()) return solids ? m_Ball8_Solids : m_Ball8_Stripes;
    return solids ? m_Ball8_Stripes : m_Ball8_Solids;
}

bool U_Ball8::IsMyGroupBall(int Ball) {
    return ball8::IsMyGroupBall(GroupState(), Ball);
}

CUSHION U_Ball8::SetResult(CUSHION Result, int Limit) {
    return m_ResultCheckCount.SetResult(Result, Limit);
}

// Collects the facts of the shot and leaves the verdict to ball8::Classify. The result counter is
// passed along with Limit, as in SetResult, and ShotReady resets it before the next shot.
CUSHION U_Ball8::CheckBall8(const U_Ball& CueBall, int Limit) {
    bool anyRail = false;
    // One active ball with a cushion entry in its hit list is enough; balls that are no longer
    // active are not asked.
    if (Existing<T_BallPosition>())
        for (U_Ball* b : T_BallPosition::S()->m_Balls)
            if (b && b->IsActive() && Contains(b->m_HitInfo, ball8::kCushionEntry)) anyRail = true;
    const ball8::ShotFacts facts{
        .cueHits = CueBall.m_HitInfo, .pocketed = m_InPocketBalls, .anyBallRailed = anyRail};
    return ball8::Classify(GroupState(), facts, m_ResultCheckCount, Limit);
}

// Saves what Restore_InPocketBalls needs to go back to this point. The two group lists are not
// saved, because they can be worked out from the pocketed total.
void U_Ball8::Backup_InPocketBalls() {
    m_InPocketBallsTotalOld = m_InPocketBallsTotal;
    m_Ball8_GroupOld = m_Ball8_Group;
    m_Ball8_ShotCountOld = m_Ball8_ShotCount;
}

void U_Ball8::Restore_InPocketBalls() {
    m_InPocketBallsTotal = m_InPocketBallsTotalOld;
    m_Ball8_Solids = Range(1, 7);
    m_Ball8_Stripes = Range(9, 15);
    // Starts from full groups and takes out what was down at the backup. A saved total of 3 and 11
    // leaves 1, 2, 4 to 7 in the solids and 9, 10, 12 to 15 in the stripes.
    for (int b : m_InPocketBallsTotal) {
        Remove(m_Ball8_Solids, b);
        Remove(m_Ball8_Stripes, b);
    }
    m_Ball8_Group = m_Ball8_GroupOld;
    m_Ball8_ShotCount = m_Ball8_ShotCountOld;
}

void U_Ball8::ShotReady() {
    m_ResultCheckCount.Reset();
    if (T_BallPosition::IsBall8()) {
        // A placement still open is closed through TableControls rather than by clearing the flag
        // here, so the object behind it takes part.
        if (m_BallMove_Ball8) TableControls::Get().SetBallMove_Ball8(false);
        // This list holds one shot's balls, which CheckBall8 and IE_ProcRule judge;
        // m_InPocketBallsTotal is kept.
        m_InPocketBalls.clear();
    }
    U_State* state = U_State::S();
    if (state && state->m_MyTurn && Existing<T_BallPosition>()) {
        T_BallPosition* rack = T_BallPosition::S();
        rack->SetPhysics(rack->m_PhysicsIndex == 0);
    }
}

// Puts the rule state back to a fresh rack: open groups, full lists, nothing pocketed and no shots
// counted. The backup is cleared too, so a later restore cannot bring back balls from the game
// before.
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
    m_Ball8_ShotCountOld = 0;
    // Searched for while no material is held yet; once found, later resets reuse it.
    if (!m_PhyBottom)
        // The bed is the table map's object named "bottom".
        if (eng::GameObject* bed = eng::World::Current().Find("bottom"))
            if (auto* collider = bed->GetComponent<eng::Collider>()) m_PhyBottom = collider->sharedMaterial();
    if (m_PhyBottom) m_PhyBottom->bounciness = 0;
}

// The handle is kept so that others can ask whether the rule step is still running.
void U_Ball8::Proc_SinglePlay() {
    m_IE_ProcRule = StartCoroutine(IE_ProcRule());
}

// Judges the shot once, before any rule state changes, then applies the outcome in order: a
// restart, a newly won group, the removal of pocketed balls, a win or loss, ball in hand, and
// otherwise the next stroke. The first four kinds of ending wait two seconds and return, so just
// one of them acts.
eng::Task U_Ball8::IE_ProcRule() {
    using End = ball8::PracticeOutcome::End;
    U_Ball* cue = Existing<T_BallPosition>() ? T_BallPosition::S()->GetWhiteBall() : nullptr;
    // Stands in for the cue ball's hits when there is no cue ball, so the judgement still gets a
    // list.
    const std::vector<int> noHits;
    const ball8::PracticeOutcome outcome =
        ball8::JudgePractice(GroupState(), m_InPocketBalls, cue ? cue->m_HitInfo : noHits, m_Ball8_ShotCount);

    // Every ending below waits before it acts: the table takes no stroke meanwhile (the undo
    // button asks IsRuleStepRunning).
    U_State* state = U_State::S();
    if (outcome.end != End::NONE && state) state->m_CanShot = false;
    if (outcome.end == End::RESTART) {
        ToastKey("FOUL");
        co_await eng::WaitForSeconds(2);
        // The state is looked up again after the wait, since the scene may have changed during
        // those two seconds.
        if (U_State* s = U_State::S()) s->RestartGame();
        co_return;
    }
    if (outcome.group) {
        m_Ball8_Group = *outcome.group;
        ToastKey(m_Ball8_Group == BALL_GROUP::SOLIDS ? "MSG_YOUARESOLID" : "MSG_YOUARESTRIPES");
    }
    // Done before the endings below, so the lists are up to date whichever of them follows.
    for (int b : outcome.removed) {
        Remove(m_Ball8_Solids, b);
        Remove(m_Ball8_Stripes, b);
    }
    if (outcome.end == End::LOSE || outcome.end == End::WIN) {
        ToastKey(outcome.end == End::WIN ? "YOU_WIN" : "YOU_LOSE");
        co_await eng::WaitForSeconds(2);
        if (U_State* s = U_State::S()) s->RestartGame();
        co_return;
    }
    if (outcome.end == End::BALL_IN_HAND) {
        co_await eng::WaitForSeconds(2);
        // The mode is read again, because a practice game can turn into a network match during the
        // wait. The stroke is then not released from here, and once the match has started the cue
        // ball is not moved either.
        if (U_State* s = U_State::S(); s && s->m_SingleGame) s->m_CanShot = true;
        if (!NetworkMatchStarted()) {
            CueBallToCentre();
            TableControls::Get().SetBallMove_Ball8(true);
        }
        co_return;
    }
    // The argument is true when turn and ball agree: on this player's turn if the white ball is
    // theirs, or on the other's turn if it is not.
    if (U_State* s = U_State::S()) s->SelectBall(s->m_MyTurn == s->m_MyWhiteBall);
}

// Applies the server's record in three steps: the balls left to both players, the group or the
// group lists, and then what the result code asks of the table. A record marked End changes
// nothing here.
void U_Ball8::TurnNext(const J_TurnNext& Next) {
    if (Next.End) return;
    const std::string me = MatchLink::Get().GetPlayerName();
    const J_TurnNext::INFO* mine = nullptr;
    const J_TurnNext::INFO* other = nullptr;
    for (const J_TurnNext::INFO& entry : Next.m_Info) {
        TableView::Get().UpdateBalls(entry.ID, entry.Balls);
        // Entries are matched by player name; one with another name is taken as the opponent's.
        if (entry.ID == me)
            mine = &entry;
        else
            other = &entry;
    }
    if (TableControls::Get().HasTray()) {
        m_InPocketBallsTotal = Next.InPocketBalls;
        TableControls::Get().TrayUpdateBalls(m_InPocketBallsTotal);
    }
    if (m_Ball8_Group == BALL_GROUP::OPEN) {
        // An empty list is ruled out first, because front() needs an element. The first ball left
        // then tells the group: 3 and 5 mean solids, 9 and 12 mean stripes.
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
        // References to the members, so the assignments below replace the real lists. A player
        // without an entry keeps the old list.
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
        // Must come before the position is read below. The opponent's device glides the cue ball
        // towards m_NetPos while the placement is open, and an old value there would pull it off
        // the centre spot.
        CueBallToCentre();
        if (rack)
            if (U_Ball* cue = rack->GetWhiteBall()) {
                if (U_BallDrag_Ball8* drag = U_BallDrag_Ball8::S())
                    drag->m_NetPos = cue->transform()->position();
                // On the waiting player's device the cue is brought to the cue ball here.
                if (state && !state->m_MyTurn) {
                    U_Cue::S()->m_Target = cue;
                    U_Cue::S()->MoveToTarget();
                }
            }
        TableControls::Get().SetBallMove_Ball8(true);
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
        TableControls::Get().ShowBottomController(true);
        if (rack) rack->SetStartBallPositions();
        // Must follow ResetAllVariables, which clears the placement flag. The shot count is now 0,
        // so the placement keeps the cue ball behind the head string.
        TableControls::Get().SetBallMove_Ball8(true);
        if (D_MapBox* box = D_MapBox::S())
            if (U_BallDrag_Ball8* drag = U_BallDrag_Ball8::S())
                drag->m_NetPos = {-0.25f * box->m_BoxSize.x, box->m_Radius * 0.5f, 0};
        TableControls::Get().TrayClear();
        break;
    }
    default:
        break;
    }
}
