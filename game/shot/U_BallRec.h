#pragma once
// The shot recorder. For now only what the table and the contact solver use: the keyframe
// interval the rack sets, the replayed cut/follow value, and the keyframe requests (counted
// here; recording and sending them comes with the recorder).

#include "game/base/Singletons.h"

class U_BallRec : public L_Singleton<U_BallRec> {
public:
    float m_AddInterval = 0.1f; // seconds between keyframes at least
    float m_CutFollow = 0;      // the cut/follow value of the stroke being replayed
    int m_AddRequests = 0;      // keyframes asked for since creation
    bool m_Ball4Throw = false;  // a four-ball opening throw is being recorded

    void Add(bool /*FromBodies*/) { ++m_AddRequests; }
    void Ball4_ThrowBalls() { m_Ball4Throw = true; }
};
