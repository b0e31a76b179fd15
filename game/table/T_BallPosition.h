#pragma once
// The rack: the balls of the current discipline with their names, numbers and start positions,
// the eight-ball rack order, the physics step, the test whether every ball has stopped, and
// the table's backup before a shot. The ball list is in rack order; in eight-ball the cue ball
// is the last entry (number 16).

#include "engine/core/GameObject.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Random.h"
#include "game/base/Singletons.h"
#include "game/table/BallPrefab.h"

#include <string>
#include <vector>

class U_Ball;

class T_BallPosition : public L_Singleton<T_BallPosition> {
public:
    enum class GameType { Cushion3 = 0, Ball4 = 1, Ball8 = 2, NONE = 3 };
    // The height of an eight-ball ball's centre resting on the bed.
    static constexpr float kBall8RestHeight = 0.2557f;

    // The table as it was: one entry per ball.
    struct INFO {
        std::vector<bool> m_Active;
        std::vector<eng::Vector3> m_Pos;
        std::vector<eng::Quaternion> m_Rot;

        // For the rack's discipline.
        int GetBallCount() const;
        std::vector<std::string> GetBallNames() const;
        std::vector<int> GetBallNumbers() const;
        // The start positions of the discipline (eight-ball: a fresh triangle).
        void ResetPosition();
    };

    std::vector<BallPrefab> m_BallTemplates; // one per discipline, indexed by m_GameType
    eng::Ref<eng::Transform> m_Pivot;        // parent of the balls
    std::vector<eng::Ref<eng::Transform>> m_BallTrs;
    std::vector<eng::Ref<U_Ball>> m_Balls;
    INFO m_Last;
    std::vector<eng::Vector3> m_StartBallPositions;
    float m_LastCueAngle = 0;
    eng::Vector3 m_LastSpin;
    float m_LastStopFollow = 0;
    GameType m_GameType = GameType::Cushion3;
    std::vector<float> m_MinVelocityY{0.3f, 0.3f}; // per precision (0 high, 1 low)
    int m_PhysicsIndex = 0;
    bool m_PhysicsTest = false;
    eng::Ref<eng::Transform> m_BallInHand;
    // A stroke worked out by the simulation core is being shown (game/shot/U_CoreShot.h): the
    // balls follow its frames, so they take no model step, answer no contact and do no frame
    // work of their own, and the table is not at rest. Whoever takes the balls over (a new
    // stroke, a ball put somewhere) clears it, and the showing stops where it is.
    bool m_CoreShotShowing = false;
    static bool ShowingCoreShot();
    // Rack orders and throws; seeded from the clock at creation (a tool seeds it to replay).
    eng::Random m_Random;

    static bool IsCushion3();
    static bool IsBall4();
    static bool IsBall8();

    void CreateBalls();
    void StartBalls();
    void SetStartBallPositions();
    void ChangeWhiteYellow();
    void Ball8_UpdateNumbers(const std::vector<int>* numbers);
    // The rack of an online eight-ball match: the order both devices were given (15 numbers)
    // at places both devices agree on. The triangle's jitter is drawn from a generator seeded
    // with the order itself, so the two tables hold the same rack to the bit; the balls become
    // the start positions and sleep where they lie until the break wakes them (settling on
    // one device and not yet on the other would part the tables before the first stroke).
    // Nothing happens for another discipline or a shorter list.
    void Ball8_MatchRack(const std::vector<int>& numbers);
    void Ball4_ThrowBalls(bool ResetPosition, bool Throw);
    void BackupBeforeShot();
    void RestoreLast();
    void SetPhysics(bool High);
    float GetPhysicsFixedDeltaTime() const;
    void SetPhysicsNormal();
    // Every ball on the table at rest (never while a core stroke is shown).
    bool IsBallStoped() const;
    void SleepAllBalls();
    void StopAllBalls();
    void SetRadius(float r);
    void SetDrag_Ball8(float drag);
    void ShowBallController(bool show);
    void ShowBallController_Ball8(bool show);

    int GetMaterialIndex(int number) const;
    static bool IsRedBall(const U_Ball* ball);
    U_Ball* GetWhiteBall() const;
    // The active balls, in rack order.
    std::vector<U_Ball*> Balls() const;

    // Rack set-up when the rack is first active.
    void Awake() override;

private:
    std::string MaterialName(int number) const;
};
