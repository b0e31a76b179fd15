#pragma once
// The level table: winning points to a player's level. Built once from its parameters: a
// growing step per ten levels, each level's threshold the last one scaled by m_Addjust plus the
// step; the first ten thresholds are given outright (m_Scores2). m_Scores[i] is the number of
// winning points at which level i + 2 begins.

#include "game/base/Singletons.h"

#include <cstdint>
#include <string>
#include <vector>

class U_LevelInfo : public L_Singleton<U_LevelInfo> {
public:
    float m_StartPoint = 100, m_IncPoint = 1, m_LevelPoint = 100, m_IncRate = 10, m_Rate = 1, m_Opp = 10,
          m_Addjust = 1;
    int m_MaxLevel = 10; // L on input; 10 L - 1 once built
    std::vector<int> m_Scores2{10, 30, 60, 100, 150, 210, 280, 360, 450, 550};
    std::vector<int> m_IncScores, m_Scores;
    int m_iNext = -1;

    void Build();
    std::int64_t GetNextScore(std::int64_t Score);
    float GetNextRate(std::int64_t Score);
    std::string GetLevel(std::int64_t Score);
    int GetLevelOther(std::int64_t Score) const;

    void Awake() override;

private:
    bool m_Built = false;
};
