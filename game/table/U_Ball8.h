#pragma once
// The contact solver: the physics half of U_Ball8 (its rule half, the eight-ball rules, comes
// with the rules). It holds the game's own ball model: the per-step friction and spin of a
// rolling ball, the outcome of a ball-ball or ball-cushion contact, and the removal of a ball
// that dropped into a pocket. All constants come from the table's physics record BALL.

#include "engine/math/Vector3.h"
#include "engine/physics/PhysicsMaterial.h"
#include "engine/task/Task.h"
#include "game/base/Singletons.h"
#include "game/rules/Ball8Rules.h"
#include "game/rules/CUSHION.h"
#include "game/rules/ResultCheckCount.h"
#include "game/table/BALL.h"
#include "game/table/U_Ball.h"

#include <memory>

#include <cstdint>
#include <functional>
#include <vector>

struct J_TurnNext;
class U_State;

class U_Ball8 : public L_Singleton<U_Ball8> {
public:
    // The first contact of the shot as the aiming guide predicted it; consumed by the next
    // contact report.
    bool m_FirstHit = false;
    std::uint8_t m_FirstHitBallNumber = 0;
    eng::Vector3 m_FirstHitNormal;
    eng::Vector3 m_FirstHitPoint;
    bool m_BallRecAdd = false;             // a contact was solved since the last physics step
    std::vector<int> m_InPocketBalls;      // pocketed in this shot
    std::vector<int> m_InPocketBallsTotal; // pocketed since the rack
    bool m_BallMove_Ball8 = false;         // eight-ball ball in hand is active
    long long m_ShotStep = -1;             // the world's physics step count when the shot began

    void ProcPhysicsStep(U_Ball::SPIN& Spin, eng::Vector3& Vel, float DeltaTime);
    void ProcReflect(U_Ball::HIT& CP);
    void CalculateReflect(U_Ball::HIT& CP, U_Ball::SPIN& Spin, eng::Vector3& Vel, float DeltaTime);
    // Which side of the cushion normal the ball travels on (Thickness is not used).
    static bool GetLeftRight(eng::Vector3 Vel, float Thickness, eng::Vector3 Normal);
    // A ball whose height is Y has dropped into a pocket: its frame work takes it off the
    // table (ProcInPocketBall), and until then it no longer counts as moving.
    static bool DroppedInPocket(float Y) { return Y < -0.5f; }
    void ProcInPocketBall(U_Ball* Ball, float Y);
    // What a solved contact sets off on the table, once the velocities are answered: its sound at
    // the ball's new speed, and the entry in the ball's contact list with its live announcement
    // (Other null: a cushion or a pocket's wall). ProcReflect and a shown core stroke call it.
    void ContactAnswered(U_Ball& Ball, U_Ball* Other, float SpeedAfter);
    // A ball dropped into a pocket goes off the table: into the pocketed lists, stopped, hidden,
    // into the tray, with its sound. ProcInPocketBall and a shown core stroke call it.
    void TakeOffTable(U_Ball& Ball);
    void SetFirstHit(std::uint8_t BallNumber, eng::Vector3 HitNormal, eng::Vector3 HitPoint);

    // For tools and tests (billiards-sim prints these): every solved contact and every pocketed
    // ball, in order. Not part of the game's own flow.
    struct Event {
        enum class Kind { BallBall, Cushion, Pocket, Pocketed };
        Kind kind;
        int ball;                   // the ball whose report was solved (or that dropped)
        int other;                  // the other ball's number, -1 for table geometry
        eng::Vector3 point, normal; // as solved (after the first-hit replacement)
        float speedBefore, otherSpeedBefore;
        float speedAfter, otherSpeedAfter;
    };
    std::function<void(const Event&)> m_OnEvent;

    // The shot's cut/follow value F (0 to 1): the recorder's during a replay, otherwise the
    // HUD's; 0 when neither is there.
    static float CutFollow();

    // ---- The eight-ball rules (defined in game/shot/U_Ball8_Rules.cpp) ----
    // The groups are those of the local player; 1-7 solids, 8 the eight, 9-15 stripes, 16 the
    // cue ball.
    using BALL_GROUP = ball8::BALL_GROUP;
    BALL_GROUP m_Ball8_Group = BALL_GROUP::OPEN;
    std::vector<int> m_Ball8_Solids{1, 2, 3, 4, 5, 6, 7};        // solids still on the table
    std::vector<int> m_Ball8_Stripes{9, 10, 11, 12, 13, 14, 15}; // stripes still on the table
    std::vector<int> m_InPocketBallsTotalOld;                    // copies taken at each stroke,
    BALL_GROUP m_Ball8_GroupOld = BALL_GROUP::OPEN;              // for the practice undo
    int m_Ball8_ShotCount = 0;                                   // strokes since the rack; 0 before the break
    int m_Ball8_ShotCountOld = 0;   // its copy at each stroke (undoing the break makes it 0 again)
    bool m_BallMove2_Ball8 = false; // this player has ball in hand and has not struck yet
    ResultCheckCount m_ResultCheckCount;
    std::shared_ptr<eng::PhysicsMaterial> m_PhyBottom; // the bed's material: no bounce

    // The striking player's group balls still on the table.
    std::vector<int>& GetMyBalls_Ball8();
    // Whether the striking player may hit this ball first.
    bool IsMyGroupBall(int Ball);
    // The groups as the rules see them, for the striking player (views of the two lists).
    ball8::Groups GroupState() const;
    // The shot so far, from the cue ball's contact list and the balls pocketed in it; fouls
    // pass the result limiter with Limit (1 for the live check, 0 for the final one).
    CUSHION CheckBall8(const U_Ball& CueBall, int Limit);
    CUSHION SetResult(CUSHION Result, int Limit);
    void Backup_InPocketBalls();
    void Restore_InPocketBalls();
    void ShotReady();
    void ResetAllVariables();
    // The practice game's rule step, after the turn was closed (its task: m_IE_ProcRule).
    void Proc_SinglePlay();
    eng::TaskId m_IE_ProcRule;
    // The rule step is still deciding (its 2 s wait before a restart or ball in hand): no
    // stroke and no undo until it has.
    bool IsRuleStepRunning() const { return IsRunning(m_IE_ProcRule); }
    // The server's next turn in a network match.
    void TurnNext(const J_TurnNext& Next);

private:
    eng::Task IE_ProcRule();

public:
    // ---- end of the eight-ball rules ----

    // The table's physics record (its defaults when there is none) and the game state (none
    // when absent), looked up once per physics step and frame: every ball asks every step.
    const BALL_Values& Rec();
    U_State* State();

private:
    void Lookup();
    eng::Ref<BALL> m_Rec;
    eng::Ref<U_State> m_State;
    double m_LookupTime = -1;
    int m_LookupFrame = -1;

    void Emit(const Event& e) {
        if (m_OnEvent) m_OnEvent(e);
    }
};
