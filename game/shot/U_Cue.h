#pragma once
// The player's cue. It sits on the ball to be struck and turns about it under the control
// schemes, turns the aim, spin point and power into the stroke, hands the stroke to the cue
// ball, and watches the table until every ball has stopped; then it closes the turn and
// judges the shot (the carom checks here, the eight-ball ones in the rules). It also replays
// a recorded stroke for the recorder, sends its direction to the opponent during a network
// match, and ends the four-ball opening throw.
//
// Object layout (built by the table scene): the cue object stands at the target ball's centre
// and its yaw is the heading; its first child "Pivot" is the visible cue, whose child "Back"
// lies behind the ball and holds the model (m_CueTr). The aiming guide is a child too.

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Vector2.h"
#include "engine/task/Task.h"
#include "game/base/Singletons.h"
#include "game/rules/CUSHION.h"
#include "game/rules/Stroke.h"
#include "game/shot/FirstContact.h"

#include <string_view>

class U_Ball;

class U_Cue : public L_Singleton<U_Cue> {
public:
    eng::Ref<eng::Transform> m_CueTr;       // the cue model; its parent is the turning point behind the ball
    eng::Ref<U_Ball> m_Target;              // the ball to be struck
    float m_Power = 0;                      // stroke speed, units per second
    eng::Vector2 m_Spin;                    // spin point after the spin item's boost (x right, y up)
    float m_Angle = 0;                      // heading of the stroke, degrees 0..360 (0 = +z, 90 = +x)
    eng::Ref<eng::GameObject> m_Pivot;      // the first child: the visible cue
    bool m_ShowCue = true;                  // the cue should be visible once the table is at rest
    eng::Ref<eng::Transform> m_Pivot_Model; // turned to face the ball when the ball is selected
    bool m_DontCheckCushion = false;        // skip the scoring of the next result
    float m_NetworkSyncSpeed = 0.2f;        // seconds between cue-direction messages
    bool m_FirstShot = true;         // first stroke of a rack or re-spot: no turning to the nearest ball
    bool m_ShowResultEffect = false; // a point was already announced in this shot
    float m_ProcResultDelay = 0.1f;  // from the standstill to the closing of the turn
    float m_Ball4_EndDelay = 1.5f;   // from the end of the opening throw to its completion
    eng::TaskId m_IE_ProcResult;     // the result task of the current stroke

    // The player's stroke; Power 0 takes the power from the HUD.
    void Shot(float Power = 0, bool TestRestart = false);
    // A recorded stroke, replayed on the other device (no item boost, nothing sent).
    void ShotReplay(float Angle, eng::Vector2 Spin, float Power);
    void CalPower();
    // The two halves of every stroke the table plays, the player's (Shot) and the shot
    // simulator's: BeginStroke takes the stroke away from the player, readies the eight-ball
    // rules for the shot and backs the table up; PlayStroke then records the stroke with its
    // predicted first contact, strikes the target ball, sends the stroke in a started network
    // match and counts it.
    void BeginStroke();
    void PlayStroke(const rules::StrokeParams& Stroke, float CutFollow, const FirstContact& First);
    // The item strengths and speed scale of the table's physics record.
    static rules::StrokeItems Items();
    float GetAngle() const;
    void SelectBall(eng::Transform* Ball);
    void SetCueAngle(float Angle);
    void ResetCueAngle() { SetCueAngle(90); }
    void CueNetwork(float Angle);
    void ShowCue() { m_ShowCue = true; }
    void HideCue();
    void StartSendCueAngle();
    bool CompareTargetName(std::string_view Name) const;
    void StopProcResult();
    // Whether the visible cue is shown.
    bool IsCueShown() const;
    // Puts the cue object on its target ball.
    void MoveToTarget();

    // Carom scoring of a ball's contact list (three-cushion; four-ball through the limiter,
    // Limit 1 when FinalCheck is false, 0 when true).
    static CUSHION CheckCushion3(const U_Ball& Ball);
    static CUSHION CheckBall4(const U_Ball& Ball, bool FinalCheck);
    // The turn's result, when the balls have stopped.
    void CheckCushionScore();
    // The live announcements of a contact that the cue ball recorded: a ball (Other set) or a
    // cushion (Other empty). The ball calls this after appending the entry to its list.
    void AnnounceHit(U_Ball& Ball, U_Ball* Other);

    // The result code of the last judged turn, and how many turns were judged (for the
    // practice driver and the tools that read the result).
    CUSHION m_LastResult = CUSHION::NONE;
    int m_ResultCount = 0;

    void Awake() override;
    void LateUpdate() override;

private:
    eng::Task IE_ProcResult();
    eng::Task SendResult(CUSHION Result);
    eng::Task Send_Cue_Angle();
    void IV_Ball4_End();
    // Strikes the target ball and hands the stroke to U_CoreShot (a replay: the other device's).
    void Strike(bool Replay);
    void FoulToast();

    bool m_SendingCueAngle = false;
};
