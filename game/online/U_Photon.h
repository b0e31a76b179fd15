#pragma once
// The online client's persistent holder of the current match: the game-type record that the
// table loader, the map settings and the win-point rule read, and the two delays of the shot
// hand-over between the devices. It lives on the game-state holder, kept across scene loads.
// The lobby and match halves (sign-in, requests, events) are added by the online client.

#include "game/base/Singletons.h"
#include "game/online/records/U_GameType.h"

class U_Photon : public GSingleton<U_Photon> {
public:
    // The match looked for or played. A fresh holder has no game type yet (NONE), so the table
    // scene opened on its own keeps the type its map gives.
    U_GameType m_GameType = NoGameType();
    // Seconds the other device waits before replaying a received shot.
    float m_BallSync = 0.8f;
    // Added to m_BallSync before the striker reports its result, so the other device has
    // finished its delayed replay by then.
    float m_BallResultDelay = 0.4f;

private:
    static U_GameType NoGameType() {
        U_GameType t;
        t.SetGameType(GameType::NONE);
        return t;
    }
};
