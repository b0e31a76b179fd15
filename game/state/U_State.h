#pragma once
// The global game state every part reads. For now only the flags the table and the balls read
// are here, with the values a state object has when it is created; the session operations
// (loading maps, turns, undo, rematch, sign-out) come with the session flow.

#include "game/base/Singletons.h"
#include "game/state/GameType.h"

class U_State : public L_SingletonNULL<U_State> {
public:
    using GameType = ::GameType;
    // The four-ball opening throw.
    enum class BALL4_THROW { NONE = 0, RESET = 1, THROW = 2 };

    bool m_MyTurn = true;              // this player is to strike
    bool m_oMyTurn = true;             // the value of m_MyTurn last acted upon
    bool m_MyWhiteBall = true;         // this player's cue ball is the white ball (carom)
    bool m_NetworkGamePlaying = false; // in (or searching for) a network match
    bool m_StrokeReady = false;        // the table is at rest and a stroke may be prepared
    bool m_BallRecReplay = false;      // a recorded shot is being replayed
    bool m_BallMove = false;           // carom ball in hand is active
    BALL4_THROW m_Ball4_Throw = BALL4_THROW::NONE;

    bool IsNetworkGame() const { return m_NetworkGamePlaying; }
};
