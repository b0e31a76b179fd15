#pragma once
// The online client. For now only the current match's game-type record, which picks the table
// map and its settings; the connection, lobby and match protocol come with online play.

#include "game/base/Singletons.h"
#include "game/online/records/U_GameType.h"

class U_Photon : public L_SingletonNULL<U_Photon> {
public:
    U_GameType m_GameType;
};
