#include "game/hud/U_LevelInfo.h"

#include <cassert>

void U_LevelInfo::Awake() {
    L_Singleton<U_LevelInfo>::Awake();
    Build();
}

void U_LevelInfo::Build() {
    if (m_Built) return;
    m_Built = true;
    int L = m_MaxLevel > 0 ? m_MaxLevel : 1;
    m_Scores.assign(static_cast<size_t>(10 * L), 0);
    m_IncScores.assign(static_cast<size_t>(L), 0);
    m_IncScores[0] = static_cast<int>(m_StartPoint);
    float s = m_StartPoint;
    for (int k = 1; k < L; ++k) {
        s = s + (m_IncPoint / m_IncRate) * s - m_Opp * (m_Rate * static_cast<float>(k) + 2) / m_LevelPoint;
        m_IncScores[static_cast<size_t>(k)] = static_cast<int>(s + 0.5f);
    }
    m_Scores[0] = m_IncScores[0];
    for (int n = 1; n < 10 * L; ++n)
        m_Scores[static_cast<size_t>(n)] =
            static_cast<int>(m_Addjust * static_cast<float>(m_Scores[static_cast<size_t>(n - 1)]) +
                             static_cast<float>(m_IncScores[static_cast<size_t>(n / 10)]));
    for (size_t i = 0; i < 10 && i < m_Scores2.size(); ++i)
        m_Scores[i] = m_Scores2[i];
    m_MaxLevel = 10 * L - 1;
    GetNextScore(0);
}

std::int64_t U_LevelInfo::GetNextScore(std::int64_t Score) {
    for (int i = 0; i < m_MaxLevel; ++i)
        if (Score < m_Scores[static_cast<size_t>(i)]) {
            m_iNext = i;
            return m_Scores[static_cast<size_t>(i)];
        }
    m_iNext = m_MaxLevel - 1;
    return -1;
}

std::string U_LevelInfo::GetLevel(std::int64_t Score) {
    GetNextScore(Score);
    return std::to_string(m_iNext + 1);
}

float U_LevelInfo::GetNextRate(std::int64_t Score) {
    if (m_iNext < 0) GetNextScore(Score);
    std::int64_t previous = m_iNext < 1 ? 0 : m_Scores[static_cast<size_t>(m_iNext - 1)];
    std::int64_t next = m_Scores[static_cast<size_t>(m_iNext)];
    if (next == previous) return 1;
    return static_cast<float>(Score - previous) / static_cast<float>(next - previous);
}

int U_LevelInfo::GetLevelOther(std::int64_t Score) const {
    for (int i = 0; i < m_MaxLevel; ++i)
        if (Score < m_Scores[static_cast<size_t>(i)]) return i + 1;
    return m_MaxLevel;
}
