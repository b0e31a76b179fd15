#pragma once
// The names of the scenes this build has.

#include "game/base/Singletons.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

class U_SceneList : public L_Singleton<U_SceneList> {
public:
    std::vector<std::string> m_Scenes;

    bool HasScene(std::string_view Name) const {
        return std::find(m_Scenes.begin(), m_Scenes.end(), Name) != m_Scenes.end();
    }
};
