#pragma once
// The tray of pocketed eight-ball balls. For now it keeps the numbers it is handed, in order;
// drawing them comes with the HUD.

#include "game/base/Singletons.h"

#include <vector>

class U_Tray : public L_SingletonNULL<U_Tray> {
public:
    std::vector<int> m_Balls;
    void CreateBall(int number) { m_Balls.push_back(number); }
};
