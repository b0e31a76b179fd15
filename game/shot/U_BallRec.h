#pragma once
// The shot recorder. In a network match only the striking device simulates and judges a shot;
// this is how the other device sees the same shot. The striker records the stroke and the table
// at the stroke, then a keyframe of every ball on the table after contacts (at most one per
// m_AddInterval), and sends each keyframe at once. The other device records the same stroke
// when it arrives, appends the keyframes as they come, and after the ball-sync delay replays
// the stroke through its own physics, snapping every ball to the striker's position and
// velocity at each keyframe's time. The four-ball opening throw travels the same way.

#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/task/Task.h"
#include "game/base/Singletons.h"
#include "game/online/service/Value.h"
#include "game/table/U_Ball.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class U_BallRec : public L_Singleton<U_BallRec> {
public:
    // One ball in a keyframe.
    struct BALL {
        uint8_t m_Idx = 0;   // index in the rack's ball list
        eng::Vector3 m_Pos;  // world position
        U_Ball::SPIN m_Spin; // the ball's spin record (kept on the striking device, not sent)
        eng::Vector3 m_Vel;  // velocity
    };
    // One keyframe: the balls on the table, m_Time seconds after the previous keyframe (after
    // the stroke for the first).
    struct INFO {
        float m_Time = 0;
        std::vector<BALL> m_Balls;
    };

    // A keyframe as it travels between the devices: the byte-keyed dictionary of the match
    // protocol. 0: float time; 1: byte ball count n; then for ball i: 2 + 3i byte rack index,
    // 3 + 3i position, 4 + 3i velocity. Only balls on the table are in it.
    using Message = svc::Dict;
    static Message ToMessage(const INFO& Info);
    // The keyframe of a received message, or none (with the reason in `error`) when it is not a
    // well-formed keyframe for a rack of `ballCount` balls.
    static std::optional<INFO> FromMessage(const Message& Msg, int ballCount, std::string* error = nullptr);

    std::vector<INFO> m_Info; // the keyframes of the current shot, in order
    float m_Angle = 0;
    eng::Vector2 m_Spin;
    float m_Power = 0;
    float m_CutFollow = 0;
    uint8_t m_FirstHitBallNumber = 0;
    eng::Vector3 m_FirstHitNormal;
    eng::Vector3 m_FirstHitPoint;
    std::vector<eng::Vector3> m_BallPos; // every ball at the stroke, in rack order
    std::vector<bool> m_BallActive;
    std::vector<eng::Vector3> m_BallVel; // every ball's velocity at the opening throw
    int m_Idx = 0;                       // replay cursor into m_Info
    float m_ShotTime = 0;                // game time of the stroke or of the last keyframe
    long long m_ShotStep = 0;            // the physics step count then (the interval counts steps)
    float m_AddInterval = 0.1f;          // least spacing of keyframes (the rack sets it per table)

    // A new record of a stroke (on the striking device at the stroke; on the other device when
    // the stroke arrives).
    void Shot(float Angle, eng::Vector2 Spin, float Power, float CutFollow, uint8_t FirstHitBallNumber,
              eng::Vector3 FirstHitNormal, eng::Vector3 FirstHitPoint);
    // A keyframe now, velocities from the bodies when FromBody (the contact solver's case).
    // It only reads the table: the striker's stroke plays to the same bits as the other
    // device's replay, which records nothing. The interval since the last keyframe is counted
    // in physics steps, so the same stroke takes the same keyframes whatever the clock reads.
    void Add(bool FromBody);
    // A keyframe the simulation core took (U_CoreShot): kept and, in a network match, sent, as
    // Add(bool) keeps and sends its own.
    void Append(INFO Info);
    // A received keyframe; a malformed one is refused with a warning and nothing is appended.
    bool Add(const Message& Msg);
    void Replay(float Delay);
    void UpdateBalls();
    void Stop();
    void Ball4_ThrowBalls();
    void Ball4_Replay(float Delay);

    // What a recorded or replayed stroke does to every ball first: forget its last contact,
    // steer it again, reset its spin with the last contact position at the ball, empty its
    // contact list, and take the hold-still drag off its body.
    static void PrepareBall(U_Ball& Ball);

private:
    eng::Task ProcReplay(float Delay);
    eng::Task Ball4_ProcReplay(float Delay);
    eng::Task ReplayKeyframes();
};
