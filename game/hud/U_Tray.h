#pragma once
// The eight-ball tray: the balls pocketed since the rack, in order, shown beside the table.
// It removes itself on every other table.

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Texture.h"
#include "engine/task/Task.h"
#include "game/base/Singletons.h"

#include <memory>
#include <vector>

class U_Tray : public L_SingletonNULL<U_Tray> {
public:
    struct INFO {
        int m_Number = 0;
        eng::Ref<eng::GameObject> m_Texture; // the ball's picture in the tray
    };

    eng::Ref<eng::GameObject> m_Template; // a tray ball, copied for each pocketed ball
    std::vector<INFO> m_Balls;
    float m_WideScreenFactor = 1;

    void CreateBall(int Number);
    // The tray shows exactly this list (the cue ball never gets a new place in it).
    void UpdateBalls(const std::vector<int>& Numbers);
    void Remove(int Number);
    void Clear();
    // The numbers shown, in order.
    std::vector<int> Numbers() const;

    void Start() override;

private:
    eng::Task IE_KeepOnEightBall();
    eng::GameObject* MakeBall(int Number);
    static void ShowNumber(eng::GameObject* ball, int Number);
};
