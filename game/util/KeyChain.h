#pragma once
// The iOS game-centre identity, as the sign-in reads it. Only an iOS build has a game centre;
// it has no native side here yet, so every build answers as a platform without one: the
// sign-in does nothing, readiness is -1 and the ids are empty.

#include <string>

class KeyChain {
public:
    static void LoginGameCenter();
    // 1 ready, 0 not yet, -1 no game centre on this platform.
    static int IsGameCenterReady();
    static std::string GetGameCenterPlayerID();
    static std::string GetGameCenterPlayerDisplayName();
};
