#pragma once
// The table's physics record: every tuning constant of the ball model, one record per table,
// made from the map settings' template when the game scene loads the table. The defaults are
// the carom values; a table's data file (assets/tables/) sets its own.

#include "game/base/Singletons.h"

// The record's values, so a template can be kept and copied without the behaviour.
struct BALL_Values {
    float m_IA_Power = 1;       // cue item strength
    float m_IA_Spin = 1;        // ball item strength
    float m_IA_CutFollow = 1;   // chalk item strength, part of the cut/follow weight
    float m_BallRadius = 61.5f; // ball DIAMETER x 100 (the carom rack sets it from the table)
    float m_MaxShotPower = 60;  // highest speed (units/s): stroke scale and speed cap
    float m_Epsilon = 0.00001f; // contacts of a ball whose squared speed is not above this are ignored
    float m_VelSleep = 0.15f;   // the table is at rest when no ball is faster
    float m_VelLast = 3;        // below this speed an extra friction applies
    float m_VelFriction = 0.3f; // rolling friction rate per second
    float m_VelFrictionLast = 0.3f;
    float m_VelCushionFriction = 0.32f;
    float m_VelCushionFriction2 = 0.35f;
    float m_RollVel = 0.16f;
    float m_RollVelRF = 0.4f;
    float m_BBFriction = 0.8f;
    float m_SpinFriction = 0.015f;
    float m_SpinCushionFriction = 0.05f;
    float m_SpinCushionFriction2 = 0;
    float m_SpinCushionAngle = 0.4f;
    float m_SpinCushionAngle2 = 0.7f;
    float m_SpinVelocity = 2;
    float m_SpinVelocity2 = 1;
    float m_RollPower = 0.4f;
    float m_RollTopFriction = 14;
    float m_RollBottomFriction = 14;
    float m_RollAngle = 0.07f;
    float m_RollPowerC = 0.3f;
    float m_CRollFriction = 8.21f;
    float m_SpinTrans = 0.2f;
    float SkipPhysicsPower = 20;
    float SkipPhysicsDistance = 2;

    // Radius of the collision sphere: m_BallRadius x 0.01 x 0.5.
    float m_Ball3DRadius() const { return m_BallRadius * 0.01f * 0.5f; }
};

class BALL : public L_SingletonNULL<BALL>, public BALL_Values {
public:
    void SetValues(const BALL_Values& values) { static_cast<BALL_Values&>(*this) = values; }
};
