#pragma once
// The ball events that the striking device announces and sends to the other device, where
// they are shown at the matching moment of the replay. The ids are fixed here because the
// scoring sends them; the receiving queue (showing each event at its delay after the
// replayed stroke) comes with the online match. m_Time is the reference time of that queue:
// 0 while it is paused (a shot has arrived, its replay has not struck yet), else the game
// time of the replayed stroke or of the last event shown.

#include "game/base/Singletons.h"

class U_BallSyncMessage : public L_SingletonNULL<U_BallSyncMessage> {
public:
    enum class MESSAGE : int {
        CUSHION3 = 0,
        BANKSHOT = 1,
        BANKSHOT3 = 2,
        FOUL = 3,
        FOUL_DELAYED = 4,
        POINT = 5,
        HIT = 6,
        HIT_CUSHION = 7,
    };

    float m_Time = 0;
};
